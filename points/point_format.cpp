#include "points/point_format.h"

#include "points/gsi.h"
#include "points/reverse_words.h"
#include "textio/number_parse.h"
#include "textio/separators.h"
#include "textio/short_text.h"
#include "textio/windows1251.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <map>
#include <utility>

namespace korvala {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view trimmedBlanks(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

char separatorByte(FieldSeparator separator)
{
    switch (separator) {
    case FieldSeparator::Tab: return '\t';
    case FieldSeparator::Semicolon: return ';';
    case FieldSeparator::Comma: return ',';
    case FieldSeparator::Pipe: return '|';
    case FieldSeparator::Whitespace: break;
    }
    return ' ';
}

// The length of a digit group separator at `at`: a blank, U+00A0 or U+202F
// in UTF-8; 0 for anything else.
std::size_t groupSeparatorLength(std::string_view text, std::size_t at)
{
    if (text[at] == ' ')
        return 1;
    if (text.substr(at, 2) == "\xC2\xA0")
        return 2;
    if (text.substr(at, 3) == "\xE2\x80\xAF")
        return 3;
    return 0;
}

// ASCII and Cyrillic letters of UTF-8 text in lower case, for header names.
std::string lowerCase(std::string_view text)
{
    std::string out(text);
    for (std::size_t i = 0; i < out.size(); ++i) {
        auto& c = reinterpret_cast<unsigned char&>(out[i]);
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<unsigned char>(c - 'A' + 'a');
        } else if (c == 0xD0 && i + 1 < out.size()) {
            auto& next = reinterpret_cast<unsigned char&>(out[i + 1]);
            if (next >= 0x90 && next <= 0x9F) {  // А to П
                next = static_cast<unsigned char>(next + 0x20);
            } else if (next >= 0xA0 && next <= 0xAF) {  // Р to Я
                c = 0xD1;
                next = static_cast<unsigned char>(next - 0x20);
            } else if (next == 0x81) {  // Ё
                c = 0xD1;
                next = 0x91;
            }
            ++i;
        }
    }
    return out;
}

struct RoleName {
    std::string_view name;
    ColumnRole role;
};
constexpr RoleName RoleNames[] = {
    {"name", ColumnRole::Name},
    {"point", ColumnRole::Name},
    {"pt", ColumnRole::Name},
    {"id", ColumnRole::Name},
    {"№", ColumnRole::Name},
    {"номер", ColumnRole::Name},
    {"имя", ColumnRole::Name},
    {"точка", ColumnRole::Name},
    {"пункт", ColumnRole::Name},
    {"x", ColumnRole::Northing},
    {"n", ColumnRole::Northing},
    {"north", ColumnRole::Northing},
    {"northing", ColumnRole::Northing},
    {"север", ColumnRole::Northing},
    {"y", ColumnRole::Easting},
    {"e", ColumnRole::Easting},
    {"east", ColumnRole::Easting},
    {"easting", ColumnRole::Easting},
    {"восток", ColumnRole::Easting},
    {"z", ColumnRole::Elevation},
    {"h", ColumnRole::Elevation},
    {"elev", ColumnRole::Elevation},
    {"elevation", ColumnRole::Elevation},
    {"height", ColumnRole::Elevation},
    {"отметка", ColumnRole::Elevation},
    {"высота", ColumnRole::Elevation},
    {"code", ColumnRole::Code},
    {"desc", ColumnRole::Code},
    {"description", ColumnRole::Code},
    {"код", ColumnRole::Code},
    {"описание", ColumnRole::Code},
};

constexpr std::array<char, 6> RoleLetters = {'P', 'N', 'E', 'Z', 'D', '-'};

bool isCoordinateRole(ColumnRole role)
{
    return role == ColumnRole::Northing || role == ColumnRole::Easting || role == ColumnRole::Elevation;
}

const char* roleLabel(ColumnRole role)
{
    switch (role) {
    case ColumnRole::Northing: return "X";
    case ColumnRole::Easting: return "Y";
    case ColumnRole::Elevation: return "Z";
    default: return "";
    }
}

// A double-quoted field from `at` (its opening quote) on; `at` ends past
// the closing quote or at the end of the line.
void appendQuoted(std::string_view line, std::size_t& at, std::string& field)
{
    ++at;
    while (at < line.size()) {
        if (line[at] != '"') {
            field += line[at++];
        } else if (at + 1 < line.size() && line[at + 1] == '"') {
            field += '"';
            at += 2;
        } else {
            ++at;
            return;
        }
    }
}

std::vector<std::string> splitOnByte(std::string_view line, char separator)
{
    std::vector<std::string> fields;
    std::size_t at = 0;
    for (;;) {
        while (at < line.size() && line[at] != separator && isBlank(line[at]))
            ++at;
        std::string field;
        // Blanks inside quotes are kept, those after the field are not.
        std::size_t kept = 0;
        if (at < line.size() && line[at] == '"') {
            appendQuoted(line, at, field);
            kept = field.size();
        }
        while (at < line.size() && line[at] != separator)
            field += line[at++];
        while (field.size() > kept && isBlank(field.back()))
            field.pop_back();
        fields.push_back(std::move(field));
        if (at == line.size())
            return fields;
        ++at;  // the separator
    }
}

// Fields as views: into the line where no field is quoted (most lines, and
// no copy), else into the splitter's own copies of the unquoted fields.
class FieldSplitter {
public:
    const std::vector<std::string_view>& split(std::string_view line, FieldSeparator separator)
    {
        fields_.clear();
        if (line.find('"') != std::string_view::npos) {
            owned_ = splitFields(line, separator);
            fields_.assign(owned_.begin(), owned_.end());
        } else if (separator == FieldSeparator::Whitespace) {
            forEachWord(line, [&](std::string_view word) { fields_.push_back(word); });
        } else {
            const char byte = separatorByte(separator);
            std::size_t at = 0;
            for (;;) {
                const std::size_t next = line.find(byte, at);
                fields_.push_back(
                    trimmedBlanks(line.substr(at, next == std::string_view::npos ? line.npos : next - at)));
                if (next == std::string_view::npos)
                    break;
                at = next + 1;
            }
        }
        return fields_;
    }

private:
    std::vector<std::string> owned_;
    std::vector<std::string_view> fields_;
};

// How one reading of the lines fares.
struct Trial {
    FieldSeparator separator = FieldSeparator::Whitespace;
    DecimalMark mark = DecimalMark::Point;
    bool fits = false;
    std::size_t firstData = 0;
    std::size_t fieldCount = 0;
    std::size_t matching = 0;  // content lines from the first data line on with the usual fields
    std::size_t content = 0;   // content lines from the first data line on
    std::size_t header = 0;
    bool headerSplits = false;
    std::vector<double> firstNumbers;  // of the first data line, for telling readings apart
};

template <class Fields>
std::vector<bool> numericFields(const Fields& fields, DecimalMark mark, FieldSeparator separator)
{
    std::vector<bool> numeric(fields.size());
    double ignored;
    for (std::size_t i = 0; i < fields.size(); ++i)
        numeric[i] = readCoordinate(fields[i], mark, allowsGrouping(separator), ignored);
    return numeric;
}

std::size_t countOf(const std::vector<bool>& flags)
{
    return static_cast<std::size_t>(std::count(flags.begin(), flags.end(), true));
}

// Nearly all: all but a quarter, or all but one of a few. Loose enough
// that a file with a few bad lines is read and its bad lines listed; the
// preference among readings that fit does the rest.
bool nearlyAll(std::size_t part, std::size_t whole)
{
    return part != 0 && whole - part <= std::max<std::size_t>(1, whole / 4);
}

Trial tryReading(std::span<const std::string_view> lines, std::size_t start, FieldSeparator separator, DecimalMark mark,
                 std::size_t minimumNumbers)
{
    Trial trial;
    trial.separator = separator;
    trial.mark = mark;
    // Fields and numbers of each content line.
    struct Seen {
        std::size_t line;
        std::size_t fields;
        std::size_t numbers;
    };
    std::vector<Seen> seen;
    std::map<std::size_t, std::size_t> counts;  // field count -> data lines with it
    const std::size_t end = std::min(lines.size(), start + DetectionSample);
    FieldSplitter splitter;
    for (std::size_t i = start; i < end; ++i) {
        if (kindOfLine(lines[i], separator) != LineKind::Content)
            continue;
        const std::vector<std::string_view>& fields = splitter.split(lines[i], separator);
        const std::size_t numbers = countOf(numericFields(fields, mark, separator));
        seen.push_back({i, fields.size(), numbers});
        if (numbers >= minimumNumbers)
            ++counts[fields.size()];
    }
    if (counts.empty())
        return trial;
    // The usual shape of a point line, and the first line of that shape.
    trial.fieldCount = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                           return a.second < b.second;
                       })->first;
    const auto isData = [&](const Seen& line) {
        return line.fields == trial.fieldCount && line.numbers >= minimumNumbers;
    };
    const auto first = std::find_if(seen.begin(), seen.end(), isData);
    trial.firstData = first->line;
    trial.content = static_cast<std::size_t>(seen.end() - first);
    trial.matching = static_cast<std::size_t>(std::count_if(first, seen.end(), isData));
    trial.fits = nearlyAll(trial.matching, trial.content);
    for (const std::string& field : splitFields(lines[trial.firstData], separator)) {
        double value;
        if (readCoordinate(field, mark, allowsGrouping(separator), value))
            trial.firstNumbers.push_back(value);
    }
    // The header: the content line before the first point line, if any.
    if (first != seen.begin()) {
        trial.header = std::prev(first)->line;
        trial.headerSplits = trial.fieldCount > 1 && std::prev(first)->fields == trial.fieldCount;
    }
    return trial;
}

