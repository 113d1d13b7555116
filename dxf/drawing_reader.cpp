#include "dxf/drawing_reader.h"

#include "dxf/drawing_format.h"
#include "textio/file_ops.h"
#include "textio/number_parse.h"
#include "textio/text_record.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <unordered_map>

namespace korvala {

namespace {

using drawing_format::BlankWidth;
using drawing_format::CodeLayer;
using drawing_format::MarkerBlock;
using drawing_format::SymbolBlocks;

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

// Group code and value, pair by pair, line by line through a text record.
class GroupReader {
public:
    explicit GroupReader(const std::string& fileName) : fileName_(fileName), lines_(fileName)
    {
        lines_.openForReading();
    }

    bool next()
    {
        if (!nextLine(codeLine_))
            return false;
        const std::string_view codeText = trimmed(codeLine_);
        const auto [end, error] = std::from_chars(codeText.data(), codeText.data() + codeText.size(), code_);
        if (codeText.empty() || error != std::errc() || end != codeText.data() + codeText.size())
            fail("no group code");
        if (!nextLine(value_))
            fail("the file ends inside a group");
        return true;
    }
    void require()
    {
        if (!next())
            fail("the file ends before EOF");
    }

    int code() const { return code_; }
    // Valid until the next group is read.
    std::string_view value() const { return value_; }
    bool is(int code, std::string_view value) const { return code_ == code && trimmed(value_) == value; }

    double number() const
    {
        double result;
        if (!tryParseNumber(trimmed(value_), result))
            fail("\"" + value_ + "\" is no number");
        if (!std::isfinite(result))
            fail("\"" + value_ + "\" is no finite number");
        return result;
    }
    // A flag or colour: a whole number, whatever decimals it is spelt with.
    int integer() const
    {
        const double result = number();
        if (result != std::trunc(result) || std::abs(result) > std::numeric_limits<int>::max())
            fail("\"" + value_ + "\" is no whole number");
        return static_cast<int>(result);
    }
    [[noreturn]] void fail(const std::string& what) const
    {
        std::string message = "Unable to read drawing \"" + fileName_ + "\": " + what;
        if (line_ != 0)
            message += ", line " + std::to_string(line_);
        throw EDrawingError(message);
    }

private:
    bool nextLine(std::string& line)
    {
        if (!lines_.readLine(line))
            return false;
        ++line_;
        return true;
    }

    std::string fileName_;
    TextRecord lines_;
    std::string codeLine_;
    std::string value_;
    int code_ = 0;
    std::int64_t line_ = 0;
};

// Skips to the next group of code 0.
void skipEntity(GroupReader& in)
{
    do
        in.require();
    while (in.code() != 0);
}

// The symbol blocks a drawing defines, in the order of SymbolBlocks.
using DefinedSymbols = std::array<bool, std::size(SymbolBlocks)>;

// The symbol block of that name, or -1.
int symbolBlockIndex(std::string_view name)
{
    const auto* found = std::find(std::begin(SymbolBlocks), std::end(SymbolBlocks), name);
    return found == std::end(SymbolBlocks) ? -1 : static_cast<int>(found - std::begin(SymbolBlocks));
}

// In the BLOCKS section: the radius of the marker block's circle and which
// symbol blocks there are. The symbols are drawn by their kind, sized by
// the marker radius as the writer sizes them.
void readBlocks(GroupReader& in, Drawing& drawing, bool& markerFound, DefinedSymbols& symbols)
{
    bool inMarker = false;
    in.require();
    while (!in.is(0, "ENDSEC")) {
        if (in.is(0, "BLOCK")) {
            inMarker = false;
            for (in.require(); in.code() != 0; in.require()) {
                if (in.code() == 2) {
                    const std::string_view name = trimmed(in.value());
                    inMarker = name == MarkerBlock;
                    if (const int symbol = symbolBlockIndex(name); symbol >= 0)
                        symbols[symbol] = true;
                }
            }
        } else if (in.is(0, "CIRCLE") && inMarker) {
            for (in.require(); in.code() != 0; in.require())
                if (in.code() == 40)
                    drawing.markerRadius = in.number();
            markerFound = true;
        } else {
            skipEntity(in);
        }
    }
}

// The layers of the inserts and lines by name. Most entities are on the
// layer of the one before (a line's vertices, a plain drawing's markers),
// so that is tried before the map.
class ShapeLayers {
public:
    explicit ShapeLayers(Drawing& drawing) : drawing_(drawing) {}

    std::uint16_t index(std::string_view name, const GroupReader& in)
    {
        if (last_ < drawing_.shapeLayers.size() && drawing_.shapeLayers[last_].name == name)
            return last_;
        if (const auto found = byName_.find(name); found != byName_.end())
            return last_ = found->second;
        // Indexes are 16 bits wide: a code table has nowhere near as many.
        if (drawing_.shapeLayers.size() > std::numeric_limits<std::uint16_t>::max())
            in.fail("too many layers");
        drawing_.shapeLayers.push_back({std::string(name), 0});
        last_ = static_cast<std::uint16_t>(drawing_.shapeLayers.size() - 1);
        byName_.emplace(drawing_.shapeLayers.back().name, last_);
        return last_;
    }

