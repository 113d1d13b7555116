/*
 * Checks LineList, which holds a text file as lines in memory. The usual round writes raw bytes to
 * a scratch folder, loads them, compares the lines with the expected ones, saves under another
 * name and compares the bytes of that file. Lines come out without their breaks, those of UTF-16
 * files turned into UTF-8; a save puts CR LF after each line and uses the encoding and mark of the
 * last load. The other tests cover failing loads, access by index, and a list that is cleared,
 * refilled or copied. Relative names work because the scratch folder is made the working folder.
 */
#include "textio/line_list.h"

#include "tests/support/child_process.h"
#include "tests/support/encodings.h"
#include "tests/support/files.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/system_errors.h"
#include "textio/errors.h"
#include "textio/file_replace.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace korvala {
namespace {

namespace fs = std::filesystem;
using korvala::testing::describeThrown;
using korvala::testing::readBytes;
#ifndef _WIN32
using korvala::testing::runInChild;
#endif
using korvala::testing::ScratchFolder;
using korvala::testing::writeBytes;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::StrEq;
using ::testing::ThrowsMessage;

// Reads through size() and line(), so each comparison exercises access by index too. The strings
// are copies and stay valid when the list changes.
std::vector<std::string> linesOf(const LineList& list)
{
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < list.size(); ++i)
        lines.emplace_back(list.line(i));
    return lines;
}

// err is an errno, or a GetLastError() number on Windows, as the cases further down pass it.
std::string openMessage(const std::string& name, int err)
{
    return "Unable to open file \"" + name + "\": " + platform::describeError(testing::systemError(err));
}

#ifndef _WIN32
void openToEveryone(const fs::path& path)
{
    fs::permissions(path, fs::perms::all);
}
#endif

// The whole literal, NUL bytes included.
template <std::size_t N> std::string withNul(const char (&bytes)[N])
{
    // N counts the NUL that ends a literal, so N - 1 bytes are kept: "\xFF\xFE\x41\x00" has N = 5
    // and gives four bytes. Built from a plain pointer, the string would stop at the first NUL and
    // lose the last byte.
    return std::string(bytes, N - 1);
}

using korvala::testing::utf16;
using korvala::testing::Utf16BEMark;
using korvala::testing::Utf16LEMark;
using korvala::testing::Utf8Mark;

TEST(line_list_test, splits_files_at_every_kind_of_line_break)
{
    struct Case {
        std::string file;
        std::vector<std::string> lines;
        std::string saved;
    };
    // A break ends a line and does not start another, so "A" and "A\r\n" both load as one line. CR
    // LF is one break but LF CR is two: "A\n\rB\n" has an empty line in the middle, and "A\r\r\n"
    // is a lone CR followed by a pair.
    const Case cases[] = {
        {"", {}, ""},
        {"A\r\n", {"A"}, "A\r\n"},
        {"A\r\n\r\n", {"A", ""}, "A\r\n\r\n"},
        {"\r\n", {""}, "\r\n"},
        {"A\nB\rC", {"A", "B", "C"}, "A\r\nB\r\nC\r\n"},
        {"A\n\rB\n", {"A", "", "B"}, "A\r\n\r\nB\r\n"},
        {"A\r\r\n", {"A", ""}, "A\r\n\r\n"},
        {"\n\n", {"", ""}, "\r\n\r\n"},
        {"A\r", {"A"}, "A\r\n"},
        {"\rA", {"", "A"}, "\r\nA\r\n"},
        {"A", {"A"}, "A\r\n"},
    };
    ScratchFolder dir{ScratchFolder::Current};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.file));
        writeBytes(dir / "in.txt", c.file);
        LineList list;
        list.loadFromFile("in.txt");
        EXPECT_THAT(linesOf(list), ElementsAreArray(c.lines));
        EXPECT_EQ(list.encoding(), TextEncoding::Utf8);
        EXPECT_FALSE(list.hasMark());
        list.saveToFile("out.txt");
        EXPECT_EQ(readBytes(dir / "out.txt"), c.saved);
    }
}

// Line breaks the plain way, byte by byte.
std::vector<std::string> referenceLines(std::string_view text)
{
    std::vector<std::string> lines;
    std::string current;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            lines.push_back(current);
            current.clear();
            // Steps over the LF of a pair, which would otherwise end a second, empty line.
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            current += text[i];
        }
    }
    // Text after the last break is a line only if there is some: "A\n" gives one line and "A\nB"
    // two.
    if (!current.empty())
        lines.push_back(current);
    return lines;
}

