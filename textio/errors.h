#pragma once

#include "platform/errors.h"
#include "platform/run_time_codes.h"

#include <exception>
#include <string>

namespace korvala {

// Base of every error a command lets escape; the application shows message()
// in its error dialog.
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& message() const noexcept { return message_; }
    // More than the message says, for the error dialog's details (the bad
    // lines of a point file, one a line); empty for most errors.
    const std::string& details() const noexcept { return details_; }
    void setDetails(std::string details) { details_ = std::move(details); }

private:
    std::string message_;
    std::string details_;
};

// Failure of a text record operation: a numeric code and the fixed message of
// that code.
class EInOutError : public Exception {
public:
    explicit EInOutError(RunTimeCode code);
    RunTimeCode code() const noexcept { return code_; }

    // "File not found" for 2, ..., "Unknown Run-Time error : 087" for 87.
    static std::string messageFor(RunTimeCode code);

private:
    RunTimeCode code_;
};

// Throws the EInOutError of a failed open, create, erase or transfer of
// `path`, which tells a missing file (2) from a missing folder (3).
[[noreturn]] void throwInOutError(platform::SystemError error, const std::string& path);

// Errors of loading and saving the log lines.
class EFOpenError : public Exception {
    using Exception::Exception;
};
class EFCreateError : public Exception {
    using Exception::Exception;
};
class EWriteError : public Exception {
public:
    EWriteError() : Exception("Stream write error") {}
};

// A drawing parameter text that is no number: "\"1 .50\" is an invalid float".
class EConvertError : public Exception {
    using Exception::Exception;
};

}  // namespace korvala
