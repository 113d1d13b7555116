/*
 * Loads the chosen point file into the log and saves the log again under the backup name; the
 * working-file check throws before clearLog, so a refused file leaves the log as it was.
 */
#include "points/commands.h"

#include "points/file_names.h"
#include "points/window_model.h"
#include "points/working_folder.h"

namespace korvala {

void Button1Click(WindowModel& window)
{
    const std::string source = window.sourceFileName();
    if (source.empty()) {
        window.showMessage("Необходимо выбрать файл с точками");
        window.focusSourceFileName();
        return;
    }
    refuseWorkingFile(window.workingFolder(), source);
    window.clearLog();
    window.loadLog(source);
    window.saveLog(source + file_names::BackupSuffix);
    window.setButtonEnabled(ButtonId::Button2, true);
}

}  // namespace korvala
