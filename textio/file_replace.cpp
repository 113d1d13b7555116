#include "textio/file_replace.h"

#include "textio/errors.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace korvala {

namespace {

// Enough for any sane chain of links; the kernel stops at the same count.
constexpr int MaxLinkDepth = 40;
// Keeps ".<name>.korvala-XXXXXX" within NAME_MAX for long names.
constexpr std::size_t MaxTempBaseLength = 200;

[[noreturn]] void throwCreateError(const std::string& fileName, int err)
{
    throw EFCreateError("Unable to create file \"" + fileName + "\": " + describeErrno(err));
}

// The most handed to one write(). Linux gives the file cache of one call
// pages as large as the call allows; pages of 2 MiB and more come from
// memory that, on virtual machines, the host often has to provide afresh,
// and a 300 MB drawing in one call takes ten times as long as in pieces.
constexpr std::size_t MaxWrite = 1024 * 1024;

void writeAll(int fd, const char* data, std::size_t size)
{
    while (size != 0) {
        const ssize_t written = ::write(fd, data, std::min(size, MaxWrite));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            throw EWriteError();
        }
        if (written == 0)
            throw EWriteError();
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

std::string directoryPart(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The file a save must replace: `fileName` itself, or the end of its chain of
// symbolic links (which need not exist yet).
std::string resolveLinks(const std::string& fileName)
{
    std::string path = fileName;
    for (int depth = 0; depth < MaxLinkDepth; ++depth) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 256) + 1, '\0');
        for (;;) {
            const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
            if (length < 0)
                throwCreateError(fileName, errno);
            if (static_cast<std::size_t>(length) < target.size()) {
                target.resize(static_cast<std::size_t>(length));
                break;
            }
            target.resize(target.size() * 2);
        }
        path = !target.empty() && target[0] == '/' ? target : directoryPart(path) + target;
    }
    throwCreateError(fileName, ELOOP);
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

void writeContentsTo(int fd, const std::function<void(OutputBuffer&)>& writeContents)
{
    OutputBuffer out(fd);
    writeContents(out);
    out.flush();
}

// Devices and pipes cannot be replaced by a renamed file; they take the bytes
// directly, as with a plain create.
void writeInPlace(const std::string& fileName, const std::string& path,
                  const std::function<void(OutputBuffer&)>& writeContents)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0)
        throwCreateError(fileName, errno);
    try {
        writeContentsTo(fd, writeContents);
    } catch (...) {
        ::close(fd);
        throw;
    }
    if (::close(fd) != 0)
        throw EWriteError();
}

}  // namespace

std::string describeErrno(int err)
{
    return std::generic_category().message(err);
}

OutputBuffer::OutputBuffer(int fd, std::size_t capacity)
    : fd_(fd),
      data_(static_cast<char*>(std::malloc(capacity))),
      capacity_(capacity)
{
    if (data_ == nullptr)
        throw std::bad_alloc();
}

OutputBuffer::~OutputBuffer()
{
    std::free(data_);
}

void OutputBuffer::write(std::string_view bytes)
{
    if (bytes.empty())
        return;  // its data may be null, which memcpy must not be given
    if (capacity_ - used_ >= bytes.size()) {
        std::memcpy(data_ + used_, bytes.data(), bytes.size());
        used_ += bytes.size();
        return;
    }
    flush();
    if (bytes.size() >= capacity_) {
        writeAll(fd_, bytes.data(), bytes.size());
        return;
    }
    std::memcpy(data_, bytes.data(), bytes.size());
    used_ = bytes.size();
}

char* OutputBuffer::reserve(std::size_t count)
{
    if (capacity_ - used_ < count) {
        flush();
        if (capacity_ < count) {
            char* grown = static_cast<char*>(std::realloc(data_, count));
            if (grown == nullptr)
                throw std::bad_alloc();
            data_ = grown;
            capacity_ = count;
        }
    }
    return data_ + used_;
}

void OutputBuffer::flush()
{
    const std::size_t pending = used_;
    used_ = 0;
    writeAll(fd_, data_, pending);
}

void replaceFileContents(const std::string& fileName, const std::function<void(OutputBuffer&)>& writeContents)
{
    const std::string path = resolveLinks(fileName);

    struct stat old;
    const bool exists = ::stat(path.c_str(), &old) == 0;
    if (!exists && errno != ENOENT)
        throwCreateError(fileName, errno);
    if (exists) {
        if (S_ISDIR(old.st_mode))
            throwCreateError(fileName, EISDIR);
        if (!S_ISREG(old.st_mode)) {
            writeInPlace(fileName, path, writeContents);
            return;
        }
        // A plain create would fail here (read-only file); so must we, before
        // the temporary file makes the folder's permission the only test.
        const int probe = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (probe < 0)
            throwCreateError(fileName, errno);
        ::close(probe);
    }

    const std::string directory = directoryPart(path);
    std::string base = path.substr(directory.size());
    if (base.size() > MaxTempBaseLength)
        base.resize(MaxTempBaseLength);
    std::string tempName = directory + "." + base + ".korvala-XXXXXX";
    const int fd = ::mkostemp(tempName.data(), O_CLOEXEC);
    if (fd < 0)
        throwCreateError(fileName, errno);

    bool open = true;
    try {
        // mkostemp made it 0600; give it what a plain create or the old file
        // would have. Owner first: chown may clear set-id bits.
        if (exists) {
            if (::geteuid() == 0)
                (void)::fchown(fd, old.st_uid, old.st_gid);
            else if (old.st_gid != ::getegid())
                (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
        }
        (void)::fchmod(fd, exists ? (old.st_mode & 07777) : (0666 & ~currentUmask()));

        writeContentsTo(fd, writeContents);
        open = false;
        if (::close(fd) != 0)
            throw EWriteError();
        if (::rename(tempName.c_str(), path.c_str()) != 0)
            throwCreateError(fileName, errno);
    } catch (...) {
        if (open)
            ::close(fd);
        ::unlink(tempName.c_str());
        throw;
    }
}

}  // namespace korvala
