// Driver for bench/dxf_bench.sh and bench/drawing_options_bench.sh:
//   dxf_write_driver [--3d] [--attributes] input output
//                                        writes the drawing (default parameters)
//   dxf_write_driver --points N output   writes a working point file of N points
#include "commands/parameter_value.h"
#include "commands/settings.h"
#include "dxf/dxf_document.h"
#include "points/working_file.h"
#include "textio/text_record.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

namespace {

// Survey-like values: 6- and 7-digit grid coordinates, elevations in the
// hundreds, names of varying length.
void writePoints(long long count, const std::string& fileName)
{
    korvala::TextRecord out(fileName);
    out.createForWriting();
    // The count stands ahead of the points, so it must match the number of point lines the loop
    // writes.
    korvala::writeCountLine(out, count);
    std::string name;
    for (long long i = 0; i < count; ++i) {
        // Names start over after a million points: point 1000000 is pp0 again. They run from three
        // to eight characters.
        name = "pp" + std::to_string(i % 1000000);
        const double k = static_cast<double>(i);
        // Each value follows from the index alone, so the same N gives the same points. Point 1000
        // gets 116405.604, 6854.314 and 228.761. The second coordinate turns negative from point
        // 980188 on, and the elevation cycles between 218.761 and 268.751.
        korvala::writePointLine(out, name, 116392.604 + k * 0.013, 6861.314 - k * 0.007,
                                218.761 + static_cast<double>(i % 5000) * 0.01);
    }
    out.close();
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        if (argc == 4 && std::strcmp(argv[1], "--points") == 0) {
            // Text that is not a number counts as 0 and gives a file with the count line and no
            // points.
            writePoints(std::atoll(argv[2]), argv[3]);
            return 0;
        }
        korvala::DrawingOptions options;
        int first = 1;
        // Options may come in either order but must precede the file names. The loop stops at the
        // first other argument, which leaves first at the input: with "--3d in out" it is 2, and 4
        // - 2 names remain.
        for (; first < argc; ++first) {
            if (std::strcmp(argv[first], "--3d") == 0)
                options.elevationAsZ = true;
            else if (std::strcmp(argv[first], "--attributes") == 0)
                options.attributes = true;
            else
                break;
        }
        // Any other number of names falls through to the usage text and exit code 2.
        if (argc - first == 2) {
            using korvala::DrawingParameter;
            // Builds the value from the parameter's default text, so the defaults are not repeated
            // here.
            const auto value = [](DrawingParameter parameter) {
                return korvala::ParameterValue(std::string(korvala::defaultParameterText(parameter)));
            };
            korvala::DrawingSettings settings;
            settings.nameHeight = value(DrawingParameter::NameHeight);
            settings.elevationHeight = value(DrawingParameter::ElevationHeight);
            settings.markerRadius = value(DrawingParameter::MarkerRadius);
            settings.options = options;
            korvala::WriteDxfDocument(argv[first], argv[first + 1], settings);
            return 0;
        }
    } catch (const std::exception& e) {
        // Failures in either mode end here with exit code 1, distinct from the 2 for wrong
        // arguments.
        std::fprintf(stderr, "dxf_write_driver: %s\n", e.what());
        return 1;
    }
    std::fputs("usage: dxf_write_driver [--3d] [--attributes] input output | dxf_write_driver --points N output\n",
               stderr);
    return 2;
}
