/*
 * Pins down the conversion between UTF-8 and Windows-1251 and the validity test that guards it.
 * Texts with known bytes fix the way into the code page, malformed sequences fix what the validity
 * test refuses, and a round trip of the 256 single bytes joins both directions.
 */
#include "textio/windows1251.h"

#include <gtest/gtest.h>
#include <string>

namespace korvala {
namespace {

TEST(windows1251_test, converts_valid_utf8_into_the_code_page_and_escapes_what_it_lacks)
{
    // A hex escape takes in all hex digits that follow, so the digit after \xF2 or \xB9 needs a
    // literal of its own.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"pp1111 A-b_c", "pp1111 A-b_c"},
        {"Пункт1", "\xCF\xF3\xED\xEA\xF2"
                   "1"},
        {"Репер№5", "\xD0\xE5\xEF\xE5\xF0\xB9"
                    "5"},
        {"ЁёЯяАа", "\xA8\xB8\xDF\xFF\xC0\xE0"},
        {"€‰—«»", "\x88\x89\x97\xAB\xBB"},
        {"Ω", "\\U+03A9"},
        {"ΩN", "\\U+03A9N"},
        {"Ä", "\\U+00C4"},             // Latin-1, but not in this code page
        {"\xEF\xBF\xBD", "\\U+FFFD"},  // the one byte left unassigned (0x98) takes no character
        {"😀1", "\\U+1F600"
               "1"},
        {"\xF4\x8F\xBF\xBF", "\\U+10FFFF"},
    };
    for (const auto& [utf8, expected] : cases) {
        SCOPED_TRACE(utf8);
        ASSERT_TRUE(isValidUtf8(utf8));
        EXPECT_EQ(utf8ToWindows1251(utf8), expected);
    }
}

TEST(windows1251_test, takes_only_strict_utf8_as_valid)
{
    // The first two are ordinary text in the code page: 0xCF and 0xD0 announce a two-byte
    // sequence, but 0xF3 and 0xEF are no continuation bytes.
    const std::pair<const char*, std::string> invalid[] = {
        {"Windows-1251 Пункт", "\xCF\xF3\xED\xEA\xF2"},
        {"Windows-1251 Рп№5", "\xD0\xEF\xB9"
                              "5"},
        {"lone continuation", "a\x80"},
        {"cut 2-byte sequence", "\xD0"},
        {"cut 3-byte sequence", "\xE2\x84"},
        {"overlong NUL", "\xC0\x80"},
        {"overlong slash", "\xE0\x80\xAF"},
        {"surrogate", "\xED\xA0\x80"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80"},
        {"5-byte lead", "\xF8\x88\x80\x80\x80"},
    };
    for (const auto& [what, bytes] : invalid) {
        SCOPED_TRACE(what);
        EXPECT_FALSE(isValidUtf8(bytes));
    }
}

TEST(windows1251_test, every_byte_of_the_code_page_comes_back_through_utf8)
{
    // 0x98, which the code page leaves unassigned, too: as U+0098.
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        // The count of 1 makes byte 0 a string of one NUL rather than an empty one.
        const std::string byte(1, static_cast<char>(b));
        const std::string utf8 = windows1251ToUtf8(byte);
        EXPECT_TRUE(isValidUtf8(utf8));
        EXPECT_EQ(isAscii(utf8), b < 0x80);
        EXPECT_EQ(utf8ToWindows1251(utf8), byte);
    }
}

}  // namespace
}  // namespace korvala
