#include "commands/commands.h"
#include "commands/window_model.h"

namespace korvala {

// Nothing is examined: an empty text or a missing file enables both buttons
// as well; the commands themselves tell.
CommandResult sourceNameChanged(WindowModel& window)
{
    window.setCommandEnabled(Command::ReadSource, true);
    window.setCommandEnabled(Command::Normalise, true);
    return {};
}

}  // namespace korvala
