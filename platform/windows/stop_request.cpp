#include "platform/stop_request.h"

#include <windows.h>

namespace korvala::platform {

namespace {

// The C runtime's SIGINT: the exit status is 128 plus it, as for Ctrl-C on
// POSIX.
constexpr int InterruptNumber = 2;

BOOL WINAPI onConsoleControl(DWORD event)
{
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT: requestStop(InterruptNumber); return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        requestStop(InterruptNumber);
        // Windows ends the process as soon as this returns; waiting here
        // gives the program its few seconds of grace to clean up and exit,
        // which ends this thread too.
        ::Sleep(INFINITE);
        return TRUE;
    default: return FALSE;
    }
}

}  // namespace

void catchStopRequests()
{
    (void)::SetConsoleCtrlHandler(onConsoleControl, TRUE);
}

}  // namespace korvala::platform
