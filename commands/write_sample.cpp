/*
 * Saves the sample lines by way of the log, which is cleared first so that no earlier lines land
 * in the file.
 */
#include "commands/commands.h"
#include "commands/sample_file.h"
#include "commands/window_model.h"
#include "points/file_names.h"

namespace korvala {

CommandResult writeSample(WindowModel& window)
{
    window.clearLog();
    for (std::string_view line : SampleLines)
        window.appendLog(line);
    window.saveLog(file_names::Sample);
    window.showMessage("Нажмите кнопку № 1, в рабочей папке найдите и откройте файл TEST_Varlex.txt");
    return {};
}

}  // namespace korvala
