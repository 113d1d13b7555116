// Runs "Упорядочить" and then "Сохранить в *.dxf" on one source point file,
// for the read-back checks of names; the working files go to the current
// directory, the drawing beside the source.
//   normalise_and_export source
#include "commands/commands.h"
#include "tests/support/recording_window.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: normalise_and_export source\n", stderr);
        return 2;
    }
    try {
        korvala::testing::RecordingWindow window;
        window.sourceName = argv[1];
        korvala::normalise(window);
        korvala::exportDrawing(window);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "normalise_and_export: %s\n", e.what());
        return 1;
    }
    return 0;
}
