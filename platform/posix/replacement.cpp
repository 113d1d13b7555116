#include "platform/replacement.h"

#include "platform/replacement_side.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvala::platform {

namespace {

// Enough for any sane chain of links; the kernel stops at the same count.
constexpr int MaxLinkDepth = 40;
// Keeps ".<name>.korvala-XXXXXX" within NAME_MAX for long names.
constexpr std::size_t MaxTempBaseLength = 200;

// "a/b/" of "a/b/c": the folder part with its separator, "" for a bare name.
std::string folderPrefixOf(const std::string& path)
{
    return path.substr(0, path.size() - nameOf(path).size());
}

// The file a save must replace: `name` itself, or the end of its chain of
// symbolic links (which need not exist yet).
SystemError resolveLinks(const std::string& name, std::string& path)
{
    path = name;
    for (int depth = 0; depth < MaxLinkDepth; ++depth) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return {};
        std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 256) + 1, '\0');
        for (;;) {
            const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
            if (length < 0)
                return SystemError::last();
            if (static_cast<std::size_t>(length) < target.size()) {
                target.resize(static_cast<std::size_t>(length));
                break;
            }
            target.resize(target.size() * 2);
        }
        path = !target.empty() && target[0] == '/' ? target : folderPrefixOf(path) + target;
    }
    return SystemError::fromErrno(ELOOP);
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

SystemError Replacement::begin(const std::string& target)
{
    abandon();
    if (const SystemError error = resolveLinks(target, target_))
        return error;

    struct stat old;
    targetExists_ = ::stat(target_.c_str(), &old) == 0;
    if (!targetExists_ && errno != ENOENT)
        return SystemError::last();
    if (targetExists_) {
        if (S_ISDIR(old.st_mode))
            return SystemError::fromErrno(EISDIR);
        // Devices and pipes cannot be replaced by a renamed file; they take
        // the bytes directly, as with a plain create.
        if (!S_ISREG(old.st_mode))
            return file_.open(target_, Access::Create);
        // A plain create would fail here (read-only file); so must we, before
        // the temporary file makes the folder's permission the only test.
        const int probe = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (probe < 0)
            return SystemError::last();
        ::close(probe);
    }

    const std::string folder = folderPrefixOf(target_);
    std::string base = target_.substr(folder.size());
    if (base.size() > MaxTempBaseLength)
        base.resize(MaxTempBaseLength);
    std::string temporary = folder + "." + base + ".korvala-XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return SystemError::last();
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
    return {};
}

SystemError putInPlace(const std::string& temporary, const std::string& target, bool)
{
    return ::rename(temporary.c_str(), target.c_str()) == 0 ? SystemError() : SystemError::last();
}

SystemError flushFolderOf(const std::string& target)
{
    const std::string folder = folderOf(target);
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder we may write but not read cannot be opened to flush it; the
    // rename stays as durable as the file system makes it on its own.
    if (fd < 0)
        return errno == EACCES ? SystemError() : SystemError::last();
    SystemError error;
    if (::fsync(fd) != 0 && errno != EINVAL && errno != ENOTSUP)  // file systems without folder flushes
        error = SystemError::last();
    ::close(fd);
    return error;
}

}  // namespace korvala::platform