TEST(line_list_test, splits_random_text_as_the_plain_rule_says)
{
    // Line breaks at every distance from each other and from the word
    // boundaries the scans use, among other control bytes.
    const char alphabet[] = {'a', 'b', ' ', '\t', '\0', '\x0C', '\x0E', '\xFF', '\r', '\n', '\r', '\n'};
    // The seed is fixed and mt19937 gives the same sequence everywhere, so a failing round comes
    // back on the next run.
    std::mt19937 random(2024);
    ScratchFolder dir{ScratchFolder::Current};
    for (int round = 0; round < 2000; ++round) {
        std::string text(random() % 300, ' ');
        const bool withoutBreaks = random() % 4 == 0;  // long lines, too
        // The four breaks stand at the end of the alphabet, and taking 4 off its size leaves them
        // out. A new ordinary character has to go in front of them.
        for (char& c : text)
            c = alphabet[random() % (sizeof alphabet - (withoutBreaks ? 4 : 0))];
        // Files of CR LF lines only, which a save writes back as they are.
        if (round % 3 == 0) {
            // Lone LFs turn into letters, and a CR overwrites the byte after it with LF; a CR at
            // the very end has no room for one and becomes a letter. The bytes a, CR, CR, b, LF
            // end as a, CR, LF, b, n. The ++i also steps past the new LF, which the next round
            // would otherwise turn into n.
            for (std::size_t i = 0; i < text.size(); ++i) {
                if (text[i] == '\n')
                    text[i] = 'n';
                if (text[i] == '\r' && i + 1 < text.size())
                    text[++i] = '\n';
                else if (text[i] == '\r')
                    text[i] = 'r';
            }
        }
        SCOPED_TRACE(::testing::PrintToString(text));
        const std::vector<std::string> expected = referenceLines(text);
        std::string saved;
        std::size_t longest = 0;
        for (const auto& line : expected) {
            saved += line + "\r\n";
            longest = std::max(longest, line.size());
        }

        // New files each time: ext4 starts writeback whenever a file is
        // emptied or replaced, which thousands of rounds would wait for.
        writeBytes(dir / "in.txt", text);
        LineList list;
        list.loadFromFile("in.txt");
        // The lines are compared only after the file is gone, so the list must not need to open it
        // again.
        fs::remove(dir / "in.txt");
        ASSERT_EQ(linesOf(list), expected);
        ASSERT_EQ(list.longestLine(), longest);
        list.saveToFile("out.txt");
        ASSERT_EQ(readBytes(dir / "out.txt"), saved);
        fs::remove(dir / "out.txt");

        LineList appended;
        appended.append(text);
        // Appended, every piece is a line, the last empty one too.
        std::vector<std::string> pieces = expected;
        // Here append and load differ: "A\n" loads as one line but is appended as "A" and an empty
        // line, and empty text, which loads as no line at all, is appended as one empty line.
        if (text.empty() || text.back() == '\r' || text.back() == '\n')
            pieces.emplace_back();
        ASSERT_EQ(linesOf(appended), pieces);
    }
}

// One lone CR or LF among CR LF lines, at every place relative to the
// blocks the loader scans, must still become CR LF when saved.
TEST(line_list_test, notices_a_single_lone_break_anywhere_among_cr_lf_lines)
{
    ScratchFolder dir{ScratchFolder::Current};
    for (const std::string lone : {"\r", "\n"}) {
        // With "a" and CR LF in front, the lone break stands at offsets 3 to 202, one byte further
        // each round.
        for (std::size_t at = 0; at < 200; ++at) {
            SCOPED_TRACE(::testing::PrintToString(lone) + " at " + std::to_string(at));
            const std::string head(at, 'x');
            writeBytes(dir / "in.txt", "a\r\n" + head + lone + "y\r\nz\r\n");
            LineList list;
            list.loadFromFile("in.txt");
            ASSERT_THAT(linesOf(list), ElementsAre("a", head, "y", "z"));
            list.saveToFile("out.txt");
            ASSERT_EQ(readBytes(dir / "out.txt"), "a\r\n" + head + "\r\ny\r\nz\r\n");

            // As the very last byte of the file.
            writeBytes(dir / "in.txt", "a\r\n" + head + lone);
            // A CR in the last byte has no byte after it to look at, so it must be settled as a
            // break of its own when the file ends. Loading into the same list replaces the lines
            // of the first load.
            list.loadFromFile("in.txt");
            ASSERT_THAT(linesOf(list), ElementsAre("a", head));
            list.saveToFile("out.txt");
            ASSERT_EQ(readBytes(dir / "out.txt"), "a\r\n" + head + "\r\n");
        }
    }
}

