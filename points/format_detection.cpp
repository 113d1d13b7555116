#include "points/format_detection.h"

#include "points/gsi.h"
#include "points/header_names.h"
#include "points/point_fields.h"
#include "textio/separators.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

namespace korvala {

// Detection runs in phases, each handing what it found to the next:
//   1. instrument: an instrument's GSI job is told by its words alone;
//   2. separator line: a first line "sep=X" sets the separator;
//   3. dialect: the separator and decimal mark that read the most point
//      lines, however ragged the rest;
//   4. start: where the points start, the header before them, and lines
//      before the first point that fail only in a number (bad lines, not
//      preamble);
//   5. columns: as stated, as the header names them, or assumed from the
//      fields;
//   6. checks: a header that names a coordinate over text, decimal points
//      and commas mixed;
//   7. alternatives: another reading of the comma that fits as well.

namespace {

// How one reading of the sample lines fares: the usual shape of its point
// lines and how many have it.
struct Trial {
    FieldSeparator separator = FieldSeparator::Whitespace;
    DecimalMark mark = DecimalMark::Point;
    std::size_t fieldCount = 0;
    std::size_t points = 0;  // lines of the usual shape, with the numbers
    // Other lines of that shape with two numbers or more: points that fail
    // in one number, as this reading sees them.
    std::size_t nearPoints = 0;
    std::size_t firstPoint = 0;
    std::vector<bool> numericAt;  // fields of the first point that are numbers
    std::vector<double> firstNumbers;
    // The line with the most numbers, for the reading that came nearest.
    std::size_t mostNumbers = 0;
    std::size_t mostNumbersLine = 0;
};

std::size_t countOf(const std::vector<bool>& flags)
{
    return static_cast<std::size_t>(std::count(flags.begin(), flags.end(), true));
}

// A line of the usual shape: as many fields, `minimum` numbers among them.
// A whitespace name may have more words, where the shape leaves a name
// before the three numbers.
bool hasShape(std::size_t fields, std::size_t numbers, std::size_t fieldCount, std::size_t minimum,
              FieldSeparator separator)
{
    return numbers >= minimum
           && (fields == fieldCount
               || (separator == FieldSeparator::Whitespace && fieldCount > 3 && fields > fieldCount));
}

// The fields of a line as its shape goes: where blanks separate, the words
// after the last run of three numbers or more are one field where one of
// them is no number: a code or description of several words ("TOP OF
// BANK", "TREE 12").
std::vector<std::string_view> shapeFields(FieldSplitter& splitter, std::string_view line, FieldSeparator separator,
                                          DecimalMark mark)
{
    std::vector<std::string_view> fields = splitter.split(line, separator);
    if (separator != FieldSeparator::Whitespace || fields.size() < 6)
        return fields;
    std::vector<bool> numeric(fields.size());
    double value;
    for (std::size_t k = 0; k < fields.size(); ++k)
        numeric[k] = readCoordinate(fields[k], mark, false, value);
    // The end of the last run of three numbers.
    std::size_t end = fields.size();
    for (std::size_t k = fields.size(); k >= 3; --k) {
        if (numeric[k - 1] && numeric[k - 2] && numeric[k - 3]) {
            end = k;
            break;
        }
    }
    if (end + 1 >= fields.size() || std::all_of(numeric.begin() + static_cast<std::ptrdiff_t>(end), numeric.end(),
                                                [](bool n) { return n; }))
        return fields;
    fields.resize(end + 1);
    return fields;
}

Trial tryReading(std::span<const std::string_view> allLines, std::size_t start, FieldSeparator separator,
                 DecimalMark mark, std::size_t minimumNumbers)
{
    // Records of several lines, as this separator parts the sample.
    const std::optional<JoinedRecords> records = joinQuotedRecords(
        allLines.first(std::min(allLines.size(), start + DetectionSample + MaxRecordLines)), separator);
    const std::span<const std::string_view> lines = records ? std::span(records->lines) : allLines;
    Trial trial;
    trial.separator = separator;
    trial.mark = mark;
    struct Seen {
        std::size_t line, fields, numbers;
        std::vector<bool> numeric;  // which fields are numbers
    };
    std::vector<Seen> seen;
    std::map<std::size_t, std::size_t> counts;  // field count -> lines with the numbers
    FieldSplitter splitter;
    // A comma that separates marks decimals only inside quotes.
    const bool quotedOnly = separator == FieldSeparator::Comma && mark == DecimalMark::Comma;
    for (std::size_t i = start; i < std::min(lines.size(), start + DetectionSample); ++i) {
        if (kindOfLine(lines[i], separator) != LineKind::Content
            || (quotedOnly && lines[i].find('"') == std::string_view::npos))
            continue;
        const std::vector<std::string_view> fields = shapeFields(splitter, lines[i], separator, mark);
        std::vector<bool> numeric = numericFields(fields, mark, separator);
        const std::size_t numbers = countOf(numeric);
        seen.push_back({i, fields.size(), numbers, std::move(numeric)});
        if (numbers > trial.mostNumbers)
            trial.mostNumbers = numbers, trial.mostNumbersLine = i;
        if (numbers >= minimumNumbers)
            ++counts[fields.size()];
    }
    if (counts.empty())
        return trial;
    // Of as many lines, those of more fields: rows may leave out a last
    // column of text.
    trial.fieldCount = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                           return a.second < b.second || (a.second == b.second && a.first < b.first);
                       })->first;
    // Fewer rows with a column of text more than the others: a code most
    // rows leave out.
    std::size_t shortCount = 0;
    if (separator != FieldSeparator::Whitespace) {
        const auto firstOf = [&](std::size_t count) {
            return std::find_if(seen.begin(), seen.end(), [&](const Seen& line) {
                return line.fields == count && line.numbers >= minimumNumbers;
            });
        };
        for (auto longer = counts.rbegin(); longer != counts.rend() && longer->first > trial.fieldCount; ++longer) {
            const auto shorter = splitter.split(lines[firstOf(trial.fieldCount)->line], separator);
            const std::vector<bool> shortNumbers = numericFields(shorter, mark, separator);
            const auto longerFields = splitter.split(lines[firstOf(longer->first)->line], separator);
            std::vector<bool> longNumbers = numericFields(longerFields, mark, separator);
            // The columns more are text, and the coordinates are numbers in
            // both (a name may be a number in one and not the other).
            std::size_t both = 0;
            for (std::size_t k = 0; k < shortNumbers.size(); ++k)
                both += shortNumbers[k] && longNumbers[k] ? 1 : 0;
            const bool fits = both >= 3
                              && std::none_of(longNumbers.begin() + static_cast<std::ptrdiff_t>(trial.fieldCount),
                                              longNumbers.end(), [](bool n) { return n; });
            if (fits) {
                shortCount = trial.fieldCount;
                trial.fieldCount = longer->first;
                break;
            }
        }
    }
    // The columns are told by the lines of the shape itself, by which of
    // their fields most of them have numbers in: a first point that fails
    // in a number does not tell them.
    std::map<std::vector<bool>, std::size_t> patterns;
    for (const Seen& line : seen)
        if (line.fields == trial.fieldCount && line.numbers >= minimumNumbers)
            ++patterns[line.numeric];
    const std::vector<bool>& usual =
        std::max_element(patterns.begin(), patterns.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
    bool first = true;
    for (const Seen& line : seen) {
        if (line.fields == shortCount && line.numbers >= minimumNumbers) {
            ++trial.points;
            continue;
        }
        if (!hasShape(line.fields, line.numbers, trial.fieldCount, minimumNumbers, separator)) {
            trial.nearPoints += hasShape(line.fields, line.numbers, trial.fieldCount, 2, separator) ? 1 : 0;
            continue;
        }
        ++trial.points;
        if (line.numeric == usual && std::exchange(first, false))
            trial.firstPoint = line.line;
    }
    const std::vector<std::string_view> fields = shapeFields(splitter, lines[trial.firstPoint], separator, mark);
    // The shape by the last fields: a whitespace name may have more words.
    trial.numericAt = numericFields(
        std::vector<std::string_view>(fields.end() - static_cast<std::ptrdiff_t>(trial.fieldCount), fields.end()), mark,
        separator);
    for (const std::string_view field : fields) {
        double value;
        if (readCoordinate(field, mark, allowsGrouping(separator), value))
            trial.firstNumbers.push_back(value);
    }
    return trial;
}

// Readers in the order they are preferred where several read as many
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
        // A comma separates and marks decimals at once only in quoted
        // fields, as spreadsheets in a Russian locale write them.
        for (const DecimalMark mark : {DecimalMark::Point, DecimalMark::Comma})
            if (!onlyMark || mark == *onlyMark)
                out.emplace_back(separator, mark);
    }
    return out;
}

