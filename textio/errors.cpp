#include "textio/errors.h"

#include <cerrno>
#include <charconv>
#include <sys/stat.h>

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

bool folderOfExists(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return true;  // the current directory
    const std::string folder = slash == 0 ? std::string("/") : path.substr(0, slash);
    struct stat info;
    return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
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

int ioCodeFromErrno(int err, const std::string& path)
{
    switch (err) {
    case ENOENT: return folderOfExists(path) ? io_code::FileNotFound : io_code::InvalidFilename;
    case ENOTDIR:
    case ENAMETOOLONG: return io_code::InvalidFilename;
    case EMFILE:
    case ENFILE: return io_code::TooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY: return io_code::AccessDenied;
    case EBADF: return io_code::InvalidFileHandle;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return io_code::DiskFull;
    default: break;
    }
    // Other errno values pass through as "Unknown Run-Time error", but a few
    // of them coincide with codes of the table (EIO is 5, ENXIO 6, ...) and
    // would then show a wrong message such as "Access denied"; move those
    // out of the way.
    const bool tableCode = (err >= io_code::FileNotFound && err <= io_code::InvalidFileHandle)
                           || err == io_code::InvalidDrive
                           || (err >= io_code::ReadPastEnd && err <= io_code::InvalidInput);
    return tableCode ? 1000 + err : err;
}

}  // namespace korvala
