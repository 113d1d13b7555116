#include "dxf/dxf_document.h"

#include "points/working_file.h"
#include "textio/number_text.h"
#include "textio/separators.h"
#include "textio/text_record.h"
#include "textio/windows1251.h"

#include <cassert>
#include <functional>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvala {

namespace {

// The document is written from tables of its lines, group code and value
// line after line. Codes are spelt two ways, bare ("0") and padded with two
// blanks ("  0"); programs that compare our files byte for byte expect each
// exactly as the table has it. A line marked Value is filled in when written:
// from the drawing parameters or from the point.
constexpr std::string_view Value = "\x01";

// Header with code page and version, the tables, the marker block "b503"
// with its circle, and the start of the entities. The last line is the code
// line of the first entity (or of the closing ENDSEC).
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
    "0", "ENDSEC",
    "0", "SECTION",
    "2", "BLOCKS",
    "0", "BLOCK",
    "8", "Block_layer",
    "2", "b503",
    "70", "0",
    "10", "0.0",
    "20", "0.0",
    "30", "0.0",
    "3", "b503",
    "0", "CIRCLE",
    "8", "Block_layer",
    "10", "0",
    "20", "0",
    "30", "0.0",
    "40", Value,  // marker radius
    "0", "ENDBLK",
    "0", "ENDSEC",
    "0", "SECTION",
    "2", "ENTITIES",
    "  0",
};

// Each entity's "  0" code line is written by whatever comes before it (the
// preamble or the previous entity), and each entity ends with the code line
// of the next one. That line is out before the next point is read, so a
// document cut short by a bad point ends the same way as it always has.
constexpr std::string_view Insert[] = {
    "INSERT",
    "  8", "Points",
    "  2", "b503",
    "  10", Value,  // Y
    "  20", Value,  // X
    "  30", "0",
    "  50", "7.02216063075412E-15",
    "  0",
};

constexpr std::string_view NameText[] = {
    "TEXT",
    "  8", "PointsName",
    "40", Value,  // name text height
    "50", "0",
    "10", Value,  // Y
    "20", Value,  // X + 0.8
    "  30", "0.0",
    "1", Value,  // the name
    "  0",
};

constexpr std::string_view ElevationText[] = {
    "TEXT",
    "  8", "PointsHeight",
    "40", Value,  // elevation text height
    "50", "0",
    "10", Value,  // Y
    "20", Value,  // X - 0.3
    "  30", "0.0",
    "1", Value,  // the elevation
    "  0",
};

constexpr std::string_view Closing[] = {
    "ENDSEC",
    "0", "EOF",
};

// A document of N points has 154 + 46 x N lines.
static_assert(std::size(Preamble) == 151 && std::size(Closing) == 3);
static_assert(std::size(Insert) + std::size(NameText) + std::size(ElevationText) == 46);

// Offsets of the two texts from the point, along the drawing's y axis.
constexpr double NameOffset = 0.8;
constexpr double ElevationOffset = 0.3;

constexpr std::string_view LineEnd = "\r\n";

// A table of lines prepared for writing: the fixed lines between two values
// joined with their line ends, so an entity costs a few appends, not two per
// line. runs[i] comes before value i; the last run follows the last value.
class LineTable {
public:
    explicit LineTable(std::span<const std::string_view> lines)
    {
        runs_.emplace_back();
        for (std::string_view line : lines) {
            if (line == Value) {
                runs_.emplace_back(LineEnd);  // ends the value line
                continue;
            }
            runs_.back().append(line);
            runs_.back().append(LineEnd);
        }
    }

    std::size_t valueCount() const { return runs_.size() - 1; }
    const std::string& run(std::size_t i) const { return runs_[i]; }

private:
    std::vector<std::string> runs_;
};

// Collects the lines of one table and hands them to the record in one piece
// at its end, so a failure on the next point leaves the document complete up
// to there. The buffers keep their capacity: a point costs no allocation.
class DxfWriter {
public:
    explicit DxfWriter(TextRecord& out) : out_(out) {}

    void begin(const LineTable& table)
    {
        table_ = &table;
        next_ = 0;
        lines_.append(table.run(0));
    }

    void value(std::string_view text)
    {
        lines_.append(text);
        endValue();
    }

    // Fixed notation, right-aligned in `width`, never cut.
    void number(double value, int width, int decimals)
    {
        appendNumber(lines_, value, width, decimals);
        endValue();
    }

    // The elevation text's value: a blank, then the number in its width.
    void blankThenNumber(double value, int width, int decimals)
    {
        lines_.push_back(' ');
        number(value, width, decimals);
    }

