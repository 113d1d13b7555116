#include "reading/as_ever_walk.h"

#include "points/header_names.h"
#include "points/point_fields.h"
#include "points/reverse_words.h"
#include "textio/windows1251.h"

#include <algorithm>

namespace korvala {

namespace {

std::string utf8Of(const LineList& lines, std::string_view line)
{
    return textToUtf8(line, lines.textCode());
}

// Has to follow the enum's ascending order too: headerColumns compares a sorted list of roles with
// it.
const std::vector<ColumnRole> AsEverColumns = {ColumnRole::Name, ColumnRole::Northing, ColumnRole::Easting,
                                               ColumnRole::Elevation};

PointFileFormat wordsReadBy(std::vector<ColumnRole> columns, std::size_t firstDataLine)
{
    PointFileFormat format;
    format.separator = FieldSeparator::Whitespace;
    format.decimalMark = DecimalMark::Point;
    format.firstDataLine = firstDataLine;
    format.columns = std::move(columns);
    return format;
}

// A bare X or Y keeps this program's meaning (X the northing), whatever
// other programs mean by it: only other words tell another order.
bool isBareLetter(const std::string& cell)
{
    // The last two literals are Cyrillic letters that look like Latin x and y; in UTF-8 they take
    // two bytes, so whole strings are compared.
    const std::string lower = lowerCase(cell);
    return lower == "x" || lower == "y" || lower == "х" || lower == "у";
}

// What a header line names, where it names the three coordinates: the
// columns, and whether that differs from name X Y Z in words that leave no
// doubt.
struct HeaderColumns {
    std::vector<ColumnRole> roles;
    bool differs = false;
};

std::optional<HeaderColumns> headerColumns(const std::string& header)
{
    const std::vector<std::string> cells = splitFields(header, FieldSeparator::Whitespace);
    HeaderColumns found;
    for (const std::optional<ColumnRole>& role : rolesOfHeader(cells))
        found.roles.push_back(role.value_or(ColumnRole::Ignored));
    const auto has = [&](ColumnRole role) { return columnOf(found.roles, role) < found.roles.size(); };
    if (!has(ColumnRole::Northing) || !has(ColumnRole::Easting) || !has(ColumnRole::Elevation))
        return std::nullopt;
    // Sorting tests for the same four roles in whatever order. Name, Easting, Northing, Elevation
    // differs when spelled out in words, but not when a cell is a bare Y. With a fifth column
    // sameFour is false, and a bare letter no longer matters.
    std::vector<ColumnRole> sorted = found.roles;
    std::sort(sorted.begin(), sorted.end());
    const bool sameFour = sorted == AsEverColumns;
    found.differs =
        found.roles != AsEverColumns && !(sameFour && std::any_of(cells.begin(), cells.end(), isBareLetter));
    return found;
}

ReadingWarning warningOf(ReadingWarning::Kind kind, std::vector<std::size_t> lines)
{
    ReadingWarning warning;
    warning.kind = kind;
    warning.lines = std::move(lines);
    return warning;
}

}  // namespace

void countName(AsEverWalk& walk, const LineList& lines, const NameField& field, std::size_t line, std::string_view name)
{
    // The passes turn the name's words around twice: runs of blanks become
    // one, quotes are kept as the words were joined.
    std::string_view whole = name;
    // A name without separators or quotes is used as it stands. A rebuilt one is stored in the
    // walk, because whole is only a view and again ends with this block.
    if (std::any_of(name.begin(), name.end(), [](char c) { return isSeparatorByte(c) || c == '"'; })) {
        std::string reversed, again;
        ReverseWords(name, reversed);
        ReverseWords(reversed, again);
        whole = walk.drawnNames.emplace_back(std::move(again));
    }
    walk.cuts.longest = std::max(walk.cuts.longest, charactersOf(whole, field));
    std::string_view drawn = whole.substr(0, bytesOfCharacters(whole, static_cast<std::size_t>(field.width), field));
    if (drawn.size() != whole.size()) {
        // The drawn name begins the whole one, in UTF-8 as in the file.
        const std::size_t drawnBytes = lines.textCode().utf8() ? drawn.size() : utf8Of(lines, drawn).size();
        // At width 8 a ten-letter Cyrillic name in Windows-1251 is cut to 8 bytes, but drawnBytes
        // is 16, because it measures the UTF-8 text stored beside it.
        walk.cuts.names.push_back({line, utf8Of(lines, whole), drawnBytes});
        // The cut may fall just after a blank: AB CDEF GH at width 8 keeps the blank after CDEF,
        // which is dropped here before the name is added.
        drawn = stripSeparators(drawn);
    }
    walk.names.add(drawn, line);
}

AsEverWalk walkAsEver(const LineList& lines, const NameField& field, bool firstLineIsPoint, OnRefusal onRefusal)
{
    AsEverWalk walk;
    walk.cuts.width = field.width;
    // The header's words, where it names the columns.
    std::size_t headerWords = 0;
    std::string header;
    if (!firstLineIsPoint && lines.size() > 0) {
        header = utf8Of(lines, lines.line(0));
        // headerWords stays 0 when the header lacks one of the three coordinates; the points are
        // then checked for a number ending the name, not for their count of words.
        if (const std::optional<HeaderColumns> named = headerColumns(header)) {
            headerWords = named->roles.size();
            if (named->differs) {
                ReadingWarning warning = warningOf(ReadingWarning::Kind::HeaderNamesColumns, {0});
                warning.text = header;
                warning.columns = named->roles;
                warning.otherReading = wordsReadBy(named->roles, 1);
                walk.warnings.push_back(std::move(warning));
            }
        }
    }

    walk.names.reserve(lines.size());
    std::vector<std::size_t> moreWords, numberEnds, noName, control;
    std::string firstNumberEnd;
    std::int64_t named = 0;
    const auto onRefused = [&](BadLine bad) {
        walk.refused.push_back(std::move(bad));
        return onRefusal == OnRefusal::GoOn;
    };
    const auto onPoint = [&](std::size_t at, std::string_view line, std::string_view name, double, double, double) {
        ++walk.points;
        countName(walk, lines, field, at, name);
        std::size_t words = 0;
        std::string_view last;
        forEachWord(name, [&](std::string_view word) {
            ++words;
            last = word;
        });
        if (words == 0)
            noName.push_back(at);
        else
            ++named;
        // The 3 stands for the coordinates, which are not part of name: under a header of four
        // words the name A 1 gives 2 + 3 = 5, and the line is noted. Without such a header a name
        // of one word is never suspect, even if it is a number.
        if (headerWords != 0 && words + 3 > headerWords) {
            moreWords.push_back(at);
        } else if (headerWords == 0 && words >= 2 && isCoordinateWord(last)) {
            if (numberEnds.empty())
                firstNumberEnd = utf8Of(lines, name);
            numberEnds.push_back(at);
        }
        if (hasControlBytes(line))
            control.push_back(at);
    };
    forEachPointLineAsEver(lines, firstLineIsPoint, textFaultsOf(lines), onPoint, onRefused);

    // A first line that reads as a point may be one: the reading offered
    // takes it as such.
    const std::size_t firstPoint = firstLineIsPoint || firstLineReadsAsPoint(lines) ? 0 : 1;
    // Has to run before the warnings below are added: until here the list holds at most the
    // HeaderNamesColumns warning, so front() gives the header's own columns.
    if (!moreWords.empty()) {
        ReadingWarning warning = warningOf(ReadingWarning::Kind::MoreWordsThanHeader, std::move(moreWords));
        warning.text = header;
        // The word more may be a code after Z.
        std::vector<ColumnRole> columns = walk.warnings.empty() ? AsEverColumns : walk.warnings.front().columns;
        columns.push_back(ColumnRole::Code);
        if (parseColumnOrder(columnOrderText(columns)))
            warning.otherReading = wordsReadBy(std::move(columns), firstPoint);
        walk.warnings.push_back(std::move(warning));
    }
    if (!numberEnds.empty()) {
        // In P1 100.25 200 50 7 the walk takes P1 100.25 as the name and 200, 50, 7 as the
        // coordinates; the reading offered starts the coordinates right after the first word.
        ReadingWarning warning = warningOf(ReadingWarning::Kind::NumberEndsName, std::move(numberEnds));
        warning.text = std::move(firstNumberEnd);
        warning.otherReading = wordsReadBy(*parseColumnOrder("PNEZD"), firstPoint);
        walk.warnings.push_back(std::move(warning));
    }
    // A list in which no point has a name gives no warning; only a mixture of named and nameless
    // points does.
    if (!noName.empty() && named != 0)
        walk.warnings.push_back(warningOf(ReadingWarning::Kind::NoName, std::move(noName)));
    if (!control.empty())
        walk.warnings.push_back(warningOf(ReadingWarning::Kind::ControlBytes, std::move(control)));
    for (ReadingWarning& warning : textWarningsOf(lines.textJudgement()))
        walk.warnings.push_back(std::move(warning));
    return walk;
}

BadLine refusedAsEver(const LineList& lines, std::size_t index, std::string_view line)
{
    BadLine bad{index, utf8Of(lines, line)};
    const NotThreeNumbers why = whyNotThreeNumbers(line);
    bad.role = why.role;
    bad.field = utf8Of(lines, why.word);
    return bad;
}

std::vector<BadLine> textFaultsOf(const LineList& lines)
{
    const TextJudgement& text = lines.textJudgement();
    std::vector<std::size_t> faulty;
    std::merge(text.damagedLines.begin(), text.damagedLines.end(), text.foreignLines.begin(), text.foreignLines.end(),
               std::back_inserter(faulty));
    faulty.erase(std::unique(faulty.begin(), faulty.end()), faulty.end());
    const bool utf16 = lines.encoding() == TextEncoding::Utf16LE || lines.encoding() == TextEncoding::Utf16BE;
    std::vector<BadLine> faults;
    for (const std::size_t index : faulty) {
        const std::string_view line = lines.line(index);
        if (std::binary_search(text.damagedLines.begin(), text.damagedLines.end(), index)) {
            faults.emplace_back(index, textToUtf8(line, text.code), BadLine::Fault::Damaged);
            continue;
        }
        // A UTF-8 line is shown as it is; one that is no UTF-8 with its
        // bytes escaped.
        faults.emplace_back(index, std::string(line), BadLine::Fault::NotInEncoding);
        faults.back().field = utf16 ? "UTF-16" : std::string(textCodeName(text.code));
    }
    return faults;
}

bool firstLineReadsAsPoint(const LineList& lines)
{
    return !lines.empty() && endsInThreeNumbers(lines.line(0));
}

bool isFormatAsEver(const PointFileFormat& format, const std::vector<std::string_view>& lines)
{
    if (format.firstDataLine < 1 || format.firstDataLine > lines.size())
        return false;
    for (std::size_t i = 1; i < format.firstDataLine; ++i)
        if (!stripSeparators(lines[i]).empty())
            return false;
    return format.kind == PointFileKind::Delimited && format.separator == FieldSeparator::Whitespace
           && format.decimalMark == DecimalMark::Point && format.columns == AsEverColumns;
}

}  // namespace korvala
