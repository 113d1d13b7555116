/*
 * Passes the arguments on unchanged, without the program name, and asks isatty about standard
 * error.
 */
#include "platform/console.h"

#include <unistd.h>

namespace korvala::platform {

std::vector<std::string> commandLineArguments(int argc, char** argv)
{
    // An argc of 0 gives an empty list.
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

void useUtf8Console() {}

bool standardErrorIsTerminal()
{
    return ::isatty(STDERR_FILENO) != 0;
}

}  // namespace korvala::platform
