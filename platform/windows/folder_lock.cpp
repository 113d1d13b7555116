#include "platform/folder_lock.h"

#include "platform/folder_lock_side.h"
#include "platform/windows/wide.h"

#include <vector>
#include <windows.h>

namespace korvala::platform {

namespace {

// Deeper than any run makes its folder; keeps a planted maze from the stack.
constexpr int MaxDepth = 16;
constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr unsigned long long TicksPerSecond = 10000000;  // FILETIME's 100 ns

// `name` in `folder`: "" is the current directory, and "C:\\" or "C:" take
// the name as they stand.
std::wstring childPath(const std::wstring& folder, const std::wstring& name)
{
    if (folder.empty() || folder.back() == L'\\' || folder.back() == L'/' || folder.back() == L':')
        return folder + name;
    return folder + L"\\" + name;
}

struct Entry {
    std::wstring name;
    DWORD attributes;
    FILETIME lastWrite;
};

// The entries of `folder`, but "." and "..".
std::vector<Entry> entriesOf(const std::wstring& folder)
{
    std::vector<Entry> entries;
    WIN32_FIND_DATAW found;
    const HANDLE search =
        ::FindFirstFileExW(childPath(folder, L"*").c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE)
        return entries;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..")
            entries.push_back({name, found.dwFileAttributes, found.ftLastWriteTime});
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return entries;
}

bool isRealFolder(DWORD attributes)
{
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

// Removes `folder` and what is in it. A link or junction is removed as a
// link, never entered: nothing outside the folder is ever reached.
void removeTree(const std::wstring& folder, int depth)
{
    for (const Entry& entry : entriesOf(folder)) {
        const std::wstring path = childPath(folder, entry.name);
        if (entry.attributes & FILE_ATTRIBUTE_READONLY)
            (void)::SetFileAttributesW(path.c_str(), entry.attributes & ~FILE_ATTRIBUTE_READONLY);
        if (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (isRealFolder(entry.attributes) && depth < MaxDepth)
                removeTree(path, depth + 1);
            else
                (void)::RemoveDirectoryW(path.c_str());
        } else {
            (void)::DeleteFileW(path.c_str());
        }
    }
    (void)::RemoveDirectoryW(folder.c_str());
}

bool isOlderThanGrace(const FILETIME& lastWrite)
{
    FILETIME now;
    ::GetSystemTimeAsFileTime(&now);
    const auto ticks = [](const FILETIME& t) {
        return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    return ticks(now) >= ticks(lastWrite) && ticks(now) - ticks(lastWrite) >= LocklessGraceSeconds * TicksPerSecond;
}

// Whether the private folder `folder` was left by a run that died.
bool isAbandoned(const std::wstring& folder, const FILETIME& lastWrite)
{
    const HANDLE lock =
        ::CreateFileW(childPath(folder, toWide(FolderLock::FileName)).c_str(), GENERIC_READ | GENERIC_WRITE, ShareAll,
                      nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (lock == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        // A sharing violation is the live run's own handle.
        return (error == ERROR_FILE_NOT_FOUND) && isOlderThanGrace(lastWrite);
    }
    BY_HANDLE_FILE_INFORMATION info;
    OVERLAPPED at{};
    const bool free = ::GetFileInformationByHandle(lock, &info)
                      && (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0
                      && ::LockFileEx(lock, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at);
    // Closing drops the lock too; a file of ours cannot be erased while open.
    ::CloseHandle(lock);
    return free;
}

}  // namespace

FolderLock::~FolderLock()
{
    release();
}

SystemError FolderLock::hold(const std::string& folder)
{
    release();
    // Shared for reading only, from its creation on: no other run can open
    // it for the lock's test, nor erase it, not even in the moment before
    // LockFileEx has it.
    const HANDLE handle = ::CreateFileW(toWide(folder + "\\" + FileName).c_str(), GENERIC_READ | GENERIC_WRITE,
                                        FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return SystemError::last();
    OVERLAPPED at{};
    if (!::LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
        const SystemError error = SystemError::last();
        ::CloseHandle(handle);
        return error;
    }
    handle_ = reinterpret_cast<std::intptr_t>(handle);
    return {};
}

void FolderLock::release() noexcept
{
    if (handle_ != -1)
        ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
    handle_ = -1;
}

void removeAbandonedFolders(const std::string& parent, const std::string& prefix) noexcept
{
    try {
        const std::wstring wideParent = toWide(parent);
        if (!parent.empty() && wideParent.empty())
            return;
        for (const Entry& entry : entriesOf(wideParent)) {
            if (!isRealFolder(entry.attributes) || !isPrivateFolderName(toUtf8(entry.name), prefix))
                continue;
            const std::wstring folder = childPath(wideParent, entry.name);
            if (isAbandoned(folder, entry.lastWrite))
                removeTree(folder, 0);
        }
    } catch (...) {
        // Out of memory for the names: what is left waits for another run.
    }
}

}  // namespace korvala::platform