TEST(line_list_test, joins_a_cr_lf_pair_that_two_reads_split)
{
    // The loader reads a power of two at a time; put the CR last in a read.
    ScratchFolder dir{ScratchFolder::Current};
    // With 524,287 or 1,048,575 letters in front, the CR is the last byte of the first 512 KiB or
    // 1 MiB and the LF the first byte after it. A loader that forgot the CR between reads would
    // take the LF for another break and report three lines instead of two.
    for (const std::size_t length : {(std::size_t{1} << 19) - 1, (std::size_t{1} << 20) - 1}) {
        SCOPED_TRACE(length);
        const std::string longLine(length, 'x');
        writeBytes(dir / "in.txt", longLine + "\r\nB\r\n");
        LineList list;
        list.loadFromFile("in.txt");
        ASSERT_EQ(list.size(), 2u);
        EXPECT_EQ(list.line(0), longLine);
        EXPECT_EQ(list.line(1), "B");
        EXPECT_EQ(list.longestLine(), longLine.size());
        list.saveToFile("out.txt");
        EXPECT_EQ(readBytes(dir / "out.txt"), longLine + "\r\nB\r\n");
    }
}

// Lines appended after a load end in CR LF, whatever the loaded ones end in;
// a save writes CR LF after every line either way.
TEST(line_list_test, appends_after_loaded_lines_of_every_kind_of_ending)
{
    struct Case {
        std::string file;
        std::vector<std::string> appended;
        std::vector<std::string> lines;
        std::size_t longest;
        std::string saved;
    };
    // "A" without a break at its end must not run into the appended text: the result is A and BB,
    // not ABB. An empty append is a line of its own, although an empty file has none, and "C\rD"
    // becomes two lines.
    const Case cases[] = {
        {"A\r\n", {"BB"}, {"A", "BB"}, 2, "A\r\nBB\r\n"},
        {"A", {"BB"}, {"A", "BB"}, 2, "A\r\nBB\r\n"},
        {"AAA\r", {"", "B"}, {"AAA", "", "B"}, 3, "AAA\r\n\r\nB\r\n"},
        {"A\n", {"B"}, {"A", "B"}, 1, "A\r\nB\r\n"},
        {"A\r\nB\n", {"C\rD"}, {"A", "B", "C", "D"}, 1, "A\r\nB\r\nC\r\nD\r\n"},
        {"", {"", ""}, {"", ""}, 0, "\r\n\r\n"},
    };
    ScratchFolder dir{ScratchFolder::Current};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.file));
        writeBytes(dir / "in.txt", c.file);
        LineList list;
        list.loadFromFile("in.txt");
        for (const std::string& line : c.appended)
            list.append(line);
        EXPECT_THAT(linesOf(list), ElementsAreArray(c.lines));
        EXPECT_EQ(list.longestLine(), c.longest);
        list.saveToFile("out.txt");
        EXPECT_EQ(readBytes(dir / "out.txt"), c.saved);
        // Known once measured, and kept up to date by appends.
        list.append(std::string(c.longest + 1, 'z'));
        // The call before the append may have stored the length; a stored value that the append
        // did not raise would still be c.longest.
        EXPECT_EQ(list.longestLine(), c.longest + 1);
    }
}