// What the comma does in a reading: separate, mark decimals, or nothing.
int commaRole(const Trial& trial)
{
    return trial.separator == FieldSeparator::Comma ? 1 : trial.mark == DecimalMark::Comma ? 2 : 0;
}

// Phase 1.
std::optional<FormatDetection> instrumentPhase(std::span<const std::string_view> lines, const DetectionHints& hints)
{
    FormatDetection detection;
    const GsiDetection gsi = detectGsi(lines);
    if (gsi.problem.kind != DetectionProblem::Kind::None) {
        detection.why = gsi.problem;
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
        return detection;
    }
    return std::nullopt;
}

// Phase 2: the separator a "sep=" line sets, and the line after it.
struct SeparatorLine {
    std::size_t start = 0;
    std::optional<FieldSeparator> separator;
};

bool separatorLinePhase(std::span<const std::string_view> lines, SeparatorLine& found, DetectionProblem& problem)
{
    if (lines.empty() || !isSeparatorLine(lines[0]))
        return true;
    // The separator may be a tab, which trimming would take away.
    const std::string_view rest = lines[0].substr(4);
    for (const FieldSeparator separator :
         {FieldSeparator::Tab, FieldSeparator::Semicolon, FieldSeparator::Comma, FieldSeparator::Pipe})
        if (!rest.empty() && rest[0] == separatorByte(separator) && stripSeparators(rest.substr(1)).empty())
            found.separator = separator;
    if (!found.separator) {
        problem.kind = DetectionProblem::Kind::SeparatorLine;
        problem.text = lines[0];
        return false;
    }
    found.start = 1;
    return true;
}

