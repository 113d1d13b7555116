#include "textio/message_text.h"

#include <gtest/gtest.h>

namespace korvala {
namespace {

TEST(message_text_test, escapes_control_characters_and_bytes_of_no_character)
{
    const std::pair<std::string, std::string> cases[] = {
        {"P1;1;2;3", "P1;1;2;3"},
        {"опора\t1", "опора\t1"},                      // a tab is text
        {std::string("a\0b", 3), "a\\x00b"},           // a zeroed sector
        {"\x1b[2J\x07", "\\x1b[2J\\x07"},              // a terminal's escapes
        {"del\x7f", "del\\x7f"},                       // DEL
        {"\xcf\xf3\xed\xea\xf2", "\\xcf\\xf3\\xed\\xea\\xf2"},  // Windows-1251 in UTF-8 text
        {"\xd0", "\\xd0"},                             // a character cut off
        {"\xc2\x85", "\\u0085"},                       // a C1 control
        {"C:\\pts", "C:\\pts"},                        // a backslash stays
        {"−412,5 №", "−412,5 №"},
    };
    for (const auto& [text, escaped] : cases) {
        SCOPED_TRACE(escaped);
        EXPECT_EQ(escapedText(text), escaped);
    }
}

TEST(message_text_test, quotes_a_long_text_cut_by_what_it_shows)
{
    EXPECT_EQ(quotedText(std::string(80, 'a')), std::string(80, 'a'));
    EXPECT_EQ(quotedText(std::string(81, 'a')), std::string(80, 'a') + "…");
    // Characters, not bytes: 80 Cyrillic letters fit.
    std::string cyrillic;
    for (int i = 0; i < 80; ++i)
        cyrillic += "ж";
    EXPECT_EQ(quotedText(cyrillic), cyrillic);
    EXPECT_EQ(quotedText(cyrillic + "ж"), cyrillic + "…");
    // An escape is as wide as it shows, and never cut in two.
    EXPECT_EQ(quotedText(std::string(100'000, '\0'), 10), "\\x00\\x00…");
    EXPECT_EQ(quotedText("abcdefghi\x01", 10), "abcdefghi…");
    EXPECT_EQ(quotedText("", 10), "");
    EXPECT_EQ(inQuotes("a\"b"), "\"a\"b\"");
}

}  // namespace
}  // namespace korvala