#ifndef _WIN32
TEST(line_list_test, reads_a_pipe_whose_size_it_cannot_know_beforehand)
{
    // The buffer starts from the size the file claims (0 here) and must grow
    // while lines are split in place.
    ScratchFolder dir{ScratchFolder::Current};
    ASSERT_EQ(::mkfifo("pipe", 0600), 0);
    std::string text;
    std::vector<std::string> expected;
    for (int i = 0; i < 300000; ++i) {
        expected.push_back("  " + std::to_string(i));
        text += expected.back() + "\r\n";
    }
    // Opening a pipe for reading waits until someone opens it for writing, so the writer has to
    // run beside the loader, in a process of its own.
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    // The child leaves through _exit, so it runs none of the exit handlers it inherited from the
    // test program and does not flush its copies of the output buffers.
    if (writer == 0) {
        const int fd = ::open("pipe", O_WRONLY);
        std::size_t done = 0;
        while (fd >= 0 && done < text.size()) {
            // At most 7000 bytes go out at a time, which is no power of two and no multiple of a
            // line's length, so pieces end inside lines and between CR and LF.
            const ssize_t n = ::write(fd, text.data() + done, std::min<std::size_t>(text.size() - done, 7000));
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        ::_exit(done == text.size() ? 0 : 1);
    }
    LineList list;
    list.loadFromFile("pipe");
    int status = 0;
    ::waitpid(writer, &status, 0);
    // Status 0 means that the pipe took the whole text. If the loader closed its end too early,
    // SIGPIPE could kill the writer, and WIFEXITED would then be false.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(linesOf(list), expected);
}

#endif

TEST(line_list_test, recognises_marks_and_writes_them_back)
{
    struct Case {
        const char* name;
        std::string file;
        TextEncoding encoding;
        bool mark;
        // Given as the list holds them, in UTF-8 and without the mark: Б is U+0411, the bytes D0
        // 91, whichever encoding the file has.
        std::vector<std::string> lines;
        std::string saved;
    };
    // The mark alone decides the encoding. Part of a mark is ordinary text: EF BB followed by CR
    // stays in the line as two bytes, and the file counts as unmarked. A file that is only a mark
    // has no lines, and a save writes just the mark again.
    const Case cases[] = {
        {"utf-8 with mark",
         Utf8Mark + "A\r\n\xD0\x91",
         TextEncoding::Utf8WithMark,
         true,
         {"A", "\xD0\x91"},
         Utf8Mark + "A\r\n\xD0\x91\r\n"},
        {"utf-16 le",
         Utf16LEMark + utf16(u"A\r\nБ\n\rC", false),
         TextEncoding::Utf16LE,
         true,
         {"A", "\xD0\x91", "", "C"},
         Utf16LEMark + utf16(u"A\r\nБ\r\n\r\nC\r\n", false)},
        {"utf-16 be",
         Utf16BEMark + utf16(u"A\r\nБ\r\n", true),
         TextEncoding::Utf16BE,
         true,
         {"A", "\xD0\x91"},
         Utf16BEMark + utf16(u"A\r\nБ\r\n", true)},
        {"utf-16 le, mark alone", Utf16LEMark, TextEncoding::Utf16LE, true, {}, Utf16LEMark},
        {"utf-8 mark alone", Utf8Mark, TextEncoding::Utf8WithMark, true, {}, Utf8Mark},
        {"half a utf-8 mark", "\xEF\xBB\r\n", TextEncoding::Utf8, false, {"\xEF\xBB"}, "\xEF\xBB\r\n"},
        {"one byte of a utf-16 mark", "\xFE", TextEncoding::Utf8, false, {"\xFE"}, "\xFE\r\n"},
        {"utf-16 le, one unit",
         withNul("\xFF\xFE\x41\x00"),
         TextEncoding::Utf16LE,
         true,
         {"A"},
         Utf16LEMark + utf16(u"A\r\n", false)},
    };
    ScratchFolder dir{ScratchFolder::Current};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(dir / "in.txt", c.file);
        LineList list;
        list.loadFromFile("in.txt");
        EXPECT_EQ(list.encoding(), c.encoding);
        EXPECT_EQ(list.hasMark(), c.mark);
        EXPECT_THAT(linesOf(list), ElementsAreArray(c.lines));
        list.saveToFile("out.txt");
        EXPECT_EQ(readBytes(dir / "out.txt"), c.saved);
    }
}

TEST(line_list_test, takes_encoding_and_mark_from_the_last_load_only)
{
    ScratchFolder dir{ScratchFolder::Current};
    writeBytes(dir / "marked.txt", Utf8Mark + "A\r\n");
    writeBytes(dir / "plain.txt", "B\n");
    LineList list;
    list.loadFromFile("marked.txt");
    list.saveToFile("copy1.txt");
    EXPECT_EQ(readBytes(dir / "copy1.txt"), Utf8Mark + "A\r\n");

    // The second load has to forget the mark of the first, or copy2.txt would begin with it.
    list.loadFromFile("plain.txt");
    list.saveToFile("copy2.txt");
    EXPECT_EQ(readBytes(dir / "copy2.txt"), "B\r\n");
}

