/*
 * Decides how a loaded point file is to be read: as ever, by a chosen format, or not at all.
 * Planning tries the old shape first, then a header that names another column order, then format
 * detection, and asks the window when the shape does not settle the matter. Texts for questions
 * and formats are UTF-8, while the passes in the old shape and the name census work on the log's
 * own bytes. The log must stay unchanged while the plan's lines are in use, because they may be
 * views into it.
 */
#include "commands/point_file_shape.h"

#include "commands/window_model.h"
#include "points/header_names.h"
#include "points/point_fields.h"
#include "points/normalisation.h"
#include "textio/line_list.h"
#include "textio/separators.h"
#include "textio/windows1251.h"

#include <algorithm>

namespace korvala {

// UTF-8 lines are returned as views into `lines` itself and end with it. Converted text sits
// behind a pointer, so moving the result leaves the characters, and the views of them, where they
// are.
Utf8Lines utf8LinesOf(const LineList& lines)
{
    Utf8Lines out;
    out.lines.reserve(lines.size());
    if (!lines.textIsWindows1251()) {
        lines.forEachLine([&](std::string_view line) { out.lines.push_back(line); });
        return out;
    }
    // All lines in one text, then the views into it, which no longer moves.
    out.converted = std::make_unique<std::string>();
    // Only offsets are noted while the text grows, since an append may reallocate it and would
    // leave earlier views dangling.
    std::vector<std::size_t> ends;
    ends.reserve(lines.size());
    lines.forEachLine([&](std::string_view line) {
        // ASCII bytes are the same in both encodings, so such a line needs no conversion.
        if (isAscii(line))
            out.converted->append(line);
        else
            out.converted->append(windows1251ToUtf8(line));
        ends.push_back(out.converted->size());
    });
    std::size_t start = 0;
    // Each line runs from the previous end to its own: ends 2, 2, 3 give a line of two bytes, an
    // empty one and one of a single byte.
    for (const std::size_t end : ends) {
        out.lines.emplace_back(out.converted->data() + start, end - start);
        start = end;
    }
    return out;
}

// Keeps the 0-based index and hands over the text as a UTF-8 string of its own, not as a view into
// the log.
BadLine refusedAsEver(const LineList& lines, std::size_t index, std::string_view line)
{
    return {index, lines.textIsWindows1251() ? windows1251ToUtf8(line) : std::string(line)};
}

// The test for an empty list comes first, as line(0) needs a line to exist.
bool firstLineReadsAsPoint(const LineList& lines)
{
    return !lines.empty() && endsInThreeNumbers(lines.line(0));
}

// Gives a format only when every cell names a role, no role comes twice and all three coordinates
// are there; a name column is not required. Roles in the order name, easting, northing, elevation
// are accepted, while the usual order gives nothing because it needs no other format.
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
        // Only ASCII letters are lowered; the bytes of other UTF-8 characters pass unchanged.
        for (char& c : lower)
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        // A bare "x" or "y" does not settle which axis is meant, so one such cell is enough to
        // give up the header's order.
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
    // Lines count from 0, so the points start just below the header.
    format.firstDataLine = 1;
    format.columns = std::move(roles);
    return format;
}

// True when the format describes what the old reading does anyway: one leading line, then points
// as name, northing, easting and elevation, split by blanks, with a decimal point.
bool isFormatAsEver(const PointFileFormat& format, const std::vector<std::string_view>& lines)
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

namespace {

std::string lineText(const LineList& lines, std::size_t index)
{
    const std::string_view line = lines.line(index);
    return lines.textIsWindows1251() ? windows1251ToUtf8(line) : std::string(line);
}

// The first line's name among the others, once the user said it is a point.
void addFirstLine(const LineList& lines, NameCensus& census)
{
    std::string_view name;
    if (endsInThreeNumbers(lines.line(0), &name))
        census.add(name, 0);
}

}  // namespace