    void end()
    {
        assert(next_ == table_->valueCount());
        out_.writeText(lines_);
        lines_.clear();
    }

    // For a value built from parts; valid until the next scratch().
    std::string& scratch() { return scratch_; }

private:
    void endValue()
    {
        assert(next_ < table_->valueCount());
        lines_.append(table_->run(++next_));
    }

    TextRecord& out_;
    const LineTable* table_ = nullptr;
    std::size_t next_ = 0;
    std::string lines_;
    std::string scratch_;
};

// The tables, prepared once per document; the heights are the same for all
// texts of a kind, so they are formatted once.
struct Layout {
    LineTable preamble{Preamble};
    LineTable insert{Insert};
    LineTable nameText{NameText};
    LineTable elevationText{ElevationText};
    LineTable closing{Closing};
    std::string nameHeight;
    std::string elevationHeight;
};

// The one place a name becomes the drawing's text value. R12 texts have no
// encoding of their own: CAD programs read them in the header's
// $DWGCODEPAGE, ANSI_1251. So a UTF-8 name is converted (what the code page
// lacks as \U+XXXX, which they decode); ASCII and names that are no valid
// UTF-8, Windows-1251 already, keep their bytes. ASCII is tested first: it is
// most names, and it costs no allocation.
void nameTextValue(std::string_view strippedName, std::string& value)
{
    value.clear();
    value.push_back(' ');
    if (isAscii(strippedName) || !isValidUtf8(strippedName))
        value.append(strippedName);
    else
        value.append(utf8ToWindows1251(strippedName));
}

void writePreamble(DxfWriter& dxf, const Layout& layout, double markerRadius)
{
    dxf.begin(layout.preamble);
    dxf.number(markerRadius, 5, 2);
    dxf.end();
}

void writeInsert(DxfWriter& dxf, const Layout& layout, const PointRecord& point)
{
    dxf.begin(layout.insert);
    dxf.number(point.y, 12, 3);
    dxf.number(point.x, 11, 3);
    dxf.end();
}

void writeNameText(DxfWriter& dxf, const Layout& layout, const PointRecord& point)
{
    std::string& name = dxf.scratch();
    nameTextValue(stripSeparators(point.name), name);
    dxf.begin(layout.nameText);
    dxf.value(layout.nameHeight);
    dxf.number(point.y, 12, 3);
    dxf.number(point.x + NameOffset, 11, 3);
    dxf.value(name);
    dxf.end();
}

void writeElevationText(DxfWriter& dxf, const Layout& layout, const PointRecord& point)
{
    dxf.begin(layout.elevationText);
    dxf.value(layout.elevationHeight);
    dxf.number(point.y, 12, 3);
    dxf.number(point.x - ElevationOffset, 11, 3);
    dxf.blankThenNumber(point.z, 5, 2);
    dxf.end();
}

void writeClosing(DxfWriter& dxf, const Layout& layout)
{
    dxf.begin(layout.closing);
    dxf.end();
}

template <typename WriteEntity>
void forEachPoint(TextRecord& in, PointRecord& point, WriteEntity writeEntity)
{
    while (!in.atEnd()) {
        readPointLine(in, point);
        writeEntity(point);
    }
}

// The next pass reads the input again from its start. The count line says
// nothing the passes need (they stop at the end of the file) and is skipped.
void restart(TextRecord& in)
{
    in.close();
    in.openForReading();
    readCountLine(in);
}

}  // namespace

void WriteDxfDocument(const std::string& inputFileName, const std::string& outputFileName,
                      double nameHeight, double elevationHeight, double markerRadius,
                      const std::function<void()>& beforeClosing)
{
    Layout layout;
    layout.nameHeight = formatNumber(nameHeight, 5, 2);
    layout.elevationHeight = formatNumber(elevationHeight, 5, 2);

    TextRecord in(inputFileName);
    TextRecord out(outputFileName);
    in.openForReading();
    out.createForWriting();
    readCountLine(in);

    DxfWriter dxf(out);
    writePreamble(dxf, layout, markerRadius);

    // One pass per kind of entity instead of holding the points: memory stays
    // the same for any number of points.
    PointRecord point;
    forEachPoint(in, point, [&](const PointRecord& p) { writeInsert(dxf, layout, p); });
    restart(in);
    forEachPoint(in, point, [&](const PointRecord& p) { writeNameText(dxf, layout, p); });
    restart(in);
    forEachPoint(in, point, [&](const PointRecord& p) { writeElevationText(dxf, layout, p); });
    writeClosing(dxf, layout);
    if (beforeClosing)
        beforeClosing();

    in.close();
    out.close();
}

}  // namespace korvala
