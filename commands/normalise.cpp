#include "commands/commands.h"
#include "commands/point_file_shape.h"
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

// How the working copy differs from the point file, for a file read as
// ever: the first line read as a point, bad lines the user left out.
struct WorkingCopy {
    bool firstLineIsPoint = false;
    std::vector<BadLine> skipped;

    bool asSource() const { return !firstLineIsPoint && skipped.empty(); }
};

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

// The names the list now holds (the log shows it), against the lines their
// points came from.
std::vector<DuplicateName> duplicatesInList(const WindowModel& window, const std::vector<std::size_t>& pointLines,
                                            bool windows1251)
{
    NameCensus census;
    census.reserve(pointLines.size());
    std::size_t index = 0;
    window.logLines().forEachLine([&](std::string_view line) {
        if (index > 0 && index <= pointLines.size())
            census.add(stripSeparators(line.substr(0, std::min<std::size_t>(line.size(), working_file::NameWidth))),
                       pointLines[index - 1]);
        ++index;
    });
    return census.duplicates(windows1251);
}

// The three passes over the file as it always was read.
CommandResult normaliseAsEver(WindowModel& window, const NormalisationFiles& files, const WorkingCopy& copy,
                              std::vector<BadLine> knownBadLines)
{
    const std::string source = window.sourceFileName();
    // A failed copy ends the command here: the passes must never run on a
    // truncated or an earlier list and save it over the user's file.
    copySourceToWorkingFile(window, source, files.working, copy);
    // The log holds the source as loaded: its text as a whole tells how the
    // names are cut, the same way the log shows them.
    const bool windows1251 = window.logLines().textIsWindows1251();
    if (!isExistingFile(files.working)) {
        window.showMessage("В каталоге нет файла MCK742");
        return CommandResult::stopped();
    }
    std::vector<std::size_t> pointLines = pointLinesAsEver(window.logLines(), copy.firstLineIsPoint);
    // Both in line order.
    auto skipped = copy.skipped.begin();
    std::erase_if(pointLines, [&](std::size_t line) {
        while (skipped != copy.skipped.end() && skipped->line < line)
            ++skipped;
        return skipped != copy.skipped.end() && skipped->line == line;
    });

    window.reportStage(Stage::Normalising);
    const NormalisationResult normalised = NormalisePointFile(
        files, !windows1251, [&] { window.clearLog(); },
        [&](std::int64_t done, std::int64_t total) { window.reportProgress(done, total); });
    closingSteps(window, files.working, normalised.count, !normalised.failure);
    if (normalised.failure) {
        try {
            std::rethrow_exception(normalised.failure);
        } catch (EPointInputError& error) {
            if (!knownBadLines.empty())
                error.setBadLines(std::move(knownBadLines));
            throw;
        }
    }

    PointFileWarnings warnings;
    warnings.duplicateNames = duplicatesInList(window, pointLines, windows1251);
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
CommandResult normaliseByFormat(WindowModel& window, const NormalisationFiles& files,
                                const std::vector<std::string>& lines, const PointFormatChoice& choice)
{
    PointFileReading reading = readPointFile(lines, choice.format);
    if (!reading.badLines.empty() && !choice.skipBadLines) {
        EPointInputError error(0);
        error.setBadLines(std::move(reading.badLines));
        throw error;
    }
    const bool windows1251 = window.logLines().textIsWindows1251();
    const auto inFileEncoding = [&](const std::string& text) {
        return windows1251 && !isAscii(text) ? utf8ToWindows1251(text) : text;
    };

    window.reportStage(Stage::Normalising);
    const auto count = static_cast<std::int64_t>(reading.points.size());
    NameCensus census;
    census.reserve(reading.points.size());
    {
        TextRecord working(files.working);
        working.createForWriting();
        window.clearLog();
        writeCountLine(working, count);
        std::int64_t done = 0;
        for (const PointRow& point : reading.points) {
            const std::string name = cutPointName(inFileEncoding(point.name), !windows1251);
            census.add(name, point.line);
            writePointLine(working, name, point.x, point.y, point.z, stripSeparators(inFileEncoding(point.code)));
            if (++done % working_file::ProgressStep == 0)
                window.reportProgress(done, count);
        }
        working.close();
    }
    closingSteps(window, files.working, count, true);

    PointFileWarnings warnings;
    warnings.duplicateNames = census.duplicates(windows1251);
    if (choice.skipBadLines)
        warnings.skippedLines = std::move(reading.badLines);
    if (!warnings.empty())
        window.showWarnings(warnings);
    CommandResult result;
    result.pointCount = count;
    return result;
}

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
    const LineList& log = window.logLines();
    const PointFormatStatement stated = window.statedPointFormat();
    const auto firstLineQuestion = [&] {
        if (!firstLineReadsAsPoint(log))
            return false;
        const std::string_view first = log.line(0);
        return window.firstLineIsPoint(log.textIsWindows1251() ? windows1251ToUtf8(first) : std::string(first));
    };

    // A file of the shape the program has always read is read as ever, and
    // so is every file where the front end reads no other shapes.
    if (!window.readsOtherShapes() || (!stated.statesFormat() && linesRefusedAsEver(log, 1).empty())) {
        if (log.size() > 0 && window.readsOtherShapes()) {
            const std::vector<std::string> header = {
                log.textIsWindows1251() ? windows1251ToUtf8(log.line(0)) : std::string(log.line(0))};
            if (std::optional<PointFileFormat> named = otherOrderNamedByHeader(header[0])) {
                const std::vector<std::string> lines = utf8LinesOf(log);
                PointFormatQuestion question{FormatQuestionReason::HeaderNamesOtherOrder, source, &lines, {}};
                question.detection.format = std::move(named);
                if (std::optional<PointFormatChoice> choice = window.choosePointFormat(question))
                    return normaliseByFormat(window, files, lines, *choice);
            }
        }
        WorkingCopy copy;
        copy.firstLineIsPoint = firstLineQuestion();
        return normaliseAsEver(window, files, copy, {});
    }

    const std::vector<std::string> lines = utf8LinesOf(log);
    PointFormatQuestion question{FormatQuestionReason::OtherShape, source, &lines,
                                 detectPointFileFormat(lines, hintsOf(stated))};
    // The old shape with bad lines: it fails as it always did, now naming
    // every bad line, unless the user leaves them out.
    if (!stated.statesFormat()) {
        const FormatDetection& detection = question.detection;
        std::vector<BadLine> refused = linesRefusedAsEver(log);
        if ((detection.format && !detection.ambiguous() && isFormatAsEver(*detection.format, lines))
            || (!detection.format && fewRefused(log, refused.size()))) {
            WorkingCopy copy;
            copy.firstLineIsPoint = firstLineQuestion();
            if (stated.skipBadLines)
                copy.skipped = std::move(refused);
            return normaliseAsEver(window, files, copy, copy.skipped.empty() ? std::move(refused) : std::vector<BadLine>{});
        }
    }
    const std::optional<PointFormatChoice> choice = window.choosePointFormat(question);
    if (!choice)
        return CommandResult::stopped();
    return normaliseByFormat(window, files, lines, *choice);
}

}  // namespace korvala
