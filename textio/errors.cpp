/*
 * Turns run-time codes into exceptions with fixed texts. A failed file operation enters through
 * throwInOutError, which has the platform layer choose a code from the system error and the path.
 * The EInOutError constructor then gets its text from messageFor, and codes without a text of
 * their own fall through to unknownMessage.
 */
#include "textio/errors.h"

#include <charconv>

namespace korvala {

namespace {

std::string unknownMessage(int code)
{
    // "%3.3d": at least three digits, the sign in front of them.
    char digits[16];
    const bool negative = code < 0;
    // Widened before negating: the magnitude of the lowest int does not fit an int.
    const long long magnitude = negative ? -static_cast<long long>(code) : code;
    // to_chars writes no terminating null, so result.ptr alone marks where the digits end.
    const auto result = std::to_chars(digits, digits + sizeof digits, magnitude);
    const std::string_view text(digits, static_cast<std::size_t>(result.ptr - digits));
    std::string message = "Unknown Run-Time error : ";
    if (negative)
        message += '-';
    // Zeros are counted against the digits alone: 87 gives "087", -5 gives "-005".
    if (text.size() < 3)
        message.append(3 - text.size(), '0');
    message += text;
    return message;
}

}  // namespace

EInOutError::EInOutError(RunTimeCode code) : Exception(messageFor(code)), code_(code) {}

std::string EInOutError::messageFor(RunTimeCode code)
{
    switch (code) {
    case RunTimeCode::FileNotFound: return "File not found";
    case RunTimeCode::InvalidFilename: return "Invalid filename";
    case RunTimeCode::TooManyOpenFiles: return "Too many open files";
    case RunTimeCode::AccessDenied: return "Access denied";
    case RunTimeCode::InvalidFileHandle: return "Invalid file handle";
    case RunTimeCode::InvalidDrive: return "Invalid drive specified";
    case RunTimeCode::ReadPastEnd: return "Read past end of file";
    case RunTimeCode::DiskFull: return "Disk Full";
    case RunTimeCode::FileNotAssigned: return "File not assigned";
    case RunTimeCode::FileNotOpen: return "File not open";
    case RunTimeCode::FileNotOpenForInput: return "File not open for input";
    case RunTimeCode::FileNotOpenForOutput: return "File not open for output";
    case RunTimeCode::InvalidInput: return "Invalid input";
    default: return unknownMessage(numberOf(code));
    }
}

void throwInOutError(platform::SystemError error, const std::string& path)
{
    throw EInOutError(platform::runTimeCodeOf(error, path));
}

}  // namespace korvala