// Readers in the order they are preferred where several give the same
// points: a tab file also splits on whitespace, but its names may hold
// blanks.
std::vector<std::pair<FieldSeparator, DecimalMark>> candidates(std::optional<FieldSeparator> only,
                                                               std::optional<DecimalMark> onlyMark)
{
    std::vector<std::pair<FieldSeparator, DecimalMark>> out;
    for (const FieldSeparator separator : {FieldSeparator::Tab, FieldSeparator::Semicolon, FieldSeparator::Pipe,
                                           FieldSeparator::Comma, FieldSeparator::Whitespace}) {
        if (only && separator != *only)
            continue;
        for (const DecimalMark mark : {DecimalMark::Point, DecimalMark::Comma})
            if (!(separator == FieldSeparator::Comma && mark == DecimalMark::Comma) && (!onlyMark || mark == *onlyMark))
                out.emplace_back(separator, mark);
    }
    return out;
}

// Roles from a header line: only when it names all three coordinates, each
// once; a header that names some but no elevation says the file has none.
std::optional<std::vector<ColumnRole>> rolesFromHeader(const std::vector<std::string>& cells, DetectionProblem& problem)
{
    std::vector<ColumnRole> roles(cells.size(), ColumnRole::Ignored);
    bool named[6] = {};
    std::size_t known = 0;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const std::optional<ColumnRole> role = roleNamedBy(cells[i]);
        if (!role)
            continue;
        ++known;
        auto& taken = named[static_cast<std::size_t>(*role)];
        if (taken)
            continue;
        taken = true;
        roles[i] = *role;
    }
    const bool northing = named[static_cast<std::size_t>(ColumnRole::Northing)];
    const bool easting = named[static_cast<std::size_t>(ColumnRole::Easting)];
    const bool elevation = named[static_cast<std::size_t>(ColumnRole::Elevation)];
    if (northing && easting && elevation)
        return roles;
    if (known >= 2 && northing && easting)
        problem.kind = DetectionProblem::Kind::NoElevation;
    return std::nullopt;
}

