#include "platform/folder_lock.h"

#include "platform/folder_lock_side.h"
#include "platform/windows/folder_tree.h"
#include "platform/windows/wide.h"

#include <vector>
#include <windows.h>

namespace korvala::platform {

namespace {

constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr unsigned long long TicksPerSecond = 10000000;  // FILETIME's 100 ns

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
        for (const FolderEntry& entry : entriesOf(wideParent)) {
            if (!isRealFolder(entry.attributes) || !isPrivateFolderName(toUtf8(entry.name), prefix))
                continue;
            const std::wstring folder = childPath(wideParent, entry.name);
            if (isAbandoned(folder, entry.lastWrite))
                removeTree(folder);
        }
    } catch (...) {
        // Out of memory for the names: what is left waits for another run.
    }
}

}  // namespace korvala::platform
