#include "textio/file_ops.h"

#include "textio/errors.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace korvala {
namespace {

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int get() const { return fd_; }
    int release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

[[noreturn]] void fail(int err, const std::string& name)
{
    throw EInOutError(ioCodeFromErrno(err, name));
}

}  // namespace

bool isExistingFile(const std::string& name)
{
    struct stat st {};
    return ::stat(name.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::string folderOfPath(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::int64_t fileSizeOf(const std::string& name)
{
    struct stat st {};
    return ::stat(name.c_str(), &st) == 0 ? static_cast<std::int64_t>(st.st_size) : -1;
}

bool isSameFile(const std::string& a, const std::string& b)
{
    struct stat sa {};
    struct stat sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev
           && sa.st_ino == sb.st_ino;
}

std::string makePrivateFolder(const std::string& parent, const std::string& prefix)
{
    std::string path = (parent.empty() ? std::string() : parent + "/") + prefix + "XXXXXX";
    if (::mkdtemp(path.data()) == nullptr)
        fail(errno, path);
    return path;
}

void removeFolderTree(const std::string& folder) noexcept
{
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

void copyFileBytes(const std::string& from, const std::string& to)
{
    Fd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0)
        fail(errno, from);
    struct stat st {};
    if (::fstat(in.get(), &st) == 0 && S_ISDIR(st.st_mode))
        throw EInOutError(io_code::AccessDenied);
    Fd out(::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (out.get() < 0)
        fail(errno, to);

    constexpr std::size_t Chunk = 1 << 20;
    const auto buffer = std::make_unique<char[]>(Chunk);
    while (true) {
        const ssize_t got = ::read(in.get(), buffer.get(), Chunk);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            fail(errno, from);
        }
        if (got == 0)
            break;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(out.get(), buffer.get() + done, static_cast<std::size_t>(got - done));
            if (put < 0) {
                if (errno == EINTR)
                    continue;
                fail(errno, to);
            }
            if (put == 0)
                throw EInOutError(io_code::DiskFull);
            done += put;
        }
    }
    if (::close(out.release()) != 0)
        fail(errno, to);
}

}  // namespace korvala