// Where no reading finds a point: why, naming the reading that came
// nearest and a line of it.
DetectionProblem nothingFits(std::span<const std::string_view> lines, std::size_t start,
                             const std::vector<std::pair<FieldSeparator, DecimalMark>>& readings)
{
    DetectionProblem problem;
    // Two coordinates a line, and never three: no elevation. Text between
    // the numbers says otherwise: a number that failed.
    for (const auto& [separator, mark] : readings) {
        const Trial two = tryReading(lines, start, separator, mark, 2);
        const auto first = std::find(two.numericAt.begin(), two.numericAt.end(), true);
        const auto after = std::find(first, two.numericAt.end(), false);
        if (two.points != 0 && std::find(after, two.numericAt.end(), true) == two.numericAt.end()) {
            problem.kind = DetectionProblem::Kind::NoElevation;
            problem.line = two.firstPoint;
            return problem;
        }
    }
    problem.kind = DetectionProblem::Kind::NothingFits;
    std::optional<Trial> nearest;
    for (const auto& [separator, mark] : readings) {
        Trial trial = tryReading(lines, start, separator, mark, 3);
        if (!nearest || trial.mostNumbers > nearest->mostNumbers)
            nearest = std::move(trial);
    }
    if (!nearest || nearest->mostNumbers == 0)
        return problem;
    problem.separator = nearest->separator;
    problem.mark = nearest->mark;
    problem.line = nearest->mostNumbersLine;
    problem.number = nearest->mostNumbers;
    // The field that keeps it from a point: the first that is no number
    // after one that is (names come first).
    FieldSplitter splitter;
    const std::vector<std::string_view>& fields = splitter.split(lines[problem.line], nearest->separator);
    const std::vector<bool> numeric = numericFields(fields, nearest->mark, nearest->separator);
    const auto firstNumber = std::find(numeric.begin(), numeric.end(), true);
    const auto other = std::find(firstNumber, numeric.end(), false);
    if (other != numeric.end()) {
        problem.column = static_cast<std::size_t>(other - numeric.begin());
        problem.text = fields[problem.column];
    } else {
        problem.column = fields.size();
    }
    return problem;
}

// Phase 3: the reading of the most point lines; the candidates' order
// decides between equals.
bool dialectPhase(std::span<const std::string_view> lines, std::size_t start,
                  const std::vector<std::pair<FieldSeparator, DecimalMark>>& readings, std::vector<Trial>& fitting,
                  DetectionProblem& problem)
{
    for (const auto& [separator, mark] : readings) {
        Trial trial = tryReading(lines, start, separator, mark, 3);
        if (trial.points != 0)
            fitting.push_back(std::move(trial));
    }
    if (fitting.empty()) {
        problem = nothingFits(lines, start, readings);
        return false;
    }
    // Between readings of as many points (a file whose points have whole
    // numbers), the one that sees more of the other lines as points that
    // fail in a number.
    std::stable_sort(fitting.begin(), fitting.end(), [](const Trial& a, const Trial& b) {
        return a.points != b.points ? a.points > b.points : a.nearPoints > b.nearPoints;
    });
    return true;
}

