#pragma once

#include <functional>
#include <string>

namespace korvala {

// Writes the whole drawing from a working point file: preamble with the
// marker block, then block references, name texts and elevation texts, each
// from its own pass over the input. No point is held in memory.
// `beforeClosing` runs once the last line is written, before both files are
// closed.
void WriteDxfDocument(const std::string& inputFileName, const std::string& outputFileName,
                      double nameHeight, double elevationHeight, double markerRadius,
                      const std::function<void()>& beforeClosing = {});

}  // namespace korvala
