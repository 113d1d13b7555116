#include "dxf/dxf_document.h"

#include "codes/code_field.h"
#include "codes/coded_lines.h"
#include "dxf/drawing_format.h"
#include "points/working_file.h"
#include "textio/fixed_text.h"
#include "textio/number_format.h"
#include "textio/number_parse.h"
#include "textio/separators.h"
#include "textio/text_judgement.h"
#include "textio/text_record.h"
#include "textio/windows1251.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace korvala {

namespace {

using namespace drawing_format;

// The document is written from tables of its lines, group code and value
// line after line. Codes are spelt two ways, bare ("0") and padded with two
// blanks ("  0"); programs that compare our files byte for byte expect each
// exactly as the table has it. A line marked Value is filled in when written:
// from the drawing parameters or from the point.
constexpr std::string_view Value = "\x01";
// A z line's value: 0 (spelt "0" or "0.0" as the entity always had it) in a
// flat drawing, a Value, the point's elevation, in a drawing at elevation.
constexpr std::string_view InsertZ = "\x02";
constexpr std::string_view TextZ = "\x03";
// The marker block's flags: 2 where it defines attributes.
constexpr std::string_view BlockFlags = "\x04";
// A point's texts are TEXT entities, or attributes (ATTRIB) of its
// reference where the drawing has them. Then the reference says they
// follow ("66 1" in place of this line), and each attribute ends with its
// tag (on the line after this one) and flags; a flat drawing has neither.
constexpr std::string_view TextEntity = "\x05";
constexpr std::string_view AttributesFollow = "\x06";
constexpr std::string_view AttributeTag = "\x07";

// Header with code page and version, the tables, the marker block with its
// circle, then (after its attribute definitions, if any) the end of the
// block and the start of the entities. The last line is the code line of
// the first entity (or of the closing ENDSEC).
// clang-format off
constexpr std::string_view Preamble[] = {
    "0", "SECTION",
    "2", "HEADER",
    "9", "$ACADVER",
    "1", "AC1009",
    "9", "$DWGCODEPAGE",
    "3", "ANSI_1251",
    "0", "ENDSEC",
    "0", "SECTION",
    "2", "TABLES",
    "  0", "TABLE",
    "  2", "VIEW",
    "  70", "0",
    "  0", "ENDTAB",
    "  0", "TABLE",
    "  2", "UCS",
    "  70", "0",
    "  0", "ENDTAB",
    "  0", "TABLE",
    "  2", "APPID",
    "  70", "11",
    "  0", "APPID", "  2", "ACAD", "  70", "0",
    "  0", "APPID", "  2", "ACAD_MLEADERVER", "  70", "0",
    "  0", "APPID", "  2", "ACAD_EXEMPT_FROM_CAD_STANDARDS", "  70", "0",
    "  0", "APPID", "  2", "ACAD_PSEXT", "  70", "0",
    "  0", "APPID", "  2", "AcAecLayerStandard", "  70", "0",
    "  0", "APPID", "  2", "ACAD_DSTYLE_DIMJOGGED_JOGA", "  70", "0",
    "  0", "APPID", "  2", "DCO15", "  70", "0",
    "  0", "APPID", "  2", "ACAUTHENVIRON", "  70", "0",
    "  0", "APPID", "  2", "AcDbDynamicBlockTrueName", "  70", "0",
    "  0", "APPID", "  2", "AcDbDynamicBlockGUID", "  70", "0",
    "  0", "APPID", "  2", "CONTENTBLOCKICON", "  70", "0",
    "0", "ENDTAB",
};

// After the tables (a drawing with codes has more): the blocks, from the
// marker block on.
constexpr std::string_view PreambleBlocks[] = {
    "0", "ENDSEC",
    "0", "SECTION",
    "2", "BLOCKS",
    "0", "BLOCK",
    "8", MarkerBlockLayer,
    "2", MarkerBlock,
    "70", BlockFlags,
    "10", "0.0",
    "20", "0.0",
    "30", "0.0",
    "3", MarkerBlock,
    "0", "CIRCLE",
    "8", MarkerBlockLayer,
    "10", "0",
    "20", "0",
    "30", "0.0",
    "40", Value,  // marker radius
    "0",
};

constexpr std::string_view MarkerBlockEnd[] = {
    "ENDBLK",
    "0",
};

// After the blocks (a drawing with codes has more): the entities.
constexpr std::string_view EntitiesStart[] = {
    "ENDSEC",
    "0", "SECTION",
    "2", "ENTITIES",
    "  0",
};

// The marker block's attributes, where the texts stand beside the point
// (a blank to the right, as the attributes of the references).
constexpr std::string_view AttributeDefinitions[] = {
    "ATTDEF",
    "8", NameLayer,
    "10", Value,  // name blank
    "20", Value,  // name offset
    "30", "0.0",
    "40", Value,  // name text height
    "1", "",
    "3", "Point name",
    "2", NameTag,
    "70", "0",
    "0", "ATTDEF",
    "8", ElevationLayer,
    "10", Value,  // elevation blank
    "20", Value,  // - elevation offset
    "30", "0.0",
    "40", Value,  // elevation text height
    "1", "",
    "3", "Elevation",
    "2", ElevationTag,
    "70", "0",
    "0", "ATTDEF",
    "8", CodeLayer,
    "10", Value,  // name blank
    "20", Value,  // - code drop
    "30", "0.0",
    "40", Value,  // name text height
    "1", "",
    "3", "Code",
    "2", CodeTag,
    "70", "0",
    "0",
};

// Each entity's "  0" code line is written by whatever comes before it (the
// preamble or the previous entity), and each entity ends with the code line
// of the next one. That line is out before the next point is read, so a
// document cut short by a bad point ends with a complete entity and the code
// line after it, wherever it stops.
constexpr std::string_view Insert[] = {
    "INSERT",
    "  8", PointLayer,
    AttributesFollow,
    "  2", MarkerBlock,
    "  10", Value,  // Y
    "  20", Value,  // X
    "  30", InsertZ,
    "  50", "7.02216063075412E-15",
    "  0",
};

// Ends the attributes that follow a reference.
constexpr std::string_view AttributesEnd[] = {
    "SEQEND",
    "  8", PointLayer,
    "  0",
};

constexpr std::string_view NameText[] = {
    TextEntity,
    "  8", NameLayer,
    "40", Value,  // name text height
    "50", "0",
    "10", Value,  // Y (+ name blank)
    "20", Value,  // X + 0.8
    "  30", TextZ,
    "1", Value,  // the name
    AttributeTag, NameTag,
    "  0",
};

constexpr std::string_view ElevationText[] = {
    TextEntity,
    "  8", ElevationLayer,
    "40", Value,  // elevation text height
    "50", "0",
    "10", Value,  // Y (+ elevation blank)
    "20", Value,  // X - 0.3
    "  30", TextZ,
    "1", Value,  // the elevation
    AttributeTag, ElevationTag,
    "  0",
};

constexpr std::string_view CodeText[] = {
    TextEntity,
    "  8", CodeLayer,
    "40", Value,  // name text height
    "50", "0",
    "10", Value,  // Y (+ name blank)
    "20", Value,  // X - 0.3 - 1.5 x name height
    "  30", TextZ,
    "1", Value,  // the code
    AttributeTag, CodeTag,
    "  0",
};

// A coded point's reference: on its code's layer, as its code's symbol.
constexpr std::string_view CodedInsert[] = {
    "INSERT",
    "  8", Value,  // the code's layer
    AttributesFollow,
    "  2", Value,  // the symbol's block
    "  10", Value,  // Y
    "  20", Value,  // X
    "  30", InsertZ,
    "  50", "7.02216063075412E-15",
    "  0",
};

constexpr std::string_view CodedAttributesEnd[] = {
    "SEQEND",
    "  8", Value,  // the code's layer
    "  0",
};

// The line of a code, after the points: flat at elevation 0, or through
// the points' elevations.
constexpr std::string_view PolylineStart[] = {
    "POLYLINE",
    "  8", Value,  // the code's layer
    "  66", "1",
    "  10", "0.0",
    "  20", "0.0",
    "  30", "0.0",
    "  70", Value,  // flags: 1 closed, 8 in space
    "  0",
};

constexpr std::string_view FlatVertex[] = {
    "VERTEX",
    "  8", Value,
    "  10", Value,  // Y
    "  20", Value,  // X
    "  30", "0.0",
    "  0",
};

constexpr std::string_view SpaceVertex[] = {
    "VERTEX",
    "  8", Value,
    "  10", Value,  // Y
    "  20", Value,  // X
    "  30", Value,  // Z
    "  70", "32",
    "  0",
};

constexpr std::string_view PolylineEnd[] = {
    "SEQEND",
    "  8", Value,
    "  0",
};

constexpr std::string_view Closing[] = {
    "ENDSEC",
    "0", "EOF",
};
// clang-format on

// A flat document of N points without attributes has 154 + 46 x N lines.
static_assert(std::size(Preamble) + std::size(PreambleBlocks) + std::size(MarkerBlockEnd) + std::size(EntitiesStart)
                      == 151
              && std::size(Closing) == 3);
// The lines of a table in a flat drawing without attributes.
constexpr std::size_t flatLines(std::span<const std::string_view> lines)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == AttributeTag)
            ++i;
        else if (lines[i] != AttributesFollow)
            ++count;
    }
    return count;
}
static_assert(flatLines(Insert) + flatLines(NameText) + flatLines(ElevationText) == 46);

