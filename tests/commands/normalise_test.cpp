/*
 * Runs the normalise command inside the test process on small point files and compares the
 * resulting bytes, log lines, button states and events with literal expectations. The fixture
 * writes a source into a scratch folder, chooses it in a recording window, runs the command and
 * reads the files back. A full run reads the source, makes the backup, builds the working list
 * through intermediate files, shows it and saves it over the source; the failing cases check how
 * far that got. Loops over cases share one folder but start with a new window, since log and
 * events would otherwise add up. Two further suites test the cutting of names by itself, and
 * compare runs with and without a log.
 */
#include "codes/code_table.h"
#include "codes/code_warnings.h"
#include "commands/commands.h"
#include "points/file_names.h"
#include "points/normalisation.h"
#include "points/working_file.h"
#include "tests/support/encodings.h"
#include "tests/support/files.h"
#include "tests/support/recording_window.h"
#include "tests/support/sample_points.h"
#include "tests/support/scratch_folder.h"
#include "textio/errors.h"
#include "textio/separators.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <tuple>

namespace korvala {
namespace {

using korvala::testing::fileExists;
using korvala::testing::readBytes;
using korvala::testing::RecordingWindow;
using korvala::testing::SampleSource;
using korvala::testing::SampleWorking;
using korvala::testing::ScratchFolder;
using korvala::testing::writeBytes;
using ::testing::ElementsAre;

// Holds one folder and one window for a test. Files of an earlier case stay in the folder and must
// be overwritten by the next one, which the byte comparisons would reveal if it failed to happen.
class normalise_test : public ::testing::Test {
protected:
    // The working files have fixed names and go to the current directory, so the scratch folder
    // has to be that directory while the command runs in this process.
    ScratchFolder dir{ScratchFolder::Current};
    RecordingWindow window;

