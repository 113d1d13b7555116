#include "commands/commands.h"
#include "commands/window_model.h"

namespace korvala {

// Nothing is examined: an empty text or a missing file enables both buttons
// as well; the commands themselves tell.
CommandResult FileNameEdit1Change(WindowModel& window)
{
    window.setButtonEnabled(ButtonId::Button1, true);
    window.setButtonEnabled(ButtonId::Button2, true);
    return {};
}

}  // namespace korvala