constexpr std::string_view LineEnd = "\r\n";

// The writer copies the working list's fixed texts (three decimals) where
// they are what it would write, and takes the elevation to hundredths.
static_assert(DrawingX.decimals == 3 && DrawingY.decimals == 3 && Elevation.decimals == 2);

// A table of lines prepared for writing: the fixed lines between two values
// joined with their line ends, so an entity costs a few copies, not two per
// line. run(i) comes before value i; the last run follows the last value.
// The runs lie one after another in one text with Slack bytes after the
// last, so each may be copied in whole blocks: one of 64 for most, which
// spares a loop whose length changes from run to run.
class LineTable {
public:
    static constexpr std::size_t Slack = 64;

    explicit LineTable(std::span<const std::string_view> lines, const DrawingOptions& options = {})
    {
        starts_.push_back(0);
        const auto put = [&](std::string_view line) {
            text_.append(line);
            text_.append(LineEnd);
        };
        for (std::size_t i = 0; i < lines.size(); ++i) {
            std::string_view line = lines[i];
            if (line == AttributesFollow) {
                if (options.attributes) {
                    put("  66");
                    put("1");
                }
                continue;
            }
            if (line == AttributeTag) {
                const std::string_view tag = lines[++i];
                if (options.attributes) {
                    put("2");
                    put(tag);
                    put("70");
                    put("0");
                }
                continue;
            }
            if (line == InsertZ)
                line = options.elevationAsZ ? Value : "0";
            else if (line == TextZ)
                line = options.elevationAsZ ? Value : "0.0";
            else if (line == BlockFlags)
                line = options.attributes ? "2" : "0";
            else if (line == TextEntity)
                line = options.attributes ? "ATTRIB" : "TEXT";
            if (line == Value) {
                starts_.push_back(text_.size());
                text_.append(LineEnd);  // ends the value line
                continue;
            }
            put(line);
        }
        starts_.push_back(text_.size());
        text_.append(Slack, '\0');
    }