TEST(line_list_test, keeps_encoding_and_mark_through_clear_and_append)
{
    const std::vector<std::string> points = {"4", "1   512.250   -37.500     7.100", "2   1.0 2.0 3.0",
                                             "3   4.0 5.0 6.0", "4   7.0 8.0 9.0"};
    std::string utf8Text;
    std::u16string utf16Text;
    for (const auto& point : points) {
        utf8Text += point + "\r\n";
        // Widening char by char is right only because these lines are plain ASCII; letters beyond
        // that would need a real conversion.
        utf16Text += std::u16string(point.begin(), point.end()) + u"\r\n";
    }
    ScratchFolder dir{ScratchFolder::Current};

    // A list that was never loaded saves as UTF-8 without a mark, and clearing it while empty
    // changes nothing.
    LineList fresh;
    fresh.clear();
    for (const auto& point : points)
        fresh.append(point);
    fresh.saveToFile("fresh.txt");
    EXPECT_EQ(readBytes(dir / "fresh.txt"), utf8Text);

    writeBytes(dir / "wide.txt", Utf16BEMark + utf16(u"Заголовок\r\n", true));
    LineList list;
    list.loadFromFile("wide.txt");
    // clear drops the lines but not the encoding and mark, so the UTF-8 lines appended next are
    // turned into big-endian UTF-16 by the save.
    list.clear();
    EXPECT_TRUE(list.empty());
    for (const auto& point : points)
        list.append(point);
    EXPECT_EQ(list.encoding(), TextEncoding::Utf16BE);
    EXPECT_TRUE(list.hasMark());
    list.saveToFile("wide-out.txt");
    EXPECT_EQ(readBytes(dir / "wide-out.txt"), Utf16BEMark + utf16(utf16Text, true));
}

TEST(line_list_test, keeps_unpaired_surrogates_and_nul_of_utf16_files)
{
    struct Case {
        const char* name;
        // The literals below are cut where a hex digit follows an escape: "\xD800A" in one piece
        // would be read as a single, longer escape.
        std::u16string units;
        std::vector<std::string> lines;
        std::u16string saved;
    };
    // A proper pair becomes one four-byte sequence: D83D DE00 is U+1F600, F0 9F 98 80. A lone
    // surrogate is kept in three bytes, D800 as ED A0 80, which strict UTF-8 forbids but which
    // lets a save write the same unit again. A break keeps two halves apart: D800, LF, DC00 stays
    // two lines and is not joined into one character.
    const Case cases[] = {
        {"pair, lone high, lone low",
         u"\xD83D\xDE00|\xD800"
         u"A\xDC00\r\n",
         {"\xF0\x9F\x98\x80|\xED\xA0\x80"
          "A\xED\xB0\x80"},
         u"\xD83D\xDE00|\xD800"
         u"A\xDC00\r\n"},
        {"high surrogate at the very end", u"A\xDBFF", {"A\xED\xAF\xBF"}, u"A\xDBFF\r\n"},
        {"high surrogate before a line end",
         u"\xD800\n\xDC00",
         {"\xED\xA0\x80", "\xED\xB0\x80"},
         u"\xD800\r\n\xDC00\r\n"},
        {"nul units", std::u16string(u"A\0B\r\n", 5), {std::string("A\0B", 3)}, std::u16string(u"A\0B\r\n", 5)},
    };
    ScratchFolder dir{ScratchFolder::Current};
    for (const bool bigEndian : {false, true}) {
        const std::string& mark = bigEndian ? Utf16BEMark : Utf16LEMark;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (bigEndian ? ", big-endian" : ", little-endian"));
            writeBytes(dir / "in.txt", mark + utf16(c.units, bigEndian));
            LineList list;
            list.loadFromFile("in.txt");
            EXPECT_THAT(linesOf(list), ElementsAreArray(c.lines));
            list.saveToFile("out.txt");
            EXPECT_EQ(readBytes(dir / "out.txt"), mark + utf16(c.saved, bigEndian));
        }
    }
}

TEST(line_list_test, shows_an_odd_last_byte_of_utf16_as_a_replacement_character)
{
    ScratchFolder dir{ScratchFolder::Current};
    // The "C" is a single byte, half a unit. It joins the last line as one U+FFFD, EF BF BD in
    // UTF-8, and a save writes that as a whole unit, so the new file has an even length again.
    writeBytes(dir / "in.txt", Utf16LEMark + utf16(u"A\r\nB", false) + "C");
    LineList list;
    list.loadFromFile("in.txt");
    EXPECT_THAT(linesOf(list), ElementsAre("A", "B\xEF\xBF\xBD"));
    list.saveToFile("out.txt");
    EXPECT_EQ(readBytes(dir / "out.txt"), Utf16LEMark + utf16(u"A\r\nB\xFFFD\r\n", false));
}

