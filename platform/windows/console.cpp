/*
 * Reads the arguments as UTF-8 from the process's own wide command line, sets the console's output
 * code page to UTF-8 and tells whether standard error is a character device.
 */
#include "platform/console.h"

#include "platform/windows/wide.h"

// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

namespace korvala::platform {

std::vector<std::string> commandLineArguments(int argc, char** argv)
{
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    // With argc 0 there is no program name to step over.
    if (wide == nullptr)
        return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
    std::vector<std::string> args;
    for (int i = 1; i < count; ++i)
        args.push_back(toUtf8(wide[i]));
    ::LocalFree(wide);
    return args;
}

void useUtf8Console()
{
    ::SetConsoleOutputCP(CP_UTF8);
}

bool standardErrorIsTerminal()
{
    return ::GetFileType(::GetStdHandle(STD_ERROR_HANDLE)) == FILE_TYPE_CHAR;
}

}  // namespace korvala::platform
