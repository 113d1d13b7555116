#include "points/format_detection.h"

#include "points/gsi.h"
#include "points/header_names.h"
#include "points/point_fields.h"
#include "textio/separators.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <utility>

namespace korvala {

namespace {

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

}  // namespace

FormatDetection detectPointFileFormat(std::span<const std::string_view> lines, const DetectionHints& hints)
{
    FormatDetection detection;
    // An instrument's file is told by its words alone.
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
                return detection;
            }
        }
        detection.why.kind = DetectionProblem::Kind::NothingFits;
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
        if (hints.firstDataLine)
            format.firstDataLine = *hints.firstDataLine;
        if (hints.columns) {
            format.columns = *hints.columns;
            return format;
        }
        std::optional<std::vector<ColumnRole>> roles;
        FieldSplitter splitter;
        const std::vector<bool> numeric =
            numericFields(splitter.split(lines[trial.firstData], trial.separator), trial.mark, trial.separator);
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

FormatDetection detectPointFileFormat(const std::vector<std::string>& lines, const DetectionHints& hints)
{
    const std::vector<std::string_view> views(lines.begin(), lines.end());
    return detectPointFileFormat(views, hints);
}

}  // namespace korvala
