#pragma once

#include "textio/errors.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvala {

// A drawing of this program read back for looking at it: the markers, the
// texts and the lines of the codes, in drawing coordinates.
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

// What a block reference draws, sized by the marker radius: the point
// marker is a circle, a code's symbol block its symbol. In the order of
// drawing_format::SymbolBlocks.
enum class DrawingSymbol : std::uint8_t { Circle, Cross, Square, Triangle };

// A layer of the markers and lines.
struct DrawingLayer {
    std::string name;  // as the drawing spells it (Windows-1251)
    // AutoCAD colour index 1 to 255 from the LAYER table; 0 for a layer the
    // table lacks, as a drawing without codes has them all.
    int colour;
};

// A polyline of a code, its vertices Drawing::vertices[start, start + count).
struct DrawingLine {
    std::uint32_t start;
    std::uint32_t count;
    std::uint16_t layer;  // index in Drawing::shapeLayers
    bool closed;          // back to its first vertex
};

struct Drawing {
    double markerRadius = 0;
    std::vector<DrawingPoint> inserts;
    // Of each insert: what it draws and its layer (index in shapeLayers).
    std::vector<DrawingSymbol> symbols;
    std::vector<std::uint16_t> insertLayers;
    std::vector<DrawingText> texts;
    std::vector<std::string> layers;  // of the texts, in order of appearance
    std::string textBytes;            // every text's bytes, one after another
    // The layers of the inserts and lines: the LAYER table's in its order,
    // then those only the entities name, in order of appearance.
    std::vector<DrawingLayer> shapeLayers;
    std::vector<DrawingPoint> vertices;  // of all lines, line after line
    std::vector<DrawingLine> lines;

    std::string_view text(const DrawingText& t) const { return {textBytes.data() + t.start, t.length}; }
};

// A file that is no drawing of this program, or a damaged one:
// "Unable to read drawing \"<name>\": <what>, line <n>".
class EDrawingError : public Exception {
    using Exception::Exception;
};

// Reads the drawing as written: the LAYER table's colours, the circle of the
// marker block and which symbol blocks there are, every INSERT of those
// blocks, every TEXT or attribute and every POLYLINE of the ENTITIES
// section, z left aside. Memory: the entities, never the file.
// EDrawingError for anything else in the entities, a damaged file or one
// that cannot be read.
Drawing ReadDrawing(const std::string& fileName);

}  // namespace korvala
