/*
 * Checks the conversions between UTF-8 and the code pages, and the detector that picks a code page
 * from the lines of a point file. Text written here in UTF-8 is encoded by utf8ToCodePage, then
 * read back, recoded to Windows-1251 or fed to a CodePageDetector, so the detection tests rest on
 * the encoder too. Ambiguous or foreign lines go in as raw bytes instead. A detector first gathers
 * lines through addLine; codePage() and the queries for unreadable lines then answer for what was
 * added, with lines numbered from 0.
 */
#include "textio/code_pages.h"

#include "textio/utf8.h"
#include "textio/windows1251.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace korvala {
namespace {

// The range U+0410 to U+044F gives 64 letters; with the two put in front that makes 66, the number
// the round-trip test expects as bytes.
std::string russianLetters()
{
    std::string letters = "Ёё";  // Ё and ё lie apart from А..я in every code page
    for (char32_t cp = 0x0410; cp <= 0x044F; ++cp)
        appendUtf8(letters, cp);
    return letters;
}

// Lines written in UTF-8 here, fed to a detector in `page`.
CodePageDetector detectorOf(CodePage page, const std::vector<std::string>& lines)
{
    // The lines should hold only characters that `page` has: utf8ToCodePage turns others into
    // ASCII escapes, and the detector would then see no trace of them as letters.
    CodePageDetector detector;
    for (const std::string& line : lines)
        detector.addLine(utf8ToCodePage(page, line));
    return detector;
}

TEST(code_pages_test, every_russian_letter_goes_into_each_code_page_and_back)
{
    for (const CodePage page : AllCodePages) {
        SCOPED_TRACE(codePageName(page));
        const std::string letters = russianLetters();
        const std::string bytes = utf8ToCodePage(page, letters);
        // One escape such as \U+0401 takes seven bytes, so a single letter missing from the table
        // would already change this size.
        EXPECT_EQ(bytes.size(), 66u);  // one byte each, no escape
        EXPECT_EQ(codePageToUtf8(page, bytes), letters);
        // The direct recoding must agree with the way through UTF-8, byte for byte.
        EXPECT_EQ(codePageToWindows1251(page, bytes), utf8ToWindows1251(letters));
    }
}

TEST(code_pages_test, reads_and_writes_names_as_the_code_pages_have_them)
{
    struct Case {
        CodePage page;
        std::string utf8;
        std::string bytes;
    };
    // Some literals are split before a digit because a hex escape takes in every hex digit that
    // follows: "\xC1" directly followed by 1 would be read as \xC11, too large for a char.
    const Case cases[] = {
        {CodePage::Koi8R, "опора1",
         "\xCF\xD0\xCF\xD2\xC1"
         "1"},
        {CodePage::Koi8R, "ОПОРА ЛЭП", "\xEF\xF0\xEF\xF2\xE1 \xEC\xFC\xF0"},
        {CodePage::Koi8R, "Ёлка", "\xB3\xCC\xCB\xC1"},
        {CodePage::Cp866, "Опор 1", "\x8E\xAF\xAE\xE0 1"},
        {CodePage::Cp866, "ёмкость", "\xF1\xAC\xAA\xAE\xE1\xE2\xEC"},
        {CodePage::Cp866, "Репер№5",
         "\x90\xA5\xAF\xA5\xE0\xFC"
         "5"},
        {CodePage::Windows1251, "Репер№5",
         "\xD0\xE5\xEF\xE5\xF0\xB9"
         "5"},
    };
    for (const auto& [page, utf8, bytes] : cases) {
        SCOPED_TRACE(std::string(codePageName(page)) + " " + utf8);
        EXPECT_EQ(utf8ToCodePage(page, utf8), bytes);
        EXPECT_EQ(codePageToUtf8(page, bytes), utf8);
        // The two sides start from different forms of the name: № is FC in CP866 and three bytes
        // in UTF-8, and both must end as B9.
        EXPECT_EQ(codePageToWindows1251(page, bytes), utf8ToWindows1251(utf8));
    }
}

TEST(code_pages_test, escapes_what_a_code_page_lacks_as_the_drawing_does)
{
    struct Case {
        CodePage page;
        std::string utf8;
        std::string bytes;
    };
    // An escape is \U+ and at least four upper-case hex digits, with nothing to close it: "№5"
    // becomes \U+2116 followed by a plain 5. Only writing is checked here, not the way back.
    const Case cases[] = {
        {CodePage::Koi8R, "№5", "\\U+21165"},              // KOI8-R has no №
        {CodePage::Koi8R, "«Т»", "\\U+00AB\xF4\\U+00BB"},  // nor quotation marks
        {CodePage::Cp866, "€", "\\U+20AC"},
        {CodePage::Cp866, "Ї", "\xF4"},  // CP866 has a few Ukrainian letters
        {CodePage::Koi8R, "Ї", "\\U+0407"},
        {CodePage::Koi8R, "😀", "\\U+1F600"},  // beyond 16 bits
    };
    for (const auto& [page, utf8, bytes] : cases) {
        SCOPED_TRACE(std::string(codePageName(page)) + " " + utf8);
        EXPECT_EQ(utf8ToCodePage(page, utf8), bytes);
    }
    // What Windows-1251 lacks on the way to the drawing: box drawing, ÷.
    EXPECT_EQ(codePageToWindows1251(CodePage::Koi8R, "\x80\x9F\xC1"), "\\U+2500\\U+00F7\xE0");
    // Of these three CP866 bytes only the shading B0 has no place in Windows-1251 and is escaped;
    // FC is № and becomes B9, FF is the no-break space and becomes A0.
    EXPECT_EQ(codePageToWindows1251(CodePage::Cp866, "\xB0\xFC\xFF"), "\\U+2591\xB9\xA0");
}

TEST(code_pages_test, names_the_code_pages_as_users_know_them)
{
    // The code page driver compares its argument with these names exactly, so a change of spelling
    // also changes what it accepts.
    EXPECT_EQ(codePageName(CodePage::Windows1251), "Windows-1251");
    EXPECT_EQ(codePageName(CodePage::Koi8R), "KOI8-R");
    EXPECT_EQ(codePageName(CodePage::Cp866), "CP866");
}

TEST(code_pages_test, finds_the_code_page_of_short_russian_texts)
{
    struct Case {
        const char* what;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"one lower-case name", {"опора1"}},
        {"one capitalised name", {"Бровка"}},
        {"one name in capitals", {"ЗАБОР"}},
        {"a code beside a point", {"12,4521.301,8874.220,101.52,бровка"}},
        {"lower case", {"опора1", "кол", "угол здания"}},
        {"capitals", {"ОПОРА ЛЭП", "Т12", "РЕПЕР 3"}},
        {"capitalised", {"Бровка", "Забор 2", "Дер"}},
        {"digits around", {"пк10+20", "Рп3", "12кол", "т5"}},
        {"mixed cases", {"Репер 3", "ЛЭП", "дер", "угол здания"}},
        {"among Latin lines", {"1 100.0 200.0 10.0", "pk1 101.0 201.0 11.0", "Опора2 102.0 202.0 12.0"}},
        {"ё and ъ", {"ёлка", "Ёмкость", "подъезд"}},
    };
    for (const CodePage page : AllCodePages)
        for (const auto& [what, lines] : cases) {
            SCOPED_TRACE(std::string(codePageName(page)) + ", " + what);
            const CodePageDetector detector = detectorOf(page, lines);
            // Names are compared rather than enum values so that a failure prints which code page
            // was taken for which.
            EXPECT_EQ(codePageName(detector.codePage()), codePageName(page));
            // Latin and digit-only lines must not be counted either, as the case with "1 100.0
            // 200.0 10.0" shows.
            EXPECT_EQ(detector.unreadableLineCount(detector.codePage()), 0u);
        }
}