// Roles from the first data line alone, in this program's order: the last
// three fields are X, Y and Z and the first the name (which may be a
// number), or, where the last field is no number, the three before it and
// the last the code; three numbers alone have no name.
std::optional<std::vector<ColumnRole>> rolesFromFields(const std::vector<bool>& numeric)
{
    const std::size_t count = numeric.size();
    std::vector<ColumnRole> roles(count, ColumnRole::Ignored);
    std::size_t end = count;
    if (count >= 4 && !numeric[count - 1]) {
        roles[count - 1] = ColumnRole::Code;
        end = count - 1;
    }
    if (end < 3 || !numeric[end - 3] || !numeric[end - 2] || !numeric[end - 1])
        return std::nullopt;
    roles[end - 3] = ColumnRole::Northing;
    roles[end - 2] = ColumnRole::Easting;
    roles[end - 1] = ColumnRole::Elevation;
    if (end > 3)
        roles[0] = ColumnRole::Name;
    return roles;
}

// A decimal text with exactly one '.' or ',' and digits around it.
char decimalMarkOf(std::string_view text)
{
    text = trimmedBlanks(text);
    if (!text.empty() && (text[0] == '-' || text[0] == '+'))
        text.remove_prefix(1);
    const std::size_t mark = text.find_first_of(".,");
    if (mark == std::string_view::npos || mark == 0 || mark + 1 == text.size()
        || text.find_first_of(".,", mark + 1) != std::string_view::npos)
        return 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (i != mark && !isDigit(text[i]))
            return 0;
    return text[mark];
}

