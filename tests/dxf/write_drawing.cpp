// Writes one drawing for the read-back checks:
//   write_drawing input output nameHeight elevationHeight markerRadius
//                 [--3d] [--attributes] [--codes TABLE]
#include "codes/code_table.h"
#include "dxf/dxf_document.h"
#include "textio/errors.h"
#include "textio/number_parse.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <string_view>

// Returns 0 once the drawing is written, 2 for too few arguments, and 1 after a std::exception,
// whose text goes to stderr.
int main(int argc, char** argv)
{
    // The program's own name and five required arguments make six.
    if (argc < 6) {
        std::fputs("usage: write_drawing input output nameHeight elevationHeight markerRadius"
                   " [--3d] [--attributes] [--codes TABLE]\n",
                   stderr);
        return 2;
    }
    try {
        korvala::DrawingSettings settings;
        settings.nameHeight = korvala::parseNumber(argv[3]);
        settings.elevationHeight = korvala::parseNumber(argv[4]);
        settings.markerRadius = korvala::parseNumber(argv[5]);
        // The table after --codes is taken by ++i, so it is not read as an option itself. When
        // --codes comes last, no table follows and it is refused as an unknown option.
        for (int i = 6; i < argc; ++i) {
            const std::string_view option = argv[i];
            if (option == "--3d")
                settings.options.elevationAsZ = true;
            else if (option == "--attributes")
                settings.options.attributes = true;
            else if (option == "--codes" && i + 1 < argc)
                settings.codes = std::make_shared<korvala::CodeTable>(korvala::loadCodeTable(argv[++i]));
            else
                throw std::runtime_error("unknown option " + std::string(option));
        }
        // Called after all options are read, so their order makes no difference.
        korvala::WriteDxfDocument(argv[1], argv[2], settings);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "write_drawing: %s\n", e.what());
        return 1;
    }
    return 0;
}