TEST(code_pages_test, keeps_windows1251_when_nothing_speaks_against_it)
{
    // The lines are bytes as a file would hold them and skip utf8ToCodePage. With no lines at all,
    // or only ASCII ones, the detector must still answer Windows-1251.
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"no lines", {}},
        {"Latin only", {"1,100.0,200.0,10.0,pk1", "2,100.5,200.5,10.5,T12"}},
        // One letter alone reads as the same letter in KOI8-R (Е and е).
        {"a letter", {"\xC5"}},
        // KOI8-R "кол" alone reads as an abbreviation, "ЛПМ".
        {"a short word alone", {"\xCB\xCF\xCC"}},
        // "урез" reads a little better as KOI8-R "СПЕГ"; a code on every line
        // is one word said again, not as many words.
        {"one code down the file",
         {"1 \xF3\xF0\xE5\xE7", "2 \xF3\xF0\xE5\xE7", "3 \xF3\xF0\xE5\xE7", "4 \xF3\xF0\xE5\xE7", "5 \xF3\xF0\xE5\xE7",
          "6 \xF3\xF0\xE5\xE7"}},
        {"a file read as Windows-1251 today",
         {"\xCE\xEF\xEE\xF0\xE0 \xB9"
          "5",  // Опора №5
          "\xD0\xEF"
          "3 \xAB\xEA\xF0\xE0\xE9\xBB",  // Рп3 «край»
          "\xEB\xFD\xEF"}},              // лэп
    };
    for (const auto& [what, lines] : cases) {
        SCOPED_TRACE(what);
        CodePageDetector detector;
        for (const std::string& line : lines)
            detector.addLine(line);
        EXPECT_EQ(detector.codePage(), CodePage::Windows1251);
        EXPECT_EQ(detector.unreadableLineCount(detector.codePage()), 0u);
    }
}