// Where both marks are used in a file split by `separator`: a line of each.
// With `columns`, only the coordinates of lines of as many fields count (a
// description may hold "2,5 m" in a file of decimal points).
bool findMixedMarks(std::span<const std::string_view> lines, std::size_t start, FieldSeparator separator,
                    const std::vector<ColumnRole>* columns, DetectionProblem& problem)
{
    std::optional<std::pair<std::size_t, std::string>> point;
    std::optional<std::pair<std::size_t, std::string>> comma;
    FieldSplitter splitter;
    for (std::size_t i = start; i < lines.size() && !(point && comma); ++i) {
        if (kindOfLine(lines[i], separator) != LineKind::Content)
            continue;
        const std::vector<std::string_view>& fields = splitter.split(lines[i], separator);
        if (columns && fields.size() != columns->size())
            continue;
        for (std::size_t k = 0; k < fields.size(); ++k) {
            if (columns && !isCoordinateRole((*columns)[k]))
                continue;
            const char mark = decimalMarkOf(fields[k]);
            if (mark == '.' && !point)
                point.emplace(i, std::string(fields[k]));
            else if (mark == ',' && !comma)
                comma.emplace(i, std::string(fields[k]));
        }
    }
    if (!point || !comma)
        return false;
    problem.kind = DetectionProblem::Kind::MixedMarks;
    problem.line = point->first;
    problem.text = point->second;
    problem.otherLine = comma->first;
    problem.otherText = comma->second;
    return true;
}

std::string fieldsText(std::size_t count)
{
    return std::to_string(count) + (count == 1 ? " field" : " fields");
}

}  // namespace

std::string_view separatorName(FieldSeparator separator)
{
    switch (separator) {
    case FieldSeparator::Whitespace: return "space";
    case FieldSeparator::Tab: return "tab";
    case FieldSeparator::Semicolon: return "semicolon";
    case FieldSeparator::Comma: return "comma";
    case FieldSeparator::Pipe: return "pipe";
    }
    return "";
}

std::optional<FieldSeparator> separatorNamed(std::string_view name)
{
    for (const FieldSeparator separator : {FieldSeparator::Whitespace, FieldSeparator::Tab, FieldSeparator::Semicolon,
                                           FieldSeparator::Comma, FieldSeparator::Pipe})
        if (separatorName(separator) == name)
            return separator;
    return std::nullopt;
}

std::optional<std::vector<ColumnRole>> parseColumnOrder(std::string_view letters)
{
    std::vector<ColumnRole> roles;
    bool seen[6] = {};
    for (const char letter : letters) {
        const char upper = letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 'a' + 'A') : letter;
        const auto found = std::find(RoleLetters.begin(), RoleLetters.end(), upper);
        if (found == RoleLetters.end())
            return std::nullopt;
        const auto role = static_cast<ColumnRole>(found - RoleLetters.begin());
        if (role != ColumnRole::Ignored && std::exchange(seen[static_cast<std::size_t>(role)], true))
            return std::nullopt;
        roles.push_back(role);
    }
    for (const ColumnRole role : {ColumnRole::Northing, ColumnRole::Easting, ColumnRole::Elevation})
        if (!seen[static_cast<std::size_t>(role)])
            return std::nullopt;
    return roles;
}