    // A layer of the LAYER table: the first entry of a name gives its colour.
    void define(std::string_view name, int colour, const GroupReader& in)
    {
        DrawingLayer& layer = drawing_.shapeLayers[index(name, in)];
        if (layer.colour == 0)
            layer.colour = colour;
    }

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>()(name); }
    };

    Drawing& drawing_;
    std::unordered_map<std::string, std::uint16_t, Hash, std::equal_to<>> byName_;
    std::uint16_t last_ = 0;
};

// In the TABLES section: the layers of the LAYER table with their colours.
void readTables(GroupReader& in, ShapeLayers& layers)
{
    bool inLayers = false;
    std::string name;
    in.require();
    while (!in.is(0, "ENDSEC")) {
        if (in.is(0, "TABLE")) {
            inLayers = false;
            for (in.require(); in.code() != 0; in.require())
                if (in.code() == 2)
                    inLayers = trimmed(in.value()) == "LAYER";
        } else if (in.is(0, "LAYER") && inLayers) {
            name = "0";
            // A layer without a colour is white, as CAD takes it.
            int colour = 7;
            for (in.require(); in.code() != 0; in.require()) {
                if (in.code() == 2) {
                    name = trimmed(in.value());
                } else if (in.code() == 62) {
                    // A layer switched off has its colour negative: the
                    // preview shows the whole drawing all the same.
                    colour = std::abs(in.integer());
                    if (colour < 1 || colour > 255)
                        in.fail("\"" + std::string(trimmed(in.value())) + "\" is no colour of a layer");
                }
            }
            layers.define(name, colour, in);
        } else {
            if (in.is(0, "ENDTAB"))
                inLayers = false;
            skipEntity(in);
        }
    }
}

std::uint8_t layerIndex(Drawing& drawing, std::string_view name, const GroupReader& in)
{
    for (std::size_t i = 0; i < drawing.layers.size(); ++i)
        if (drawing.layers[i] == name)
            return static_cast<std::uint8_t>(i);
    if (drawing.layers.size() == std::numeric_limits<std::uint8_t>::max())
        in.fail("too many text layers");
    drawing.layers.emplace_back(name);
    return static_cast<std::uint8_t>(drawing.layers.size() - 1);
}

// A block reference: the point marker or a symbol block the drawing defines.
void readInsert(GroupReader& in, Drawing& drawing, ShapeLayers& layers, const DefinedSymbols& defined)
{
    DrawingPoint point{0, 0};
    int symbol = -2;  // no block named
    std::string block;
    std::optional<std::uint16_t> layer;
    for (in.require(); in.code() != 0; in.require()) {
        switch (in.code()) {
        case 2: {
            const std::string_view name = trimmed(in.value());
            symbol = name == MarkerBlock ? static_cast<int>(DrawingSymbol::Circle) : symbolBlockIndex(name);
            if (symbol >= 0 && name != MarkerBlock && !defined[symbol])
                block = name;
            break;
        }
        case 8: layer = layers.index(trimmed(in.value()), in); break;
        case 10: point.x = in.number(); break;
        case 20: point.y = in.number(); break;
        default: break;
        }
    }
    if (symbol < 0)
        in.fail("a block reference to a block other than the point marker and the code symbols");
    if (!block.empty())
        in.fail("a block reference to " + block + ", a block the drawing does not define");
    drawing.inserts.push_back(point);
    drawing.symbols.push_back(static_cast<DrawingSymbol>(symbol));
    drawing.insertLayers.push_back(layer ? *layer : layers.index("0", in));
}

// A polyline with its vertices up to its SEQEND: open or closed, flat or in
// space, nothing else a polyline can be.
void readPolyline(GroupReader& in, Drawing& drawing, ShapeLayers& layers)
{
    if (drawing.vertices.size() >= std::numeric_limits<std::uint32_t>::max())
        in.fail("too many vertices");
    DrawingLine line{static_cast<std::uint32_t>(drawing.vertices.size()), 0, 0, false};
    std::optional<std::uint16_t> layer;
    for (in.require(); in.code() != 0; in.require()) {
        if (in.code() == 8) {
            layer = layers.index(trimmed(in.value()), in);
        } else if (in.code() == 70) {
            const int flags = in.integer();
            if ((flags & ~(1 | 8)) != 0)
                in.fail("a POLYLINE this program does not draw (flags " + std::to_string(flags) + ")");
            line.closed = (flags & 1) != 0;
        }
    }
    line.layer = layer ? *layer : layers.index("0", in);
    while (in.is(0, "VERTEX")) {
        DrawingPoint vertex{0, 0};
        for (in.require(); in.code() != 0; in.require()) {
            switch (in.code()) {
            case 10: vertex.x = in.number(); break;
            case 20: vertex.y = in.number(); break;
            case 70:
                // Of a flat polyline or a 3D one; not a fitted curve's
                // vertex nor a mesh's.
                if (const int flags = in.integer(); flags != 0 && flags != 32)
                    in.fail("a VERTEX this program does not draw (flags " + std::to_string(flags) + ")");
                break;
            default: break;
            }
        }
        if (drawing.vertices.size() >= std::numeric_limits<std::uint32_t>::max())
            in.fail("too many vertices");
        drawing.vertices.push_back(vertex);
        ++line.count;
    }
    if (!in.is(0, "SEQEND"))
        in.fail("a POLYLINE without its SEQEND");
    skipEntity(in);
    drawing.lines.push_back(line);
}

