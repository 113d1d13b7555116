#include "platform/files.h"

#include "platform/replacement_side.h"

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

// Enough for any sane chain of links; the kernel stops at the same count.
constexpr int MaxLinkDepth = 40;
// Keeps ".<name>.korvala-XXXXXX" within NAME_MAX for long names.
constexpr std::size_t MaxTempBaseLength = 200;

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

std::string directoryPart(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The file a save must replace: `name` itself, or the end of its chain of
// symbolic links (which need not exist yet).
SystemError resolveLinks(const std::string& name, std::string& path)
{
    path = name;
    for (int depth = 0; depth < MaxLinkDepth; ++depth) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return 0;
        std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 256) + 1, '\0');
        for (;;) {
            const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
            if (length < 0)
                return errno;
            if (static_cast<std::size_t>(length) < target.size()) {
                target.resize(static_cast<std::size_t>(length));
                break;
            }
            target.resize(target.size() * 2);
        }
        path = !target.empty() && target[0] == '/' ? target : directoryPart(path) + target;
    }
    return ELOOP;
}

mode_t currentUmask()
{
    // /proc tells it without the set-and-restore dance of umask(), which
    // would briefly change it for every thread.
    if (const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC); fd >= 0) {
        char buffer[4096];
        const ssize_t length = ::read(fd, buffer, sizeof buffer - 1);
        ::close(fd);
        if (length > 0) {
            buffer[length] = '\0';
            if (const char* field = std::strstr(buffer, "\nUmask:")) {
                char* end = nullptr;
                const unsigned long value = std::strtoul(field + 7, &end, 8);
                if (end != field + 7)
                    return static_cast<mode_t>(value & 0777);
            }
        }
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

}  // namespace

std::string folderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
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
        return errno;
    fill(status, st);
    return 0;
}

bool isSameFile(const std::string& a, const std::string& b) noexcept
{
    struct stat sa {};
    struct stat sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev
           && sa.st_ino == sb.st_ino;
}

SystemError eraseFile(const std::string& name) noexcept
{
    return ::unlink(name.c_str()) == 0 ? 0 : errno;
}

SystemError makeUniqueFolder(const std::string& parent, const std::string& prefix, std::string& path)
{
    path = (parent.empty() ? std::string() : parent + "/") + prefix + "XXXXXX";
    return ::mkdtemp(path.data()) != nullptr ? 0 : errno;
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
    const int fd = access == Access::Create
                       ? ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666)
                       : ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return errno;
    if (access == Access::ReadSequentially)
        (void)::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    handle_ = fd;
    return 0;
}

SystemError File::read(char* buffer, std::size_t size, std::size_t& got) noexcept
{
    got = 0;
    for (;;) {
        const ssize_t n = ::read(descriptor(handle_), buffer, size);
        if (n >= 0) {
            got = static_cast<std::size_t>(n);
            return 0;
        }
        if (errno != EINTR)
            return errno;
    }
}

SystemError File::write(const char* data, std::size_t size, std::size_t& put) noexcept
{
    put = 0;
    for (;;) {
        const ssize_t n = ::write(descriptor(handle_), data, size);
        if (n >= 0) {
            put = static_cast<std::size_t>(n);
            return 0;
        }
        if (errno != EINTR)
            return errno;
    }
}

SystemError File::status(FileStatus& status) const noexcept
{
    struct stat st;
    if (::fstat(descriptor(handle_), &st) != 0)
        return errno;
    fill(status, st);
    return 0;
}

SystemError File::close() noexcept
{
    if (handle_ == Closed)
        return 0;
    const int fd = descriptor(handle_);
    handle_ = Closed;
    // Linux releases the descriptor even when close reports an error, and
    // EINTR loses nothing.
    if (::close(fd) != 0 && errno != EINTR)
        return errno;
    return 0;
}

SystemError Replacement::begin(const std::string& target)
{
    abandon();
    if (const SystemError error = resolveLinks(target, target_))
        return error;

    struct stat old;
    targetExists_ = ::stat(target_.c_str(), &old) == 0;
    if (!targetExists_ && errno != ENOENT)
        return errno;
    if (targetExists_) {
        if (S_ISDIR(old.st_mode))
            return EISDIR;
        // Devices and pipes cannot be replaced by a renamed file; they take
        // the bytes directly, as with a plain create.
        if (!S_ISREG(old.st_mode))
            return file_.open(target_, Access::Create);
        // A plain create would fail here (read-only file); so must we, before
        // the temporary file makes the folder's permission the only test.
        const int probe = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (probe < 0)
            return errno;
        ::close(probe);
    }

    const std::string directory = directoryPart(target_);
    std::string base = target_.substr(directory.size());
    if (base.size() > MaxTempBaseLength)
        base.resize(MaxTempBaseLength);
    std::string temporary = directory + "." + base + ".korvala-XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return errno;
    temporary_ = temporary;
    file_.handle_ = fd;

    // mkostemp made it 0600; give it what a plain create or the old file
    // would have. Owner first: chown may clear set-id bits.
    if (targetExists_) {
        if (::geteuid() == 0)
            (void)::fchown(fd, old.st_uid, old.st_gid);
        else if (old.st_gid != ::getegid())
            (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    }
    (void)::fchmod(fd, targetExists_ ? (old.st_mode & 07777) : (0666 & ~currentUmask()));
    return 0;
}

SystemError putInPlace(const std::string& temporary, const std::string& target, bool)
{
    return ::rename(temporary.c_str(), target.c_str()) == 0 ? 0 : errno;
}

}  // namespace korvala::platform
