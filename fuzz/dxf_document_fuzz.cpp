// The drawing from any working point file: only EInOutError escapes, and a
// written drawing has 154 + 46 x N lines, N block references and 2 N texts,
// and 16 lines and a text more for each of the C points with a code.
#include "dxf/dxf_document.h"
#include "fuzz/fuzz_support.h"
#include "textio/errors.h"

#include <algorithm>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using korvala::fuzz::check;
    korvala::fuzz::enterEmptyFolder();
    korvala::fuzz::writeFile("00.txt", korvala::fuzz::asText(data, size));
    try {
        korvala::WriteDxfDocument("00.txt", "01.txt", 0.98, 0.98, 0.3);
    } catch (const korvala::EInOutError&) {
        return 0;
    }
    const std::string drawing = korvala::fuzz::readFile("01.txt");
    check(drawing.size() >= 2 && drawing.ends_with("EOF\r\n"), "drawing does not end with EOF");
    std::size_t lines = 0;
    std::size_t inserts = 0;
    std::size_t texts = 0;
    std::size_t codes = 0;
    std::size_t start = 0;
    while (start < drawing.size()) {
        const std::size_t end = drawing.find("\r\n", start);
        check(end != std::string::npos, "last line without CR LF");
        const std::string_view line(drawing.data() + start, end - start);
        check(line.find_first_of("\r\n") == std::string_view::npos, "a line holds a lone CR or LF");
        ++lines;
        inserts += line == "INSERT";
        texts += line == "TEXT";
        codes += line == "PointsCode";
        start = end + 2;
    }
    check(codes <= inserts, "more codes than points");
    check(lines == 154 + 46 * inserts + 16 * codes, "line count is not 154 + 46 N + 16 C");
    check(texts == 2 * inserts + codes, "passes disagree on the number of points");
    return 0;
}
