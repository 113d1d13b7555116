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
    const bool windows1251 = lines.textIsWindows1251();
    check.firstLineIsPoint = plan.copy.firstLineIsPoint;
    check.skipBadLines = !plan.copy.skipped.empty();
    check.preambleLines = check.firstLineIsPoint || lines.empty() ? 0 : 1;
    NameCensus census;
    std::size_t index = 0;
    lines.forEachLine([&](std::string_view line) {
        const std::size_t at = index++;
        if (at == 0 && !check.firstLineIsPoint)
            return;
        if (stripSeparators(line).empty()) {
            ++check.blankLines;
            return;
        }
        std::string_view name;
        double x, y, z;
        if (!endsInThreeNumbers(line, name, x, y, z)) {
            check.badLines.push_back({at, windows1251 ? windows1251ToUtf8(line) : std::string(line),
                                      "the line does not end in three numbers"});
            return;
        }
        const bool first = check.points++ == 0;
        check.x.add(x, first);
        check.y.add(y, first);
        check.z.add(z, first);
        census.add(name, at);
    });
    check.duplicateNames = census.duplicates(windows1251);
}

void checkByFormat(const ReadingPlan& plan, PointFileCheck& check)
{
    check.format = plan.choice.format;
    check.skipBadLines = plan.choice.skipBadLines;
    PointFileReading reading = readPointFile(plan.text.lines, plan.choice.format);
    check.preambleLines = reading.preambleLines;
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