void readEntities(GroupReader& in, Drawing& drawing, ShapeLayers& layers, const DefinedSymbols& symbols)
{
    in.require();
    while (!in.is(0, "ENDSEC")) {
        if (in.is(0, "INSERT")) {
            readInsert(in, drawing, layers, symbols);
        } else if (in.is(0, "POLYLINE")) {
            readPolyline(in, drawing, layers);
        } else if (in.is(0, "VERTEX")) {
            in.fail("a VERTEX outside a POLYLINE");
        } else if (in.is(0, "TEXT") || in.is(0, "ATTRIB")) {
            // An attribute is drawn as the text it stands for.
            const bool attribute = in.is(0, "ATTRIB");
            DrawingText text{0, 0, 0, 0, 0, 0};
            std::string layer = "0";
            for (in.require(); in.code() != 0; in.require()) {
                switch (in.code()) {
                case 8: layer = trimmed(in.value()); break;
                case 10: text.x = in.number(); break;
                case 20: text.y = in.number(); break;
                case 40: text.height = in.number(); break;
                case 1:
                    if (drawing.textBytes.size() + in.value().size() > std::numeric_limits<std::uint32_t>::max())
                        in.fail("too much text");
                    text.start = static_cast<std::uint32_t>(drawing.textBytes.size());
                    text.length = static_cast<std::uint32_t>(in.value().size());
                    drawing.textBytes += in.value();
                    break;
                default: break;
                }
            }
            // A point without a code has an empty code attribute: no text.
            if (attribute && text.length == 0 && layer == CodeLayer)
                continue;
            // An attribute's value lacks the text's leading blank and stands
            // that blank further right: back to the text's place.
            if (attribute)
                text.x -= BlankWidth * text.height;
            text.layer = layerIndex(drawing, layer, in);
            drawing.texts.push_back(text);
        } else if (in.is(0, "SEQEND")) {
            // The end of a reference's attributes.
            skipEntity(in);
        } else if (in.code() == 0) {
            in.fail("an entity " + std::string(trimmed(in.value())) + " this program does not draw");
        } else {
            in.fail("no entity");
        }
    }
}

Drawing readDrawing(const std::string& fileName)
{
    GroupReader in(fileName);
    Drawing drawing;
    // A point takes some 325 bytes of a drawing of this program: room for
    // them all at once instead of growing (and copying) again and again.
    const auto points = static_cast<std::size_t>(std::max<std::int64_t>(fileSizeOf(fileName), 0) / 320);
    drawing.inserts.reserve(points);
    drawing.symbols.reserve(points);
    drawing.insertLayers.reserve(points);
    drawing.texts.reserve(2 * points);
    drawing.textBytes.reserve(16 * points);
    ShapeLayers layers(drawing);
    DefinedSymbols symbols{};
    bool markerFound = false;
    bool entitiesFound = false;
    if (!in.next())
        in.fail("the file is empty");
    for (;;) {
        if (in.is(0, "EOF"))
            break;
        if (!in.is(0, "SECTION"))
            in.fail("no section where one should begin");
        in.require();
        if (in.code() != 2)
            in.fail("a section without a name");
        const std::string name(trimmed(in.value()));
        if (name == "TABLES") {
            readTables(in, layers);
        } else if (name == "BLOCKS") {
            readBlocks(in, drawing, markerFound, symbols);
        } else if (name == "ENTITIES") {
            readEntities(in, drawing, layers, symbols);
            entitiesFound = true;
        } else {
            do
                in.require();
            while (!in.is(0, "ENDSEC"));
        }
        in.require();
    }
    if (!markerFound)
        in.fail("no point marker block");
    if (!entitiesFound)
        in.fail("no entities");
    return drawing;
}

}  // namespace

Drawing ReadDrawing(const std::string& fileName)
{
    try {
        return readDrawing(fileName);
    } catch (const EInOutError& e) {
        throw EDrawingError("Unable to read drawing \"" + fileName + "\": " + e.message());
    }
}

}  // namespace korvala
