#include "commands/commands.h"
#include "commands/window_model.h"
#include "points/file_names.h"
#include "points/working_folder.h"

namespace korvala {

CommandResult readSource(WindowModel& window)
{
    const std::string source = window.sourceFileName();
    if (source.empty()) {
        window.showMessage("Необходимо выбрать файл с точками");
        window.focusSourceFileName();
        return CommandResult::stopped();
    }
    refuseWorkingFile(window.workingFolder(), source);
    window.reportStage(Stage::Reading);
    window.clearLog();
    window.loadLog(source);
    window.saveLog(source + file_names::BackupSuffix);
    window.setCommandEnabled(Command::Normalise, true);
    return {};
}

}  // namespace korvala
