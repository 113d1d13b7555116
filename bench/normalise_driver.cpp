// "Упорядочить" alone on one source file, as the window runs it, for timing:
//   normalise_driver pts.txt        (in the folder that gets the working files)
#include "commands/commands.h"
#include "console/console_window.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: normalise_driver SOURCE\n");
        return 2;
    }
    try {
        korvala::ConsoleWindow window(argv[1], {}, korvala::RunOptions{});
        korvala::sourceNameChanged(window);
        korvala::normalise(window);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
