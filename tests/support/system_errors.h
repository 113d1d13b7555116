#pragma once

#include "platform/errors.h"

namespace korvala::testing {

// An error number of this system as the platform layer reports it: errno
// here, GetLastError() on Windows.
inline platform::SystemError systemError(long code)
{
#ifdef _WIN32
    return platform::SystemError::fromWindows(static_cast<unsigned long>(code));
#else
    return platform::SystemError::fromErrno(static_cast<int>(code));
#endif
}

}  // namespace korvala::testing
