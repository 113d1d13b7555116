/*
 * Runs the commands without a visible window, by answering their calls from plain members. Names
 * and parameters are fixed at construction, and the log, messages and button states collect in
 * memory for the caller. Progress is inferred from which file a command loads into the log.
 */
#include "app/console_window.h"

#include "points/commands.h"
#include "points/file_names.h"
#include "points/working_folder.h"

namespace korvala {

ConsoleWindow::ConsoleWindow(std::string sourceFileName, std::string workingFolder,
                             std::array<std::string, 3> parameterTexts, StageListener onStage)
    : source_(std::move(sourceFileName)),
      folder_(std::move(workingFolder)),
      parameters_(std::move(parameterTexts)),
      onStage_(std::move(onStage))
{
}

std::string ConsoleWindow::parameterText(ParameterField field) const
{
    // The field's enum value is the index, so it must lie within 0 to 2.
    return parameters_[static_cast<int>(field)];
}

void ConsoleWindow::loadLog(const std::string& fileName)
{
    // The commands' loads mark their stages: the source is read, then
    // normalised; the export starts by loading the working list.
    if (onStage_ && fileName == source_)
        onStage_("reading");
    else if (onStage_ && fileName == workingPath(folder_, file_names::WorkingPoints) && !drawing_.empty() && !drawingStageShown_) {
        // Set before the listener is called, and not cleared here, so later loads of the working
        // list do not announce the stage again.
        drawingStageShown_ = true;
        onStage_("writing the drawing");
    }
    lines_.loadFromFile(fileName);
    if (onStage_ && fileName == source_)
        onStage_("normalising");
}

void ConsoleWindow::setButtonEnabled(ButtonId button, bool enabled)
{
    enabled_[static_cast<int>(button)] = enabled;
}

void ConsoleWindow::clickButton1()
{
    Button1Click(*this);
}

}  // namespace korvala