// A line that names the three coordinates, as a header does.
bool namesCoordinates(std::string_view line, FieldSeparator separator)
{
    return kindOfLine(line, separator) == LineKind::Content
           && columnsOfHeader(splitFields(line, separator)).has_value();
}

// A line before the first point that holds its numbers but for one: a
// point line that fails, not a preamble.
bool failsOnlyInANumber(std::string_view line, const Trial& trial, FieldSplitter& splitter)
{
    if (kindOfLine(line, trial.separator) != LineKind::Content)
        return false;
    const std::vector<std::string_view> fields = shapeFields(splitter, line, trial.separator, trial.mark);
    // A row may leave out its last columns of text.
    const bool short_ = fields.size() < trial.fieldCount
                        && std::none_of(trial.numericAt.begin() + static_cast<std::ptrdiff_t>(fields.size()),
                                        trial.numericAt.end(), [](bool n) { return n; });
    if (!short_ && !hasShape(fields.size(), 0, trial.fieldCount, 0, trial.separator))
        return false;
    // A whitespace name may have more words: compare from the end.
    const std::size_t offset = short_ ? 0 : fields.size() - trial.fieldCount;
    std::size_t wanted = 0;
    std::size_t found = 0;
    double value;
    for (std::size_t k = 0; k < trial.fieldCount && k + offset < fields.size(); ++k) {
        if (!trial.numericAt[k])
            continue;
        ++wanted;
        found += readCoordinate(fields[k + offset], trial.mark, allowsGrouping(trial.separator), value) ? 1 : 0;
    }
    return found + 1 >= wanted && found >= 2;
}

// Phase 4: the first point line, and the header line before it, if any.
struct Start {
    std::size_t firstDataLine = 0;
    std::optional<std::size_t> header;
    // The header has a cell for every field of a point line.
    bool headerSplits = false;
};

Start startPhase(std::span<const std::string_view> lines, std::size_t start, const Trial& trial,
                 const DetectionHints& hints)
{
    Start found{trial.firstPoint, std::nullopt};
    FieldSplitter splitter;
    for (std::size_t i = start; i < trial.firstPoint; ++i) {
        if (failsOnlyInANumber(lines[i], trial, splitter)) {
            found.firstDataLine = i;
            break;
        }
    }
    // A line that names the columns is the header, whatever follows it:
    // the lines after it are points or bad lines, never a preamble.
    for (std::size_t i = found.firstDataLine; i-- > start;) {
        if (namesCoordinates(lines[i], trial.separator)) {
            std::size_t next = i + 1;
            while (next < found.firstDataLine && kindOfLine(lines[next], trial.separator) != LineKind::Content)
                ++next;
            found.firstDataLine = next;
            break;
        }
    }
    if (hints.firstLineIsPoint)
        found.firstDataLine = start;
    if (hints.firstDataLine)
        found.firstDataLine = *hints.firstDataLine;
    PointFileFormat shape;
    shape.separator = trial.separator;
    shape.columns.resize(trial.fieldCount);
    found.header = headerLineOf(lines.subspan(0, std::min(found.firstDataLine, lines.size())), start, shape);
    // A header may name a last column of text that rows leave out; where
    // blanks separate, names and descriptions may be of several words, so a
    // header that names the columns counts them.
    found.headerSplits =
        found.header
        && (splitFields(lines[*found.header], trial.separator).size() >= trial.fieldCount
            || (trial.separator == FieldSeparator::Whitespace && namesCoordinates(lines[*found.header], trial.separator)));
    return found;
}

// Roles from a header line: only when it names all three coordinates; a
// header that names some but no elevation says the file has none.
std::optional<std::vector<ColumnRole>> rolesFromHeader(const std::vector<std::string>& cells, DetectionProblem& problem)
{
    if (std::optional<std::vector<ColumnRole>> roles = columnsOfHeader(cells))
        return roles;
    const std::vector<std::optional<ColumnRole>> named = rolesOfHeader(cells);
    const auto has = [&](ColumnRole role) { return std::find(named.begin(), named.end(), role) != named.end(); };
    if (has(ColumnRole::Northing) && has(ColumnRole::Easting))
        problem.kind = DetectionProblem::Kind::NoElevation;
    return std::nullopt;
}

// Roles from the first point line alone, in this program's order: the
// last three fields are X, Y and Z and the first the name (which may be a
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