std::string columnOrderText(const std::vector<ColumnRole>& columns)
{
    std::string text;
    for (const ColumnRole role : columns)
        text += RoleLetters[static_cast<std::size_t>(role)];
    return text;
}

std::vector<std::string> splitFields(std::string_view line, FieldSeparator separator)
{
    // Words as the program has always read them, so a file of its old
    // shape gives the same names either way.
    if (separator == FieldSeparator::Whitespace)
        return SplitWords(line);
    return splitOnByte(line, separatorByte(separator));
}

bool readCoordinate(std::string_view text, DecimalMark mark, bool grouping, double& value)
{
    text = trimmedBlanks(text);
    // The number as the parser reads it: no group separators, a point.
    char buffer[MaxShortText];
    std::size_t length = 0;
    const auto put = [&](char c) {
        if (length < sizeof buffer)
            buffer[length] = c;
        ++length;
    };
    std::size_t at = 0;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        put(text[at++]);
    std::size_t digits = 0;
    std::size_t groupDigits = 0;
    bool grouped = false;
    while (at < text.size()) {
        if (isDigit(text[at])) {
            put(text[at++]);
            ++digits;
            ++groupDigits;
            continue;
        }
        const std::size_t gap = grouping && groupDigits != 0 ? groupSeparatorLength(text, at) : 0;
        if (gap == 0)
            break;
        // The first group has one to three digits, every later one three.
        if (groupDigits > 3 || (grouped && groupDigits != 3))
            return false;
        grouped = true;
        groupDigits = 0;
        at += gap;
        if (at == text.size() || !isDigit(text[at]))
            return false;
    }
    if (grouped && groupDigits != 3)
        return false;
    if (at < text.size() && text[at] == (mark == DecimalMark::Point ? '.' : ',')) {
        put('.');
        for (++at; at < text.size() && isDigit(text[at]); ++at, ++digits)
            put(text[at]);
    }
    // An exponent, as exports of large or small numbers have it.
    if (at < text.size() && digits != 0 && (text[at] == 'e' || text[at] == 'E')) {
        put(text[at++]);
        if (at < text.size() && (text[at] == '+' || text[at] == '-'))
            put(text[at++]);
        const std::size_t exponentStart = at;
        for (; at < text.size() && isDigit(text[at]); ++at)
            put(text[at]);
        if (at == exponentStart)
            return false;
    }
    return at == text.size() && digits != 0 && length <= sizeof buffer && tryParseNumber({buffer, length}, value)
           && std::isfinite(value);
}

std::optional<ColumnRole> roleNamedBy(std::string_view headerCell)
{
    const std::string name = lowerCase(trimmedBlanks(headerCell));
    for (const RoleName& known : RoleNames)
        if (known.name == name)
            return known.role;
    return std::nullopt;
}

LineKind kindOfLine(std::string_view line, FieldSeparator separator)
{
    const std::string_view text = stripSeparators(line);
    if (text.empty())
        return LineKind::Blank;
    if (text[0] == '#' || text.starts_with("//") || (text[0] == ';' && separator != FieldSeparator::Semicolon))
        return LineKind::Comment;
    if (separator != FieldSeparator::Whitespace) {
        const char byte = separatorByte(separator);
        if (std::all_of(text.begin(), text.end(), [&](char c) { return c == byte || isBlank(c); }))
            return LineKind::Blank;
    }
    return LineKind::Content;
}

