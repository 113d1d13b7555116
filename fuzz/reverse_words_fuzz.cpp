// Word order: reversing a line twice gives the words of the line again, save
// empty words among others, which a joined line cannot hold.
#include "fuzz/fuzz_support.h"
#include "points/reverse_words.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::vector<std::string> joinable(std::vector<std::string> words)
{
    if (words.size() == 1)
        return words;
    std::erase_if(words, [](const std::string& w) { return w.empty(); });
    return words;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view line = korvala::fuzz::asText(data, size);
    std::string once = "untouched";
    korvala::ReverseWords(line, once);
    if (line.empty()) {
        korvala::fuzz::check(once == "untouched", "an empty line changed the result");
        return 0;
    }
    // Any shortcut must give what the general rule gives.
    std::vector<std::string> words = korvala::SplitWords(line);
    std::reverse(words.begin(), words.end());
    korvala::fuzz::check(once == korvala::JoinWords(words), "differs from joining the split words reversed");

    std::string twice;
    korvala::ReverseWords(once, twice);
    const std::vector<std::string> expected = joinable(korvala::SplitWords(line));
    korvala::fuzz::check(korvala::SplitWords(twice) == expected, "reversing twice lost or changed words");
    std::vector<std::string> reversed(expected.rbegin(), expected.rend());
    korvala::fuzz::check(korvala::SplitWords(once) == reversed, "reversed line holds other words");
    return 0;
}
