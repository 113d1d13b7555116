#include "platform/files.h"

#include "platform/replacement_side.h"
#include "platform/windows/wide.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <windows.h>

namespace korvala::platform {

namespace {

// Keeps ".<name>.korvala-XXXXXX" well within the classic path limit.
constexpr std::size_t MaxTempBaseLength = 100;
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

// Some six characters for a name of our own; a name already taken is
// simply tried again.
std::string sixCharacters()
{
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static unsigned long long state = 0;
    LARGE_INTEGER counter;
    ::QueryPerformanceCounter(&counter);
    state = state * 6364136223846793005ull + static_cast<unsigned long long>(counter.QuadPart) + ::GetCurrentProcessId()
            + 1442695040888963407ull;
    unsigned long long bits = state ^ (state >> 29);
    std::string text(6, 'x');
    for (char& c : text) {
        c = Letters[bits % (sizeof Letters - 1)];
        bits /= sizeof Letters - 1;
    }
    return text;
}

SystemError statusOfHandle(HANDLE handle, FileStatus& status)
{
    const DWORD type = ::GetFileType(handle);
    if (type != FILE_TYPE_DISK) {
        if (type == FILE_TYPE_UNKNOWN && ::GetLastError() != NO_ERROR)
            return static_cast<SystemError>(::GetLastError());
        status = FileStatus{};
        return 0;
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(handle, &info))
        return static_cast<SystemError>(::GetLastError());
    status.isFolder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    status.isRegular = !status.isFolder;
    status.size =
        static_cast<std::int64_t>((static_cast<unsigned long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
    return 0;
}

// A handle for looking at a file or folder, links followed.
HANDLE openForLooking(const std::string& name)
{
    return ::CreateFileW(toWide(name).c_str(), FILE_READ_ATTRIBUTES, ShareAll, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

}  // namespace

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

std::string nameOf(const std::string& path)
{
    return path.substr(nameStart(path));
}

bool isSameName(const std::string& a, const std::string& b)
{
    if (a == b)
        return true;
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
        return static_cast<SystemError>(::GetLastError());
    const SystemError error = statusOfHandle(handle, status);
    ::CloseHandle(handle);
    return error;
}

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
    return ::DeleteFileW(toWide(name).c_str()) ? 0 : static_cast<SystemError>(::GetLastError());
}

SystemError makeUniqueFolder(const std::string& parent, const std::string& prefix, std::string& path)
{
    const std::string stem = (parent.empty() || isSeparator(parent.back()) ? parent : parent + "\\") + prefix;
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = stem + sixCharacters();
        if (::CreateDirectoryW(toWide(path).c_str(), nullptr))
            return 0;
        if (::GetLastError() != ERROR_ALREADY_EXISTS)
            return static_cast<SystemError>(::GetLastError());
    }
    return ERROR_ALREADY_EXISTS;
}

void removeFolderTree(const std::string& folder) noexcept
{
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(toWide(folder)), ignored);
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
    if (wide.empty() && !name.empty())
        return ERROR_INVALID_NAME;
    HANDLE handle;
    if (access == Access::Create)
        handle = ::CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    else
        handle = ::CreateFileW(
            wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
            FILE_ATTRIBUTE_NORMAL | (access == Access::ReadSequentially ? FILE_FLAG_SEQUENTIAL_SCAN : 0), nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return static_cast<SystemError>(::GetLastError());
    handle_ = reinterpret_cast<std::intptr_t>(handle);
    return 0;
}

SystemError File::read(char* buffer, std::size_t size, std::size_t& got) noexcept
{
    got = 0;
    DWORD n = 0;
    if (!::ReadFile(handleOf(handle_), buffer, static_cast<DWORD>(std::min(size, MaxTransfer)), &n, nullptr)) {
        const DWORD error = ::GetLastError();
        // The writing end of a pipe has gone: the end of the input.
        return error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF ? 0 : static_cast<SystemError>(error);
    }
    got = n;
    return 0;
}

SystemError File::write(const char* data, std::size_t size, std::size_t& put) noexcept
{
    put = 0;
    DWORD n = 0;
    if (!::WriteFile(handleOf(handle_), data, static_cast<DWORD>(std::min(size, MaxTransfer)), &n, nullptr))
        return static_cast<SystemError>(::GetLastError());
    put = n;
    return 0;
}

SystemError File::status(FileStatus& status) const noexcept
{
    return statusOfHandle(handleOf(handle_), status);
}

SystemError File::close() noexcept
{
    if (handle_ == Closed)
        return 0;
    const HANDLE handle = handleOf(handle_);
    handle_ = Closed;
    return ::CloseHandle(handle) ? 0 : static_cast<SystemError>(::GetLastError());
}

SystemError Replacement::begin(const std::string& target)
{
    abandon();
    target_ = target;
    const std::wstring wideTarget = toWide(target);
    if (wideTarget.empty())
        return ERROR_INVALID_NAME;

    // A plain create would fail where this fails: a read-only file, a folder,
    // a missing folder, a file another program holds without sharing it.
    const HANDLE probe = ::CreateFileW(wideTarget.c_str(), GENERIC_WRITE, ShareAll, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, nullptr);
    if (probe == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        if (error != ERROR_FILE_NOT_FOUND)
            return static_cast<SystemError>(error);
        targetExists_ = false;
    } else {
        const DWORD type = ::GetFileType(probe);
        ::CloseHandle(probe);
        // Devices (NUL, CON, ports) cannot be replaced; they take the bytes
        // directly, as with a plain create.
        if (type != FILE_TYPE_DISK)
            return file_.open(target_, Access::Create);
        targetExists_ = true;
    }

    const std::size_t baseStart = nameStart(target_);
    std::string base = target_.substr(baseStart);
    if (base.size() > MaxTempBaseLength)
        base.resize(MaxTempBaseLength);
    const std::string stem = target_.substr(0, baseStart) + "." + base + ".korvala-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string temporary = stem + sixCharacters();
        const HANDLE handle = ::CreateFileW(toWide(temporary).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                            CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            temporary_ = temporary;
            file_.handle_ = reinterpret_cast<std::intptr_t>(handle);
            return 0;
        }
        if (::GetLastError() != ERROR_FILE_EXISTS)
            return static_cast<SystemError>(::GetLastError());
    }
    return ERROR_FILE_EXISTS;
}

SystemError putInPlace(const std::string& temporary, const std::string& target, bool targetExists)
{
    const std::wstring from = toWide(temporary);
    const std::wstring to = toWide(target);
    // ReplaceFileW keeps the old file's attributes, security and creation
    // time. Where it cannot work (some network and FAT drives) a plain
    // replacing move does; should it have taken the old file away already,
    // the move still puts the new one in its place.
    if (targetExists
        && ::ReplaceFileW(to.c_str(), from.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr))
        return 0;
    const DWORD replaceError = targetExists ? ::GetLastError() : 0;
    if (::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return 0;
    return static_cast<SystemError>(targetExists ? replaceError : ::GetLastError());
}

}  // namespace korvala::platform