    std::size_t valueCount() const { return starts_.size() - 2; }
    // All runs together, for a bound of what an entity takes.
    std::size_t fixedSize() const { return text_.size() - Slack; }

    // Copies run i to `out` with Slack bytes of room after it; returns its end.
    char* putRun(char* out, std::size_t i) const
    {
        const char* from = text_.data() + starts_[i];
        const std::size_t size = starts_[i + 1] - starts_[i];
        if (size <= Slack) {
            std::memcpy(out, from, Slack);
        } else {
            for (std::size_t done = 0; done < size; done += Slack)
                std::memcpy(out + done, from + done, Slack);
        }
        return out + size;
    }

private:
    std::string text_;
    std::vector<std::size_t> starts_;
};

// Writes one table at a time straight into the output buffer, or, near the
// buffer's end, into a spare buffer handed over at once; either way the
// entity goes out whole once its point is read, so a failure on the next
// point leaves the document complete up to there.
class DxfWriter {
public:
    // Bound of a number's bytes, its width being below NumberTextRoom.
    static constexpr std::size_t NumberRoom = 2 * NumberTextRoom;
    static constexpr char Blanks[16] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};

    explicit DxfWriter(TextRecord& out) : out_(out) {}

    // `valueRoom`: a bound of the bytes of the table's values.
    void begin(const LineTable& table, std::size_t valueRoom)
    {
        table_ = &table;
        next_ = 0;
        const std::size_t room = table.fixedSize() + valueRoom + LineTable::Slack;
        start_ = out_.outputRoom(room);
        direct_ = start_ != nullptr;
        if (!direct_) {
            if (spare_.size() < room)
                spare_.resize(room);
            start_ = spare_.data();
        }
        p_ = table.putRun(start_, 0);
    }

    void value(std::string_view text)
    {
        std::memcpy(p_, text.data(), text.size());
        p_ += text.size();
        endValue();
    }

    // Fixed notation, right-aligned in `width`, never cut.
    void number(double value, int width, int decimals)
    {
        assert(width < NumberTextRoom);
        p_ = putNumber(p_, value, width, decimals);
        endValue();
    }

    // As number(), copying the number's text as read when it is the very
    // text that would be written.
    void number(double value, int width, int decimals, const FixedText& text)
    {
        assert(decimals == 3);
        if (text.size == 0)
            return number(value, width, decimals);
        const int pad = width - static_cast<int>(text.size);
        if (pad > 0) {
            if (pad <= static_cast<int>(sizeof Blanks))
                std::memcpy(p_, Blanks, sizeof Blanks);
            else
                std::memset(p_, ' ', static_cast<std::size_t>(pad));
            p_ += pad;
        }
        std::memcpy(p_, text.bytes, sizeof text.bytes);
        p_ += text.size;
        endValue();
    }

    // x plus an offset (the same in thousandths), with three decimals. When
    // x's text is its fixed text the sum is taken in thousandths: the double
    // sum lies within 2^-53 * (2|x| + 2|offset|) of the exact one, under 0.23
    // thousandths for the 15 digits a fixed text has at most and offsets of
    // a few hundred at most (a text's place or blank for heights below 100),
    // too near to round elsewhere (and is +0 when the exact one is 0), so it
    // writes as the exact sum.
    void numberPlus(double value, const FixedText& text, double offset, std::int64_t offsetThousandths, int width)
    {
        if (text.size == 0)
            return number(value + offset, width, DrawingY.decimals);
        const std::int64_t sum = fixedTextThousandths(text.view()) + offsetThousandths;
        const auto magnitude = static_cast<std::uint64_t>(sum < 0 ? -sum : sum);
        p_ = putDecimal(p_, magnitude, sum < 0, DrawingY.decimals, width);
        endValue();
    }

    // The elevation text's value: a blank, then the number with two decimals
    // in its width; from a fixed text with three decimals unless that ends
    // in a tie.
    void blankThenNumber(double value, const FixedText& text, int width)
    {
        *p_++ = ' ';
        hundredths(value, text, width);
    }

    // The number with two decimals in `width`, as blankThenNumber() has it.
    void hundredths(double value, const FixedText& text, int width)
    {
        if (text.size > 0) {
            std::uint64_t hundredths;
            if (fixedTextHundredths(text.view(), hundredths)) {
                p_ = putDecimal(p_, hundredths, text.bytes[0] == '-', 2, width);
                return endValue();
            }
            value = parseNumber(text.view());
        }
        number(value, width, Elevation.decimals);
    }

    void end()
    {
        assert(next_ == table_->valueCount());
        if (direct_)
            out_.commitOutput(p_);
        else
            out_.writeText({start_, static_cast<std::size_t>(p_ - start_)});
    }

    // For a value built from parts; valid until the next scratch().
    std::string& scratch() { return scratch_; }