// The first column of `roles` no header names whose values are there and
// differ on every line of the shape: the points' ids, where no column is
// named for them.
std::optional<std::size_t> uniqueColumn(std::span<const std::string_view> lines, const Trial& trial,
                                        std::size_t firstDataLine, const std::vector<ColumnRole>& roles)
{
    std::vector<std::size_t> candidates;
    for (std::size_t k = 0; k < roles.size(); ++k)
        if (roles[k] == ColumnRole::Ignored)
            candidates.push_back(k);
    if (candidates.empty())
        return std::nullopt;
    std::vector<std::set<std::string>> seen(candidates.size());
    std::vector<bool> unique(candidates.size(), true);
    FieldSplitter splitter;
    std::size_t rows = 0;
    for (std::size_t i = firstDataLine; i < std::min(lines.size(), firstDataLine + DetectionSample); ++i) {
        if (kindOfLine(lines[i], trial.separator) != LineKind::Content)
            continue;
        const std::vector<std::string_view>& fields = splitter.split(lines[i], trial.separator);
        if (fields.size() != roles.size())
            continue;
        ++rows;
        for (std::size_t c = 0; c < candidates.size(); ++c) {
            const std::string_view value = fields[candidates[c]];
            unique[c] = unique[c] && !value.empty() && seen[c].emplace(value).second;
        }
    }
    for (std::size_t c = 0; c < candidates.size(); ++c)
        if (unique[c] && rows != 0)
            return candidates[c];
    return std::nullopt;
}

// Phase 5.
std::optional<std::vector<ColumnRole>> columnsPhase(std::span<const std::string_view> lines, const Trial& trial,
                                                    const Start& start, const DetectionHints& hints,
                                                    ColumnSource& source, DetectionProblem& problem,
                                                    std::optional<std::size_t>* nameAssumed = nullptr)
{
    if (hints.columns) {
        source = ColumnSource::Stated;
        return *hints.columns;
    }
    std::optional<std::vector<ColumnRole>> roles;
    if (start.headerSplits && !hints.firstLineIsPoint) {
        roles = rolesFromHeader(splitFields(lines[*start.header], trial.separator), problem);
        if (!roles && problem.kind != DetectionProblem::Kind::None) {
            problem.line = *start.header;
            return std::nullopt;
        }
        source = ColumnSource::Header;
        // A header that names no column for the points' names leaves them
        // to a column of ids, where there is one.
        if (roles && columnOf(*roles, ColumnRole::Name) == roles->size()) {
            if (const std::optional<std::size_t> ids = uniqueColumn(lines, trial, start.firstDataLine, *roles)) {
                (*roles)[*ids] = ColumnRole::Name;
                if (nameAssumed)
                    *nameAssumed = ids;
            }
        }
    }
    if (!roles) {
        roles = rolesFromFields(trial.numericAt);
        source = ColumnSource::Assumed;
    }
    if (!roles) {
        problem.kind = DetectionProblem::Kind::ColumnsUnknown;
        problem.line = trial.firstPoint;
        return std::nullopt;
    }
    if (source != ColumnSource::Header || trial.separator != FieldSeparator::Whitespace)
        roles->resize(std::max(roles->size(), trial.fieldCount), ColumnRole::Ignored);
    return roles;
}

