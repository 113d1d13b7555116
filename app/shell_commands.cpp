/*
 * Carries out the window's own commands through WindowModel, touching no widget. The sample file
 * is made by way of the log: the log is filled with the sample lines and then saved under the
 * sample's name.
 */
#include "app/shell_commands.h"

#include "points/file_names.h"
#include "points/window_model.h"
#include "points/working_folder.h"
#include "textio/text_record.h"

#include <filesystem>
#include <system_error>

namespace korvala {

namespace {

// Follows links, so a dangling link counts as absent; a name that cannot be
// examined counts as absent too.
bool isFileNotFolder(const std::string& name)
{
    std::error_code ec;
    const auto status = std::filesystem::status(name, ec);
    return !ec && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

void eraseIfPresent(const std::string& name)
{
    // An absent file or a folder of that name is passed over without an error.
    if (!isFileNotFolder(name))
        return;
    TextRecord record(name);
    record.erase();
}

}  // namespace

void FileNameEdit1Change(WindowModel& window)
{
    window.setButtonEnabled(ButtonId::Button1, true);
    window.setButtonEnabled(ButtonId::Button2, true);
}

void Button4Click(WindowModel& window)
{
    // Cleared first, because saveLog writes the log and earlier lines would end up in the sample.
    window.clearLog();
    for (std::string_view line : SampleLines)
        window.appendLog(line);
    window.saveLog(file_names::Sample);
    window.showMessage("Нажмите кнопку № 1, в рабочей папке найдите и откройте файл TEST_Varlex.txt");
}

void Button5Click(WindowModel& window)
{
    // Both files go before endProcess, which need not return.
    eraseIfPresent(workingPath(window.workingFolder(), file_names::WorkingPoints));
    eraseIfPresent(workingPath(window.workingFolder(), file_names::OutputKeptForRemoval));
    window.endProcess();
}

}  // namespace korvala