TEST(code_pages_test, names_the_lines_the_chosen_code_page_cannot_read)
{
    // Each line carries its own code page, so that one file can mix several.
    struct Line {
        CodePage page;
        std::string utf8;
    };
    struct Case {
        const char* what;
        std::vector<Line> lines;
        CodePage expected;
        std::vector<std::size_t> unreadable;
    };
    constexpr CodePage W = CodePage::Windows1251;
    constexpr CodePage K = CodePage::Koi8R;
    constexpr CodePage D = CodePage::Cp866;
    // Being encodable is not enough to be readable: †‡• all exist in Windows-1251, yet their line
    // is expected in the list.
    const Case cases[] = {
        {"KOI8-R in Windows-1251", {{W, "Опора 1"}, {W, "Опора 2"}, {K, "Опора 3"}, {W, "Угол здания"}}, W, {2}},
        {"CP866 in Windows-1251",
         {{W, "забор"}, {W, ""}, {D, "опора"}, {W, "дерево"}, {W, "1 2 3"}, {D, "ОПОРА"}, {W, "Угол здания"}},
         W,
         {2, 5}},
        {"Windows-1251 in KOI8-R",
         {{K, "БРОВКА"}, {K, "БРОВКА 2"}, {W, "БРОВКА 3"}, {K, "ПОДОШВА"}, {K, "КОЛ"}},
         K,
         {2}},
        {"Windows-1251 in CP866", {{D, "Бровка"}, {W, "Бровка"}, {D, "Дерево"}, {D, "Кол"}}, D, {1}},
        {"symbols in Windows-1251", {{W, "Репер"}, {W, "†‡•"}, {W, "Репер 2"}}, W, {1}},
    };
    for (const auto& [what, lines, expected, unreadable] : cases) {
        SCOPED_TRACE(what);
        CodePageDetector detector;
        for (const auto& [page, utf8] : lines)
            detector.addLine(utf8ToCodePage(page, utf8));
        EXPECT_EQ(codePageName(detector.codePage()), codePageName(expected));
        // Asked of the expected code page, not the detected one, so a wrong choice above does not
        // blur this check.
        EXPECT_EQ(detector.unreadableLines(expected), unreadable);
        // List and count agree only while the list stays within MaxNamedLines; beyond that the
        // count goes on alone.
        EXPECT_EQ(detector.unreadableLineCount(expected), unreadable.size());
    }
}

