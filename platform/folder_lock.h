#pragma once

#include "platform/errors.h"

#include <cstdint>
#include <string>

namespace korvala::platform {

// A run's hold on its private folder, kept for as long as the run lives: a
// lock on a file inside it (flock on POSIX, LockFileEx on Windows) through
// a handle kept open. The system drops it when the process ends, however it
// ends, so a folder whose lock can be taken was left by a run that died.
class FolderLock {
public:
    // The lock file's name inside the folder.
    static constexpr const char* FileName = "lock";

    FolderLock() noexcept = default;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock();  // releases

    // Puts the lock file into `folder`, a folder just made by this run, and
    // takes its lock.
    SystemError hold(const std::string& folder);
    void release() noexcept;

private:
    std::intptr_t handle_ = -1;  // a descriptor or a HANDLE
};

// Removes the folders in `parent` (empty for the current directory) named
// `prefix` and six letters or digits that their runs left behind: those
// whose lock file is free, or which have none and were last changed a minute
// ago or longer. Links are neither followed nor taken for folders; a folder
// that cannot be looked into is left alone. Quietly does what it can.
//
// A run's lock file never shows free: it takes its name already locked
// (POSIX: locked under another name, then renamed; Windows: open without
// write sharing from its creation). A folder without one is a run between
// making it and locking it, a moment, or a run killed in that moment or
// older than these locks; hence the minute.
void removeAbandonedFolders(const std::string& parent, const std::string& prefix) noexcept;

}  // namespace korvala::platform
