#include "platform/errors.h"

#include "platform/files.h"
#include "platform/io_codes.h"

#include <cerrno>
#include <system_error>

namespace korvala::platform {

namespace {

bool folderOfExists(const std::string& path)
{
    const std::string folder = folderOf(path);
    FileStatus status;
    return folder.empty() || (statusOf(folder, status) == 0 && status.isFolder);
}

}  // namespace

const SystemError FolderError = EISDIR;

int runTimeErrorCode(SystemError error, const std::string& path)
{
    switch (error) {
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
    return io_code::isTableCode(error) ? 1000 + error : error;
}

std::string describeError(SystemError error)
{
    return std::generic_category().message(error);
}

}  // namespace korvala::platform
