#pragma once

#include <string>
#include <vector>
#include <windows.h>

namespace korvala::platform {

// `name` in `folder`: "" is the current directory, and "C:\\" or "C:" take
// the name as they stand.
std::wstring childPath(const std::wstring& folder, const std::wstring& name);

struct FolderEntry {
    std::wstring name;
    DWORD attributes;
    FILETIME lastWrite;
};

// The entries of `folder`, but "." and "..".
std::vector<FolderEntry> entriesOf(const std::wstring& folder);

// A folder of its own, no link or junction to one.
bool isRealFolder(DWORD attributes);

// Removes `folder` and what is in it; quietly does what it can. A link or
// junction is removed as a link, never entered: nothing outside the folder
// is ever reached.
void removeTree(const std::wstring& folder);

}  // namespace korvala::platform
