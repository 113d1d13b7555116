#pragma once

#include <string>

namespace korvala::platform {

// What the system says went wrong: errno on POSIX, GetLastError() on
// Windows. 0 is success.
using SystemError = int;

// The error of opening or writing a folder as if it were a file.
extern const SystemError FolderError;

// The code of the run-time error table ("File not found" is 2, "Disk Full"
// 101, ...) that a failed open, create, erase or transfer of `path` shows; a
// system error outside the table gives a code of its own, shown as "Unknown
// Run-Time error : <code>".
int runTimeErrorCode(SystemError error, const std::string& path);

// The system's text for `error` ("No such file or directory", ...), UTF-8.
std::string describeError(SystemError error);

}  // namespace korvala::platform
