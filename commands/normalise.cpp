#include "commands/commands.h"
#include "commands/reading_questions.h"
#include "commands/window_model.h"
#include "points/file_names.h"
#include "points/normalisation.h"
#include "points/working_file.h"
#include "points/working_folder.h"
#include "textio/file_ops.h"
#include "textio/line_list.h"
#include "textio/separators.h"
#include "textio/text_record.h"
#include "textio/windows1251.h"

#include <algorithm>

namespace korvala {
namespace {

// The working point file starts as the source's content. A UTF-16 source is
// written from its decoded lines in UTF-8, so the passes see the same bytes as
// for its UTF-8 twin; any other source is copied byte for byte, unless the
// copy is to differ from it.
void copySourceToWorkingFile(const WindowModel& window, const std::string& source, const std::string& workingName,
                             const WorkingCopy& copy)
{
    const LineList& lines = window.logLines();
    const TextEncoding encoding = lines.encoding();
    if (encoding != TextEncoding::Utf16LE && encoding != TextEncoding::Utf16BE && copy.asSource()) {
        copyFileBytes(source, workingName);
        return;
    }
    TextRecord working(workingName);
    working.createForWriting();
    // The passes take the first line for the header: an empty one stands in.
    if (copy.firstLineIsPoint)
        working.endLine();
    auto skipped = copy.skipped.begin();
    std::size_t index = 0;
    lines.forEachLine([&](std::string_view line) {
        if (skipped != copy.skipped.end() && skipped->line == index) {
            ++skipped;
        } else {
            working.writeText(line);
            working.endLine();
        }
        ++index;
    });
    working.close();
}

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

// What every normalisation ends with, also after a failed point: the list
// into the log, saved over the point file when complete, the total.
void closingSteps(WindowModel& window, const std::string& workingName, std::int64_t count, bool complete)
{
    TextRecord working(workingName);
    std::string line;
    working.openForReading();
    while (working.readLine(line))
        window.appendLog(line);
    working.close();
    // Only a complete list may replace the user's file.
    if (complete)
        window.saveLog(window.sourceFileName());
    window.appendLog("");
    window.appendLogMessage("- Всего пунктов: " + std::to_string(count));
    window.setCommandEnabled(Command::ExportDrawing, true);
    window.setCommandEnabled(Command::Exit, true);
}

// The three passes over the file as it always was read.
CommandResult normaliseAsEver(WindowModel& window, const NormalisationFiles& files, ReadingPlan& plan)
{
    const WorkingCopy& copy = plan.copy;
    const std::string source = window.sourceFileName();
    // The passes would read a line of another encoding or of NUL bytes as
    // any other: the file is refused before anything is written.
    if (std::any_of(plan.knownBadLines.begin(), plan.knownBadLines.end(), [](const BadLine& bad) {
            return bad.fault == BadLine::Fault::NotInEncoding || bad.fault == BadLine::Fault::Damaged;
        })) {
        showReadingWarnings(window, plan.warnings.reading);
        EPointInputError error(0);
        error.setBadLines(std::move(plan.knownBadLines));
        throw error;
    }
    // A failed copy ends the command here: the passes must never run on a
    // truncated or an earlier list and save it over the user's file.
    copySourceToWorkingFile(window, source, files.working, copy);
    // The log holds the source as loaded: its text as a whole tells how the
    // names are cut, the same way the log shows them.
    const bool utf8 = window.logLines().textCode().utf8();
    if (!isExistingFile(files.working)) {
        window.showMessage("В каталоге нет файла MCK742");
        return CommandResult::stopped();
    }
    window.reportStage(Stage::Normalising);
    const NormalisationResult normalised = NormalisePointFile(
        files, {plan.nameWidth, utf8}, [&] { window.clearLog(); },
        [&](std::int64_t done, std::int64_t total) { window.reportProgress(done, total); });
    closingSteps(window, files.working, normalised.count, !normalised.failure);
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
CommandResult normaliseByFormat(WindowModel& window, const NormalisationFiles& files, const ReadingPlan& plan)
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
    {
        TextRecord working(files.working);
        working.createForWriting();
        window.clearLog();
        writeCountLine(working, count);
        std::int64_t done = 0;
        for (const PointRow& point : reading.points) {
            const std::string name = cutToField(inFileEncoding(point.name), field);
            writePointLine(working, name, point.x, point.y, point.z, stripSeparators(inFileEncoding(point.code)),
                           field);
            if (++done % working_file::ProgressStep == 0)
                window.reportProgress(done, count);
        }
        working.close();
    }
    closingSteps(window, files.working, count, true);

    warnings.duplicateNames = cut.duplicateNames;
    warnings.cuts = cut.cuts;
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
CommandResult normaliseOwnList(WindowModel& window, const NormalisationFiles& files)
{
    window.reportStage(Stage::Normalising);
    const LineList& lines = window.logLines();
    const auto count = static_cast<std::int64_t>(lines.size()) - 1;
    {
        TextRecord working(files.working);
        working.createForWriting();
        lines.forEachLine([&](std::string_view line) {
            working.writeText(line);
            working.endLine();
        });
        working.close();
    }
    window.clearLog();
    closingSteps(window, files.working, count, true);
    CommandResult result;
    result.pointCount = count;
    return result;
}

}  // namespace

CommandResult normalise(WindowModel& window)
{
    window.runReadSource();

    const std::string source = window.sourceFileName();
    if (source.empty()) {
        window.showMessage("Необходимо выбрать файл MCK742");
        window.focusSourceFileName();
        return CommandResult::stopped();
    }
    const std::string folder = window.workingFolder();
    refuseWorkingFile(folder, source);
    const NormalisationFiles files{workingPath(folder, file_names::WorkingPoints),
                                   workingPath(folder, file_names::LineCopy),
                                   workingPath(folder, file_names::ReversedWords)};
    ReadingPlan plan = planReading(window, window.settings().nameWidth);
    window.listText = window.logLines().textCode();
    switch (plan.way) {
    case ReadingWay::Cancelled: return CommandResult::stopped();
    case ReadingWay::OwnList: return normaliseOwnList(window, files);
    case ReadingWay::ByFormat: return normaliseByFormat(window, files, plan);
    case ReadingWay::AsEver: break;
    }
    return normaliseAsEver(window, files, plan);
}

}  // namespace korvala