TEST(line_list_test, writes_bytes_that_are_no_utf8_as_replacement_characters_in_utf16)
{
    ScratchFolder dir{ScratchFolder::Current};
    // Loading a mark with nothing after it gives an empty list that will be saved as UTF-16, which
    // is the state this test needs.
    writeBytes(dir / "in.txt", Utf16LEMark);
    LineList list;
    list.loadFromFile("in.txt");
    // clang-format off
    list.append("\xC0\xAF" "x\xE2\x82" "y\xF4\x90\x80\x80" "z\xED\xA0\x80");
    // clang-format on
    list.saveToFile("out.txt");
    // Bytes that form no character are replaced one by one: C0 AF gives two, the cut-off E2 82
    // two, and F4 90 80 80, which lies above U+10FFFF, four. ED A0 80 is the exception: it is how
    // a lone surrogate is held, so it goes back to D800.
    EXPECT_EQ(readBytes(dir / "out.txt"),
              Utf16LEMark + utf16(u"\xFFFD\xFFFDx\xFFFD\xFFFDy\xFFFD\xFFFD\xFFFD\xFFFDz\xD800\r\n", false));
}

TEST(line_list_test, round_trips_long_utf16_files_whose_units_straddle_reads)
{
    // Several MiB with surrogate pairs everywhere, so that pairs, units and
    // CR LF pairs fall across the loader's read boundaries.
    std::u16string units;
    std::vector<std::string> expected;
    for (int i = 0; units.size() < 3 * 1024 * 1024; ++i) {
        // A line takes 11 to 17 units: six for the word and its space, one digit, two for U+1F4CD,
        // none to six ё, then CR LF. With lengths that vary like this, read boundaries meet the
        // lines at different places.
        const std::u16string number = std::u16string(u"Точка ") + char16_t(u'0' + i % 10);
        units += number + u"\xD83D\xDCCD" + std::u16string(i % 7, u'ё') + u"\r\n";
        expected.push_back("\xD0\xA2\xD0\xBE\xD1\x87\xD0\xBA\xD0\xB0 " + std::string(1, char('0' + i % 10))
                           + "\xF0\x9F\x93\x8D");
        for (int k = 0; k < i % 7; ++k)
            expected.back() += "\xD1\x91";
    }
    ScratchFolder dir{ScratchFolder::Current};
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        const std::string file = (bigEndian ? Utf16BEMark : Utf16LEMark) + utf16(units, bigEndian);
        writeBytes(dir / "in.txt", file);
        LineList list;
        list.loadFromFile("in.txt");
        ASSERT_EQ(list.size(), expected.size());
        EXPECT_EQ(linesOf(list), expected);
        list.saveToFile("out.txt");
        // The text has CR LF breaks only, so the save must give back the very bytes that were
        // loaded. EXPECT_TRUE keeps a mismatch from printing them all.
        EXPECT_TRUE(readBytes(dir / "out.txt") == file);
    }
}

TEST(line_list_test, passes_bytes_that_are_no_utf8_through_unchanged)
{
    struct Case {
        const char* name;
        std::string file;
    };
    // Without a mark the bytes need not be valid UTF-8 and come back as they were. A save changes
    // nothing but breaks, and these files end each line in CR LF, so each one is also its own
    // expected result.
    const Case cases[] = {
        // "Точка 1 512.25" and "Пункт" in Windows-1251.
        {"windows-1251", "\xD2\xEE\xF7\xEA\xE0 1 512.25\r\n\xCF\xF3\xED\xEA\xF2\r\n"},
        {"invalid utf-8 and nul", withNul("A\0\xC3(\xED\xA0\x80\xF8\x88\x80\x80\x80\r\n\x80\xBF\0\r\n\xF4\x90\r\n")},
        {"valid utf-8", "\xD0\xA2\xD0\xBE\xD1\x87\xD0\xBA\xD0\xB0 \xF0\x9F\x93\x8D\r\n"},
    };
    ScratchFolder dir{ScratchFolder::Current};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(dir / "in.txt", c.file);
        LineList list;
        list.loadFromFile("in.txt");
        EXPECT_EQ(list.encoding(), TextEncoding::Utf8);
        list.saveToFile("out.txt");
        EXPECT_EQ(readBytes(dir / "out.txt"), c.file);
    }
}

