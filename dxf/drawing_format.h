#pragma once

#include <cstdint>
#include <string_view>

// What a drawing of this program holds, by name and number: the writer
// makes it, the reader and the preview find their way in it by it.
namespace korvala::drawing_format {

// The marker block every point refers to, and its circle's layer.
inline constexpr std::string_view MarkerBlock = "b503";
inline constexpr std::string_view MarkerBlockLayer = "Block_layer";

// The blocks of a code table's symbols, in a drawing with codes: circle,
// cross, square and triangle, in the order of CodeSymbol and DrawingSymbol.
inline constexpr std::string_view SymbolBlocks[] = {"KRV_CIRCLE", "KRV_CROSS", "KRV_SQUARE", "KRV_TRIANGLE"};

// The layers of a point's three entities.
inline constexpr std::string_view PointLayer = "Points";
inline constexpr std::string_view NameLayer = "PointsName";
inline constexpr std::string_view ElevationLayer = "PointsHeight";
// A point's code or description, a fourth entity for points that have one.
inline constexpr std::string_view CodeLayer = "PointsCode";

// The tags of the marker block's attributes, where a drawing has them: a
// point's name, elevation text and code.
inline constexpr std::string_view NameTag = "NAME";
inline constexpr std::string_view ElevationTag = "ELEV";
inline constexpr std::string_view CodeTag = "CODE";

// A number's text: right-aligned in `width` bytes (never cut) with
// `decimals` decimals.
struct NumberLayout {
    int width;
    int decimals;
};
// The drawing's x, the point's Y (easting).
inline constexpr NumberLayout DrawingX{12, 3};
// The drawing's y, the point's X (northing).
inline constexpr NumberLayout DrawingY{11, 3};
// The drawing's z, the point's elevation, where the drawing has it.
inline constexpr NumberLayout DrawingZ{0, 3};
// The text heights and the marker radius.
inline constexpr NumberLayout Size{5, 2};
// The elevation text's value (after its leading blank).
inline constexpr NumberLayout Elevation{5, 2};

// Where the texts stand above (name) and below (elevation) their point,
// along the drawing's y, in drawing units and in thousandths of them.
inline constexpr double NameOffset = 0.8;
inline constexpr double ElevationOffset = 0.3;
inline constexpr std::int64_t NameOffsetThousandths = 800;
inline constexpr std::int64_t ElevationOffsetThousandths = 300;
static_assert(NameOffset * 1000 == NameOffsetThousandths && ElevationOffset * 1000 == ElevationOffsetThousandths);
// The code stands below the elevation, at the name's height: its baseline
// is this many name heights below the elevation's, so even a code with
// descenders keeps clear of the elevation's digits.
inline constexpr double CodeDrop = 1.5;

// The width of a blank, in text heights. The texts name no style, so CAD
// draws them in STANDARD, whose font is txt: its blank moves the pen 6 of
// the 6 units its capitals stand. A loose text's value starts with a blank;
// an attribute's does not, so an attribute stands this far (times its
// height) right of the text's place to put its glyphs where the text's are.
inline constexpr double BlankWidth = 1.0;

}  // namespace korvala::drawing_format
