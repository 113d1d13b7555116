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

}  // namespace

CommandResult exportDrawing(WindowModel& window)
{
    const std::string folder = window.workingFolder();
    refuseWorkingFile(folder, window.sourceFileName());
    const std::string working = workingPath(folder, file_names::WorkingPoints);

    window.showDrawingFileName(drawingFileName(window));
    const Settings settings = window.settings();
    // In their order: the first refused is the one told.
    DrawingSettings drawing;
    drawing.nameHeight = ParameterValue(settings.fields[0]);
    drawing.elevationHeight = ParameterValue(settings.fields[1]);
    drawing.markerRadius = ParameterValue(settings.fields[2]);
    drawing.options = settings.drawing;
    drawing.codes = settings.codes;

    // The working list has no byte-order mark; the point file it came from
    // keeps the one that made its names UTF-8, whatever characters they hold.
    // Otherwise the list's text is what the normalisation read the file as.
    std::optional<TextCode> text;
    if (window.workingList)
        text = window.workingList->text;
    if (startsWithByteOrderMark(window.sourceFileName()))
        text = TextCode{};

    window.reportStage(Stage::WritingDrawing);
    const std::string list = window.workingList ? window.workingList->file : working;
    if (window.showsLog() || !text) {
        // The window shows the list while its drawing is written, as
        // afterwards.
        window.clearLog();
        window.loadLog(list);
        // The list as loaded tells its names' encoding and the width of
        // their field.
        drawing.names = {text ? *text : window.logLines().textCode(), listNameField(window.logLines(), text).width};
    } else {
        // Without a log to show, a list whose text is known needs no
        // loading: its first lines tell the width of its names' field.
        window.clearLog();
        drawing.names = {*text, listNameField(list, *text).width};
    }

    // The drawing is written once, from the list to a temporary file beside
    // it that takes its place when complete. The log is cleared once the
    // document is complete, before it takes the drawing's place.
    CommandResult result;
    result.drawing = drawingFileName(window);
    RecordReplacement replacement(result.drawing);
    result.pointCount = WriteDxfDocument(
        list, replacement.record(), drawing, [&] { window.clearLog(); },
        [&](std::int64_t done, std::int64_t total) { window.reportProgress(done, total); });
    replacement.commit();

    window.setCommandEnabled(Command::ReadSource, false);
    window.setCommandEnabled(Command::Normalise, false);
    window.setCommandEnabled(Command::ExportDrawing, false);
    if (window.showsLog())
        window.loadLog(list);
    // A working file goes; a list that went over the point file stays there.
    if (list == working)
        erase(list);
    window.showMessage("См. в файле " + result.drawing);
    return result;
}

}  // namespace korvala