// Where both marks are used: a line of each. Only the coordinates of
// lines of the columns' shape count (a description may hold "2,5 m" in a
// file of decimal points).
bool findMixedMarks(std::span<const std::string_view> lines, std::size_t start, const PointFileFormat& format,
                    DetectionProblem& problem)
{
    std::optional<std::pair<std::size_t, std::string>> point;
    std::optional<std::pair<std::size_t, std::string>> comma;
    FieldSplitter splitter;
    for (std::size_t i = start; i < lines.size() && !(point && comma); ++i) {
        if (kindOfLine(lines[i], format.separator) != LineKind::Content)
            continue;
        const std::vector<std::string_view>& fields = splitter.split(lines[i], format.separator);
        if (fields.size() != format.columns.size())
            continue;
        for (std::size_t k = 0; k < fields.size(); ++k) {
            if (!isCoordinateRole(format.columns[k]))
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

// Phase 6: the format holds up over the file.
bool checksPhase(std::span<const std::string_view> lines, const Trial& trial, const PointFileFormat& format,
                 ColumnSource source, DetectionProblem& problem)
{
    // Cells align from the first on even where rows leave out a last one,
    // and a coordinate named past the rows' last field has no number there;
    // blanks may part a header's words, so there only a header that splits
    // as the rows do.
    if (source == ColumnSource::Header
        && (trial.separator != FieldSeparator::Whitespace || format.columns.size() == trial.numericAt.size())) {
        for (std::size_t k = 0; k < format.columns.size(); ++k) {
            if (isCoordinateRole(format.columns[k]) && (k >= trial.numericAt.size() || !trial.numericAt[k])) {
                problem.kind = DetectionProblem::Kind::HeaderOverText;
                problem.column = k;
                problem.role = format.columns[k];
                problem.line = trial.firstPoint;
                return false;
            }
        }
    }
    return !findMixedMarks(lines, format.firstDataLine, format, problem);
}

PointFileFormat formatOf(const Trial& trial, const Start& start, std::vector<ColumnRole> columns)
{
    PointFileFormat format;
    format.separator = trial.separator;
    format.decimalMark = trial.mark;
    format.firstDataLine = start.firstDataLine;
    format.columns = std::move(columns);
    return format;
}

// Phase 7: another reading of the comma that reads as many points, other
// numbers; the user must choose.
void alternativesPhase(std::span<const std::string_view> lines, std::size_t start, const std::vector<Trial>& fitting,
                       const DetectionHints& hints, FormatDetection& detection)
{
    const Trial& best = fitting.front();
    for (std::size_t i = 1; i < fitting.size(); ++i) {
        const Trial& other = fitting[i];
        if (other.points != best.points || commaRole(other) == commaRole(best)
            || other.firstNumbers == best.firstNumbers)
            continue;
        const auto sameNumbers = [&](const Trial& earlier) { return earlier.firstNumbers == other.firstNumbers; };
        if (std::any_of(fitting.begin() + 1, fitting.begin() + static_cast<std::ptrdiff_t>(i), sameNumbers))
            continue;
        const Start otherStart = startPhase(lines, start, other, hints);
        ColumnSource source = ColumnSource::Assumed;
        DetectionProblem ignored;
        if (std::optional<std::vector<ColumnRole>> columns =
                columnsPhase(lines, other, otherStart, hints, source, ignored))
            detection.alternatives.push_back(formatOf(other, otherStart, std::move(*columns)));
    }
}

}  // namespace

FormatDetection detectPointFileFormat(std::span<const std::string_view> lines, const DetectionHints& hints)
{
    if (std::optional<FormatDetection> instrument = instrumentPhase(lines, hints))
        return *instrument;
    FormatDetection detection;
    SeparatorLine separatorLine;
    if (!separatorLinePhase(lines, separatorLine, detection.why))
        return detection;
    const std::size_t start = separatorLine.start;
    const auto readings = candidates(hints.separator ? hints.separator : separatorLine.separator, hints.decimalMark);
    std::vector<Trial> fitting;
    if (!dialectPhase(lines, start, readings, fitting, detection.why)) {
        // What the user states in full reads the file, fitting or not.
        if (hints.separator && hints.decimalMark && hints.columns) {
            detection.why = {};
            PointFileFormat format;
            format.separator = *hints.separator;
            format.decimalMark = *hints.decimalMark;
            format.columns = *hints.columns;
            format.firstDataLine = hints.firstDataLine.value_or(start + (hints.firstLineIsPoint ? 0 : 1));
            detection.format = std::move(format);
            detection.columns = ColumnSource::Stated;
        }
        return detection;
    }
    const Trial& best = fitting.front();
    // The later phases see the records of several lines as one, as the
    // reading will.
    const std::optional<JoinedRecords> records = joinQuotedRecords(lines, best.separator);
    if (records)
        lines = records->lines;
    const Start found = startPhase(lines, start, best, hints);
    std::optional<std::vector<ColumnRole>> columns =
        columnsPhase(lines, best, found, hints, detection.columns, detection.why, &detection.nameAssumed);
    if (!columns)
        return detection;
    PointFileFormat format = formatOf(best, found, std::move(*columns));
    if (!checksPhase(lines, best, format, detection.columns, detection.why))
        return detection;
    detection.format = std::move(format);
    detection.header = found.header;
    alternativesPhase(lines, start, fitting, hints, detection);
    return detection;
}

FormatDetection detectPointFileFormat(const std::vector<std::string>& lines, const DetectionHints& hints)
{
    const std::vector<std::string_view> views(lines.begin(), lines.end());
    return detectPointFileFormat(views, hints);
}

}  // namespace korvala
