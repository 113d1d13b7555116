#include "commands/commands.h"
#include "commands/parameter_value.h"
#include "commands/window_model.h"
#include "dxf/dxf_document.h"
#include "points/file_names.h"
#include "points/own_list.h"
#include "points/working_folder.h"
#include "textio/file_replace.h"
#include "textio/line_list.h"
#include "textio/text_record.h"

namespace korvala {
namespace {

std::string drawingFileName(const WindowModel& window)
{
    return window.sourceFileName() + file_names::DrawingSuffix;
}

void erase(const std::string& fileName)
{
    TextRecord record(fileName);
    record.erase();
}

// For a front end without a log to show: the drawing is written once, from
// the list to a temporary file beside the drawing that takes its place when
// complete, and no intermediate file is made. A working file is erased; a
// list that went over the point file stays there.
CommandResult exportStraight(WindowModel& window, const std::string& list, bool listIsWorkingFile,
                             const DrawingSettings& drawing)
{
    window.clearLog();
    CommandResult result;
    result.drawing = drawingFileName(window);
    // The log is cleared again once the document is complete, before it
    // takes the drawing's place: the front end's last word on it.
    RecordReplacement replacement(result.drawing);
    result.pointCount = WriteDxfDocument(
        list, replacement.record(), drawing, [&] { window.clearLog(); },
        [&](std::int64_t done, std::int64_t total) { window.reportProgress(done, total); });
    replacement.commit();
    window.setCommandEnabled(Command::ReadSource, false);
    window.setCommandEnabled(Command::Normalise, false);
    window.setCommandEnabled(Command::ExportDrawing, false);
    if (listIsWorkingFile)
        erase(list);
    window.showMessage("См. в файле " + result.drawing);
    return result;
}

}  // namespace

CommandResult exportDrawing(WindowModel& window)
{
    const std::string folder = window.workingFolder();
    refuseWorkingFile(folder, window.sourceFileName());
    const std::string working = workingPath(folder, file_names::WorkingPoints);
    const std::string input = workingPath(folder, file_names::ExportInput);
    const std::string output = workingPath(folder, file_names::ExportOutput);

    window.showDrawingFileName(drawingFileName(window));
    const Settings settings = window.settings();
    // In their order: the first refused is the one told.
    DrawingSettings drawing;
    drawing.nameHeight = ParameterValue(settings.fields[0]);
    drawing.elevationHeight = ParameterValue(settings.fields[1]);
    drawing.markerRadius = ParameterValue(settings.fields[2]);
    drawing.options = settings.drawing;

    // The working list has no byte-order mark; the point file it came from
    // keeps the one that made its names UTF-8, whatever characters they hold.
    // Otherwise the list's text is what the normalisation read the file as.
    std::optional<TextCode> text;
    if (window.workingList)
        text = window.workingList->text;
    if (startsWithByteOrderMark(window.sourceFileName()))
        text = TextCode{};

    window.reportStage(Stage::WritingDrawing);
    // Without a log to show, a list whose text is known needs no loading:
    // its first lines tell the width of its names' field.
    const std::string list = window.workingList ? window.workingList->file : working;
    if (!window.showsLog() && text) {
        drawing.names = {*text, listNameField(list, *text).width};
    } else {
        window.clearLog();
        window.loadLog(working);
        // The list as loaded tells its names' encoding and the width of
        // their field.
        drawing.names = {text ? *text : window.logLines().textCode(), listNameField(window.logLines(), text).width};
    }
    if (!window.showsLog())
        return exportStraight(window, list, list == working, drawing);
    window.saveLog(input);

    // The log is cleared once the document is complete, before its files are
    // closed: a failure in closing them leaves an empty log.
    CommandResult result;
    result.pointCount = WriteDxfDocument(
        input, output, drawing, [&] { window.clearLog(); },
        [&](std::int64_t done, std::int64_t total) { window.reportProgress(done, total); });
    window.loadLog(output);

    window.setCommandEnabled(Command::ReadSource, false);
    window.setCommandEnabled(Command::Normalise, false);
    window.setCommandEnabled(Command::ExportDrawing, false);
    erase(input);
    erase(output);

    result.drawing = drawingFileName(window);
    window.saveLog(result.drawing);
    window.clearLog();
    window.loadLog(working);
    erase(working);
    window.showMessage("См. в файле " + result.drawing);
    return result;
}

}  // namespace korvala