private:
    void endValue()
    {
        assert(next_ < table_->valueCount());
        p_ = table_->putRun(p_, ++next_);
    }

    TextRecord& out_;
    const LineTable* table_ = nullptr;
    std::size_t next_ = 0;
    char* start_ = nullptr;
    char* p_ = nullptr;
    bool direct_ = false;
    std::vector<char> spare_;
    std::string scratch_;
};

// The tables, prepared once per document; the heights are the same for all
// texts of a kind, so they are formatted once.
struct Layout {
    explicit Layout(const DrawingOptions& drawing)
        : options(drawing),
          preambleBlocks(PreambleBlocks, drawing),
          insert(Insert, drawing),
          codedInsert(CodedInsert, drawing),
          nameText(NameText, drawing),
          elevationText(ElevationText, drawing),
          codeText(CodeText, drawing)
    {
    }

    DrawingOptions options;
    LineTable preamble{Preamble};
    LineTable preambleBlocks;
    LineTable markerBlockEnd{MarkerBlockEnd};
    LineTable entitiesStart{EntitiesStart};
    LineTable attributeDefinitions{AttributeDefinitions};
    // Loose texts, or the reference's attributes in the same places.
    LineTable insert;
    LineTable codedInsert;
    LineTable codedAttributesEnd{CodedAttributesEnd};
    LineTable polylineStart{PolylineStart};
    LineTable flatVertex{FlatVertex};
    LineTable spaceVertex{SpaceVertex};
    LineTable polylineEnd{PolylineEnd};
    LineTable nameText;
    LineTable elevationText;
    LineTable codeText;
    LineTable attributesEnd{AttributesEnd};
    LineTable closing{Closing};
    std::string nameHeight;
    std::string elevationHeight;
    // How far below its point a code text stands.
    std::int64_t codeDropThousandths = 0;
    // How far right of a text's place its attribute stands: a blank of the
    // name's height (name and code) or of the elevation's.
    std::int64_t nameBlankThousandths = 0;
    std::int64_t elevationBlankThousandths = 0;
};

// The one place a name becomes the drawing's text value. R12 texts have no
// encoding of their own: CAD programs read them in the header's
// $DWGCODEPAGE, ANSI_1251. So the names of a UTF-8 point file are converted
// (what the code page lacks as \U+XXXX, which they decode); those of a
// Windows-1251 file keep their bytes. ASCII is tested first: it is most
// names, and it costs no allocation.
// An attribute's value has no blank before it: it is data, taken out of the
// drawing as it stands.
void nameTextValue(std::string_view strippedName, const TextCode& names, std::string& value, bool attribute = false)
{
    value.clear();
    if (!attribute)
        value.push_back(' ');
    if (isAscii(strippedName) || names.codePage == CodePage::Windows1251)
        value.append(strippedName);
    else if (names.codePage)
        value.append(codePageToWindows1251(*names.codePage, strippedName));
    else
        value.append(utf8ToWindows1251(strippedName));
}

// The blocks of the code table's symbols, on layer 0 in the colour of their
// layer, so that each reference draws in its code's colour.
static_assert(std::size(SymbolBlocks) == 4 && static_cast<int>(CodeSymbol::Circle) == 0
              && static_cast<int>(CodeSymbol::Cross) == 1 && static_cast<int>(CodeSymbol::Square) == 2
              && static_cast<int>(CodeSymbol::Triangle) == 3);

std::string_view symbolBlock(CodeSymbol symbol)
{
    return SymbolBlocks[static_cast<std::size_t>(symbol)];
}

// The code table's part of a drawing: what each point's code makes of it,
// and the lines its points join into.
class Coding {
public:
    Coding(const CodeTable& table, const TextCode& names) : table_(table), names_(names), reader_(table)
    {
        for (const CodeRow& row : table.codes())
            layers_.push_back(utf8ToWindows1251(row.layer));
    }

    const CodeTable& table() const { return table_; }