std::string DetectionProblem::english() const
{
    const auto lineText = [](std::size_t index) { return "line " + std::to_string(index + 1); };
    switch (kind) {
    case Kind::None: break;
    case Kind::SeparatorLine: return "line 1 sets a separator this program does not read: " + text;
    case Kind::MixedMarks:
        return "decimal points and decimal commas are mixed: " + lineText(line) + " has \"" + text + "\", "
               + lineText(otherLine) + " has \"" + otherText + "\"";
    case Kind::NoElevation: return "the file has no elevation column: its points have two coordinates";
    case Kind::HeaderOverText:
        return "the header names column " + std::to_string(column + 1) + " " + roleLabel(role) + ", but "
               + lineText(line) + " has no number there";
    case Kind::ColumnsUnknown: return "the columns cannot be told from " + lineText(line) + ": give their order";
    case Kind::NothingFits: return "no separator gives every point line the same fields with three numbers among them";
    case Kind::NoGsi: return "the file holds no GSI lines";
    case Kind::GsiMixed:
        return lineText(line) + " holds GSI words, " + lineText(otherLine)
               + " does not: a file is GSI throughout or not at all";
    case Kind::GsiUnit:
        return lineText(line) + " gives a coordinate in "
               + (text == "1" || text == "7" ? std::string("feet") : "unit " + text)
               + ", which this program does not read: \"" + otherText + "\"";
    }
    return {};
}

FormatDetection detectPointFileFormat(std::span<const std::string_view> lines, const DetectionHints& hints)
{
    FormatDetection detection;
    // An instrument's file is told by its words alone.
    const GsiDetection gsi = detectGsi(lines);
    if (gsi.problem.kind != DetectionProblem::Kind::None) {
        detection.why = gsi.problem;
        detection.problem = detection.why.english();
        return detection;
    }
    if (gsi.gsi) {
        PointFileFormat format;
        format.kind = PointFileKind::LeicaGsi;
        format.firstDataLine = 0;
        detection.format = std::move(format);
        return detection;
    }
    if (hints.gsi) {
        detection.why.kind = DetectionProblem::Kind::NoGsi;
        detection.problem = detection.why.english();
        return detection;
    }
    std::size_t start = 0;
    std::optional<FieldSeparator> forced;
    if (!lines.empty() && lowerCase(std::string_view(lines[0]).substr(0, 4)) == "sep=") {
        // The separator may be a tab, which trimming would take away.
        const std::string_view rest = std::string_view(lines[0]).substr(4);
        for (const FieldSeparator separator :
             {FieldSeparator::Tab, FieldSeparator::Semicolon, FieldSeparator::Comma, FieldSeparator::Pipe})
            if (!rest.empty() && rest[0] == separatorByte(separator) && stripSeparators(rest.substr(1)).empty())
                forced = separator;
        if (!forced) {
            detection.why.kind = DetectionProblem::Kind::SeparatorLine;
            detection.why.text = lines[0];
            detection.problem = detection.why.english();
            return detection;
        }
        start = 1;
    }
    if (hints.separator)
        forced = hints.separator;

    std::vector<Trial> fitting;
    for (const auto& [separator, mark] : candidates(forced, hints.decimalMark)) {
        Trial trial = tryReading(lines, start, separator, mark, 3);
        if (trial.fits)
            fitting.push_back(std::move(trial));
    }
    if (fitting.empty()) {
        for (const auto& [separator, mark] : candidates(forced, hints.decimalMark)) {
            if (mark == DecimalMark::Point && findMixedMarks(lines, start, separator, nullptr, detection.why)) {
                detection.problem = detection.why.english();
                return detection;
            }
        }
        // Two coordinates a line, and never three: no elevation.
        bool threeNumbers = false;
        for (const auto& [separator, mark] : candidates(forced, hints.decimalMark))
            threeNumbers = threeNumbers || tryReading(lines, start, separator, mark, 3).matching != 0;
        for (const auto& [separator, mark] : candidates(forced, hints.decimalMark)) {
            if (!threeNumbers && tryReading(lines, start, separator, mark, 2).fits) {
                detection.why.kind = DetectionProblem::Kind::NoElevation;
                detection.problem = detection.why.english();
                return detection;
            }
        }
        detection.why.kind = DetectionProblem::Kind::NothingFits;
        detection.problem = detection.why.english();
        return detection;
    }
    // A reading that finds points sooner (the other may take them for a
    // preamble), then one that also splits the header, then one that fits
    // more lines; the order of the candidates after that.
    const auto better = [](const Trial& a, const Trial& b) {
        if (a.firstData != b.firstData)
            return a.firstData < b.firstData;
        if (a.headerSplits != b.headerSplits)
            return a.headerSplits;
        return a.matching * b.content > b.matching * a.content;
    };
    std::stable_sort(fitting.begin(), fitting.end(), better);
    const Trial& best = fitting.front();

    const auto formatOf = [&](const Trial& trial, DetectionProblem& problem) -> std::optional<PointFileFormat> {
        PointFileFormat format;
        format.separator = trial.separator;
        format.decimalMark = trial.mark;
        format.firstDataLine = trial.firstData;
        if (hints.firstLineIsPoint)
            format.firstDataLine = start;
        if (hints.columns) {
            format.columns = *hints.columns;
            return format;
        }
        std::optional<std::vector<ColumnRole>> roles;
        const std::vector<bool> numeric =
            numericFields(splitFields(lines[trial.firstData], trial.separator), trial.mark, trial.separator);
        if (trial.headerSplits && !hints.firstLineIsPoint) {
            roles = rolesFromHeader(splitFields(lines[trial.header], trial.separator), problem);
            if (!roles && problem.kind != DetectionProblem::Kind::None)
                return std::nullopt;
            for (std::size_t k = 0; roles && k < roles->size(); ++k) {
                if (isCoordinateRole((*roles)[k]) && !numeric[k]) {
                    problem.kind = DetectionProblem::Kind::HeaderOverText;
                    problem.column = k;
                    problem.role = (*roles)[k];
                    problem.line = trial.firstData;
                    return std::nullopt;
                }
            }
        }
        if (!roles)
            roles = rolesFromFields(numeric);
        if (!roles) {
            problem.kind = DetectionProblem::Kind::ColumnsUnknown;
            problem.line = trial.firstData;
            return std::nullopt;
        }
        format.columns = std::move(*roles);
        format.columns.resize(trial.fieldCount, ColumnRole::Ignored);
        return format;
    };
    detection.format = formatOf(best, detection.why);
    if (!detection.format
        || findMixedMarks(lines, best.firstData, best.separator, &detection.format->columns, detection.why)) {
        detection.format.reset();
        detection.problem = detection.why.english();
        return detection;
    }
    for (std::size_t i = 1; i < fitting.size(); ++i) {
        const Trial& other = fitting[i];
        if (better(best, other) || other.firstNumbers == best.firstNumbers)
            continue;
        DetectionProblem ignored;
        if (std::optional<PointFileFormat> format = formatOf(other, ignored))
            detection.alternatives.push_back(std::move(*format));
    }
    return detection;
}

