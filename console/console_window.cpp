#include "console/console_window.h"

#include "commands/commands.h"

namespace korvala {

ConsoleWindow::ConsoleWindow(std::string sourceFileName, std::string workingFolder,
                             ParameterTexts parameterTexts, ProgressListener onProgress)
    : source_(std::move(sourceFileName)),
      folder_(std::move(workingFolder)),
      parameters_(std::move(parameterTexts)),
      onProgress_(std::move(onProgress))
{
}

std::string ConsoleWindow::parameterText(DrawingParameter field) const
{
    return parameters_[static_cast<int>(field)];
}

void ConsoleWindow::runReadSource()
{
    readSource(*this);
}

void ConsoleWindow::reportStage(Stage stage)
{
    stage_ = stage;
    if (onProgress_)
        onProgress_(stage, 0, 0);
}

void ConsoleWindow::reportProgress(std::int64_t done, std::int64_t total)
{
    if (onProgress_)
        onProgress_(stage_, done, total);
}

}  // namespace korvala
