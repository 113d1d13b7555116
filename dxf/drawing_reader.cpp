#include "dxf/drawing_reader.h"

#include "dxf/drawing_format.h"
#include "textio/file_ops.h"
#include "textio/number_parse.h"
#include "textio/text_record.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace korvala {

namespace {

using drawing_format::BlankWidth;
using drawing_format::CodeLayer;
using drawing_format::MarkerBlock;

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

// In the BLOCKS section: the radius of the marker block's circle.
void readBlocks(GroupReader& in, Drawing& drawing, bool& markerFound)
{
    bool inMarker = false;
    in.require();
    while (!in.is(0, "ENDSEC")) {
        if (in.is(0, "BLOCK")) {
            inMarker = false;
            for (in.require(); in.code() != 0; in.require())
                if (in.code() == 2)
                    inMarker = trimmed(in.value()) == MarkerBlock;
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

void readEntities(GroupReader& in, Drawing& drawing)
{
    in.require();
    while (!in.is(0, "ENDSEC")) {
        if (in.is(0, "INSERT")) {
            DrawingPoint point{0, 0};
            bool marker = false;
            for (in.require(); in.code() != 0; in.require()) {
                switch (in.code()) {
                case 2: marker = trimmed(in.value()) == MarkerBlock; break;
                case 10: point.x = in.number(); break;
                case 20: point.y = in.number(); break;
                default: break;
                }
            }
            if (!marker)
                in.fail("a block reference to a block other than the point marker");
            drawing.inserts.push_back(point);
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
    drawing.texts.reserve(2 * points);
    drawing.textBytes.reserve(16 * points);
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
        if (name == "BLOCKS") {
            readBlocks(in, drawing, markerFound);
        } else if (name == "ENTITIES") {
            readEntities(in, drawing);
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
