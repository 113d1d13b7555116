/*
 * Looks for two working files in the window's working folder, erases those that exist, and only
 * then has the window end the process, so the removal is finished before anything stops.
 */
#include "commands/commands.h"
#include "commands/window_model.h"
#include "points/file_names.h"
#include "points/working_folder.h"
#include "textio/file_ops.h"
#include "textio/text_record.h"

namespace korvala {
namespace {

// A dangling link counts as absent.
void eraseIfPresent(const std::string& name)
{
    if (!isExistingFile(name))
        return;
    TextRecord record(name);
    record.erase();
}

}  // namespace

CommandResult exitProgram(WindowModel& window)
{
    eraseIfPresent(workingPath(window.workingFolder(), file_names::WorkingPoints));
    eraseIfPresent(workingPath(window.workingFolder(), file_names::OutputKeptForRemoval));
    window.endProcess();
    // Reached only where endProcess() returns.
    return {};
}

}  // namespace korvala
