#include "commands/point_file_shape.h"

#include "commands/window_model.h"
#include "points/normalisation.h"
#include "textio/line_list.h"
#include "textio/separators.h"
#include "textio/windows1251.h"

#include <algorithm>

namespace korvala {

std::vector<std::string> utf8LinesOf(const LineList& lines)
{
    std::vector<std::string> out;
    out.reserve(lines.size());
    const bool windows1251 = lines.textIsWindows1251();
    lines.forEachLine([&](std::string_view line) {
        if (windows1251 && !isAscii(line))
            out.push_back(windows1251ToUtf8(line));
        else
            out.emplace_back(line);
    });
    return out;
}

std::vector<BadLine> linesRefusedAsEver(const LineList& lines, std::size_t limit)
{
    std::vector<BadLine> refused;
    const bool windows1251 = lines.textIsWindows1251();
    std::size_t index = 0;
    lines.forEachLine([&](std::string_view line) {
        if (index++ == 0 || refused.size() >= limit || stripSeparators(line).empty() || endsInThreeNumbers(line))
            return;
        refused.push_back({index - 1, windows1251 ? windows1251ToUtf8(line) : std::string(line),
                           "the line does not end in three numbers"});
    });
    return refused;
}

bool firstLineReadsAsPoint(const LineList& lines)
{
    return !lines.empty() && endsInThreeNumbers(lines.line(0));
}

std::optional<PointFileFormat> otherOrderNamedByHeader(std::string_view header)
{
    const std::vector<std::string> cells = splitFields(header, FieldSeparator::Whitespace);
    std::vector<ColumnRole> roles;
    bool doubtless = true;
    for (const std::string& cell : cells) {
        const std::optional<ColumnRole> role = roleNamedBy(cell);
        if (!role)
            return std::nullopt;
        if (std::find(roles.begin(), roles.end(), *role) != roles.end())
            return std::nullopt;
        std::string lower = cell;
        for (char& c : lower)
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        if (lower == "x" || lower == "y")
            doubtless = false;
        roles.push_back(*role);
    }
    const std::vector<ColumnRole> asEver = {ColumnRole::Name, ColumnRole::Northing, ColumnRole::Easting,
                                            ColumnRole::Elevation};
    const auto has = [&](ColumnRole role) { return std::find(roles.begin(), roles.end(), role) != roles.end(); };
    if (!doubtless || roles == asEver || !has(ColumnRole::Northing) || !has(ColumnRole::Easting)
        || !has(ColumnRole::Elevation))
        return std::nullopt;
    PointFileFormat format;
    format.separator = FieldSeparator::Whitespace;
    format.decimalMark = DecimalMark::Point;
    format.firstDataLine = 1;
    format.columns = std::move(roles);
    return format;
}

bool isFormatAsEver(const PointFileFormat& format, const std::vector<std::string>& lines)
{
    if (format.firstDataLine < 1 || format.firstDataLine > lines.size())
        return false;
    for (std::size_t i = 1; i < format.firstDataLine; ++i)
        if (!stripSeparators(lines[i]).empty())
            return false;
    return format.separator == FieldSeparator::Whitespace && format.decimalMark == DecimalMark::Point
           && format.columns
                  == std::vector<ColumnRole>{ColumnRole::Name, ColumnRole::Northing, ColumnRole::Easting,
                                             ColumnRole::Elevation};
}

std::vector<std::size_t> pointLinesAsEver(const LineList& lines, bool firstLineIsPoint)
{
    std::vector<std::size_t> points;
    std::size_t index = 0;
    lines.forEachLine([&](std::string_view line) {
        if ((index > 0 || firstLineIsPoint) && !stripSeparators(line).empty())
            points.push_back(index);
        ++index;
    });
    return points;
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

std::vector<DuplicateName> duplicateNamesAsEver(const LineList& lines, bool firstLineIsPoint)
{
    NameCensus census;
    census.reserve(lines.size());
    std::size_t index = 0;
    lines.forEachLine([&](std::string_view line) {
        std::string_view name;
        if ((index > 0 || firstLineIsPoint) && endsInThreeNumbers(line, &name))
            census.add(name, index);
        ++index;
    });
    return census.duplicates(lines.textIsWindows1251());
}

namespace {

DetectionHints hintsOf(const PointFormatStatement& statement)
{
    return {statement.separator, statement.decimalMark, statement.columns, statement.firstLineIsPoint};
}

// A file of the old shape whose detection found nothing: its bad lines are
// few among its points.
bool fewRefused(const LineList& lines, std::size_t refused)
{
    const std::size_t points = pointLinesAsEver(lines, false).size();
    return refused * 10 <= std::max<std::size_t>(10, points);
}

std::string lineText(const LineList& lines, std::size_t index)
{
    const std::string_view line = lines.line(index);
    return lines.textIsWindows1251() ? windows1251ToUtf8(line) : std::string(line);
}

}  // namespace

ReadingPlan planReading(WindowModel& window)
{
    ReadingPlan plan;
    const LineList& log = window.logLines();
    const PointFormatStatement stated = window.statedPointFormat();
    const auto firstLineQuestion = [&] {
        return firstLineReadsAsPoint(log) && window.firstLineIsPoint(lineText(log, 0));
    };

    // A file of the shape the program has always read is read as ever, and
    // so is every file where the front end reads no other shapes.
    if (!window.readsOtherShapes() || (!stated.statesFormat() && linesRefusedAsEver(log, 1).empty())) {
        if (log.size() > 0 && window.readsOtherShapes()) {
            if (std::optional<PointFileFormat> named = otherOrderNamedByHeader(lineText(log, 0))) {
                plan.lines = utf8LinesOf(log);
                PointFormatQuestion question{FormatQuestionReason::HeaderNamesOtherOrder, window.sourceFileName(),
                                             &plan.lines, {}};
                question.detection.format = std::move(named);
                if (std::optional<PointFormatChoice> choice = window.choosePointFormat(question)) {
                    plan.way = ReadingPlan::Way::ByFormat;
                    plan.choice = std::move(*choice);
                    return plan;
                }
                plan.lines.clear();
            }
        }
        plan.copy.firstLineIsPoint = firstLineQuestion();
        return plan;
    }

    plan.lines = utf8LinesOf(log);
    PointFormatQuestion question{FormatQuestionReason::OtherShape, window.sourceFileName(), &plan.lines,
                                 detectPointFileFormat(plan.lines, hintsOf(stated))};
    // The old shape with bad lines: it fails as it always did, now naming
    // every bad line, unless the user leaves them out.
    if (!stated.statesFormat()) {
        const FormatDetection& detection = question.detection;
        std::vector<BadLine> refused = linesRefusedAsEver(log);
        if ((detection.format && !detection.ambiguous() && isFormatAsEver(*detection.format, plan.lines))
            || (!detection.format && fewRefused(log, refused.size()))) {
            plan.lines.clear();
            plan.copy.firstLineIsPoint = firstLineQuestion();
            if (stated.skipBadLines)
                plan.copy.skipped = std::move(refused);
            else
                plan.knownBadLines = std::move(refused);
            return plan;
        }
    }
    std::optional<PointFormatChoice> choice = window.choosePointFormat(question);
    if (!choice) {
        plan.way = ReadingPlan::Way::Cancelled;
        return plan;
    }
    plan.way = ReadingPlan::Way::ByFormat;
    plan.choice = std::move(*choice);
    return plan;
}

}  // namespace korvala
