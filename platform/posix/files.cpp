/*
 * Answers the file calls with POSIX system calls; where a failure is reported, it is read from
 * errno right after the call. Splitting a path is text work on its last slash and touches no disk.
 * A File owns one descriptor: opening closes the former one first, and the calls that move or
 * flush data start again when a signal interrupts them.
 */
#include "platform/files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace korvala::platform {

namespace {

int descriptor(std::intptr_t handle)
{
    return static_cast<int>(handle);
}

void fill(FileStatus& status, const struct stat& st)
{
    status.isFolder = S_ISDIR(st.st_mode);
    status.isRegular = S_ISREG(st.st_mode);
    status.size = static_cast<std::int64_t>(st.st_size);
}

// Keeps the slash, unlike folderOf: "a/b.txt" gives "a/", whose length nameOf then cuts off.
std::string directoryPart(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

std::string folderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    // For "/x" the slash is the folder itself; dropping it would leave "", which means the current
    // directory.
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string nameOf(const std::string& path)
{
    return path.substr(directoryPart(path).size());
}

bool isSameName(const std::string& a, const std::string& b)
{
    return a == b;
}

SystemError statusOf(const std::string& name, FileStatus& status) noexcept
{
    struct stat st;
    if (::stat(name.c_str(), &st) != 0)
        return SystemError::last();
    fill(status, st);
    return {};
}

bool isSameFile(const std::string& a, const std::string& b) noexcept
{
    struct stat sa {};
    struct stat sb {};
    // An inode number is unique only within its device, so both must match.
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev
           && sa.st_ino == sb.st_ino;
}

SystemError eraseFile(const std::string& name) noexcept
{
    return ::unlink(name.c_str()) == 0 ? SystemError() : SystemError::last();
}

SystemError makeUniqueFolder(const std::string& parent, const std::string& prefix, std::string& path)
{
    // mkdtemp overwrites the six X's in this very string, so `path` ends up holding the name of
    // the folder made.
    path = (parent.empty() ? std::string() : parent + "/") + prefix + "XXXXXX";
    return ::mkdtemp(path.data()) != nullptr ? SystemError() : SystemError::last();
}

void removeFolderTree(const std::string& folder) noexcept
{
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

File::~File()
{
    (void)close();
}

SystemError File::open(const std::string& name, Access access) noexcept
{
    (void)close();
    // The umask narrows 0666. O_CLOEXEC keeps the descriptor from programs started by exec, and
    // O_NOCTTY keeps a terminal opened by name from becoming the controlling one.
    const int fd = access == Access::Create
                       ? ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666)
                       : ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return SystemError::last();
    // Only a hint for reading ahead, so its failure does not fail the open.
    if (access == Access::ReadSequentially)
        (void)::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    handle_ = fd;
    return {};
}

SystemError File::read(char* buffer, std::size_t size, std::size_t& got) noexcept
{
    got = 0;
    for (;;) {
        const ssize_t n = ::read(descriptor(handle_), buffer, size);
        if (n >= 0) {
            got = static_cast<std::size_t>(n);
            return {};
        }
        // EINTR means the signal came before any byte was read, so repeating the call loses
        // nothing.
        if (errno != EINTR)
            return SystemError::last();
    }
}

SystemError File::write(const char* data, std::size_t size, std::size_t& put) noexcept
{
    put = 0;
    for (;;) {
        const ssize_t n = ::write(descriptor(handle_), data, size);
        if (n >= 0) {
            put = static_cast<std::size_t>(n);
            return {};
        }
        if (errno != EINTR)
            return SystemError::last();
    }
}

SystemError File::status(FileStatus& status) const noexcept
{
    struct stat st;
    if (::fstat(descriptor(handle_), &st) != 0)
        return SystemError::last();
    fill(status, st);
    return {};
}

SystemError File::flushToDisk() noexcept
{
    while (::fsync(descriptor(handle_)) != 0) {
        if (errno != EINTR)
            return SystemError::last();
    }
    return {};
}

SystemError File::close() noexcept
{
    if (handle_ == Closed)
        return {};
    const int fd = descriptor(handle_);
    // Cleared before the system call, so that a later close, such as the destructor's, cannot hit
    // a descriptor number that has been given out again.
    handle_ = Closed;
    // Linux releases the descriptor even when close reports an error, and
    // EINTR loses nothing.
    if (::close(fd) != 0 && errno != EINTR)
        return SystemError::last();
    return {};
}

}  // namespace korvala::platform