    // Writes the source, chooses it and presses "Упорядочить".
    void normaliseSource(const std::string& sourceBytes)
    {
        // Overwrites whatever the source holds, including a list saved by an earlier run. Errors
        // of the command pass through to the caller, which is what the tests for refused lines
        // rely on.
        writeBytes(dir / "pts.txt", sourceBytes);
        window.sourceName = (dir / "pts.txt").string();
        korvala::normalise(window);
    }
    std::string working() const { return readBytes(dir / file_names::WorkingPoints); }
    std::string source() const { return readBytes(dir / "pts.txt"); }
    // The working file's point lines, without the count line.
    std::string pointLines() const
    {
        const std::string all = working();
        // Skips the first line end as well: in "     1\r\n" it is found at 6, so the points start
        // at 8. This relies on the count line being there, which holds even when the first point
        // is refused.
        return all.substr(all.find("\r\n") + 2);
    }
};

TEST_F(normalise_test, turns_the_sample_into_the_working_file_and_saves_it_over_the_source)
{
    normaliseSource(SampleSource);
    EXPECT_EQ(working(), SampleWorking);
    EXPECT_EQ(source(), SampleWorking);
    EXPECT_EQ(readBytes(dir / "pts.txt.bak"), SampleSource);
    EXPECT_FALSE(fileExists(dir / file_names::LineCopy));
    EXPECT_FALSE(fileExists(dir / file_names::ReversedWords));
    std::vector<std::string> shown = korvala::testing::SampleWorkingLines;
    // The blank line and the total belong to the log alone; the file saved over the source has to
    // equal SampleWorking without them.
    shown.insert(shown.end(), {"", "- Всего пунктов: 4"});
    EXPECT_EQ(window.logText(), shown);
    EXPECT_TRUE(window.isEnabled(Command::Normalise));
    EXPECT_TRUE(window.isEnabled(Command::ExportDrawing));
    EXPECT_TRUE(window.isEnabled(Command::Exit));
    EXPECT_TRUE(window.eventsStartingWith("message").empty());
}

struct PointLineCase {
    const char* what;
    std::string sourceLine;
    std::string workingLine;  // empty: the line is refused with "Invalid input"
};

TEST_F(normalise_test, writes_each_kind_of_point_line_as_expected)
{
    // Names are right-aligned in 8 characters, X in 11, Y in 12 and Z in 8, with three decimals.
    // 1234567.891 fills the 11 of X completely, so an extra blank is put before it and the line
    // grows by one; the same happens to 1234.500 in Z. The last three words are the coordinates
    // and all before them is the name: "pp1 1 2 3 7" gives the name "pp1 1". A tie goes up, 1.0005
    // to 1.001, and -0.0004 keeps its sign as -0.000.
    const PointLineCase cases[] = {
        {"plain point", "pp1111 116392.604 -3861.314 218.761", "  pp1111 116392.604   -3861.314 218.761"},
        {"name of two words keeps its order", "Point A 10 20 30", " Point A     10.000      20.000  30.000"},
        {"long name cut to 8 bytes", "LongPointName 1 2 3", "LongPoin      1.000       2.000   3.000"},
        {"no name", "1 2 3", "              1.000       2.000   3.000"},
        {"comma in the name", "pp1, 1 2 3", "    pp1,      1.000       2.000   3.000"},
        {"the last three words count", "pp1 1 2 3 7", "   pp1 1      2.000       3.000   7.000"},
        {"quoted name loses its closing quote in the cut", "\"Point A\" 1 2 3",
         "\"Point A      1.000       2.000   3.000"},
        {"rounding to three decimals", "r 0.0005 -0.0004 1.0005", "       r      0.001      -0.000   1.001"},
        {"a 7-digit grid coordinate keeps a blank before it", "g 1234567.891 7654321.123 1234.5",
         "       g 1234567.891 7654321.123 1234.500"},
        {"exponent and plus sign", "p 1.5e2 +2 3", "       p    150.000       2.000   3.000"},
        {"more digits than a short decimal holds", "p 1234567890.123456 2 3",
         "       p 1234567890.123       2.000   3.000"},
        {"comma is no decimal point", "pp1 1,5 2 3", ""},
        {"letters glued to a number", "pp1 1.5abc 2 3", ""},
        {"a number short", "pp1 1 2", ""},
        {"two numbers only", "1 2", ""},
        {"one number only", "7", ""},
        {"infinity", "p inf 2 3", ""},
        {"not a number", "p 1 NaN 3", ""},
        {"a dash for a missing elevation", "B2 100 200 -", ""},
        {"a plus sign alone as the elevation", "B2 100 200 +", ""},
        {"a sign alone as X", "p - 2 3", ""},
        {"a sign alone as Y", "p 1 + 3", ""},
        {"a point alone reads as zero", "p . -. 3", "       p      0.000      -0.000   3.000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingWindow fresh;
        window = fresh;
        // The first line is taken as a header and not read as a point, so the line under test
        // comes second and the expected count is 1.
        const std::string sourceBytes = "header\r\n" + c.sourceLine + "\r\n";
        if (c.workingLine.empty()) {
            EXPECT_THAT([&] { normaliseSource(sourceBytes); },
                        ::testing::ThrowsMessage<EInOutError>(::testing::StrEq("Invalid input")));
            EXPECT_EQ(source(), sourceBytes);
            // The count is written before the coordinates are converted. A refused point is
            // therefore still counted, and the working file ends up with its count line and
            // nothing after it.
            EXPECT_EQ(working(), "     1\r\n");
        } else {
            normaliseSource(sourceBytes);
            EXPECT_EQ(pointLines(), c.workingLine + "\r\n");
        }
    }
}

// Quotes take the other path of the word reversal, twice: the name goes
// through it when the line is reversed and again when it is turned back.
TEST_F(normalise_test, names_with_quotes_keep_one_form_from_the_list_to_the_drawing)
{
    const std::string sourceBytes =
        "h\r\np\"q 1 2 3\r\n\"A \"\"B\"\"\" 1 2 3\r\n\"Point A\" 1 2 3\r\nx \"y z\" 1 2 3\r\n";
    // A quote inside a bare word makes the whole word come out quoted with the inner quote
    // doubled: p"q becomes "p""q", 6 characters, padded to 8. The second name is 9 characters long
    // and the third too, so both lose their last quote to the cut; the fourth has 7 and gets one
    // blank.
    const std::vector<std::string> fields = {"  \"p\"\"q\"", "\"A \"\"B\"\"", "\"Point A", " x \"y z\""};
    normaliseSource(sourceBytes);
    const std::vector<std::string> list = korvala::testing::linesOf(working());
    ASSERT_EQ(list.size(), fields.size() + 1);
    for (std::size_t k = 0; k < fields.size(); ++k)
        EXPECT_EQ(list[k + 1], fields[k] + "      1.000       2.000   3.000");
    exportDrawing(window);
    const std::vector<std::string> drawing = korvala::testing::linesOf(readBytes(dir / "pts.txt.dxf"));
    // A fixed part of 154 lines plus 46 for every point, so 338 lines for these four. Checking the
    // size first keeps the index below within the drawing and valid for this layout.
    ASSERT_EQ(drawing.size(), 154u + 46u * fields.size());
    // The labels come after 151 fixed lines and 14 lines a point, and take 16 lines each with the
    // text at offset 14. With four points the names are at 221, 237, 253 and 269. They are
    // compared with the list's cut form, not with the spelling in the source.
    for (std::size_t k = 0; k < fields.size(); ++k)
        EXPECT_EQ(drawing[151 + 14 * fields.size() + 16 * k + 14], " " + std::string(stripSeparators(fields[k])));
}

TEST_F(normalise_test, counts_only_point_lines_after_the_header)
{
    // CRLF, LF and a lone CR all end a line, and blank lines do not count. The first line is
    // dropped even when it looks like a point, as in "a 1 2 3" before "b 4 5 6". A 0x1a byte ends
    // the text, so point d is lost; its literal is split because the hex escape would otherwise
    // swallow the letter d.
    const std::pair<std::string, std::string> cases[] = {
        {"", "     0\r\n"},
        {"header only", "     0\r\n"},
        {"h\r\n\r\n  \t \r\n", "     0\r\n"},
        {"h\n\na 1 2 3\n   \nb 4 5 6",
         "     2\r\n       a      1.000       2.000   3.000\r\n       b      4.000       5.000   6.000\r\n"},
        {"h\ra 1 2 3\rb 4 5 6\r",
         "     2\r\n       a      1.000       2.000   3.000\r\n       b      4.000       5.000   6.000\r\n"},
        {"a 1 2 3\r\nb 4 5 6\r\n", "     1\r\n       b      4.000       5.000   6.000\r\n"},
        {"h\r\nc 1 2 3\x1a"
         "d 4 5 6\r\n",
         "     1\r\n       c      1.000       2.000   3.000\r\n"},
    };
    for (const auto& [sourceBytes, expected] : cases) {
        SCOPED_TRACE(sourceBytes);
        window = RecordingWindow();
        normaliseSource(sourceBytes);
        EXPECT_EQ(working(), expected);
        // The count line is five blanks and the number, so "     2\r\n", with its line end at 6,
        // gives one character from position 5: "2". The log must name the same total as the file.
        const std::string total = "- Всего пунктов: " + std::string(expected.substr(5, expected.find('\r') - 5));
        EXPECT_EQ(window.logText().back(), total);
    }
}

TEST_F(normalise_test, a_bad_coordinate_on_the_third_point_keeps_the_first_two_and_the_source)
{
    const std::string sourceBytes = "3\r\na 1 2 3\r\nb 4 5 6\r\nc 7 x 9\r\nd 1 1 1\r\n";
    EXPECT_THAT([&] { normaliseSource(sourceBytes); },
                ::testing::ThrowsMessage<EInOutError>(::testing::StrEq("Invalid input")));
    // The count comes from an earlier pass over all lines and stays 4, although the conversion
    // stops at the third point and only two are written.
    EXPECT_EQ(working(),
              "     4\r\n       a      1.000       2.000   3.000\r\n       b      4.000       5.000   6.000\r\n");
    EXPECT_EQ(source(), sourceBytes);
    // The intermediate files are removed on the failing path too, not just after a complete run.
    EXPECT_FALSE(fileExists(dir / file_names::LineCopy));
    EXPECT_FALSE(fileExists(dir / file_names::ReversedWords));
    EXPECT_THAT(window.logText(), ElementsAre("     4", "       a      1.000       2.000   3.000",
                                              "       b      4.000       5.000   6.000", "", "- Всего пунктов: 4"));
    // After a bad coordinate the part of the list that was written is still shown and can be
    // exported, while the save over the source is skipped. That skipped save is what keeps the
    // user's points c and d.
    EXPECT_TRUE(window.isEnabled(Command::ExportDrawing));
    EXPECT_TRUE(window.isEnabled(Command::Exit));
    EXPECT_THAT(window.events, ::testing::Not(::testing::Contains("save: " + (dir / "pts.txt").string())));
}

TEST_F(normalise_test, an_empty_name_shows_both_messages_in_order_and_touches_nothing)
{
    window.enabled = {true, true, false, true, true};
    korvala::normalise(window);
    // The first message does not end the command: a second one follows, each with its own move of
    // the focus. The exact list also rules out a load or save in between.
    EXPECT_THAT(window.events, ElementsAre("message: Необходимо выбрать файл с точками", "focus",
                                           "message: Необходимо выбрать файл MCK742", "focus"));
    EXPECT_TRUE(korvala::testing::listFolder(dir.path()).empty());
    EXPECT_FALSE(window.isEnabled(Command::ExportDrawing));
}

TEST_F(normalise_test, a_missing_source_ends_with_the_load_error_before_any_file_is_written)
{
    window.sourceName = (dir / "missing.txt").string();
    // Only the start of the message is compared, since the text after the colon is the system's
    // own reason for the failure.
    EXPECT_THAT(
        [&] { korvala::normalise(window); },
        ::testing::Throws<EFOpenError>(::testing::Property(
            &EFOpenError::message, ::testing::StartsWith("Unable to open file \"" + window.sourceName + "\": "))));
    EXPECT_TRUE(korvala::testing::listFolder(dir.path()).empty());
    EXPECT_FALSE(window.isEnabled(Command::Normalise));
}

// The second run reads the list the first saved over the file; the backup
// still holds the file as the user had it.
TEST_F(normalise_test, normalising_its_own_output_again_gives_the_same_points_and_keeps_the_backup)
{
    const std::string sourceBytes =
        "h\nPoint A 10 20 30\n\"Q R\" 1.5 2.25 -3\ng 1234567.891 7654321.123 1234.5\nПункт1 1 2 3\n";
    normaliseSource(sourceBytes);
    const std::string first = working();
    const std::string original = readBytes(dir / "pts.txt.bak");
    // The backup has CRLF where the source had bare LF: it is written from the lines that were
    // read and is no byte-for-byte copy. The words inside the lines are unchanged.
    EXPECT_EQ(original,
              "h\r\nPoint A 10 20 30\r\n\"Q R\" 1.5 2.25 -3\r\ng 1234567.891 7654321.123 1234.5\r\nПункт1 1 2 3\r\n");
    window = RecordingWindow();
    window.sourceName = (dir / "pts.txt").string();
    // Called directly because normaliseSource would write the source anew, and this run has to
    // start from the list the first one saved.
    korvala::normalise(window);
    EXPECT_EQ(working(), first);
    EXPECT_EQ(readBytes(dir / "pts.txt.bak"), original);
}

// A list of this program normalised again with a code table stays as it is;
// its codes are read by its own name field, however wide, and the warnings
// name its lines.
TEST_F(normalise_test, a_list_of_its_own_gets_the_warnings_of_its_codes)
{
    // 12 characters of UTF-8 text, wider than the usual 8. "Опора-1234" has 10 characters, so
    // reading the list with a field of 8 would cut the name and put the code in the wrong place.
    const NameField field{12, true};
    std::string list = "     4\r\n";
    list += pointLineText("Опора-1234", 10, 20, 1, "ОП", field) + "\r\n";
    list += pointLineText("B", 11, 21, 1, "ХХ", field) + "\r\n";
    list += pointLineText("C", 12, 22, 1, "БР1", field) + "\r\n";
    list += pointLineText("D", 13, 23, 1, {}, field) + "\r\n";
    std::vector<CodeTableProblem> problems;
    // The four points cover the four outcomes. ОП is in the table as a point, ХХ is not in the
    // table, БР1 is the line code БР with a number but has a single point, and D has no code and
    // causes no warning.
    window.settingsValue.codes =
        std::make_shared<const CodeTable>(readCodeTable("code;layer;line\nОП;Опоры;point\nБР;Бордюр;line\n", problems));
    ASSERT_TRUE(problems.empty());
    // A front end that reads other shapes knows lists of its own.
    const auto noFormat = [](const PointFormatQuestion&) -> std::optional<PointFormatChoice> { return {}; };
    window.formatAnswer = noFormat;
    normaliseSource(list);
    EXPECT_EQ(working(), list);
    ASSERT_EQ(window.warnings.size(), 1u);
    const CodeWarnings& codes = window.warnings[0].codes;
    ASSERT_EQ(codes.unknown.size(), 1u);
    EXPECT_EQ(codes.unknown[0].code, "ХХ");
    EXPECT_THAT(codes.unknown[0].lines, ElementsAre(2u));
    ASSERT_EQ(codes.shortLines.size(), 1u);
    EXPECT_THAT(codes.shortLines[0].lines, ElementsAre(3u));
    EXPECT_THAT(codes.shortLines[0].names, ElementsAre("C"));
    EXPECT_THAT(codes.found, ElementsAre(std::pair<std::string, std::size_t>("ОП", 1),
                                         std::pair<std::string, std::size_t>("БР", 1)));

    // Without a table, no word of codes.
    window = RecordingWindow();
    window.formatAnswer = noFormat;
    window.sourceName = (dir / "pts.txt").string();
    korvala::normalise(window);
    EXPECT_EQ(working(), list);
    EXPECT_TRUE(window.warnings.empty());
}

// The name field holds its width in characters of the list's text: bytes of
// Windows-1251, characters of UTF-8, never a cut inside one.
TEST(cut_point_name_test, cuts_to_the_fields_characters_never_inside_one)
{
    // The flag says whether the width counts characters of UTF-8 or single bytes. The same nine
    // bytes, a 1 and four pairs, lose their last byte at width 8 when counted as bytes, yet stay
    // whole as UTF-8, where they are five characters. Blanks around a name are dropped, and a name
    // shorter than the field is not padded here.
    const std::tuple<std::string, NameField, std::string> cases[] = {
        {"  pp1  ", {8, true}, "pp1"},
        {"LongPointName", {8, false}, "LongPoin"},
        {"LongPointName", {8, true}, "LongPoin"},
        {"ПунктА1", {8, true}, "ПунктА1"},     // 7 letters, 13 bytes of UTF-8: whole
        {"Колодец12", {8, true}, "Колодец1"},  // 9 letters: 8 of them
        {"ab\xd0\x9f\xd1\x83\xd0\xbd\xd0\xba", {8, true}, "ab\xd0\x9f\xd1\x83\xd0\xbd\xd0\xba"},
        {"\xcf\xf3\xed\xea\xf2\xc0\x31\x32\x33",
         {8, false},
         "\xcf\xf3\xed\xea\xf2\xc0\x31\x32"},  // Windows-1251: 8 letters
        // "1Т№Т№Т№Т№" in Windows-1251 is valid UTF-8 too; the file says which.
        {"1\xd2\xb9\xd2\xb9\xd2\xb9\xd2\xb9", {8, false}, "1\xd2\xb9\xd2\xb9\xd2\xb9\xd2"},
        {"1\xd2\xb9\xd2\xb9\xd2\xb9\xd2\xb9", {8, true}, "1\xd2\xb9\xd2\xb9\xd2\xb9\xd2\xb9"},
        {"CP1001-A12-STATION", {16, false}, "CP1001-A12-STATI"},
        {"Берёзовка-Северная-2", {16, true}, "Берёзовка-Северн"},
        {"Берёзовка-Северная-2", {32, true}, "Берёзовка-Северная-2"},
    };
    for (const auto& [name, field, cut] : cases) {
        // The width is part of the trace because some names occur twice with different fields.
        SCOPED_TRACE(name + " in " + std::to_string(field.width));
        EXPECT_EQ(cutToField(name, field), cut);
    }
}

// A front end without a log gets the list and the drawing straight; the
// bytes are those the window writes, whatever the point file's text.
TEST(normalise_without_a_log_test, writes_the_files_the_window_writes)
{
    const std::string cyrillic1251 = "Name X Y Z\r\n\xd2\xee\xf7\xea\xe0 1.5 2.5 3.5\r\nP2 4 5 6\r\n";
    const std::string utf8 =
        "Name X Y "
        "Z\r\n\xd0\xa2\xd0\xbe\xd1\x87\xd0\xba\xd0\xb0\xd0\x94\xd0\xbb\xd0\xb8\xd0\xbd\xd0\xbd\xd0\xb0\xd1\x8f 1 2 3\n";
    const std::pair<const char*, std::string> sources[] = {
        {"Windows-1251", cyrillic1251},
        {"UTF-8, a long name cut", utf8},
        {"UTF-8 with its mark", "\xef\xbb\xbf" + utf8},
        {"UTF-16", korvala::testing::utf16File(u"Name X Y Z\r\nТочка 1 2 3\r\n", false)},
        {"a list of its own", SampleWorking},
        {"cells", "Name;X;Y;Z\r\nP1;1,5;2,5;3,5\r\nP2;4;5;6\r\n"},
        {"a bad point line skipped", "Name X Y Z\r\na 1 2 3\r\nb 4 x 6\r\nc 7 8 9\r\n"},
    };
    for (const auto& [what, source] : sources) {
        SCOPED_TRACE(what);
        std::vector<std::string> files[2];
        for (const bool showsLog : {true, false}) {
            // A folder of its own for each run, removed at the end of the round, so the run
            // without a log cannot pick up files left by the run with one.
            ScratchFolder dir{ScratchFolder::Current};
            writeBytes(dir / "pts.txt", source);
            RecordingWindow window;
            window.sourceName = "pts.txt";
            window.showsLogValue = showsLog;
            // Needed for the source with the bad line "b 4 x 6", which would otherwise end the
            // command with an error before there is a drawing to compare.
            window.statement.skipBadLines = true;
            // Accepts whatever format was detected, so that headed and cell-separated sources go
            // through without a user; with nothing detected it gives no choice.
            window.formatAnswer = [](const PointFormatQuestion& question) -> std::optional<PointFormatChoice> {
                if (!question.detection.format)
                    return std::nullopt;
                return PointFormatChoice{*question.detection.format, true};
            };
            normalise(window);
            exportDrawing(window);
            // The bool serves as the index: 0 holds the files written without a log, 1 those of
            // the window.
            files[showsLog] = {readBytes(dir / "pts.txt"), readBytes(dir / "pts.txt.bak"),
                               readBytes(dir / "pts.txt.dxf")};
            // Checked for both kinds of run: after a successful export the window's working list
            // is gone as well, leaving the source, its backup and the drawing.
            EXPECT_THAT(korvala::testing::listFolder(dir.path()), ElementsAre("pts.txt", "pts.txt.bak", "pts.txt.dxf"));
        }
        EXPECT_EQ(files[false], files[true]);
    }
}

}  // namespace
}  // namespace korvala
