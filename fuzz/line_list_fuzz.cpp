// Line lists: a file loaded, saved and loaded again gives the same lines, the
// same encoding and the same mark.
#include "fuzz/fuzz_support.h"
#include "textio/line_list.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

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
    std::vector<std::string_view> firstLines;
    std::size_t longest = 0;
    first.forEachLine([&](std::string_view line) {
        check(line.find_first_of("\r\n") == std::string_view::npos, "a line holds a line break");
        longest = std::max(longest, line.size());
        firstLines.push_back(line);
    });
    check(firstLines.size() == first.size(), "lines visited differ from the count");
    std::size_t i = 0;
    second.forEachLine([&](std::string_view line) {
        check(i < firstLines.size() && line == firstLines[i], "lines changed");
        check(line == first.line(i), "line by index differs");
        ++i;
    });
    check(first.longestLine() == longest, "longest line wrong");
    // The lines the judgement of the text names are lines of the list, in
    // order, and it judges the reloaded list alike.
    const korvala::TextJudgement& text = first.textJudgement();
    for (const auto* named : {&text.foreignLines, &text.damagedLines, &text.unreadableLines}) {
        check(std::is_sorted(named->begin(), named->end()), "named lines out of order");
        check(named->empty() || named->back() < first.size(), "a named line past the end");
    }
    check(second.textCode() == first.textCode(), "text judged otherwise after a save");
    // Saving the reloaded list writes the same bytes again.
    second.saveToFile("again.txt");
    check(korvala::fuzz::readFile("again.txt") == korvala::fuzz::readFile("out.txt"), "second save differs");
    return 0;
}