TEST(code_pages_test, names_the_lines_a_code_page_the_user_chose_cannot_read)
{
    // Windows-1251 found, KOI8-R chosen: its capitalised names read as
    // "оПОРА", its all-caps one as lower-case gibberish.
    CodePageDetector detector;
    for (const char* name : {"Опора 1", "Забор", "", "Т12", "УГОЛ ЗДАНИЯ", "Бровка"})
        detector.addLine(utf8ToCodePage(CodePage::Windows1251, name));
    EXPECT_EQ(detector.codePage(), CodePage::Windows1251);
    EXPECT_EQ(detector.unreadableLines(CodePage::Windows1251), std::vector<std::size_t>{});
    EXPECT_EQ(detector.unreadableLines(CodePage::Koi8R), (std::vector<std::size_t>{0, 1, 4, 5}));
    EXPECT_EQ(detector.unreadableLines(CodePage::Cp866), (std::vector<std::size_t>{0, 1, 3, 4, 5}));
}

TEST(code_pages_test, takes_utf8_lines_for_what_they_are)
{
    // UTF-8 lines in a KOI8-R file are named, and do not sway the choice
    // although Windows-1251 reads them a little better ("С‘Р»РєР°").
    CodePageDetector detector;
    detector.addLine(utf8ToCodePage(CodePage::Koi8R, "Забор"));
    detector.addLine(utf8ToCodePage(CodePage::Koi8R, "кол"));
    for (const char* utf8 : {"ёлка", "юг", "ёлка 2", "юг 2"})
        detector.addLine(utf8);
    EXPECT_EQ(detector.codePage(), CodePage::Koi8R);
    EXPECT_EQ(detector.unreadableLines(CodePage::Koi8R), (std::vector<std::size_t>{2, 3, 4, 5}));

    // Each line answered true is valid UTF-8 throughout and has at least two Cyrillic letters that
    // Windows-1251 holds; digits and spaces beside them do no harm.
    const std::pair<const char*, bool> lines[] = {
        {"опора1", true},
        {"Ї Ў", true},  // Ukrainian and Belarusian letters Windows-1251 holds
        {"pk1 2.5", false},
        {"", false},
        {"Ω", false},                     // UTF-8, but no Cyrillic
        {"Ӂ", false},                     // Cyrillic that Windows-1251 lacks
        {"\xCE\xEF\xEE\xF0\xE0", false},  // Опора in Windows-1251
        {"\xD0\xA8", false},              // Windows-1251 "РЁ" is UTF-8 Ш: one letter
        {"\xD0\xA8\xD0\xA8", true},       // "РЁРЁ" is "ШШ"
        {"Ш", false},                     // a letter alone tells nothing
        {"опора\xCE", false},             // UTF-8 with a byte of another code page
    };
    for (const auto& [line, utf8] : lines) {
        SCOPED_TRACE(line);
        EXPECT_EQ(isUtf8CyrillicLine(line), utf8);
    }
}

TEST(code_pages_test, names_the_first_unreadable_lines_and_counts_all)
{
    CodePageDetector detector;
    // These take indexes 0 to 19 and settle the choice on Windows-1251, so the first unreadable
    // line is number 20.
    for (int k = 0; k < 20; ++k)
        detector.addLine(utf8ToCodePage(CodePage::Windows1251, "Опора"));
    // Five lines more than the list may name, so that cutting the list and counting on can be told
    // apart.
    for (std::size_t k = 0; k < CodePageDetector::MaxNamedLines + 5; ++k)
        detector.addLine("\xB5\xB6\xB7");  // µ¶· in Windows-1251, box drawing in the others
    EXPECT_EQ(detector.codePage(), CodePage::Windows1251);
    const std::vector<std::size_t> lines = detector.unreadableLines(CodePage::Windows1251);
    // Stops the test on a wrong size, since front() and back() are undefined on an empty vector.
    ASSERT_EQ(lines.size(), CodePageDetector::MaxNamedLines);
    EXPECT_EQ(lines.front(), 20u);
    EXPECT_EQ(lines.back(), 20u + CodePageDetector::MaxNamedLines - 1);
    EXPECT_EQ(detector.unreadableLineCount(CodePage::Windows1251), CodePageDetector::MaxNamedLines + 5);
}

}  // namespace
}  // namespace korvala
