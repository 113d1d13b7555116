#include "commands/point_file_check.h"

#include "commands/window_model.h"
#include "points/normalisation.h"
#include "textio/line_list.h"
#include "textio/separators.h"
#include "textio/windows1251.h"

namespace korvala {
namespace {

void checkAsEver(const LineList& lines, const ReadingPlan& plan, PointFileCheck& check)
{
    check.firstLineIsPoint = plan.copy.firstLineIsPoint;
    check.skipBadLines = !plan.copy.skipped.empty();
    check.preambleLines = check.firstLineIsPoint || lines.empty() ? 0 : 1;
    forEachPointLineAsEver(
        lines, check.firstLineIsPoint,
        [&](std::size_t, std::string_view, double x, double y, double z) {
            const bool first = check.points++ == 0;
            check.x.add(x, first);
            check.y.add(y, first);
            check.z.add(z, first);
        },
        [&](std::size_t index, std::string_view line) {
            check.badLines.push_back(refusedAsEver(lines, index, line));
            return true;
        });
    check.blankLines =
        lines.size() - check.preambleLines - static_cast<std::size_t>(check.points) - check.badLines.size();
    check.duplicateNames = plan.duplicateNames;
}

void checkByFormat(const ReadingPlan& plan, PointFileCheck& check)
{
    check.format = plan.choice.format;
    check.skipBadLines = plan.choice.skipBadLines;
    PointFileReading reading = readPointFile(plan.text.lines, plan.choice.format);
    check.preambleLines = reading.preamble.size() + (reading.header ? 1 : 0);
    check.commentLines = reading.commentLines;
    check.blankLines = reading.blankLines;
    check.otherLines = reading.otherLines;
    check.badLines = std::move(reading.badLines);
    for (const PointRow& point : reading.points) {
        const bool first = check.points++ == 0;
        check.x.add(point.x, first);
        check.y.add(point.y, first);
        check.z.add(point.z, first);
    }
    check.duplicateNames = std::move(reading.duplicateNames);
}

}  // namespace

PointFileCheck checkPointFile(WindowModel& window)
{
    window.clearLog();
    window.loadLog(window.sourceFileName());
    const ReadingPlan plan = planReading(window);
    PointFileCheck check;
    check.way = plan.way;
    switch (plan.way) {
    case ReadingPlan::Way::Cancelled: break;
    case ReadingPlan::Way::ByFormat: checkByFormat(plan, check); break;
    case ReadingPlan::Way::AsEver: checkAsEver(window.logLines(), plan, check); break;
    }
    return check;
}

}  // namespace korvala
