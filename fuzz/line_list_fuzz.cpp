// Line lists: a file loaded, saved and loaded again gives the same lines, the
// same encoding and the same mark.
#include "fuzz/fuzz_support.h"
#include "textio/line_list.h"

#include <algorithm>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using korvala::fuzz::check;
    korvala::fuzz::enterEmptyFolder();
    korvala::fuzz::writeFile("in.txt", korvala::fuzz::asText(data, size));

    korvala::LineList first;
    first.loadFromFile("in.txt");
    first.saveToFile("out.txt");
    korvala::LineList second;
    second.loadFromFile("out.txt");

    check(second.encoding() == first.encoding(), "encoding changed");
    check(second.hasMark() == first.hasMark(), "mark changed");
    check(second.size() == first.size(), "number of lines changed");
    check(second.text() == first.text(), "lines changed");
    std::size_t longest = 0;
    first.forEachLine([&](std::string_view line) {
        check(line.find('\r') == std::string_view::npos, "a line holds CR");
        longest = std::max(longest, line.size());
    });
    check(first.longestLine() == longest, "longest line wrong");
    // Saving the reloaded list writes the same bytes again.
    second.saveToFile("again.txt");
    check(korvala::fuzz::readFile("again.txt") == korvala::fuzz::readFile("out.txt"), "second save differs");
    return 0;
}
