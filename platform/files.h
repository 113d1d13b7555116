#pragma once

#include "platform/errors.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace korvala::platform {

// File names are UTF-8 throughout; the Windows side converts them to UTF-16
// at its system calls.

// The folder part of a path: "" for a bare name (the current directory),
// the root itself for a name right under a root ("/", "C:\\").
std::string folderOf(const std::string& path);
// The last part of a path, after its folder part: "b.txt" of "a/b.txt" (and
// of "a\\b.txt" and "C:b.txt" on Windows).
std::string nameOf(const std::string& path);
// Whether two names of entries in one folder name the same entry: byte for
// byte on POSIX; regardless of letter case on Windows, as its file systems
// have it.
bool isSameName(const std::string& a, const std::string& b);

struct FileStatus {
    bool isFolder = false;
    bool isRegular = false;  // neither a folder nor a device or pipe
    std::int64_t size = 0;
};

// The status of the file `name` reaches, links followed.
SystemError statusOf(const std::string& name, FileStatus& status) noexcept;

// True when both names reach one and the same file, by whatever path or
// link; false when either cannot be examined.
bool isSameFile(const std::string& a, const std::string& b) noexcept;

SystemError eraseFile(const std::string& name) noexcept;

// Creates a folder of its own, for the user only, in `parent` (empty for the
// current directory), named `prefix` and six random characters.
SystemError makeUniqueFolder(const std::string& parent, const std::string& prefix, std::string& path);

// Removes a folder and everything in it; quietly does what it can.
void removeFolderTree(const std::string& folder) noexcept;

enum class Access {
    Read,
    ReadSequentially,  // the whole file front to back, once
    Create,            // created, or emptied when it exists
};

// One open file. While it is open, others may open it for reading only:
// Windows refuses them any other access; POSIX has no such rule.
class File {
public:
    File() noexcept = default;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File();  // closes quietly

    SystemError open(const std::string& name, Access access) noexcept;

    // Up to `size` bytes; `got` is 0 only at the end of the file.
    SystemError read(char* buffer, std::size_t size, std::size_t& got) noexcept;
    // One transfer; `put` is less than `size` only when the file takes no
    // more.
    SystemError write(const char* data, std::size_t size, std::size_t& put) noexcept;
    SystemError status(FileStatus& status) const noexcept;
    // Hands everything written so far to stable storage (fsync,
    // FlushFileBuffers), so that a power cut cannot lose it.
    SystemError flushToDisk() noexcept;
    // The file is closed afterwards, also when closing reports an error.
    SystemError close() noexcept;

private:
    friend class Replacement;
    static constexpr std::intptr_t Closed = -1;
    std::intptr_t handle_ = Closed;  // a descriptor or a HANDLE
};

}  // namespace korvala::platform
