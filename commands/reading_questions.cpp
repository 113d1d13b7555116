/*
 * Turns the decision on how a point file is read into a plan, asking the window what only the user
 * can settle. planReading takes the decision and hands it to one of two planners, or returns at
 * once for an own list. The planners move text, warnings and refused lines out of the decision, so
 * one decision serves one plan. A doubtful reading as ever may still end as one by format, through
 * askAboutDoubts.
 */
#include "commands/reading_questions.h"

#include "commands/window_model.h"
#include "points/normalisation.h"
#include "textio/windows1251.h"

#include <algorithm>
#include <iterator>

namespace korvala {

namespace {

std::string lineText(const LineList& lines, std::size_t index)
{
    const std::string_view line = lines.line(index);
    return textToUtf8(line, lines.textCode());
}

// The warnings that offer another reading are asked about before anything
// is written; the answer may read the file by it. Those asked about are
// taken out of `warnings`: the user has seen them.
std::optional<PointFormatChoice> askAboutDoubts(WindowModel& window, std::vector<ReadingWarning>& warnings,
                                                ReadingPlan& plan, const std::shared_ptr<const CodeTable>& codes)
{
    const auto offers = [](const ReadingWarning& warning) { return warning.otherReading.has_value(); };
    const auto firstOffer = std::find_if(warnings.begin(), warnings.end(), offers);
    if (firstOffer == warnings.end())
        return std::nullopt;
    // The question only points at these lines, so they live in the plan, which outlasts it.
    plan.text = utf8LinesOf(window.logLines());
    PointFormatQuestion question;
    question.reason = FormatQuestionReason::DoubtfulAsEver;
    question.fileName = window.sourceFileName();
    question.lines = &plan.text.lines;
    question.unreadable = &plan.text.faults;
    // With several offers, the first one's reading is proposed; the others are only listed among
    // the question's warnings.
    question.detection.format = firstOffer->otherReading;
    question.nameWidth = plan.nameWidth;
    question.encoding = window.logLines().encoding();
    question.text = window.logLines().textJudgement();
    question.codes = codes;
    question.detection.columns = ColumnSource::Stated;
    // Copied before the erase below, which would leave nothing to show and also ends the use of
    // `firstOffer`.
    std::copy_if(warnings.begin(), warnings.end(), std::back_inserter(question.warnings), offers);
    std::erase_if(warnings, offers);
    std::optional<PointFormatChoice> choice = window.choosePointFormat(question);
    // Without a choice the reading as ever goes on from the log, so the text is dropped again.
    if (choice)
        plan.detection = std::move(question.detection);
    else
        plan.text = {};
    return choice;
}

ReadingPlan planAsEver(WindowModel& window, ReadingDecision& decision, const std::shared_ptr<const CodeTable>& codes)
{
    ReadingPlan plan;
    plan.nameWidth = decision.nameWidth;
    const LineList& log = window.logLines();
    AsEverWalk& walk = decision.walk;
    // Where nothing is asked, offers stay in the walk's warnings and reach the plan with the rest.
    if (window.readsOtherShapes()) {
        if (std::optional<PointFormatChoice> choice = askAboutDoubts(window, walk.warnings, plan, codes)) {
            plan.way = ReadingWay::ByFormat;
            plan.choice = std::move(*choice);
            return plan;
        }
    }
    // The user is asked only if the line reads as a point; otherwise it stays the header.
    plan.copy.firstLineIsPoint = firstLineReadsAsPoint(log) && window.firstLineIsPoint(lineText(log, 0));
    // The name must be counted before the duplicates are drawn below: if the first line and a
    // later one are both `P1`, that shows only with both counted.
    if (plan.copy.firstLineIsPoint) {
        std::string_view name;
        endsInThreeNumbers(log.line(0), &name);
        countName(walk, log, {plan.nameWidth, log.textCode().utf8()}, 0, name);
    }
    // Refused lines go to one list or the other: left out as stated beforehand, or kept as known
    // bad lines.
    if (window.statedPointFormat().skipBadLines)
        plan.copy.skipped = std::move(walk.refused);
    else
        plan.knownBadLines = std::move(walk.refused);
    plan.warnings.duplicateNames = walk.names.duplicates(log.textCode());
    plan.warnings.reading = std::move(walk.warnings);
    plan.warnings.cuts = std::move(walk.cuts);
    return plan;
}

ReadingPlan planByFormat(WindowModel& window, ReadingDecision& decision, const std::shared_ptr<const CodeTable>& codes)
{
    ReadingPlan plan;
    plan.nameWidth = decision.nameWidth;
    // Moved before the question takes the addresses of its lines and faults.
    plan.text = std::move(decision.text);
    PointFormatQuestion question;
    question.reason = FormatQuestionReason::OtherShape;
    question.fileName = window.sourceFileName();
    question.lines = &plan.text.lines;
    question.unreadable = &plan.text.faults;
    question.detection = std::move(decision.detection);
    question.nameWidth = plan.nameWidth;
    question.encoding = window.logLines().encoding();
    question.text = window.logLines().textJudgement();
    question.codes = codes;
    std::optional<PointFormatChoice> choice = window.choosePointFormat(question);
    // Unlike in askAboutDoubts, no choice here means cancelled, not read as ever.
    if (!choice) {
        plan.way = ReadingWay::Cancelled;
        return plan;
    }
    plan.way = ReadingWay::ByFormat;
    plan.choice = std::move(*choice);
    plan.detection = std::move(question.detection);
    return plan;
}

}  // namespace

ReadingPlan planReading(WindowModel& window, const Settings& settings)
{
    ReadingDecision decision =
        decideReading(window.logLines(), window.statedPointFormat(), window.readsOtherShapes(), settings.nameWidth);
    switch (decision.way) {
    // Nothing is asked about an own list.
    case ReadingWay::OwnList: {
        ReadingPlan plan;
        plan.way = ReadingWay::OwnList;
        plan.nameWidth = decision.nameWidth;
        return plan;
    }
    case ReadingWay::ByFormat: return planByFormat(window, decision, settings.codes);
    case ReadingWay::AsEver:
    case ReadingWay::Cancelled: break;
    }
    return planAsEver(window, decision, settings.codes);
}

}  // namespace korvala