    // What a code field of the list (in its text) says.
    const CodeReading& read(std::string_view code)
    {
        return reader_.read(isAscii(code) ? code : std::string_view(utf8_ = textToUtf8(code, names_)));
    }

    // The code's layer as the drawing spells it.
    const std::string& layer(const CodeRow& code) const
    {
        return layers_[static_cast<std::size_t>(&code - table_.codes().data())];
    }

    // The layers of the table, each once, with their colours.
    std::vector<std::pair<const std::string*, int>> layers() const
    {
        std::vector<std::pair<const std::string*, int>> found;
        for (const CodeRow& row : table_.codes()) {
            const std::string& name = layer(row);
            if (std::none_of(found.begin(), found.end(), [&](const auto& f) { return *f.first == name; }))
                found.emplace_back(&name, row.colour);
        }
        return found;
    }

    // A point of a line or area code: kept for its line.
    void join(const CodeReading& reading, double x, double y, double z)
    {
        if (!reading.code || reading.code->line == CodeLine::Point)
            return;
        lines_.add(vertices_.size(), reading);
        vertices_.push_back({x, y, z});
    }

    struct Vertex {
        double x, y, z;
    };
    std::vector<CodedLine> finishLines() { return lines_.finish(); }
    const Vertex& vertex(std::size_t index) const { return vertices_[index]; }

private:
    const CodeTable& table_;
    TextCode names_;
    std::vector<std::string> layers_;
    CodeFieldReader reader_;
    std::string utf8_;
    LineBuilder lines_;
    std::vector<Vertex> vertices_;
};

// Adds the lines to `text` with their line ends.
void putLines(std::string& text, std::initializer_list<std::string_view> lines)
{
    for (const std::string_view line : lines) {
        text.append(line);
        text.append(LineEnd);
    }
}

// The line types and layers of a drawing with codes, after the other tables.
std::string codeTables(const Coding& coding)
{
    std::string text;
    putLines(text, {"  0", "TABLE", "  2", "LTYPE", "  70", "1", "  0", "LTYPE", "  2", "CONTINUOUS", "  70", "0",
                    "  3", "Solid line", "  72", "65", "  73", "0", "  40", "0.0", "  0", "ENDTAB"});
    const auto layers = coding.layers();
    const std::string count = std::to_string(layers.size());
    putLines(text, {"  0", "TABLE", "  2", "LAYER", "  70", count});
    for (const auto& [name, colour] : layers) {
        const std::string colourText = std::to_string(colour);
        putLines(text, {"  0", "LAYER", "  2", *name, "  70", "0", "  62", colourText, "  6", "CONTINUOUS"});
    }
    putLines(text, {"  0", "ENDTAB"});
    return text;
}

// A symbol's block up to its definitions of attributes (if any): its
// geometry on layer 0, in the colour of its reference's layer, sized by the
// marker radius.
std::string symbolBlockHead(CodeSymbol symbol, double radius, bool attributes)
{
    const auto number = [](double value) { return formatNumber(value, DrawingZ.width, DrawingZ.decimals); };
    const std::string name(symbolBlock(symbol));
    std::string text;
    putLines(text, {"BLOCK", "8", "0", "2", name, "70", attributes ? "2" : "0", "10", "0.0", "20", "0.0", "30", "0.0",
                    "3", name, "0"});
    const auto line = [&](double x1, double y1, double x2, double y2) {
        putLines(text, {"LINE", "8", "0", "10", number(x1), "20", number(y1), "30", "0.0", "11", number(x2), "21",
                        number(y2), "31", "0.0", "0"});
    };
    switch (symbol) {
    case CodeSymbol::Circle:
        putLines(text, {"CIRCLE", "8", "0", "10", "0.0", "20", "0.0", "30", "0.0", "40", number(radius), "0"});
        break;
    case CodeSymbol::Cross:
        line(-radius, 0, radius, 0);
        line(0, -radius, 0, radius);
        break;
    case CodeSymbol::Square:
        line(-radius, -radius, radius, -radius);
        line(radius, -radius, radius, radius);
        line(radius, radius, -radius, radius);
        line(-radius, radius, -radius, -radius);
        break;
    case CodeSymbol::Triangle: {
        // Its corners on the circle of the radius, one at the top.
        const double halfBase = radius * std::sqrt(3.0) / 2;
        line(0, radius, -halfBase, -radius / 2);
        line(-halfBase, -radius / 2, halfBase, -radius / 2);
        line(halfBase, -radius / 2, 0, radius);
        break;
    }
    }
    return text;
}

void writeAttributeDefinitions(DxfWriter& dxf, const Layout& layout)
{
    const auto units = [](std::int64_t thousandths) { return static_cast<double>(thousandths) / 1000; };
    dxf.begin(layout.attributeDefinitions,
              6 * DxfWriter::NumberRoom + 2 * layout.nameHeight.size() + layout.elevationHeight.size());
    dxf.number(units(layout.nameBlankThousandths), DrawingZ.width, DrawingZ.decimals);
    dxf.number(NameOffset, DrawingZ.width, DrawingZ.decimals);
    dxf.value(layout.nameHeight);
    dxf.number(units(layout.elevationBlankThousandths), DrawingZ.width, DrawingZ.decimals);
    dxf.number(-ElevationOffset, DrawingZ.width, DrawingZ.decimals);
    dxf.value(layout.elevationHeight);
    dxf.number(units(layout.nameBlankThousandths), DrawingZ.width, DrawingZ.decimals);
    dxf.number(-units(layout.codeDropThousandths), DrawingZ.width, DrawingZ.decimals);
    dxf.value(layout.nameHeight);
    dxf.end();
}

