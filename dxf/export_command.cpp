#include "dxf/export_command.h"

#include "dxf/dxf_document.h"
#include "points/file_names.h"
#include "points/window_model.h"
#include "points/working_folder.h"
#include "textio/errors.h"
#include "textio/number_text.h"
#include "textio/separators.h"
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

double ParameterValue(const std::string& fieldText)
{
    // The field's "." is the decimal point whatever the regional settings:
    // with a comma-decimal locale every text would be refused otherwise.
    double value = 0;
    if (!tryParseNumber(stripSeparators(fieldText), value))
        throw EConvertError("\"" + fieldText + "\" is an invalid float");
    return value;
}

void Button3Click(WindowModel& window)
{
    const std::string folder = window.workingFolder();
    refuseWorkingFile(folder, window.sourceFileName());
    const std::string working = workingPath(folder, file_names::WorkingPoints);
    const std::string input = workingPath(folder, file_names::ExportInput);
    const std::string output = workingPath(folder, file_names::ExportOutput);

    window.showDrawingFileName(drawingFileName(window));
    const double nameHeight = ParameterValue(window.parameterText(ParameterField::MaskEdit1));
    const double elevationHeight = ParameterValue(window.parameterText(ParameterField::MaskEdit2));
    const double markerRadius = ParameterValue(window.parameterText(ParameterField::MaskEdit3));

    window.clearLog();
    window.loadLog(working);
    window.saveLog(input);

    // The log is cleared once the document is complete, before its files are
    // closed: a failure in closing them leaves an empty log.
    WriteDxfDocument(input, output, nameHeight, elevationHeight,
                     markerRadius, [&] { window.clearLog(); });
    window.loadLog(output);

    window.setButtonEnabled(ButtonId::Button1, false);
    window.setButtonEnabled(ButtonId::Button2, false);
    window.setButtonEnabled(ButtonId::Button3, false);
    erase(input);
    erase(output);

    window.saveLog(drawingFileName(window));
    window.clearLog();
    window.loadLog(working);
    erase(working);
    window.showMessage("См. в файле " + drawingFileName(window));
}

}  // namespace korvala
