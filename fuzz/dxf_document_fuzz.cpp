// The drawing from any working point file: only EInOutError escapes, and a
// written drawing has 154 + 46 x N lines, N block references and 2 N texts,
// and 16 lines and a text more for each of the C points with a code. At
// elevation it has as many lines; with attributes three for each reference
// and an end, no loose text; the reader takes both back with N points.
#include "dxf/drawing_reader.h"
#include "dxf/dxf_document.h"
#include "fuzz/fuzz_support.h"
#include "textio/errors.h"

#include <algorithm>
#include <string>

namespace {

struct Census {
    std::size_t lines = 0;
    std::size_t inserts = 0;
    std::size_t texts = 0;
    std::size_t codes = 0;
    std::size_t attributes = 0;
    std::size_t ends = 0;
};

Census censusOf(const std::string& drawing)
{
    using korvala::fuzz::check;
    check(drawing.size() >= 2 && drawing.ends_with("EOF\r\n"), "drawing does not end with EOF");
    Census c;
    std::string_view previous;
    std::size_t start = 0;
    while (start < drawing.size()) {
        const std::size_t end = drawing.find("\r\n", start);
        check(end != std::string::npos, "last line without CR LF");
        const std::string_view line(drawing.data() + start, end - start);
        check(line.find_first_of("\r\n") == std::string_view::npos, "a line holds a lone CR or LF");
        // Lines go in pairs, a group code and its value: entities and layers
        // are told by their codes, not by values a name may spell alike.
        const bool value = c.lines % 2 == 1;
        const auto after = [&](std::string_view code) {
            const std::size_t digits = previous.find_first_not_of(' ');
            return value && digits != std::string_view::npos && previous.substr(digits) == code;
        };
        const bool entity = after("0");
        const bool layer = after("8");
        ++c.lines;
        c.inserts += entity && line == "INSERT";
        c.texts += entity && line == "TEXT";
        c.codes += layer && line == "PointsCode";
        c.attributes += entity && line == "ATTRIB";
        c.ends += entity && line == "SEQEND";
        previous = line;
        start = end + 2;
    }
    return c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using korvala::fuzz::check;
    korvala::fuzz::enterEmptyFolder();
    korvala::fuzz::writeFile("00.txt", korvala::fuzz::asText(data, size));
    try {
        korvala::WriteDxfDocument("00.txt", "01.txt", {0.98, 0.98, 0.3, {}, {}, {}});
    } catch (const korvala::EInOutError&) {
        return 0;
    }
    const Census flat = censusOf(korvala::fuzz::readFile("01.txt"));
    check(flat.codes <= flat.inserts, "more codes than points");
    check(flat.lines == 154 + 46 * flat.inserts + 16 * flat.codes, "line count is not 154 + 46 N + 16 C");
    check(flat.texts == 2 * flat.inserts + flat.codes, "passes disagree on the number of points");

    korvala::WriteDxfDocument("00.txt", "02.txt", {0.98, 0.98, 0.3, {}, {.elevationAsZ = true}});
    check(censusOf(korvala::fuzz::readFile("02.txt")).lines == flat.lines, "at elevation the lines differ");
    korvala::WriteDxfDocument("00.txt", "03.txt", {0.98, 0.98, 0.3, {}, {.elevationAsZ = true, .attributes = true}});
    const Census attributed = censusOf(korvala::fuzz::readFile("03.txt"));
    check(attributed.inserts == flat.inserts && attributed.texts == 0, "attributed references or texts");
    check(attributed.attributes == 3 * flat.inserts && attributed.ends == flat.inserts, "attributes per reference");
    for (const char* name : {"02.txt", "03.txt"})
        check(korvala::ReadDrawing(name).inserts.size() == flat.inserts, "the reader lost references");
    return 0;
}
