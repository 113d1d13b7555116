#pragma once

namespace korvala::platform {

// A console program's stop requests: SIGINT, SIGTERM and SIGHUP on POSIX;
// Ctrl-C, Ctrl-Break and closing the console on Windows. Once caught they no
// longer end the process at once; they only leave a request behind, which
// the program acts on at its next step, cleaning up as after a failure.
// A signal ignored at start (nohup) stays ignored.
void catchStopRequests();

// The signal's number of the first request: 0 while none came. Every
// request on Windows gives SIGINT's number, 2.
int stopRequest() noexcept;

// What a caught request does; also for a stop asked for otherwise. Only the
// first request counts until cleared.
void requestStop(int signal) noexcept;
void clearStopRequest() noexcept;

}  // namespace korvala::platform
