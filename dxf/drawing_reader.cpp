#include "dxf/drawing_reader.h"

#include "platform/files.h"
#include "textio/number_text.h"

#include <charconv>
#include <limits>
#include <memory>

namespace korvala {

namespace {

constexpr std::string_view MarkerBlock = "b503";

// The drawing's lines one after another, read in big pieces; a line is only
// valid until the next is taken.
class LineReader {
public:
    explicit LineReader(const std::string& fileName) : fileName_(fileName)
    {
        if (const platform::SystemError error = file_.open(fileName, platform::Access::ReadSequentially))
            fail(platform::describeError(error));
        platform::FileStatus status;
        if (file_.status(status) == 0 && status.isFolder)
            fail(platform::describeError(platform::FolderError));
        size_ = status.isRegular ? status.size : 0;
    }

    std::int64_t size() const { return size_; }

    // False at the end of the file.
    bool next(std::string_view& line)
    {
        for (;;) {
            const std::string_view rest(buffer_.data() + pos_, buffer_.size() - pos_);
            if (const auto lf = rest.find('\n'); lf != std::string_view::npos) {
                line = rest.substr(0, lf);
                pos_ += lf + 1;
                break;
            }
            if (atEnd_) {
                if (rest.empty())
                    return false;
                line = rest;
                pos_ = buffer_.size();
                break;
            }
            refill();
        }
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        ++number_;
        return true;
    }

    [[noreturn]] void fail(const std::string& what) const
    {
        std::string message = "Unable to read drawing \"" + fileName_ + "\": " + what;
        if (number_ != 0)
            message += ", line " + std::to_string(number_);
        throw EDrawingError(message);
    }

private:
    void refill()
    {
        buffer_.erase(0, pos_);
        pos_ = 0;
        const std::size_t kept = buffer_.size();
        buffer_.resize(kept + Chunk);
        std::size_t got = 0;
        if (const platform::SystemError error = file_.read(buffer_.data() + kept, Chunk, got))
            fail(platform::describeError(error));
        buffer_.resize(kept + got);
        atEnd_ = got == 0;
    }

    static constexpr std::size_t Chunk = 1 << 20;
    std::string fileName_;
    platform::File file_;
    std::string buffer_;
    std::size_t pos_ = 0;
    bool atEnd_ = false;
    std::int64_t number_ = 0;
    std::int64_t size_ = 0;
};

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

// Group code and value, pair by pair.
class GroupReader {
public:
    explicit GroupReader(const std::string& fileName) : lines_(fileName) {}

    bool next()
    {
        std::string_view codeLine;
        if (!lines_.next(codeLine))
            return false;
        const std::string_view codeText = trimmed(codeLine);
        const auto [end, error] = std::from_chars(codeText.data(), codeText.data() + codeText.size(), code_);
        if (codeText.empty() || error != std::errc() || end != codeText.data() + codeText.size())
            lines_.fail("no group code");
        std::string_view valueLine;
        if (!lines_.next(valueLine))
            lines_.fail("the file ends inside a group");
        value_ = valueLine;
        return true;
    }
    void require()
    {
        if (!next())
            lines_.fail("the file ends before EOF");
    }

    int code() const { return code_; }
    // Valid until the next group is read.
    std::string_view value() const { return value_; }
    bool is(int code, std::string_view value) const { return code_ == code && trimmed(value_) == value; }

    double number() const
    {
        double result;
        if (!tryParseNumber(trimmed(value_), result))
            lines_.fail("\"" + std::string(value_) + "\" is no number");
        return result;
    }
    [[noreturn]] void fail(const std::string& what) const { lines_.fail(what); }
    std::int64_t fileSize() const { return lines_.size(); }

private:
    LineReader lines_;
    int code_ = 0;
    std::string_view value_;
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
        } else if (in.is(0, "TEXT")) {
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
            text.layer = layerIndex(drawing, layer, in);
            drawing.texts.push_back(text);
        } else if (in.code() == 0) {
            in.fail("an entity " + std::string(trimmed(in.value())) + " this program does not draw");
        } else {
            in.fail("no entity");
        }
    }
}

}  // namespace

Drawing ReadDrawing(const std::string& fileName)
{
    GroupReader in(fileName);
    Drawing drawing;
    // A point takes some 325 bytes of a drawing of this program: room for
    // them all at once instead of growing (and copying) again and again.
    const auto points = static_cast<std::size_t>(in.fileSize() / 320);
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

}  // namespace korvala
