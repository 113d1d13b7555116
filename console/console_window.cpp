#include "console/console_window.h"

#include "commands/commands.h"
#include "platform/stop_request.h"

namespace korvala {

namespace {

void stopIfRequested()
{
    if (platform::stopRequest() != 0)
        throw StopRequested{};
}

}  // namespace

ConsoleWindow::ConsoleWindow(std::string sourceFileName, std::string workingFolder, ParameterTexts parameterTexts,
                             ProgressListener onProgress)
    : source_(std::move(sourceFileName)),
      folder_(std::move(workingFolder)),
      parameters_(std::move(parameterTexts)),
      onProgress_(std::move(onProgress))
{
}

std::string ConsoleWindow::parameterText(DrawingParameter parameter) const
{
    return parameters_[static_cast<int>(parameter)];
}

void ConsoleWindow::runReadSource()
{
    readSource(*this);
}

// Loads and saves of the log are checked too: a whole file each, they fill
// the long stretches between progress reports (the backup, the list saved
// over the point file, the drawing).
void ConsoleWindow::clearLog()
{
    stopIfRequested();
    lines_.clear();
}

void ConsoleWindow::loadLog(const std::string& fileName)
{
    stopIfRequested();
    lines_.loadFromFile(fileName);
}

void ConsoleWindow::saveLog(const std::string& fileName)
{
    stopIfRequested();
    lines_.saveToFile(fileName);
}

void ConsoleWindow::reportStage(Stage stage)
{
    stopIfRequested();
    stage_ = stage;
    if (onProgress_)
        onProgress_(stage, 0, 0);
}

void ConsoleWindow::reportProgress(std::int64_t done, std::int64_t total)
{
    stopIfRequested();
    if (onProgress_)
        onProgress_(stage_, done, total);
}

}  // namespace korvala
