#pragma once

#include "textio/text_judgement.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace korvala {

class CodeTable;
class TextRecord;

// Now and then while the points are written: how many entities of the three
// passes are done, of how many (three per point of the count line).
using DrawingProgress = std::function<void(std::int64_t done, std::int64_t total)>;

// The names of the input: their text, as the caller knows it (UTF-8
// whatever they hold, for a list made from a point file whose byte-order
// mark said so; the code page the point file was read in) or, where none
// is given, as the input's text as a whole says (TextJudge, read before the
// first pass); and the width of their field in characters of it.
struct ListNames {
    std::optional<TextCode> text;
    int width = 8;
};

// What the drawing holds beyond the flat drawing it always was.
struct DrawingOptions {
    // The marker references and the point's texts stand at z = the point's
    // elevation, not at 0.
    bool elevationAsZ = false;
    // The marker block defines attributes for the name, the elevation and
    // the code; each reference carries its point's as attributes where the
    // texts would stand, and no loose texts are written.
    bool attributes = false;
};

// Everything the drawing is drawn by, as one value from the front end.
struct DrawingSettings {
    double nameHeight = 0.98;
    double elevationHeight = 0.98;
    double markerRadius = 0.3;
    ListNames names;
    DrawingOptions options;
    // Where a point's code is one of the table's, its marker stands on the
    // code's layer as the code's symbol, and the points of line and area
    // codes are joined into polylines after the points. None: the drawing
    // as it always was.
    std::shared_ptr<const CodeTable> codes;
};

// Writes the whole drawing from a working point file: preamble with the
// marker block, then block references, name texts and elevation texts, each
// from its own pass over the input. No point is held in memory. Returns the
// number of points drawn. `beforeClosing` runs once the last line is
// written, before both files are closed.
std::int64_t WriteDxfDocument(const std::string& inputFileName, const std::string& outputFileName,
                              const DrawingSettings& settings, const std::function<void()>& beforeClosing = {},
                              const DrawingProgress& progress = {});
// The same into `out`, created for writing by the caller and closed here.
std::int64_t WriteDxfDocument(const std::string& inputFileName, TextRecord& out, const DrawingSettings& settings,
                              const std::function<void()>& beforeClosing = {}, const DrawingProgress& progress = {});

}  // namespace korvala
