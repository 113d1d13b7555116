#include "platform/errors.h"

#include "platform/files.h"

#include <cerrno>
#include <system_error>

namespace korvala::platform {

namespace {

bool folderOfExists(const std::string& path)
{
    const std::string folder = folderOf(path);
    FileStatus status;
    return folder.empty() || (!statusOf(folder, status) && status.isFolder);
}

}  // namespace

SystemError SystemError::last() noexcept
{
    return fromErrno(errno);
}

SystemError folderError() noexcept
{
    return SystemError::fromErrno(EISDIR);
}

RunTimeCode runTimeCodeOf(SystemError error, const std::string& path)
{
    const int code = static_cast<int>(error.errnoValue());
    switch (code) {
    case ENOENT: return folderOfExists(path) ? RunTimeCode::FileNotFound : RunTimeCode::InvalidFilename;
    case ENOTDIR:
    case ENAMETOOLONG: return RunTimeCode::InvalidFilename;
    case EMFILE:
    case ENFILE: return RunTimeCode::TooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY: return RunTimeCode::AccessDenied;
    case EBADF: return RunTimeCode::InvalidFileHandle;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return RunTimeCode::DiskFull;
    default: break;
    }
    // Other errno values pass through as "Unknown Run-Time error", but a few
    // of them coincide with codes of the table (EIO is 5, ENXIO 6, ...) and
    // would then show a wrong message such as "Access denied"; move those
    // out of the way.
    return static_cast<RunTimeCode>(isTableCode(code) ? 1000 + code : code);
}

std::string describeError(SystemError error)
{
    return std::generic_category().message(static_cast<int>(error.code()));
}

}  // namespace korvala::platform
