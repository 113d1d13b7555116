#pragma once

#include <string>

namespace korvala {

// Writes the whole drawing from a working point file: preamble with the
// marker block, then block references, name texts and elevation texts, each
// from its own pass over the input. No point is held in memory.
void WriteDxfDocument(const std::string& inputFileName, const std::string& outputFileName,
                      double nameHeight, double elevationHeight, double markerRadius);

}  // namespace korvala
