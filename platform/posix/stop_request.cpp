#include "platform/stop_request.h"

#include <initializer_list>
#include <signal.h>

namespace korvala::platform {

namespace {

extern "C" void onStopSignal(int signal)
{
    requestStop(signal);
}

}  // namespace

void catchStopRequests()
{
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction old {};
        if (::sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN)
            continue;
        struct sigaction action {};
        action.sa_handler = onStopSignal;
        sigemptyset(&action.sa_mask);
        // Reads and writes go on after the handler, as they would without
        // it: an interrupted one would fail a save for nothing.
        action.sa_flags = SA_RESTART;
        (void)::sigaction(signal, &action, nullptr);
    }
}

}  // namespace korvala::platform
