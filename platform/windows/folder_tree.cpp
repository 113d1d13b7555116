/*
 * Lists folders and removes whole trees, deepest entries first. removeTree works from a finished
 * list, whose search handle is already closed, clears read-only marks that would block erasing,
 * and removes each folder after its contents. Failures are not reported: whatever stays keeps the
 * folders above it in place, since RemoveDirectoryW takes only empty ones.
 */
#include "platform/windows/folder_tree.h"

namespace korvala::platform {

std::wstring childPath(const std::wstring& folder, const std::wstring& name)
{
    if (folder.empty() || folder.back() == L'\\' || folder.back() == L'/' || folder.back() == L':')
        return folder + name;
    return folder + L"\\" + name;
}

std::vector<FolderEntry> entriesOf(const std::wstring& folder)
{
    std::vector<FolderEntry> entries;
    WIN32_FIND_DATAW found;
    const HANDLE search =
        ::FindFirstFileExW(childPath(folder, L"*").c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    // A folder that cannot be read gives the same empty list as an empty one.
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

namespace {

// Deeper than any run makes its folder; keeps a planted maze from the stack.
constexpr int MaxDepth = 16;

void removeTree(const std::wstring& folder, int depth)
{
    for (const FolderEntry& entry : entriesOf(folder)) {
        const std::wstring path = childPath(folder, entry.name);
        if (entry.attributes & FILE_ATTRIBUTE_READONLY)
            (void)::SetFileAttributesW(path.c_str(), entry.attributes & ~FILE_ATTRIBUTE_READONLY);
        if (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) {
            // The top folder has depth 0, so folders up to 16 levels below it are entered; one at
            // level 17 goes only if it is empty.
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

}  // namespace

void removeTree(const std::wstring& folder)
{
    removeTree(folder, 0);
}

}  // namespace korvala::platform