PointFileReading readPointFile(std::span<const std::string_view> lines, const PointFileFormat& format)
{
    if (format.kind == PointFileKind::LeicaGsi)
        return readGsiFile(lines);
    PointFileReading reading;
    const bool grouping = allowsGrouping(format.separator);
    const auto roleAt = [&](ColumnRole role) {
        const auto found = std::find(format.columns.begin(), format.columns.end(), role);
        return found == format.columns.end() ? format.columns.size()
                                             : static_cast<std::size_t>(found - format.columns.begin());
    };
    const std::size_t nameColumn = roleAt(ColumnRole::Name);
    const std::size_t codeColumn = roleAt(ColumnRole::Code);
    const bool whitespace = format.separator == FieldSeparator::Whitespace;
    reading.points.reserve(lines.size() > format.firstDataLine ? lines.size() - format.firstDataLine : 0);
    FieldSplitter splitter;
    std::vector<std::string_view> fields;
    std::string joinedName;

    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i < format.firstDataLine) {
            ++reading.preambleLines;
            continue;
        }
        switch (kindOfLine(lines[i], format.separator)) {
        case LineKind::Blank: ++reading.blankLines; continue;
        case LineKind::Comment: ++reading.commentLines; continue;
        case LineKind::Content: break;
        }
        fields = splitter.split(lines[i], format.separator);
        // Blanks separate, yet a name may have several words: those before
        // the other columns are the name's. A name is joined as the program
        // always joined it, quoted where it holds a blank or a quote.
        if (whitespace && nameColumn < fields.size()) {
            std::size_t words = 1;
            if (nameColumn == 0 && fields.size() > format.columns.size())
                words += fields.size() - format.columns.size();
            const auto from = fields.begin() + static_cast<std::ptrdiff_t>(nameColumn);
            const auto to = from + static_cast<std::ptrdiff_t>(words);
            joinedName = JoinWords(std::vector<std::string>(from, to));
            fields.erase(from + 1, to);
            fields[nameColumn] = joinedName;
        }
        if (fields.size() != format.columns.size()) {
            BadLine bad{i, std::string(lines[i]),
                        fieldsText(fields.size()) + ", " + std::to_string(format.columns.size()) + " expected"};
            bad.fault = BadLine::Fault::Fields;
            bad.fields = fields.size();
            bad.expected = format.columns.size();
            reading.badLines.push_back(std::move(bad));
            continue;
        }
        PointRow point{i, {}, 0, 0, 0, {}};
        std::size_t noNumber = fields.size();
        for (std::size_t k = 0; k < fields.size() && noNumber == fields.size(); ++k) {
            const ColumnRole role = format.columns[k];
            if (!isCoordinateRole(role))
                continue;
            double& value = role == ColumnRole::Northing ? point.x : role == ColumnRole::Easting ? point.y : point.z;
            if (!readCoordinate(fields[k], format.decimalMark, grouping, value))
                noNumber = k;
        }
        if (noNumber != fields.size()) {
            const ColumnRole role = format.columns[noNumber];
            BadLine bad{i, std::string(lines[i]),
                        "\"" + std::string(fields[noNumber]) + "\" is no number (" + roleLabel(role) + ")"};
            bad.fault = BadLine::Fault::NoNumber;
            bad.field = fields[noNumber];
            bad.role = role;
            reading.badLines.push_back(std::move(bad));
            continue;
        }
        if (nameColumn < fields.size())
            point.name.assign(fields[nameColumn]);
        else
            point.name = std::to_string(reading.points.size() + 1);
        if (codeColumn < fields.size())
            point.code.assign(fields[codeColumn]);
        reading.points.push_back(std::move(point));
    }
    reading.duplicateNames = duplicateNamesOf(reading.points);
    return reading;
}

