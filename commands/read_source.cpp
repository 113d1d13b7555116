#include "commands/commands.h"
#include "commands/window_model.h"
#include "points/file_names.h"
#include "points/own_list.h"
#include "points/working_folder.h"
#include "textio/file_ops.h"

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
    // A list this program wrote is no user's original: the backup of the
    // first conversion holds that, and a second must not write over it.
    const std::string backup = source + file_names::BackupSuffix;
    if (!(isExistingFile(backup) && isOwnList(window.logLines())))
        window.saveLog(backup);
    window.setCommandEnabled(Command::Normalise, true);
    return {};
}

}  // namespace korvala