void writeFixed(DxfWriter& dxf, const LineTable& table)
{
    dxf.begin(table, 0);
    dxf.end();
}

void writePreamble(DxfWriter& dxf, TextRecord& out, const Layout& layout, double markerRadius, const Coding* coding)
{
    writeFixed(dxf, layout.preamble);
    if (coding)
        out.writeText(codeTables(*coding));
    dxf.begin(layout.preambleBlocks, DxfWriter::NumberRoom);
    dxf.number(markerRadius, Size.width, Size.decimals);
    dxf.end();
    if (layout.options.attributes)
        writeAttributeDefinitions(dxf, layout);
    writeFixed(dxf, layout.markerBlockEnd);
    if (coding) {
        for (const CodeSymbol symbol : {CodeSymbol::Circle, CodeSymbol::Cross, CodeSymbol::Square, CodeSymbol::Triangle}) {
            out.writeText(symbolBlockHead(symbol, markerRadius, layout.options.attributes));
            if (layout.options.attributes)
                writeAttributeDefinitions(dxf, layout);
            writeFixed(dxf, layout.markerBlockEnd);
        }
    }
    writeFixed(dxf, layout.entitiesStart);
}

// The point's elevation as its entities' z, in a drawing at elevation.
void writeZ(DxfWriter& dxf, const Layout& layout, const PointLine& line)
{
    if (layout.options.elevationAsZ)
        dxf.number(line.point.z, DrawingZ.width, DrawingZ.decimals, line.zText);
}

// A number as read: from its text where the reader kept only that.
double valueOf(double value, const FixedText& text)
{
    return text.size != 0 ? parseNumber(text.view()) : value;
}

// The marker reference; returns the layer of a coded point's (as the
// drawing spells it), null for the points' layer.
const std::string* writeInsert(DxfWriter& dxf, const Layout& layout, const PointLine& line, Coding* coding = nullptr)
{
    const PointRecord& point = line.point;
    const CodeReading* reading = coding && line.hasCode ? &coding->read(line.code) : nullptr;
    if (!reading || !reading->code) {
        dxf.begin(layout.insert, 3 * DxfWriter::NumberRoom);
        dxf.number(point.y, DrawingX.width, DrawingX.decimals, line.yText);
        dxf.number(point.x, DrawingY.width, DrawingY.decimals, line.xText);
        writeZ(dxf, layout, line);
        dxf.end();
        return nullptr;
    }
    const std::string& layer = coding->layer(*reading->code);
    const std::string_view block = symbolBlock(reading->code->symbol);
    dxf.begin(layout.codedInsert, layer.size() + block.size() + 3 * DxfWriter::NumberRoom);
    dxf.value(layer);
    dxf.value(block);
    dxf.number(point.y, DrawingX.width, DrawingX.decimals, line.yText);
    dxf.number(point.x, DrawingY.width, DrawingY.decimals, line.xText);
    writeZ(dxf, layout, line);
    dxf.end();
    coding->join(*reading, valueOf(point.x, line.xText), valueOf(point.y, line.yText),
                 layout.options.elevationAsZ ? valueOf(point.z, line.zText) : 0);
    return &layer;
}

// The lines of the codes, after the points.
void writeCodedLines(DxfWriter& dxf, const Layout& layout, Coding& coding)
{
    const bool inSpace = layout.options.elevationAsZ;
    const LineTable& vertexTable = inSpace ? layout.spaceVertex : layout.flatVertex;
    for (const CodedLine& line : coding.finishLines()) {
        const std::string& layer = coding.layer(*line.code);
        dxf.begin(layout.polylineStart, layer.size() + 2);
        dxf.value(layer);
        dxf.value(std::to_string((line.closed ? 1 : 0) | (inSpace ? 8 : 0)));
        dxf.end();
        for (const std::size_t index : line.points) {
            const Coding::Vertex& vertex = coding.vertex(index);
            dxf.begin(vertexTable, layer.size() + 3 * DxfWriter::NumberRoom);
            dxf.value(layer);
            dxf.number(vertex.y, DrawingX.width, DrawingX.decimals);
            dxf.number(vertex.x, DrawingY.width, DrawingY.decimals);
            if (inSpace)
                dxf.number(vertex.z, DrawingZ.width, DrawingZ.decimals);
            dxf.end();
        }
        dxf.begin(layout.polylineEnd, layer.size());
        dxf.value(layer);
        dxf.end();
    }
}