TEST(line_list_test, fails_to_load_a_missing_file_and_keeps_what_it_had)
{
    ScratchFolder dir{ScratchFolder::Current};
    writeBytes(dir / "wide.txt", Utf16LEMark + utf16(u"A\r\nB\r\n", false));
    fs::create_directory(dir / "folder");
    struct Case {
        std::string name;
        int err;
    };
#ifndef _WIN32
    // Opening for reading gives ENOENT for a missing file and a missing folder alike. On Linux a
    // folder can be opened, and only reading it fails with EISDIR; that too has to arrive as
    // EFOpenError.
    const Case cases[] = {
        {"missing.txt", ENOENT}, {"no-such-folder/missing.txt", ENOENT}, {"", ENOENT}, {"folder", EISDIR},
        {"wide.txt/x", ENOTDIR},
    };
#else
    const Case cases[] = {
        {"missing.txt", ERROR_FILE_NOT_FOUND},
        {"no-such-folder/missing.txt", ERROR_PATH_NOT_FOUND},
        {"", ERROR_PATH_NOT_FOUND},
        {"folder", ERROR_ACCESS_DENIED},
        {"wide.txt/x", ERROR_PATH_NOT_FOUND},
    };
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineList list;
        // Loaded first, so there are lines, an encoding other than the default and a mark that a
        // failing load could destroy.
        list.loadFromFile("wide.txt");
        EXPECT_THAT([&] { list.loadFromFile(c.name); }, ThrowsMessage<EFOpenError>(StrEq(openMessage(c.name, c.err))));
        // A load that emptied the list or reset its encoding before it was sure of the file would
        // fail here.
        EXPECT_THAT(linesOf(list), ElementsAre("A", "B"));
        EXPECT_EQ(list.encoding(), TextEncoding::Utf16LE);
        EXPECT_TRUE(list.hasMark());
    }
}

#ifndef _WIN32
TEST(line_list_test, fails_to_load_a_file_it_may_not_read)
{
    ScratchFolder dir{ScratchFolder::Current};
    // The child runs as another user and must be able to enter the folder, so that only the file's
    // own bits can refuse it.
    openToEveryone(dir.path());
    writeBytes(dir / "secret.txt", "A\r\n");
    fs::permissions(dir / "secret.txt", fs::perms::owner_read | fs::perms::owner_write);
    const std::string name = (dir / "secret.txt").string();
    const auto result = runInChild([&] {
        LineList list;
        list.loadFromFile(name);
    });
    EXPECT_EQ(result.describe(), describeThrown("EFOpenError", openMessage(name, EACCES)));
}

#endif

TEST(line_list_test, finds_every_line_by_index)
{
    // Lengths 0 to 96 in an irregular order, so that index strides fall on
    // every kind of line; appended lines continue a loaded index.
    std::vector<std::string> reference;
    std::string file;
    for (int i = 0; i < 5000; ++i) {
        // 37 and 97 share no factor, so 97 lines in a row take each length from 0 to 96 once, in
        // the order 0, 37, 74, 14 and so on.
        reference.push_back(std::string((i * 37) % 97, char('a' + i % 26)));
        // One or two bytes of break in turn, so the start of a line cannot be worked out from text
        // lengths and a fixed break size.
        file += reference.back() + (i % 3 == 0 ? "\n" : "\r\n");
    }
    ScratchFolder dir{ScratchFolder::Current};
    writeBytes(dir / "in.txt", file);
    LineList list;
    list.loadFromFile("in.txt");
    for (int i = 0; i < 300; ++i) {
        reference.push_back(std::string(i % 130, 'z'));
        list.append(reference.back());
    }
    ASSERT_EQ(list.size(), reference.size());
    for (std::size_t i = 0; i < reference.size(); ++i)
        ASSERT_EQ(list.line(i), reference[i]) << "line " << i;
    // The test in the loop head compares first and then counts down, so the body sees the last
    // index down to 0 and the unsigned counter ends the loop instead of wrapping into it.
    for (std::size_t i = reference.size(); i-- != 0;)
        ASSERT_EQ(list.line(i), reference[i]) << "line " << i;
    std::mt19937 random(7);
    // Even rounds jump anywhere; odd ones stay within 69 lines of a start that moves on by one
    // each time, so k = 2001 asks for a line from 1000 to 1069. A position remembered between
    // calls has to survive both.
    for (int k = 0; k < 20000; ++k) {
        // Near the last one found, and anywhere.
        const std::size_t i = k % 2 == 0 ? random() % reference.size()
                                         : std::min(reference.size() - 1, std::size_t(k / 2 % 5000) + random() % 70);
        ASSERT_EQ(list.line(i), reference[i]) << "line " << i;
    }
    // The loaded lines reach only 96 bytes; 129 comes from the appended ones, at i = 129 and again
    // at i = 259.
    EXPECT_EQ(list.longestLine(), 129u);
    EXPECT_THROW((void)list.line(reference.size()), std::out_of_range);

    std::vector<std::string> visited;
    list.forEachLine([&](std::string_view line) { visited.emplace_back(line); });
    EXPECT_EQ(visited, reference);

    // The copy must have its own text: clearing the original may not touch it.
    const LineList copy = list;
    list.clear();
    EXPECT_EQ(copy.size(), reference.size());
    EXPECT_EQ(copy.line(reference.size() - 1), reference.back());
    EXPECT_EQ(list.size(), 0u);
    EXPECT_EQ(list.longestLine(), 0u);
    EXPECT_THROW((void)list.line(0), std::out_of_range);
}

