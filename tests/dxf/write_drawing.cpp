// Writes one drawing for the read-back check:
//   write_drawing input output nameHeight elevationHeight markerRadius
#include "dxf/dxf_document.h"
#include "textio/errors.h"
#include "textio/number_parse.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    if (argc != 6) {
        std::fputs("usage: write_drawing input output nameHeight elevationHeight markerRadius\n", stderr);
        return 2;
    }
    try {
        korvala::DrawingSettings settings;
        settings.nameHeight = korvala::parseNumber(argv[3]);
        settings.elevationHeight = korvala::parseNumber(argv[4]);
        settings.markerRadius = korvala::parseNumber(argv[5]);
        korvala::WriteDxfDocument(argv[1], argv[2], settings);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "write_drawing: %s\n", e.what());
        return 1;
    }
    return 0;
}
