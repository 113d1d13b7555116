/*
 * Dry run of the normalisation: the point file is loaded into the window's log, a reading plan is
 * made from it, and one of three readers fills the result according to the plan's way. The readers
 * share the addPoint step, which keeps the point count and the coordinate ranges together. The log
 * must keep its lines until a reader is done, because the readers work on those lines or on the
 * plan's views of the text. Warnings and bad lines are gathered for the caller instead of being
 * shown or thrown here.
 */
#include "commands/point_file_check.h"

#include "commands/reading_questions.h"
#include "commands/window_model.h"
#include "points/normalisation.h"
#include "points/own_list.h"
#include "textio/line_list.h"
#include "textio/separators.h"

namespace korvala {
namespace {

void addPoint(PointFileCheck& check, double x, double y, double z)
{
    // True for the first point alone, whose value then replaces the initial zeros of the ranges;
    // otherwise northings of 500 to 600 would give a low of 0.
    const bool first = check.points++ == 0;
    check.x.add(x, first);
    check.y.add(y, first);
    check.z.add(z, first);
}

void checkAsEver(const LineList& lines, ReadingPlan& plan, PointFileCheck& check)
{
    check.firstLineIsPoint = plan.copy.firstLineIsPoint;
    // Skipping is read off the plan: bad lines found below without any skipped ones in the plan
    // make wouldConvert() false.
    check.skipBadLines = !plan.copy.skipped.empty();
    check.headerLines = check.firstLineIsPoint || lines.empty() ? 0 : 1;
    forEachPointLineAsEver(
        lines, check.firstLineIsPoint, textFaultsOf(lines),
        [&](std::size_t, std::string_view, std::string_view, double x, double y, double z) {
            addPoint(check, x, y, z);
        },
        [&](BadLine bad) {
            // Returning true keeps the pass going, so one bad line does not hide the later ones.
            check.badLines.push_back(std::move(bad));
            return true;
        });
    // Blank lines are what remains: 10 lines with 1 header, 7 points and 1 bad line leave 1. This
    // holds only because the pass above runs to the end.
    check.blankLines =
        lines.size() - check.headerLines - static_cast<std::size_t>(check.points) - check.badLines.size();
    check.warnings = std::move(plan.warnings);
}

void checkOwnList(const LineList& lines, const Settings& settings, PointFileCheck& check)
{
    check.headerLines = 1;
    // Read by the list's own name field, however wide.
    const std::vector<PointRow> points = ownListPoints(lines);
    for (const PointRow& point : points)
        addPoint(check, point.x, point.y, point.z);
    if (settings.codes)
        check.warnings.codes = checkCodes(*settings.codes, points);
}

void checkByFormat(const ReadingPlan& plan, const WindowModel& window, const Settings& settings, PointFileCheck& check)
{
    check.format = plan.choice.format;
    check.skipBadLines = plan.choice.skipBadLines;
    PointFileReading reading = readPointFile(plan.text.lines, plan.choice.format, plan.text.faults);
    check.headerLines = (reading.header ? 1 : 0) + reading.innerHeaders.size();
    check.preambleLines = reading.preamble.size();
    // The texts are copied, since the plan holds only views of them.
    for (const std::size_t line : reading.preamble)
        check.preamble.emplace_back(line, std::string(plan.text.lines[line]));
    // Assigns just the LineCounts base of the result; the fields set above keep their values.
    static_cast<LineCounts&>(check) = reading;
    for (const PointRow& point : reading.points)
        addPoint(check, point.x, point.y, point.z);
    check.warnings.reading =
        warningsOfReading(plan.text.lines, plan.choice.format, reading, plan.detection, plan.choice.seen);
    for (ReadingWarning& warning : textWarningsOf(window.logLines().textJudgement()))
        check.warnings.reading.push_back(std::move(warning));
    const NameField field = nameFieldFor(plan.choice.format, plan.text.lines, reading.points, plan.nameWidth,
                                         window.logLines().textCode().utf8());
    CutReading cut = cutNamesOf(reading.points, field);
    check.warnings.duplicateNames = std::move(cut.duplicateNames);
    check.warnings.cuts = std::move(cut.cuts);
    if (settings.codes)
        check.warnings.codes = checkCodes(*settings.codes, reading.points);
    // Moved out last, after the warnings have been worked out from the whole reading.
    check.badLines = std::move(reading.badLines);
}

}  // namespace

PointFileCheck checkPointFile(WindowModel& window)
{
    // Taken before the log is cleared, so settings that throw leave the log as it was.
    const Settings settings = window.settings();
    window.clearLog();
    window.loadLog(window.sourceFileName());
    ReadingPlan plan = planReading(window, settings);
    PointFileCheck check;
    check.way = plan.way;
    check.encoding = window.logLines().encoding();
    check.text = window.logLines().textJudgement();
    switch (plan.way) {
    // The counts stay zero, and wouldConvert() is false for this way.
    case ReadingWay::Cancelled: break;
    case ReadingWay::OwnList: checkOwnList(window.logLines(), settings, check); break;
    case ReadingWay::ByFormat: checkByFormat(plan, window, settings, check); break;
    case ReadingWay::AsEver: checkAsEver(window.logLines(), plan, check); break;
    }
    return check;
}

}  // namespace korvala