TEST(line_list_test, splits_appended_text_that_holds_line_breaks)
{
    LineList list;
    list.append("");
    list.append("A\r\nB\rC\nD");
    list.append("E\r\n");
    // The empty append gives one line, the second four, and "E\r\n" two, because the empty piece
    // after its break counts as a line.
    EXPECT_THAT(linesOf(list), ElementsAre("", "A", "B", "C", "D", "E", ""));
}

TEST(line_list_test, appends_its_own_lines_while_its_buffer_grows)
{
    LineList list;
    list.append("0123456789abcdefghij");
    // The text passed in lies in the list's own buffer. When an append has to move that buffer,
    // the bytes must be copied before the old place is given up. Growing from 20 bytes to more
    // than 40,000 makes that happen along the way.
    for (int i = 0; i < 2000; ++i)
        list.append(list.line(list.size() / 2));
    ASSERT_EQ(list.size(), 2001u);
    for (std::size_t i = 0; i < list.size(); ++i)
        ASSERT_EQ(list.line(i), "0123456789abcdefghij") << "line " << i;
}

// A cleared list keeps its buffer for the next fill, and buffers of some
// megabytes move between malloc and mappings of their own as they grow and
// shrink; no line may be lost or left over on the way.
TEST(line_list_test, refills_a_cleared_list_of_any_size_with_exactly_the_new_lines)
{
    ScratchFolder dir{ScratchFolder::Current};
    const auto numbered = [](const char* prefix, int count) {
        std::vector<std::string> lines;
        for (int i = 0; i < count; ++i)
            lines.push_back(prefix + std::to_string(i));
        return lines;
    };
    const auto write = [](const std::string& name, const std::vector<std::string>& lines) {
        std::string bytes;
        for (const std::string& line : lines)
            bytes += line + "\r\n";
        writeBytes(name, bytes);
    };
    const std::vector<std::string> big = numbered("big line of a drawing ", 300000);  // ~9 MB
    const std::vector<std::string> small = numbered("small ", 1000);
    const std::vector<std::string> bigger = numbered("a bigger line of a drawing ", 600000);  // ~20 MB
    write("big.txt", big);
    write("small.txt", small);
    write("bigger.txt", bigger);

    LineList list;
    list.loadFromFile("big.txt");
    EXPECT_EQ(linesOf(list), big);
    list.clear();
    // A thousand lines go in where 300,000 were, so old text counted by mistake would show up as
    // extra or wrong lines.
    list.loadFromFile("small.txt");
    EXPECT_EQ(linesOf(list), small);
    list.clear();
    // The same lines as the first load, this time one by one, so the buffer grows through append
    // and not through the loader.
    for (const std::string& line : big)
        list.append(line);
    EXPECT_EQ(linesOf(list), big);
    list.clear();
    list.loadFromFile("bigger.txt");
    EXPECT_EQ(linesOf(list), bigger);
    // The temporary copy is made while the list is at its largest and is compared in full, so
    // copying is checked at this size too.
    EXPECT_EQ(linesOf(LineList(list)), bigger);
    list.clear();
    // The old text may still lie in the kept buffer, but a failed load must not bring it back: the
    // list stays as empty as clear left it.
    EXPECT_THROW(list.loadFromFile("missing.txt"), EFOpenError);
    EXPECT_TRUE(list.empty());
    EXPECT_THAT(linesOf(list), IsEmpty());
    list.loadFromFile("big.txt");
    EXPECT_EQ(linesOf(list), big);
    // The largest step down, from 300,000 lines to a single appended one.
    list.clear();
    list.append("one");
    EXPECT_THAT(linesOf(list), ElementsAre("one"));
}

}  // namespace
}  // namespace korvala
