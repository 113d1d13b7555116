#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace korvala {

enum class ExitCode { Converted = 0, Failed = 1, Usage = 2 };
// A run stopped by a signal ends with this plus the signal's number, as the
// shells report a process the signal ended: 130 for SIGINT (and for every
// stop on Windows), 143 for SIGTERM, 129 for SIGHUP.
inline constexpr int InterruptedBase = 128;

constexpr int status(ExitCode code)
{
    return static_cast<int>(code);
}

constexpr int interruptedStatus(int signal)
{
    return InterruptedBase + signal;
}

// korvala-cli [OPTION]... FILE... (console/console_options.h)
// Runs for each file what the window runs for "Упорядочить" then
// "Сохранить в *.dxf". Returns Converted when every file succeeded, Failed
// when any failed, Usage for a usage error, interruptedStatus() once a stop
// was requested (platform/stop_request.h): the file at hand is cleaned up as
// after a failure and the files after it are not started. `showProgress`:
// stage lines on `err` for large files.
int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool showProgress);

}  // namespace korvala
