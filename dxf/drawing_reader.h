#pragma once

#include "textio/errors.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvala {

// A drawing of this program read back for looking at it: the marker block's
// circle, the block references and the texts, in drawing coordinates.
struct DrawingPoint {
    double x;
    double y;
};

struct DrawingText {
    // Insertion point, the left end of the base line; an attribute's is
    // that of the text it stands for, a blank left of its own.
    double x;
    double y;
    double height;
    std::uint32_t start;  // of its bytes in Drawing::textBytes
    std::uint32_t length;
    std::uint8_t layer;  // index in Drawing::layers
};

struct Drawing {
    double markerRadius = 0;
    std::vector<DrawingPoint> inserts;
    std::vector<DrawingText> texts;
    std::vector<std::string> layers;  // of the texts, in order of appearance
    std::string textBytes;            // every text's bytes, one after another

    std::string_view text(const DrawingText& t) const { return {textBytes.data() + t.start, t.length}; }
};

// A file that is no drawing of this program, or a damaged one:
// "Unable to read drawing \"<name>\": <what>, line <n>".
class EDrawingError : public Exception {
    using Exception::Exception;
};

// Reads the drawing as written: the circle of the marker block, every INSERT of
// it and every TEXT or attribute of the ENTITIES section, z left aside.
// Memory: the entities, never the file. EDrawingError for anything else in the entities, a damaged file or
// one that cannot be read.
Drawing ReadDrawing(const std::string& fileName);

}  // namespace korvala
