#include "platform/replacement.h"

#include "platform/replacement_side.h"
#include "platform/windows/unique_names.h"
#include "platform/windows/wide.h"

#include <windows.h>

namespace korvala::platform {

namespace {

// Keeps ".<name>.korvala-XXXXXX" well within the classic path limit.
constexpr std::size_t MaxTempBaseLength = 100;
constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace

SystemError Replacement::begin(const std::string& target)
{
    abandon();
    target_ = target;
    const std::wstring wideTarget = toWide(target);
    if (wideTarget.empty())
        return SystemError::fromWindows(ERROR_INVALID_NAME);

    // A plain create would fail where this fails: a read-only file, a folder,
    // a missing folder, a file another program holds without sharing it.
    const HANDLE probe = ::CreateFileW(wideTarget.c_str(), GENERIC_WRITE, ShareAll, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, nullptr);
    if (probe == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        if (error != ERROR_FILE_NOT_FOUND)
            return SystemError::fromWindows(error);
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

    const std::size_t baseStart = target_.size() - nameOf(target_).size();
    std::string base = target_.substr(baseStart);
    if (base.size() > MaxTempBaseLength)
        base.resize(MaxTempBaseLength);
    const std::string stem = target_.substr(0, baseStart) + "." + base + ".korvala-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string temporary = stem + sixRandomCharacters();
        const HANDLE handle = ::CreateFileW(toWide(temporary).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                            CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            temporary_ = temporary;
            file_.handle_ = reinterpret_cast<std::intptr_t>(handle);
            return {};
        }
        if (::GetLastError() != ERROR_FILE_EXISTS)
            return SystemError::last();
    }
    return SystemError::fromWindows(ERROR_FILE_EXISTS);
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
        return {};
    const DWORD replaceError = targetExists ? ::GetLastError() : 0;
    if (::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return {};
    return SystemError::fromWindows(targetExists ? replaceError : ::GetLastError());
}

SystemError flushFolderOf(const std::string&)
{
    // The move is written through, and NTFS journals a replacement's
    // rename; the file was flushed before either, so after a power cut the
    // target holds the old content or the new.
    return {};
}

}  // namespace korvala::platform