// A text's x: the point's Y; an attribute's, `blankThousandths` to the right
// of it, since its value has no blank before it.
void writeTextX(DxfWriter& dxf, const Layout& layout, const PointLine& line, std::int64_t blankThousandths)
{
    if (layout.options.attributes)
        dxf.numberPlus(line.point.y, line.yText, static_cast<double>(blankThousandths) / 1000, blankThousandths,
                       DrawingX.width);
    else
        dxf.number(line.point.y, DrawingX.width, DrawingX.decimals, line.yText);
}

void writeNameText(DxfWriter& dxf, const Layout& layout, const TextCode& names, const PointLine& line)
{
    const PointRecord& point = line.point;
    std::string& name = dxf.scratch();
    nameTextValue(stripSeparators(point.name), names, name, layout.options.attributes);
    dxf.begin(layout.nameText, layout.nameHeight.size() + 3 * DxfWriter::NumberRoom + name.size());
    dxf.value(layout.nameHeight);
    writeTextX(dxf, layout, line, layout.nameBlankThousandths);
    dxf.numberPlus(point.x, line.xText, NameOffset, NameOffsetThousandths, DrawingY.width);
    writeZ(dxf, layout, line);
    dxf.value(name);
    dxf.end();
}

void writeElevationText(DxfWriter& dxf, const Layout& layout, const PointLine& line)
{
    const PointRecord& point = line.point;
    dxf.begin(layout.elevationText, layout.elevationHeight.size() + 4 * DxfWriter::NumberRoom + 1);
    dxf.value(layout.elevationHeight);
    writeTextX(dxf, layout, line, layout.elevationBlankThousandths);
    dxf.numberPlus(point.x, line.xText, -ElevationOffset, -ElevationOffsetThousandths, DrawingY.width);
    writeZ(dxf, layout, line);
    if (layout.options.attributes)
        dxf.hundredths(point.z, line.zText, 0);
    else
        dxf.blankThenNumber(point.z, line.zText, Elevation.width);
    dxf.end();
}

// Codes are texts like names: converted as the names are.
void writeCodeText(DxfWriter& dxf, const Layout& layout, const TextCode& names, const PointLine& line)
{
    const PointRecord& point = line.point;
    std::string& code = dxf.scratch();
    if (layout.options.attributes && !line.hasCode)
        code.clear();
    else
        nameTextValue(line.code, names, code, layout.options.attributes);
    dxf.begin(layout.codeText, layout.nameHeight.size() + 3 * DxfWriter::NumberRoom + code.size());
    dxf.value(layout.nameHeight);
    writeTextX(dxf, layout, line, layout.nameBlankThousandths);
    dxf.numberPlus(point.x, line.xText, -static_cast<double>(layout.codeDropThousandths) / 1000,
                   -layout.codeDropThousandths, DrawingY.width);
    writeZ(dxf, layout, line);
    dxf.value(code);
    dxf.end();
}

// A reference with its point's attributes: everything of one point together.
void writeAttributedPoint(DxfWriter& dxf, const Layout& layout, const TextCode& names, const PointLine& line,
                          Coding* coding)
{
    const std::string* layer = writeInsert(dxf, layout, line, coding);
    writeNameText(dxf, layout, names, line);
    writeElevationText(dxf, layout, line);
    writeCodeText(dxf, layout, names, line);
    if (layer) {
        dxf.begin(layout.codedAttributesEnd, layer->size());
        dxf.value(*layer);
        dxf.end();
    } else {
        dxf.begin(layout.attributesEnd, 0);
        dxf.end();
    }
}

void writeClosing(DxfWriter& dxf, const Layout& layout)
{
    dxf.begin(layout.closing, 0);
    dxf.end();
}

// Progress over the three passes.
struct PassProgress {
    const DrawingProgress& report;
    std::int64_t total;  // entities of all three passes
    std::int64_t done = 0;
};

// Each pass reads every number (a bad one fails in the first pass) but
// computes only the values it writes; the coordinates' texts are copied
// where they are what writing the values would give. Returns the number of
// points of the pass.
template <typename WriteEntity>
std::int64_t forEachPoint(TextRecord& in, PointLine& line, PointLineNeeds needs, PassProgress& progress,
                          WriteEntity writeEntity)
{
    std::int64_t points = 0;
    while (!in.atEnd()) {
        readPointLine(in, line, needs);
        writeEntity(line);
        if (++points % working_file::ProgressStep == 0 && progress.report)
            progress.report(progress.done + points, progress.total);
    }
    progress.done += points;
    return points;
}

// The next pass reads the input again from its start. The passes stop at the
// end of the file, not after the count line's number of points.
void restart(TextRecord& in)
{
    in.close();
    in.openForReading();
    readCountLine(in);
}

}  // namespace

namespace {

// What the input's text as a whole is: its numbers are ASCII, so what is
// not is names and codes.
TextCode inputText(TextRecord& in)
{
    const auto walk = [&](auto add) {
        in.close();
        in.openForReading();
        std::string line;
        while (in.readLine(line))
            add(line);
    };
    TextJudge judge;
    walk([&](std::string_view line) { judge.addLine(line); });
    if (judge.needsSecondWalk())
        walk([&](std::string_view line) { judge.addLineAgain(line); });
    in.close();
    in.openForReading();
    return judge.judgement().code;
}

}  // namespace

