#include "platform/folder_lock.h"

#include "platform/folder_lock_side.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace korvala::platform {

namespace {

// The lock file's name until it is locked.
constexpr const char* StagingName = "lock.new";
// Deeper than any run makes its folder; keeps a planted maze from the stack.
constexpr int MaxDepth = 16;

class Descriptor {
public:
    explicit Descriptor(int fd) noexcept : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int get() const noexcept { return fd_; }
    explicit operator bool() const noexcept { return fd_ >= 0; }

private:
    int fd_;
};

// The names in the folder open as `folder`, but "." and "..".
std::vector<std::string> namesIn(int folder)
{
    std::vector<std::string> names;
    // A descriptor of its own: the listing reads from its offset.
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0)
        return names;
    DIR* dir = ::fdopendir(listing);
    if (dir == nullptr) {
        ::close(listing);
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    return names;
}

// Empties the folder open as `folder`, every name taken relative to it and a
// link removed as a link: nothing outside the folder is ever reached, even
// if entries are swapped for links meanwhile.
void removeContents(int folder, int depth)
{
    for (const std::string& name : namesIn(folder)) {
        struct stat st;
        if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (!S_ISDIR(st.st_mode)) {
            (void)::unlinkat(folder, name.c_str(), 0);
            continue;
        }
        if (depth < MaxDepth) {
            const Descriptor inner(::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (inner)
                removeContents(inner.get(), depth + 1);
        }
        (void)::unlinkat(folder, name.c_str(), AT_REMOVEDIR);
    }
}

// Whether the private folder open as `folder` was left by a run that died:
// `lock` is its lock file as opened, failing with `openError`; a lock taken
// here is kept until the folder is gone.
bool isAbandoned(int folder, const Descriptor& lock, int openError)
{
    struct stat st;
    if (!lock)
        return openError == ENOENT && ::fstat(folder, &st) == 0
               && std::time(nullptr) - st.st_mtime >= LocklessGraceSeconds;
    return ::fstat(lock.get(), &st) == 0 && S_ISREG(st.st_mode) && ::flock(lock.get(), LOCK_EX | LOCK_NB) == 0;
}

}  // namespace

FolderLock::~FolderLock()
{
    release();
}

SystemError FolderLock::hold(const std::string& folder)
{
    release();
    const std::string staging = folder + "/" + StagingName;
    const int fd = ::open(staging.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return SystemError::last();
    // Locked before it takes its name: another run never finds the lock file
    // of a live run free, not even in the moment after its creation.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::rename(staging.c_str(), (folder + "/" + FileName).c_str()) != 0) {
        const SystemError error = SystemError::last();
        ::close(fd);
        (void)::unlink(staging.c_str());
        return error;
    }
    handle_ = fd;
    return {};
}

void FolderLock::release() noexcept
{
    if (handle_ >= 0)
        ::close(static_cast<int>(handle_));
    handle_ = -1;
}

void removeAbandonedFolders(const std::string& parent, const std::string& prefix) noexcept
{
    try {
        const Descriptor dir(::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!dir)
            return;
        for (const std::string& name : namesIn(dir.get())) {
            if (!isPrivateFolderName(name, prefix))
                continue;
            const Descriptor folder(::openat(dir.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!folder)
                continue;
            // For writing: NFS makes a byte-range lock of flock, which needs
            // it. Non-blocking: a pipe planted under the lock file's name
            // must not hang the open.
            const Descriptor lock(
                ::openat(folder.get(), FolderLock::FileName, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
            if (!isAbandoned(folder.get(), lock, lock ? 0 : errno))
                continue;
            removeContents(folder.get(), 0);
            (void)::unlinkat(dir.get(), name.c_str(), AT_REMOVEDIR);
        }
    } catch (...) {
        // Out of memory for the names: what is left waits for another run.
    }
}

}  // namespace korvala::platform
