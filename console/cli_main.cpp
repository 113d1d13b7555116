#include "console/cli.h"

#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    return korvala::runCli(args, std::cout, std::cerr, ::isatty(STDERR_FILENO) != 0);
}
