/*
 * Implements file access, path splitting, unique names and folder removal on Win32 calls, with
 * paths held as UTF-8 and widened just before use. A File owns one handle: open closes the
 * previous one first, read and write move one block per call and report how much, and close can be
 * called again without harm. statusOf, by name, and File::status, on an open handle, end in the
 * same routine. Error codes travel as SystemError values, so the thread's last error has to be
 * read before another system call replaces it.
 */
#include "platform/files.h"

#include "platform/windows/folder_tree.h"
#include "platform/windows/unique_names.h"
#include "platform/windows/wide.h"

#include <algorithm>
#include <atomic>
#include <windows.h>

namespace korvala::platform {

namespace {

// The most one ReadFile or WriteFile call is given.
constexpr std::size_t MaxTransfer = 1u << 30;
constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE handleOf(std::intptr_t handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

bool isSeparator(char c)
{
    return c == '/' || c == '\\';
}

// Where the last part of a path starts: after its last separator, or after
// the drive of "C:name".
std::size_t nameStart(const std::string& path)
{
    const auto slash = path.find_last_of("/\\");
    if (slash != std::string::npos)
        return slash + 1;
    return path.size() >= 2 && path[1] == ':' ? 2 : 0;
}

// Writes `status` only on success. Pipes and consoles get a default FileStatus, since size and
// attributes are asked of disk files only.
SystemError statusOfHandle(HANDLE handle, FileStatus& status)
{
    const DWORD type = ::GetFileType(handle);
    if (type != FILE_TYPE_DISK) {
        // FILE_TYPE_UNKNOWN is also the answer when the call fails; only the last error tells the
        // two apart.
        if (type == FILE_TYPE_UNKNOWN && ::GetLastError() != NO_ERROR)
            return SystemError::last();
        status = FileStatus{};
        return {};
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(handle, &info))
        return SystemError::last();
    status.isFolder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    status.isRegular = !status.isFolder;
    // The high half is widened before the shift; shifting a 32-bit DWORD by 32 is undefined.
    status.size =
        static_cast<std::int64_t>((static_cast<unsigned long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
    return {};
}

// A handle for looking at a file or folder, links followed.
HANDLE openForLooking(const std::string& name)
{
    // Without FILE_FLAG_BACKUP_SEMANTICS CreateFileW refuses to open a folder. Asking for
    // attributes alone lets this succeed even while another program holds the file unshared.
    return ::CreateFileW(toWide(name).c_str(), FILE_READ_ATTRIBUTES, ShareAll, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

}  // namespace

std::string sixRandomCharacters()
{
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // Each call its own number, from any thread; the clock and the process
    // keep other processes' names apart.
    static std::atomic<unsigned long long> calls{0};
    LARGE_INTEGER counter;
    ::QueryPerformanceCounter(&counter);
    unsigned long long bits = static_cast<unsigned long long>(counter.QuadPart)
                              ^ (static_cast<unsigned long long>(::GetCurrentProcessId()) << 40)
                              ^ (calls.fetch_add(1, std::memory_order_relaxed) * 0x9e3779b97f4a7c15ull);
    // splitmix64's finaliser spreads every input bit over the whole result.
    bits = (bits ^ (bits >> 30)) * 0xbf58476d1ce4e5b9ull;
    bits = (bits ^ (bits >> 27)) * 0x94d049bb133111ebull;
    bits ^= bits >> 31;
    std::string text(6, 'x');
    // Takes six base-62 digits, lowest first; sizeof counts the closing zero, hence the minus 1.
    // That makes 62^6, about 56.8 billion names, so a repeat is unlikely but possible, and the
    // caller must create the name in a way that fails if it exists.
    for (char& c : text) {
        c = Letters[bits % (sizeof Letters - 1)];
        bits /= sizeof Letters - 1;
    }
    return text;
}

// The folder part without its last separator: "C:\dir\x" gives "C:\dir", "C:x" gives "C:", and a
// bare "x" gives an empty string.
std::string folderOf(const std::string& path)
{
    const bool drive = path.size() >= 2 && path[1] == ':';
    const auto slash = path.find_last_of("/\\");
    if (slash == std::string::npos)
        return drive ? path.substr(0, 2) : std::string();
    // "\x" and "C:\x" lie right under a root, which keeps its separator.
    if (slash == 0 || (drive && slash == 2))
        return path.substr(0, slash + 1);
    return path.substr(0, slash);
}

// Empty when the path ends in a separator: for "dir\" the name starts at 4, the path's length.
std::string nameOf(const std::string& path)
{
    return path.substr(nameStart(path));
}

bool isSameName(const std::string& a, const std::string& b)
{
    if (a == b)
        return true;
    // toWide gives an empty string for invalid UTF-8, so two different names that both fail to
    // convert are not taken for equal.
    const std::wstring wideA = toWide(a);
    const std::wstring wideB = toWide(b);
    return !wideA.empty() && !wideB.empty()
           && ::CompareStringOrdinal(wideA.data(), static_cast<int>(wideA.size()), wideB.data(),
                                     static_cast<int>(wideB.size()), TRUE)
                  == CSTR_EQUAL;
}

SystemError statusOf(const std::string& name, FileStatus& status) noexcept
{
    const HANDLE handle = openForLooking(name);
    if (handle == INVALID_HANDLE_VALUE)
        return SystemError::last();
    // The error is stored before CloseHandle, which may change the last error.
    const SystemError error = statusOfHandle(handle, status);
    ::CloseHandle(handle);
    return error;
}

// Compares volume serial and file index, not names, so a link and its target count as the same
// file. False if either cannot be opened or queried.
bool isSameFile(const std::string& a, const std::string& b) noexcept
{
    BY_HANDLE_FILE_INFORMATION info[2];
    const std::string* names[] = {&a, &b};
    for (int i = 0; i < 2; ++i) {
        const HANDLE handle = openForLooking(*names[i]);
        if (handle == INVALID_HANDLE_VALUE)
            return false;
        const bool known = ::GetFileInformationByHandle(handle, &info[i]);
        ::CloseHandle(handle);
        if (!known)
            return false;
    }
    return info[0].dwVolumeSerialNumber == info[1].dwVolumeSerialNumber
           && info[0].nFileIndexHigh == info[1].nFileIndexHigh && info[0].nFileIndexLow == info[1].nFileIndexLow;
}

SystemError eraseFile(const std::string& name) noexcept
{
    return ::DeleteFileW(toWide(name).c_str()) ? SystemError() : SystemError::last();
}

SystemError makeUniqueFolder(const std::string& parent, const std::string& prefix, std::string& path)
{
    const std::string stem = (parent.empty() || isSeparator(parent.back()) ? parent : parent + "\\") + prefix;
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = stem + sixRandomCharacters();
        // CreateDirectoryW tests and creates in one step, so on success the folder is this call's
        // own. After a failure `path` still holds the last name tried.
        if (::CreateDirectoryW(toWide(path).c_str(), nullptr))
            return {};
        if (::GetLastError() != ERROR_ALREADY_EXISTS)
            return SystemError::last();
    }
    return SystemError::fromWindows(ERROR_ALREADY_EXISTS);
}

void removeFolderTree(const std::string& folder) noexcept
{
    // Not std::filesystem::remove_all: MinGW's follows junctions and folder
    // links into whatever they point at.
    const std::wstring wide = toWide(folder);
    // An empty name means the current directory to childPath, so going on after a failed
    // conversion would empty that one instead.
    if (wide.empty())
        return;
    try {
        removeTree(wide);
    } catch (...) {
        // Out of memory for the names: what is left stays.
    }
}

File::~File()
{
    (void)close();
}

// Others may read the file while it is open, nothing more: neither write
// nor erase nor rename it.
SystemError File::open(const std::string& name, Access access) noexcept
{
    (void)close();
    const std::wstring wide = toWide(name);
    // The name was not valid UTF-8.
    if (wide.empty() && !name.empty())
        return SystemError::fromWindows(ERROR_INVALID_NAME);
    HANDLE handle;
    // CREATE_ALWAYS empties an existing file at once, before anything is written.
    if (access == Access::Create)
        handle = ::CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    else
        handle = ::CreateFileW(
            wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
            FILE_ATTRIBUTE_NORMAL | (access == Access::ReadSequentially ? FILE_FLAG_SEQUENTIAL_SCAN : 0), nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return SystemError::last();
    handle_ = reinterpret_cast<std::intptr_t>(handle);
    return {};
}

SystemError File::read(char* buffer, std::size_t size, std::size_t& got) noexcept
{
    got = 0;
    DWORD n = 0;
    // Uncapped, a size of 4 GiB would become 0 in the DWORD cast and look like the end of the
    // file. Success with `got` at 0 is the end, for a size above 0.
    if (!::ReadFile(handleOf(handle_), buffer, static_cast<DWORD>(std::min(size, MaxTransfer)), &n, nullptr)) {
        const DWORD error = ::GetLastError();
        // The writing end of a pipe has gone: the end of the input.
        return error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF ? SystemError()
                                                                       : SystemError::fromWindows(error);
    }
    got = n;
    return {};
}

// May take less than `size`, at most 1 GiB per call; the caller goes on from `data + put`.
SystemError File::write(const char* data, std::size_t size, std::size_t& put) noexcept
{
    put = 0;
    DWORD n = 0;
    if (!::WriteFile(handleOf(handle_), data, static_cast<DWORD>(std::min(size, MaxTransfer)), &n, nullptr))
        return SystemError::last();
    put = n;
    return {};
}

SystemError File::status(FileStatus& status) const noexcept
{
    return statusOfHandle(handleOf(handle_), status);
}

// FlushFileBuffers needs a handle with write access, so it fails on a file opened for reading.
SystemError File::flushToDisk() noexcept
{
    return ::FlushFileBuffers(handleOf(handle_)) ? SystemError() : SystemError::last();
}

SystemError File::close() noexcept
{
    if (handle_ == Closed)
        return {};
    const HANDLE handle = handleOf(handle_);
    // Marked closed first: after a failed CloseHandle, a second try could hit a handle value the
    // system has since given to something else.
    handle_ = Closed;
    return ::CloseHandle(handle) ? SystemError() : SystemError::last();
}

}  // namespace korvala::platform
