#pragma once

#include "platform/run_time_codes.h"

#include <cstdint>
#include <string>

namespace korvala::platform {

// What the system said went wrong, and which system said it: an errno of
// the C library or a Windows error code (GetLastError()). Empty on success,
// so `if (const SystemError error = file.open(...))` tests for a failure.
class SystemError {
public:
    enum class Source : std::uint8_t { None, Errno, Windows };

    constexpr SystemError() noexcept = default;
    static constexpr SystemError fromErrno(int code) noexcept { return {Source::Errno, code}; }
    static constexpr SystemError fromWindows(unsigned long code) noexcept
    {
        return {Source::Windows, static_cast<std::int64_t>(code)};
    }
    // errno on POSIX, GetLastError() on Windows, as the call just failed.
    static SystemError last() noexcept;

    constexpr explicit operator bool() const noexcept { return source_ != Source::None; }
    constexpr Source source() const noexcept { return source_; }
    constexpr std::int64_t code() const noexcept { return code_; }
    // The code when the error is of the given system, else -1.
    constexpr std::int64_t errnoValue() const noexcept { return source_ == Source::Errno ? code_ : -1; }
    constexpr std::int64_t windowsValue() const noexcept { return source_ == Source::Windows ? code_ : -1; }

    friend constexpr bool operator==(const SystemError&, const SystemError&) = default;

private:
    constexpr SystemError(Source source, std::int64_t code) noexcept : source_(source), code_(code) {}

    Source source_ = Source::None;
    std::int64_t code_ = 0;
};

// The error of opening or writing a folder as if it were a file.
SystemError folderError() noexcept;

// The code of the run-time error table that a failed open, create, erase or
// transfer of `path` shows; a system error outside the table gives a code of
// its own, shown as "Unknown Run-Time error : <code>".
RunTimeCode runTimeCodeOf(SystemError error, const std::string& path);

// The system's text for `error` ("No such file or directory", ...), UTF-8.
std::string describeError(SystemError error);

}  // namespace korvala::platform
