/*
 * Checks ReverseWords against a fixed table and against the two functions it must agree with,
 * SplitWords and JoinWords. The table pins both the words a line splits into and the reversed
 * line, further tests cover the empty line and double reversal, and a seeded random run compares
 * results in bulk. Where a call may leave its result alone, the string starts with known text so
 * that this shows.
 */
#include "points/reverse_words.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace korvala {
namespace {

struct ReverseCase {
    const char* name;
    std::string line;
    // Words without their outer quotes, a doubled quote inside them reduced to one: "a""b" gives
    // a"b.
    std::vector<std::string> words;
    // Quotes return only where a word needs them, as for a blank or a quote inside it. An empty
    // word stays bare among others, giving "1 ", but is quoted when it is the only one.
    std::string result;
};

TEST(reverse_words_test, splits_reverses_and_joins_as_the_table_says)
{
    const ReverseCase cases[] = {
        {"plain point line",
         "pp1111 116392.604 -3861.314 218.761",
         {"pp1111", "116392.604", "-3861.314", "218.761"},
         "218.761 -3861.314 116392.604 pp1111"},
        {"runs of blanks and a tab",
         "   pp1111   116392.604\t-3861.314 218.761  ",
         {"pp1111", "116392.604", "-3861.314", "218.761"},
         "218.761 -3861.314 116392.604 pp1111"},
        {"name of two words", "Point A 10 20 30", {"Point", "A", "10", "20", "30"}, "30 20 10 A Point"},
        {"quoted name with a blank", "\"Point A\" 1 2 3", {"Point A", "1", "2", "3"}, "3 2 1 \"Point A\""},
        {"quote inside a plain word", "ab\"c 1", {"ab\"c", "1"}, "1 \"ab\"\"c\""},
        {"text right after a closing quote", "\"ab\"cd", {"ab", "cd"}, "cd ab"},
        {"unclosed quote runs to the end", "\"abc 1 2", {"abc 1 2"}, "\"abc 1 2\""},
        {"empty quoted word among others", "\"\" 1", {"", "1"}, "1 "},
        {"single empty quoted word", "\"\"", {""}, "\"\""},
        {"commas are word bytes", "pp1, 1,5", {"pp1,", "1,5"}, "1,5 pp1,"},
        {"one word", "pp1", {"pp1"}, "pp1"},
        {"separators only", "   ", {}, ""},
        {"doubled quotes inside a quoted word", "\"a\"\"b\" x", {"a\"b", "x"}, "x \"a\"\"b\""},
        // clang-format off
        {"control bytes separate", "a\x01\x1f" "b", {"a", "b"}, "b a"},
        // clang-format on
        {"bytes above 127 are word bytes", "\xd0\x9f\xd1\x83 1", {"\xd0\x9f\xd1\x83", "1"}, "1 \xd0\x9f\xd1\x83"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SplitWords(c.line), c.words);
        // Shows that a line of separators only clears the result instead of leaving it as it was.
        std::string result = "previous";
        ReverseWords(c.line, result);
        EXPECT_EQ(result, c.result);
    }
}

TEST(reverse_words_test, leaves_the_result_untouched_for_an_empty_line)
{
    std::string result = "kept";
    ReverseWords("", result);
    EXPECT_EQ(result, "kept");
}

TEST(reverse_words_test, reversing_twice_restores_the_word_order)
{
    // Words are compared, not text, since spacing and quoting may change: a"b c becomes c "a""b",
    // then "a""b" c.
    const std::string lines[] = {"Point A 10 20 30", "\"Point A\" 1 2 3", "a\"b c", "x  \"y z\"\t w"};
    for (const auto& line : lines) {
        SCOPED_TRACE(line);
        std::string once, twice;
        ReverseWords(line, once);
        ReverseWords(once, twice);
        EXPECT_EQ(SplitWords(twice), SplitWords(line));
    }
}

// Point lines take a shortcut past SplitWords and JoinWords; over random
// lines of the bytes that matter it must give what the two give.
TEST(reverse_words_test, agrees_with_split_and_join_on_random_lines)
{
    // The zero byte is added as a char because a string built from a literal ends at its first
    // zero.
    const std::string alphabet = std::string("ab1.-\" \t\x01\x1f\x7f\xd0\x9f,") + '\0';
    std::mt19937 random(7);
    for (int n = 0; n < 200000; ++n) {
        // Lengths run from 0 to 11, so empty lines occur too.
        std::string line(random() % 12, ' ');
        for (char& c : line)
            c = alphabet[random() % alphabet.size()];
        // Most lines without a quote, as point lines are.
        if (n % 4 != 0)
            std::replace(line.begin(), line.end(), '"', 'a');
        std::vector<std::string> words = SplitWords(line);
        std::reverse(words.begin(), words.end());
        // An empty line leaves the result untouched, so the starting text is expected there.
        const std::string expected = line.empty() ? "previous" : JoinWords(words);
        std::string result = "previous";
        ReverseWords(line, result);
        ASSERT_EQ(result, expected) << "line \"" << line << '"';
    }
}

}  // namespace
}  // namespace korvala