namespace {

// The points' entities, a pass over the input for each kind; returns the
// number of points.
std::int64_t writeInPasses(TextRecord& in, DxfWriter& dxf, const Layout& layout, const TextCode& names,
                           const NameField& field, PassProgress& passes, Coding* coding)
{
    PointLine line;
    constexpr auto Text = NumberNeed::TextOrValue;
    const NumberNeed z = layout.options.elevationAsZ ? Text : NumberNeed::Check;
    bool codes = false;
    const auto insert = [&](const PointLine& l) {
        codes = codes || l.hasCode;
        writeInsert(dxf, layout, l, coding);
    };
    const std::int64_t points = forEachPoint(
        in, line, {NameNeed::None, Text, Text, z, coding ? CodeNeed::Text : CodeNeed::Presence, field}, passes, insert);
    passes.total = 3 * points;
    restart(in);
    forEachPoint(in, line, {NameNeed::Always, Text, Text, z, CodeNeed::None, field}, passes,
                 [&](const PointLine& l) { writeNameText(dxf, layout, names, l); });
    restart(in);
    forEachPoint(in, line, {NameNeed::None, Text, Text, Text, CodeNeed::None, field}, passes,
                 [&](const PointLine& l) { writeElevationText(dxf, layout, l); });
    // A fourth pass only for a list that has codes: the others keep their
    // drawing as it always was.
    if (codes) {
        restart(in);
        forEachPoint(in, line, {NameNeed::None, Text, Text, z, CodeNeed::Text, field}, passes, [&](const PointLine& l) {
            if (l.hasCode)
                writeCodeText(dxf, layout, names, l);
        });
    }
    return points;
}

// `create` creates the output, where the caller has not.
std::int64_t writeDocument(const std::string& inputFileName, TextRecord& out, const DrawingSettings& settings,
                           const std::function<void()>& beforeClosing, const DrawingProgress& progress,
                           const std::function<void()>& create)
{
    const auto& [nameHeight, elevationHeight, markerRadius, names, options, codes] = settings;
    Layout layout(options);
    layout.nameHeight = formatNumber(nameHeight, Size.width, Size.decimals);
    layout.elevationHeight = formatNumber(elevationHeight, Size.width, Size.decimals);
    // The heights have at most two decimals, so this is exact in thousandths.
    layout.codeDropThousandths = ElevationOffsetThousandths + std::llround(CodeDrop * 1000 * nameHeight);
    layout.nameBlankThousandths = std::llround(BlankWidth * 1000 * nameHeight);
    layout.elevationBlankThousandths = std::llround(BlankWidth * 1000 * elevationHeight);

    TextRecord in(inputFileName);
    in.openForReading();
    // The name field is counted in characters of the input's text: its
    // encoding is known before a field is read.
    const TextCode text = names.text ? *names.text : inputText(in);
    const NameField field{names.width, text.utf8()};
    // The output is created once the input is open, as it always was.
    if (create)
        create();
    // Only for the progress: the count line may say anything, up to the
    // largest count, so three passes of it must not overflow.
    const long long counted = readCountLine(in);
    const std::int64_t perPass = std::clamp<std::int64_t>(counted, 0, INT64_MAX / 3);
    PassProgress passes{progress, options.attributes ? perPass : 3 * perPass};

    std::optional<Coding> coding;
    if (settings.codes)
        coding.emplace(*settings.codes, text);
    Coding* const coded = coding ? &*coding : nullptr;

    DxfWriter dxf(out);
    writePreamble(dxf, out, layout, markerRadius, coded);

    PointLine line;
    constexpr auto Text = NumberNeed::TextOrValue;
    // A reference's attributes follow it: one pass with all of a point.
    // Otherwise one pass per kind of entity instead of holding the points:
    // memory stays the same for any number of points either way.
    const std::int64_t points =
        options.attributes
            ? forEachPoint(in, line, {NameNeed::Always, Text, Text, Text, CodeNeed::Text, field}, passes,
                           [&](const PointLine& l) { writeAttributedPoint(dxf, layout, text, l, coded); })
            : writeInPasses(in, dxf, layout, text, field, passes, coded);
    if (coded)
        writeCodedLines(dxf, layout, *coded);
    writeClosing(dxf, layout);
    if (beforeClosing)
        beforeClosing();

    in.close();
    out.close();
    return points;
}

}  // namespace

std::int64_t WriteDxfDocument(const std::string& inputFileName, const std::string& outputFileName,
                              const DrawingSettings& settings, const std::function<void()>& beforeClosing,
                              const DrawingProgress& progress)
{
    TextRecord out(outputFileName);
    return writeDocument(inputFileName, out, settings, beforeClosing, progress, [&] { out.createForWriting(); });
}

std::int64_t WriteDxfDocument(const std::string& inputFileName, TextRecord& out, const DrawingSettings& settings,
                              const std::function<void()>& beforeClosing, const DrawingProgress& progress)
{
    return writeDocument(inputFileName, out, settings, beforeClosing, progress, {});
}

}  // namespace korvala
