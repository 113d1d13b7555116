#pragma once

#include <cstdint>
#include <string>

namespace korvala {

// True when `name` exists and is not a folder; links are followed, so a
// dangling link counts as absent.
bool isExistingFile(const std::string& name);

// The folder part of a file name: "" for a bare name (the current
// directory), "/" for a name right under the root.
std::string folderOfPath(const std::string& path);
// The last part of a path, after its folder part.
std::string fileNameOf(const std::string& path);
// Whether two names of entries in one folder name the same entry (on Windows
// regardless of letter case).
bool isSameFileName(const std::string& a, const std::string& b);

// The size in bytes of the file `name` reaches; -1 when it cannot be examined.
std::int64_t fileSizeOf(const std::string& name);

// True when both names reach one and the same file (device and inode), by
// whatever path or link; false when either cannot be examined.
bool isSameFile(const std::string& a, const std::string& b);

// Creates a folder of its own, readable by the user only, in `parent` (empty
// for the current directory), named `prefix` and six random characters;
// returns its path. EInOutError with the code of the failure.
std::string makePrivateFolder(const std::string& parent, const std::string& prefix);

// Removes a folder and everything in it; quietly does what it can.
void removeFolderTree(const std::string& folder) noexcept;

// Copies the bytes of `from` over `to` (created or emptied). Failures throw
// EInOutError with the code of the failing open, read or write.
void copyFileBytes(const std::string& from, const std::string& to);

}  // namespace korvala
