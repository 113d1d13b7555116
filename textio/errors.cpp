#include "textio/errors.h"

#include <charconv>

namespace korvala {

namespace {

std::string unknownMessage(int code)
{
    // "%3.3d": at least three digits, the sign in front of them.
    char digits[16];
    const bool negative = code < 0;
    const long long magnitude = negative ? -static_cast<long long>(code) : code;
    const auto result = std::to_chars(digits, digits + sizeof digits, magnitude);
    const std::string_view text(digits, static_cast<std::size_t>(result.ptr - digits));
    std::string message = "Unknown Run-Time error : ";
    if (negative)
        message += '-';
    if (text.size() < 3)
        message.append(3 - text.size(), '0');
    message += text;
    return message;
}

}  // namespace

EInOutError::EInOutError(int code) : Exception(messageFor(code)), code_(code) {}

std::string EInOutError::messageFor(int code)
{
    switch (code) {
    case io_code::FileNotFound: return "File not found";
    case io_code::InvalidFilename: return "Invalid filename";
    case io_code::TooManyOpenFiles: return "Too many open files";
    case io_code::AccessDenied: return "Access denied";
    case io_code::InvalidFileHandle: return "Invalid file handle";
    case io_code::InvalidDrive: return "Invalid drive specified";
    case io_code::ReadPastEnd: return "Read past end of file";
    case io_code::DiskFull: return "Disk Full";
    case io_code::FileNotAssigned: return "File not assigned";
    case io_code::FileNotOpen: return "File not open";
    case io_code::FileNotOpenForInput: return "File not open for input";
    case io_code::FileNotOpenForOutput: return "File not open for output";
    case io_code::InvalidInput: return "Invalid input";
    default: return unknownMessage(code);
    }
}

void throwInOutError(platform::SystemError error, const std::string& path)
{
    throw EInOutError(platform::runTimeErrorCode(error, path));
}

}  // namespace korvala
