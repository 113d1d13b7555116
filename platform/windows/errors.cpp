#include "platform/errors.h"

#include "platform/windows/wide.h"

#include <windows.h>

namespace korvala::platform {

namespace {

// "Q:\..." or "q:..." on a drive that does not exist.
bool onMissingDrive(const std::string& path)
{
    if (path.size() < 2 || path[1] != ':')
        return false;
    const char letter = path[0];
    if (!((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z')))
        return false;
    const wchar_t root[] = {static_cast<wchar_t>(letter), L':', L'\\', 0};
    return ::GetDriveTypeW(root) == DRIVE_NO_ROOT_DIR;
}

}  // namespace

SystemError SystemError::last() noexcept
{
    return fromWindows(::GetLastError());
}

SystemError folderError() noexcept
{
    return SystemError::fromWindows(ERROR_ACCESS_DENIED);
}

// The codes are Windows' own numbers, as the run-time library has always
// shown them, with its few exceptions.
RunTimeCode runTimeCodeOf(SystemError systemError, const std::string& path)
{
    const auto error = static_cast<DWORD>(systemError.windowsValue());
    // Windows says "path not found" for a drive that is not there, Wine "file
    // not found"; the code tells the user which.
    if ((error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) && onMissingDrive(path))
        return RunTimeCode::InvalidDrive;
    switch (error) {
    case ERROR_FILENAME_EXCED_RANGE: return RunTimeCode::InvalidFilename;
    case ERROR_SHARING_VIOLATION:
    case ERROR_ALREADY_EXISTS:
    case ERROR_DIR_NOT_EMPTY: return RunTimeCode::AccessDenied;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return RunTimeCode::DiskFull;
    default: break;
    }
    if (error >= ERROR_WRITE_PROTECT && error <= ERROR_GEN_FAILURE)
        return static_cast<RunTimeCode>(error + 131);  // the old DOS critical-error codes 150 to 162
    return static_cast<RunTimeCode>(error);
}

std::string describeError(SystemError systemError)
{
    const auto error = static_cast<DWORD>(systemError.code());
    wchar_t* text = nullptr;
    const DWORD length =
        ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                         nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message = length != 0 && text != nullptr ? std::wstring(text, length) : std::wstring();
    if (text != nullptr)
        ::LocalFree(text);
    // The error dialog adds the final full stop.
    while (!message.empty() && (message.back() == L'\r' || message.back() == L'\n' || message.back() == L' '))
        message.pop_back();
    if (!message.empty() && message.back() == L'.')
        message.pop_back();
    if (message.empty())
        return "System error " + std::to_string(error);
    return toUtf8(message);
}

std::wstring toWide(std::string_view utf8)
{
    if (utf8.empty())
        return {};
    const int size = static_cast<int>(utf8.size());
    const int length = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
    if (length <= 0)
        return {};
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, wide.data(), length);
    return wide;
}

std::string toUtf8(std::wstring_view wide)
{
    if (wide.empty())
        return {};
    const int size = static_cast<int>(wide.size());
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    if (length <= 0)
        return {};
    std::string utf8(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

}  // namespace korvala::platform