FormatDetection detectPointFileFormat(const std::vector<std::string>& lines, const DetectionHints& hints)
{
    const std::vector<std::string_view> views(lines.begin(), lines.end());
    return detectPointFileFormat(views, hints);
}

PointFileReading readPointFile(const std::vector<std::string>& lines, const PointFileFormat& format)
{
    const std::vector<std::string_view> views(lines.begin(), lines.end());
    return readPointFile(views, format);
}

namespace {

// FNV-1a: names are short, and most differ early.
std::uint64_t hashOf(std::string_view name)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : name)
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return hash;
}

}  // namespace

void NameCensus::add(std::string_view name, std::size_t line)
{
    // An unnamed point is no name to repeat.
    if (!name.empty())
        names_.push_back({hashOf(name), name, line});
}

std::vector<DuplicateName> duplicateNamesOf(const std::vector<PointRow>& points)
{
    NameCensus census;
    census.reserve(points.size());
    for (const PointRow& point : points)
        census.add(point.name, point.line);
    return census.duplicates();
}

std::vector<DuplicateName> NameCensus::duplicates(bool windows1251) const
{
    std::vector<Entry> sorted = names_;
    std::sort(sorted.begin(), sorted.end(), [](const Entry& a, const Entry& b) {
        if (a.hash != b.hash)
            return a.hash < b.hash;
        if (a.name != b.name)
            return a.name < b.name;
        return a.line < b.line;
    });
    std::vector<DuplicateName> found;
    for (std::size_t i = 0; i < sorted.size();) {
        std::size_t j = i + 1;
        while (j < sorted.size() && sorted[j].hash == sorted[i].hash && sorted[j].name == sorted[i].name)
            ++j;
        if (j - i > 1) {
            const std::string_view name = sorted[i].name;
            DuplicateName duplicate{windows1251 ? windows1251ToUtf8(name) : std::string(name), {}};
            for (std::size_t k = i; k < j; ++k)
                duplicate.lines.push_back(sorted[k].line);
            found.push_back(std::move(duplicate));
        }
        i = j;
    }
    std::sort(found.begin(), found.end(),
              [](const DuplicateName& a, const DuplicateName& b) { return a.lines.front() < b.lines.front(); });
    return found;
}

}  // namespace korvala
