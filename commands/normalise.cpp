#include "commands/commands.h"
#include "commands/reading_questions.h"
#include "commands/window_model.h"
#include "points/file_names.h"
#include "points/normalisation.h"
#include "points/own_list.h"
#include "points/working_file.h"
#include "points/working_folder.h"
#include "textio/file_ops.h"
#include "textio/file_replace.h"
#include "textio/line_list.h"
#include "textio/separators.h"
#include "textio/text_record.h"
#include "textio/windows1251.h"

#include <algorithm>

namespace korvala {
namespace {

// Where the working list goes. With a log to show, to the working file: the
// closing steps show it from there and save it over the point file when
// complete. Without one, a list that the point file's text holds byte for
// byte goes straight over the point file, written beside it and put in its
// place when complete; the export reads it there.
class ListOutput {
public:
    ListOutput(WindowModel& window, const std::string& working) : window_(window), working_(working)
    {
        const LineList& log = window.logLines();
        if (!window.showsLog() && log.encoding() == TextEncoding::Utf8 && !log.hasMark()) {
            straight_.emplace(window.sourceFileName());
        } else {
            record_.assign(working);
            record_.createForWriting();
        }
    }

    TextRecord& record() { return straight_ ? straight_->record() : record_; }

    // What every normalisation ends with, also after a failed point: the
    // list in place, the total; only a complete list may replace the user's
    // file.
    void close(std::int64_t count, bool complete)
    {
        // The lines the list was made of go: the log shows the list now.
        window_.clearLog();
        if (straight_) {
            if (complete)
                straight_->commit();
            window_.workingList->file = window_.sourceFileName();
        } else {
            record_.close();
            TextRecord working(working_);
            std::string line;
            working.openForReading();
            while (working.readLine(line))
                window_.appendLog(line);
            working.close();
            if (complete)
                window_.saveLog(window_.sourceFileName());
        }
        window_.appendLog("");
        window_.appendLogMessage("- Всего пунктов: " + std::to_string(count));
        window_.setCommandEnabled(Command::ExportDrawing, true);
        window_.setCommandEnabled(Command::Exit, true);
    }

private:
    WindowModel& window_;
    const std::string& working_;
    TextRecord record_;
    std::optional<RecordReplacement> straight_;
};

// A refusal comes with what the reading may not mean: a line that reads as
// no text may be why another is refused.
void showReadingWarnings(WindowModel& window, const std::vector<ReadingWarning>& reading)
{
    if (reading.empty())
        return;
    PointFileWarnings told;
    told.reading = reading;
    window.showWarnings(told);
}

// A file of the shape it always had: the list from its lines as loaded.
CommandResult normaliseAsEver(WindowModel& window, const std::string& working, ReadingPlan& plan)
{
    const WorkingCopy& copy = plan.copy;
    // Lines of another encoding or of NUL bytes would be read as any other:
    // the file is refused before anything is written.
    if (std::any_of(plan.knownBadLines.begin(), plan.knownBadLines.end(), [](const BadLine& bad) {
            return bad.fault == BadLine::Fault::NotInEncoding || bad.fault == BadLine::Fault::Damaged;
        })) {
        showReadingWarnings(window, plan.warnings.reading);
        EPointInputError error(0);
        error.setBadLines(std::move(plan.knownBadLines));
        throw error;
    }
    window.reportStage(Stage::Normalising);
    // The log holds the source as loaded: its text as a whole tells how the
    // names are cut, the same way the log shows them.
    const LineList& lines = window.logLines();
    const NameField field{plan.nameWidth, lines.textCode().utf8()};
    ListOutput list(window, working);
    const NormalisationResult normalised =
        writeListAsEver({lines, copy.firstLineIsPoint, copy.skipped}, field, list.record(),
                        [&](std::int64_t done, std::int64_t total) { window.reportProgress(done, total); });
    list.close(normalised.count, !normalised.failure);
    if (normalised.failure) {
        showReadingWarnings(window, plan.warnings.reading);
        try {
            std::rethrow_exception(normalised.failure);
        } catch (EPointInputError& error) {
            if (!plan.knownBadLines.empty())
                error.setBadLines(std::move(plan.knownBadLines));
            throw;
        }
    }

    PointFileWarnings& warnings = plan.warnings;
    warnings.skippedLines = copy.skipped;
    if (!warnings.empty())
        window.showWarnings(warnings);
    CommandResult result;
    result.pointCount = normalised.count;
    return result;
}

// A point file of another shape, read by the format chosen: the list is
// written from its points, in the file's encoding, as the passes would
// write it.
CommandResult normaliseByFormat(WindowModel& window, const std::string& working, const ReadingPlan& plan,
                                const Settings& settings)
{
    const std::vector<std::string_view>& lines = plan.text.lines;
    const PointFormatChoice& choice = plan.choice;
    PointFileReading reading = readPointFile(lines, choice.format, plan.text.faults);
    // The lines are views into the log, which the list replaces.
    PointFileWarnings warnings;
    warnings.reading = warningsOfReading(lines, choice.format, reading, plan.detection, choice.seen);
    for (ReadingWarning& warning : textWarningsOf(window.logLines().textJudgement()))
        warnings.reading.push_back(std::move(warning));
    if (!reading.badLines.empty() && !choice.skipBadLines) {
        showReadingWarnings(window, warnings.reading);
        EPointInputError error(0);
        error.setBadLines(std::move(reading.badLines));
        throw error;
    }
    // A reading that finds no point (a first point line past the points)
    // would put an empty list over the user's file.
    if (reading.points.empty())
        throw EPointFormatError(window.sourceFileName(), NoPointRead);
    const TextCode text = window.logLines().textCode();
    const auto inFileEncoding = [&](const std::string& utf8) { return utf8ToText(utf8, text); };

    window.reportStage(Stage::Normalising);
    const auto count = static_cast<std::int64_t>(reading.points.size());
    const NameField field = nameFieldFor(choice.format, lines, reading.points, plan.nameWidth, text.utf8());
    const CutReading cut = cutNamesOf(reading.points, field);
    ListOutput list(window, working);
    writeCountLine(list.record(), count);
    std::int64_t done = 0;
    for (const PointRow& point : reading.points) {
        const std::string name = cutToField(inFileEncoding(point.name), field);
        writePointLine(list.record(), name, point.x, point.y, point.z, stripSeparators(inFileEncoding(point.code)),
                       field);
        if (++done % working_file::ProgressStep == 0)
            window.reportProgress(done, count);
    }
    list.close(count, true);

    warnings.duplicateNames = cut.duplicateNames;
    warnings.cuts = cut.cuts;
    if (settings.codes)
        warnings.codes = checkCodes(*settings.codes, reading.points);
    if (choice.skipBadLines)
        warnings.skippedLines = std::move(reading.badLines);
    if (!warnings.empty())
        window.showWarnings(warnings);
    CommandResult result;
    result.pointCount = count;
    return result;
}

// A list this program wrote is its own working list: the same lines, the
// same drawing, whatever codes and names of several words it holds.
CommandResult normaliseOwnList(WindowModel& window, const std::string& working, const Settings& settings)
{
    window.reportStage(Stage::Normalising);
    const LineList& lines = window.logLines();
    const auto count = static_cast<std::int64_t>(lines.size()) - 1;
    // Read while the log holds the list alone.
    PointFileWarnings warnings;
    if (settings.codes)
        warnings.codes = checkCodes(*settings.codes, ownListPoints(lines));
    ListOutput list(window, working);
    lines.forEachLine([&](std::string_view line) {
        list.record().writeText(line);
        list.record().endLine();
    });
    list.close(count, true);
    if (!warnings.empty())
        window.showWarnings(warnings);
    CommandResult result;
    result.pointCount = count;
    return result;
}

}  // namespace

CommandResult normalise(WindowModel& window)
{
    // First: a code table that cannot be read refuses the command before
    // anything, the source's backup included, is written.
    const Settings settings = window.settings();
    window.runReadSource();

    const std::string source = window.sourceFileName();
    if (source.empty()) {
        window.showMessage("Необходимо выбрать файл MCK742");
        window.focusSourceFileName();
        return CommandResult::stopped();
    }
    const std::string folder = window.workingFolder();
    refuseWorkingFile(folder, source);
    const std::string working = workingPath(folder, file_names::WorkingPoints);
    ReadingPlan plan = planReading(window, settings);
    window.workingList = WorkingList{working, window.logLines().textCode()};
    if (plan.way == ReadingWay::Cancelled)
        return CommandResult::stopped();
    // A point file gone since it was read is not made anew from its lines.
    if (!isExistingFile(source))
        throw EInOutError(RunTimeCode::FileNotFound);
    switch (plan.way) {
    case ReadingWay::Cancelled: return CommandResult::stopped();
    case ReadingWay::OwnList: return normaliseOwnList(window, working, settings);
    case ReadingWay::ByFormat: return normaliseByFormat(window, working, plan, settings);
    case ReadingWay::AsEver: break;
    }
    return normaliseAsEver(window, working, plan);
}

}  // namespace korvala
