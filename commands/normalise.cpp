#include "commands/commands.h"
#include "commands/window_model.h"
#include "points/file_names.h"
#include "points/normalisation.h"
#include "points/working_folder.h"
#include "textio/file_ops.h"
#include "textio/line_list.h"
#include "textio/text_record.h"

namespace korvala {
namespace {

// The working point file starts as the source's content. A UTF-16 source is
// written from its decoded lines in UTF-8, so the passes see the same bytes as
// for its UTF-8 twin; any other source is copied byte for byte.
void copySourceToWorkingFile(const WindowModel& window, const std::string& source, const std::string& workingName)
{
    const LineList& lines = window.logLines();
    const TextEncoding encoding = lines.encoding();
    if (encoding != TextEncoding::Utf16LE && encoding != TextEncoding::Utf16BE) {
        copyFileBytes(source, workingName);
        return;
    }
    TextRecord working(workingName);
    working.createForWriting();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        working.writeText(lines.line(i));
        working.endLine();
    }
    working.close();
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
    // A failed copy ends the command here: the passes must never run on a
    // truncated or an earlier list and save it over the user's file.
    copySourceToWorkingFile(window, source, files.working);
    // The log holds the source as loaded: its text as a whole tells how the
    // names are cut, the same way the log shows them.
    const bool utf8Names = !window.logLines().textIsWindows1251();
    if (!isExistingFile(files.working)) {
        window.showMessage("В каталоге нет файла MCK742");
        return CommandResult::stopped();
    }

    window.reportStage(Stage::Normalising);
    const NormalisationResult normalised = NormalisePointFile(
        files, utf8Names, [&] { window.clearLog(); },
        [&](std::int64_t done, std::int64_t total) { window.reportProgress(done, total); });

    // The closing steps, also when a point failed.
    TextRecord working(files.working);
    std::string line;
    working.openForReading();
    while (working.readLine(line))
        window.appendLog(line);
    working.close();
    // Only a complete list may replace the user's file.
    if (!normalised.failure)
        window.saveLog(window.sourceFileName());
    window.appendLog("");
    window.appendLogMessage("- Всего пунктов: " + std::to_string(normalised.count));
    window.setCommandEnabled(Command::ExportDrawing, true);
    window.setCommandEnabled(Command::Exit, true);
    if (normalised.failure)
        std::rethrow_exception(normalised.failure);

    CommandResult result;
    result.pointCount = normalised.count;
    return result;
}

}  // namespace korvala