// Expects the log to hold the file already. Each early return is one settled way; the format
// question at the end is reached only when none of them applied.
ReadingPlan planReading(WindowModel& window)
{
    ReadingPlan plan;
    const LineList& log = window.logLines();
    const PointFormatStatement stated = window.statedPointFormat();
    const auto firstLineQuestion = [&] {
        return firstLineReadsAsPoint(log) && window.firstLineIsPoint(lineText(log, 0));
    };

    // A file of the shape the program has always read is read as ever, and
    // so is every file where the front end reads no other shapes. The names
    // are counted on the way: the views into the log hold until the plan is
    // made.
    NameCensus census;
    // Set by the first line the old reading refuses, which also stops that pass, because its
    // callback then returns false.
    bool refused = false;
    if (!stated.statesFormat()) {
        census.reserve(log.size());
        forEachPointLineAsEver(
            log, false,
            [&](std::size_t index, std::string_view name, double, double, double) { census.add(name, index); },
            [&](std::size_t, std::string_view) { return !(refused = true); });
    }
    // A front end that reads no other shapes goes this way even with refused lines or a stated
    // format.
    if (!window.readsOtherShapes() || (!stated.statesFormat() && !refused)) {
        if (log.size() > 0 && window.readsOtherShapes()) {
            // The old reading would take such a file without complaint but with its columns in the
            // wrong roles, so the header is checked although no line was refused.
            if (std::optional<PointFileFormat> named = otherOrderNamedByHeader(lineText(log, 0))) {
                plan.text = utf8LinesOf(log);
                PointFormatQuestion question{
                    FormatQuestionReason::HeaderNamesOtherOrder, window.sourceFileName(), &plan.text.lines, {}};
                question.detection.format = std::move(named);
                if (std::optional<PointFormatChoice> choice = window.choosePointFormat(question)) {
                    plan.way = ReadingPlan::Way::ByFormat;
                    plan.choice = std::move(*choice);
                    return plan;
                }
                // Declining the header's order is no cancel: the file is then read as ever, which
                // needs no UTF-8 views.
                plan.text = {};
            }
        }
        plan.copy.firstLineIsPoint = firstLineQuestion();
        if (plan.copy.firstLineIsPoint)
            addFirstLine(log, census);
        plan.duplicateNames = census.duplicates(log.textIsWindows1251());
        return plan;
    }

    plan.text = utf8LinesOf(log);
    PointFormatQuestion question{FormatQuestionReason::OtherShape, window.sourceFileName(), &plan.text.lines,
                                 detectPointFileFormat(plan.text.lines, stated.hints)};
    // The old shape with bad lines: it fails as it always did, now naming
    // every bad line, unless the user leaves them out.
    if (!stated.statesFormat()) {
        const FormatDetection& detection = question.detection;
        // An ambiguous detection does not count as the old shape, even if its format matches; the
        // user is asked instead.
        bool asEver = detection.format && !detection.ambiguous() && isFormatAsEver(*detection.format, plan.text.lines);
        if (!detection.format) {
            // Nothing else fits, and most lines read as ever: bad lines of the
            // old shape.
            std::size_t points = 0;
            std::size_t refusedLines = 0;
            forEachPointLineAsEver(
                log, false, [&](std::size_t, std::string_view, double, double, double) { ++points; },
                [&](std::size_t, std::string_view) { return ++refusedLines, true; });
            // At least as many points as refused lines: 5 and 5 pass as the old shape, 5 and 6
            // lead to the format question. A file without points never passes.
            asEver = points > 0 && refusedLines <= points;
        }
        if (asEver) {
            plan.text = {};
            plan.copy.firstLineIsPoint = firstLineQuestion();
            // A new census, because the first pass stopped at its first refused line and counted
            // only the names before it.
            NameCensus names;
            std::vector<BadLine> refusedLines;
            forEachPointLineAsEver(
                log, plan.copy.firstLineIsPoint,
                [&](std::size_t index, std::string_view name, double, double, double) { names.add(name, index); },
                [&](std::size_t index, std::string_view line) {
                    refusedLines.push_back(refusedAsEver(log, index, line));
                    // Goes on after a refused line, so that all of them are collected.
                    return true;
                });
            plan.duplicateNames = names.duplicates(log.textIsWindows1251());
            // The same lines serve either way: left out when skipping was stated, otherwise kept
            // for the error to name.
            if (stated.skipBadLines)
                plan.copy.skipped = std::move(refusedLines);
            else
                plan.knownBadLines = std::move(refusedLines);
            return plan;
        }
    }
    std::optional<PointFormatChoice> choice = window.choosePointFormat(question);
    // Here no choice means cancel, unlike at the header question, since the old reading is no
    // longer an option.
    if (!choice) {
        plan.way = ReadingPlan::Way::Cancelled;
        return plan;
    }
    plan.way = ReadingPlan::Way::ByFormat;
    plan.choice = std::move(*choice);
    return plan;
}

}  // namespace korvala
