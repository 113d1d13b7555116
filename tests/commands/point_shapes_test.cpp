/*
 * Runs the normalise command, and in one test the drawing export, against a real file in a scratch
 * folder, with a recording window standing in for the user. Each test sets the window's answers
 * first, then passes source bytes through the fixture, which writes them to pts.txt and normalises
 * that file in place. The result is judged by the bytes read back, the questions and warnings the
 * window recorded, and the exception thrown for bad input. The cases set blank-separated files of
 * the old shape, which are read without a format question unless something is doubtful, against
 * files of other shapes, which go through the user's answer. Since every run in a test shares
 * pts.txt, a result has to be read before the next run replaces it.
 */
#include "commands/commands.h"
#include "points/file_names.h"
#include "points/normalisation.h"
#include "tests/support/encodings.h"
#include "tests/support/files.h"
#include "tests/support/recording_window.h"
#include "tests/support/sample_points.h"
#include "tests/support/scratch_folder.h"
#include "textio/errors.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace korvala {
namespace {

using korvala::testing::fileExists;
using korvala::testing::readBytes;
using korvala::testing::RecordingWindow;
using korvala::testing::ScratchFolder;
using korvala::testing::writeBytes;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// X is the northing and Y the easting here, so the first number on a line goes to Northing.
// Swapping the two would break the comparison with the old reading.
const std::vector<ColumnRole> NameXYZ = {ColumnRole::Name, ColumnRole::Northing, ColumnRole::Easting,
                                         ColumnRole::Elevation};

// A window whose user answers the format question with the format found,
// skipping bad lines or not.
void acceptDetected(RecordingWindow& window, bool skipBadLines = false)
{
    // The flag is captured by value because the window calls this lambda after acceptDetected has
    // returned.
    window.formatAnswer = [skipBadLines](const PointFormatQuestion& question) -> std::optional<PointFormatChoice> {
        // With no format detected there is nothing to accept, so the answer is the same empty
        // optional that a cancelling user gives; dereferencing it below would be undefined.
        if (!question.detection.format)
            return std::nullopt;
        return PointFormatChoice{*question.detection.format, skipBadLines};
    };
}

class point_shapes_test : public ::testing::Test {
protected:
    // The test framework builds a new fixture for each test, so files left by one test are not
    // seen by another; runs within one test do share the folder.
    ScratchFolder dir{ScratchFolder::Current};

    // The bytes must be on disk and the window must know the path before the command runs. On
    // success pts.txt holds the finished list, not these bytes, so a second run has to pass them
    // in again. An EPointInputError goes straight through to the test.
    CommandResult normaliseSource(RecordingWindow& window, const std::string& sourceBytes)
    {
        writeBytes(dir / "pts.txt", sourceBytes);
        window.sourceName = (dir / "pts.txt").string();
        return korvala::normalise(window);
    }
    std::string source() const { return readBytes(dir / "pts.txt"); }
    std::string drawing() const { return readBytes(dir / "pts.txt.dxf"); }
};

// Files of the old shape read by the format reader, stated as blank-separated
// name X Y Z, give the very list and drawing the three passes give.
TEST_F(point_shapes_test, a_file_of_the_old_shape_reads_the_same_by_its_format)
{
    // The cases vary line ends, blanks, quoting, name length, number forms and encoding, one
    // concern to a case. In the Windows-1251 bytes a digit after a letter is itself written as an
    // escape, \x31 for 1, because a hex escape takes in every hex digit that follows it.
    const std::pair<const char*, std::string> cases[] = {
        {"the sample", korvala::testing::SampleSource},
        {"tabs", "h\r\na\t1\t2\t3\r\n\tb\t 4.5\t5\t-6\t\r\n"},
        {"LF", "h\na 1 2 3\nb 4 5 6\n"},
        {"CR", "h\ra 1 2 3\rb 4 5 6\r"},
        {"CR LF, no end on the last line", "h\r\na 1 2 3\r\nb 4 5 6"},
        {"blank lines among the points", "h\r\n\r\na 1 2 3\r\n  \t \r\nb 4 5 6\r\n\r\n"},
        {"quoted names", "h\r\n\"Point A\" 1 2 3\r\n\"A \"\"B\"\"\" 1 2 3\r\nx \"y z\" 1 2 3\r\np\"q 1 2 3\r\n"},
        {"names of several words", "h\r\nPoint A 10 20 30\r\nBig  old   tree 1 2 3\r\npp1 1 2 3 7\r\n"},
        {"long names cut", "h\r\nLongPointName 1 2 3\r\nДлинноеИмя 1 2 3\r\n"},
        {"numbers of every form", "h\r\np 1.5e2 +2 3\r\nq -0.0005 1234567.891 .5\r\nr 5. 007.500 1E-3\r\n"},
        {"Windows-1251 names", "\xCF\xF3\xED\xEA\xF2\xFB\r\n\xCF\x31 1 2 3\r\n\xD2\xB9\x35 4 5 6\r\n"},
        {"UTF-8 names", "Пункты\r\nП1 1 2 3\r\nТ№5 4 5 6\r\n"},
        {"UTF-16 LE", korvala::testing::utf16File(u"Пункты\r\nП1 1 2 3\r\nТ2 4 5 6\r\n", false)},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        RecordingWindow asEver;
        ASSERT_TRUE(normaliseSource(asEver, bytes).done());
        // No format event shows that this run went the old way, which makes its output the
        // yardstick for the second run.
        EXPECT_THAT(asEver.eventsStartingWith("format"), ::testing::IsEmpty());
        exportDrawing(asEver);
        // Both files are copied now because the second run writes to the same two paths.
        const std::string list = source();
        const std::string picture = drawing();

        RecordingWindow byFormat;
        // Stating the columns is what makes the window ask about a file it would otherwise read
        // unasked. The event checked after the run proves that the format reader was used; without
        // that check the test could compare the old reading with itself.
        byFormat.statement.hints.columns = NameXYZ;
        byFormat.formatAnswer = [](const PointFormatQuestion&) {
            return PointFormatChoice{{FieldSeparator::Whitespace, DecimalMark::Point, 1, NameXYZ}, false};
        };
        ASSERT_TRUE(normaliseSource(byFormat, bytes).done());
        EXPECT_THAT(byFormat.eventsStartingWith("format"), ElementsAre("format: other shape"));
        exportDrawing(byFormat);
        EXPECT_EQ(source(), list);
        EXPECT_EQ(drawing(), picture);
        // The log has to match too, so the user can't tell from it which reader was used.
        EXPECT_EQ(byFormat.logText(), asEver.logText());
    }
}

// The window reads other shapes only through its user's answer; a file of
// the old shape is never asked about.
TEST_F(point_shapes_test, only_a_file_of_another_shape_is_asked_about_and_cancel_writes_nothing)
{
    RecordingWindow window;
    // The window is ready to accept a format, so the empty list of questions means that none was
    // put, not that one went unanswered.
    acceptDetected(window);
    ASSERT_TRUE(normaliseSource(window, korvala::testing::SampleSource).done());
    EXPECT_THAT(window.formatQuestions, ::testing::IsEmpty());

    // The semicolon parts the fields, which leaves the comma free to be the decimal mark:
    // 7012345,678 is one number and comes out as 7012345.678.
    const std::string semicolons = "Name;X;Y;Z\r\nP1;7012345,678;412345,12;123,456\r\nP2;1;2;3\r\n";
    RecordingWindow cancelling;
    cancelling.formatAnswer = [](const PointFormatQuestion&) { return std::nullopt; };
    // A list from earlier work is put in place first, so that a cancelled run which replaced or
    // removed it would be noticed.
    writeBytes(dir / file_names::WorkingPoints, "earlier list\r\n");
    const CommandResult cancelled = normaliseSource(cancelling, semicolons);
    EXPECT_FALSE(cancelled.done());
    // This stops the test when the count is wrong, before the reference below is taken into the
    // vector.
    ASSERT_EQ(cancelling.formatQuestions.size(), 1u);
    const PointFormatQuestion& asked = cancelling.formatQuestions[0];
    EXPECT_EQ(asked.reason, FormatQuestionReason::OtherShape);
    ASSERT_TRUE(asked.detection.format);
    EXPECT_EQ(asked.detection.format->separator, FieldSeparator::Semicolon);
    EXPECT_EQ(asked.detection.format->decimalMark, DecimalMark::Comma);
    EXPECT_EQ(source(), semicolons);
    EXPECT_EQ(readBytes(dir / file_names::WorkingPoints), "earlier list\r\n");
    // Equal bytes alone would not reveal a save that wrote the same content, so the recorded
    // events are searched for one as well.
    EXPECT_THAT(cancelling.events, ::testing::Not(::testing::Contains("save: " + (dir / "pts.txt").string())));

    RecordingWindow accepting;
    acceptDetected(accepting);
    const CommandResult done = normaliseSource(accepting, semicolons);
    ASSERT_TRUE(done.done());
    EXPECT_EQ(done.pointCount, 2);
    // The list opens with the point count; names are right-aligned and numbers get three decimals,
    // so 412345,12 becomes 412345.120 and the bare 1 becomes 1.000.
    EXPECT_EQ(source(),
              "     2\r\n      P1 7012345.678  412345.120 123.456\r\n      P2      1.000       2.000   3.000\r\n");
    EXPECT_EQ(accepting.logText().back(), "- Всего пунктов: 2");
    EXPECT_TRUE(accepting.isEnabled(Command::ExportDrawing));
}

// The code goes last on its point's line, in the file's encoding, as the
// name does; the name keeps its 8-byte cut.
TEST_F(point_shapes_test, writes_codes_last_in_the_files_encoding)
{
    // P2 has an empty code in both files, to show that its line then ends right after the
    // elevation, with no trailing blank.
    const std::pair<const char*, std::string> cases[] = {
        {"UTF-8", "Имя;X;Y;Z;Код\r\nПункт1;1;2;3;опора св\r\nP2;4;5;6;\r\n"},
        {"Windows-1251",
         "\xC8\xEC\xFF;X;Y;Z;\xCA\xEE\xE4\r\n\xCF\xF3\xED\xEA\xF2\x31;1;2;3;\xEE\xEF\xEE\xF0\xE0 \xF1\xE2\r\n"
         "P2;4;5;6;\r\n"},
    };
    // The same letters in both encodings, lined up alike.
    const std::string utf8List =
        "     2\r\n  Пункт1      1.000       2.000   3.000 опора св\r\n      P2      4.000       5.000   6.000\r\n";
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        RecordingWindow window;
        acceptDetected(window);
        ASSERT_TRUE(normaliseSource(window, bytes).done());
        // The label is a plain char pointer, so it is made a string first; comparing it directly
        // with the literal would compare addresses. In UTF-8 Пункт1 takes 12 bytes but has 6
        // letters, and it still gets two blanks in front, as in the one-byte encoding: the padding
        // counts letters, not bytes.
        const std::string list = std::string(what) == "UTF-8"
                                     ? utf8List
                                     : "     2\r\n  \xCF\xF3\xED\xEA\xF2\x31      1.000       2.000   3.000 "
                                       "\xEE\xEF\xEE\xF0\xE0 \xF1\xE2\r\n      P2      4.000       5.000   6.000\r\n";
        EXPECT_EQ(source(), list);
    }
}

// Bad lines of another shape stop the normalisation before anything is
// written, all of them named; skipped, they are listed as warnings.
TEST_F(point_shapes_test, bad_lines_are_named_all_and_skipped_only_when_chosen)
{
    std::string bytes = "Name;X;Y;Z\r\n";
    for (int i = 1; i <= 20; ++i)
        bytes += "P" + std::to_string(i) + ";" + std::to_string(i) + ";2;3\r\n";
    bytes += "Q1;4;5\r\nQ2;x;5;6\r\nQ3;1;2;3;4\r\n";

    RecordingWindow refusing;
    acceptDetected(refusing);
    try {
        normaliseSource(refusing, bytes);
        // Reached only if the call returns normally. Without it, a run that threw nothing would
        // pass over all the checks in the handler.
        ADD_FAILURE() << "no error";
    } catch (const EPointInputError& error) {
        EXPECT_EQ(error.message(), "Invalid input");
        ASSERT_EQ(error.badLines().size(), 3u);
        EXPECT_EQ(error.badLines()[0].line, 21u);
        // Line, text, fault, fields found and expected, the field refused.
        using Seen = std::tuple<std::size_t, std::string, BadLine::Fault, std::size_t, std::size_t, std::string>;
        std::vector<Seen> seen;
        for (const BadLine& bad : error.badLines())
            seen.emplace_back(bad.line, bad.text, bad.fault, bad.fields, bad.expected, bad.field);
        // The two kinds of fault fill different members. A wrong field count gives found and
        // expected, 3 or 5 against 4, and leaves the field empty; a field that is no number gives
        // its text, x, and leaves both counts at 0.
        EXPECT_THAT(seen, ElementsAre(Seen{21, "Q1;4;5", BadLine::Fault::Fields, 3, 4, ""},
                                      Seen{22, "Q2;x;5;6", BadLine::Fault::NoNumber, 0, 0, "x"},
                                      Seen{23, "Q3;1;2;3;4", BadLine::Fault::Fields, 5, 4, ""}));
    }
    EXPECT_EQ(source(), bytes);
    // This is the first run in a fresh folder, so the absence of the file shows that the refused
    // run did not create it.
    EXPECT_FALSE(fileExists(dir / file_names::WorkingPoints));

    RecordingWindow skipping;
    acceptDetected(skipping, true);
    const CommandResult done = normaliseSource(skipping, bytes);
    ASSERT_TRUE(done.done());
    // 23 lines less the 3 skipped leave 20 points, so the good lines survive although bad ones are
    // present.
    EXPECT_EQ(done.pointCount, 20);
    ASSERT_EQ(skipping.warnings.size(), 1u);
    ASSERT_EQ(skipping.warnings[0].skippedLines.size(), 3u);
    EXPECT_EQ(skipping.warnings[0].skippedLines[2].text, "Q3;1;2;3;4");
}

// A file of the old shape with bad lines fails as it always did, at its
// first bad line, now naming every one; a console user may leave them out.
TEST_F(point_shapes_test, a_file_of_the_old_shape_with_bad_lines_names_them_all)
{
    struct Case {
        const char* what;
        std::string bytes;
        // The place of the first bad point, counted from 1. In these cases it equals the first
        // entry of badLines, since no blank line comes before it.
        std::int64_t pointNumber;
        std::vector<std::size_t> badLines;
    };
    const Case cases[] = {
        {"a letter and a number short",
         "h\r\na 1 2 3\r\nb 4 x 6\r\nc 7 8 9\r\nd 1 2\r\ne 1 2 3\r\nf 1 2 3\r\n",
         2,
         {2, 4}},
        // The first point line fails as any other, never taken for a
        // preamble.
        {"a number too large on the first point line", "h\r\na 1 -2E999 3\r\nb 4 5 6\r\nc 7 8 9\r\n", 1, {1}},
        {"a letter on the first point line", "h\r\na 1 2 3x\r\nb 4 5 6\r\nc 7 8 9\r\n", 1, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingWindow window;
        acceptDetected(window);
        try {
            normaliseSource(window, c.bytes);
            ADD_FAILURE() << "no error";
        } catch (const EPointInputError& error) {
            EXPECT_EQ(error.message(), "Invalid input");
            EXPECT_EQ(error.pointNumber(), c.pointNumber);
            std::vector<std::size_t> lines;
            for (const BadLine& bad : error.badLines())
                lines.push_back(bad.line);
            EXPECT_EQ(lines, c.badLines);
        }
        // The window would have accepted a format, so this shows that bad lines don't turn an
        // old-shape file into one of another shape.
        EXPECT_THAT(window.formatQuestions, ::testing::IsEmpty());
        EXPECT_EQ(source(), c.bytes);
    }

    const std::string bytes = "h\r\na 1 2 3\r\nb 4 x 6\r\nc 7 8 9\r\nd 1 2\r\ne 1 2 3\r\nf 1 2 3\r\n";

    RecordingWindow skipping;
    acceptDetected(skipping);
    // A file of the old shape brings no format question, so there is no answer to carry the choice
    // to skip; it has to be stated before the run.
    skipping.statement.skipBadLines = true;
    // Six points less b and d leave a, c, e and f.
    ASSERT_EQ(normaliseSource(skipping, bytes).pointCount, 4);
    EXPECT_THAT(source(), HasSubstr("       c      7.000       8.000   9.000\r\n"));
    ASSERT_EQ(skipping.warnings.size(), 1u);
    EXPECT_EQ(skipping.warnings[0].skippedLines.size(), 2u);
}

// A first line that reads as a point is the header unless the user says
// otherwise; a header that names another order is applied only when chosen.
TEST_F(point_shapes_test, asks_about_a_first_line_that_is_a_point_and_a_header_naming_another_order)
{
    const std::string firstIsPoint = "a 1 2 3\r\nb 4 5 6\r\n";
    // With false the first line is used up as the header and only b is left; with true both lines
    // are points. The question is put either way and quotes the line.
    for (const bool answer : {false, true}) {
        RecordingWindow window;
        acceptDetected(window);
        window.firstLineAnswer = answer;
        ASSERT_EQ(normaliseSource(window, firstIsPoint).pointCount, answer ? 2 : 1);
        EXPECT_THAT(window.eventsStartingWith("first line"), ElementsAre("first line: a 1 2 3"));
    }
    RecordingWindow header;
    acceptDetected(header);
    normaliseSource(header, "Name X Y Z\r\na 1 2 3\r\n");
    EXPECT_THAT(header.eventsStartingWith("first line"), ::testing::IsEmpty());

    const std::string otherOrder = "Name E N Z\r\na 1 2 3\r\n";
    RecordingWindow keeping;
    // Declining this question is not a cancel. Refusing a file of another shape writes nothing,
    // but here the old reading is still at hand, so the list is written with 1 and 2 in file
    // order.
    keeping.formatAnswer = [](const PointFormatQuestion&) { return std::nullopt; };
    normaliseSource(keeping, otherOrder);
    ASSERT_EQ(keeping.formatQuestions.size(), 1u);
    EXPECT_EQ(keeping.formatQuestions[0].reason, FormatQuestionReason::DoubtfulAsEver);
    EXPECT_EQ(columnOrderText(keeping.formatQuestions[0].detection.format->columns), "PENZ");
    EXPECT_THAT(source(), HasSubstr("       a      1.000       2.000   3.000"));

    RecordingWindow applying;
    acceptDetected(applying);
    normaliseSource(applying, otherOrder);
    // Under PENZ the 1 is the easting and the 2 the northing. The list puts the northing first, so
    // the two change places.
    EXPECT_THAT(source(), HasSubstr("       a      2.000       1.000   3.000"));

    // A bare X and Y keep this program's meaning: no question.
    for (const char* bare : {"Point X Y H\r\na 1 2 3\r\n", "Point Y X H\r\na 1 2 3\r\n"}) {
        RecordingWindow window;
        acceptDetected(window);
        normaliseSource(window, bare);
        EXPECT_THAT(window.formatQuestions, ::testing::IsEmpty()) << bare;
    }
}

TEST_F(point_shapes_test, warns_of_names_more_than_one_point_has)
{
    const std::pair<const char*, std::string> cases[] = {
        {"old shape", "h\r\nP1 1 2 3\r\nP2 1 2 3\r\n\r\nP1 4 5 6\r\nP2 7 8 9\r\nP1 1 1 1\r\n"},
        {"semicolons", "Name;X;Y;Z\r\nP1;1;2;3\r\nP2;1;2;3\r\n\r\nP1;4;5;6\r\nP2;7;8;9\r\nP1;1;1;1\r\n"},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        RecordingWindow window;
        acceptDetected(window);
        ASSERT_TRUE(normaliseSource(window, bytes).done());
        ASSERT_EQ(window.warnings.size(), 1u);
        const auto& names = window.warnings[0].duplicateNames;
        ASSERT_EQ(names.size(), 2u);
        EXPECT_EQ(names[0].name, "P1");
        EXPECT_THAT(names[0].lines, ElementsAre(1u, 4u, 6u));
        EXPECT_EQ(names[1].name, "P2");
        EXPECT_THAT(names[1].lines, ElementsAre(2u, 5u));
    }
    // Names the field's cut makes alike are alike in the drawing: told as
    // repeated, and each cut told.
    for (const bool asEver : {true, false}) {
        SCOPED_TRACE(asEver ? "old shape" : "semicolons");
        RecordingWindow window;
        acceptDetected(window);
        normaliseSource(window, asEver ? "h\r\nPoint_0001 1 2 3\r\nPoint_0002 1 2 3\r\nP3 1 2 3\r\n"
                                       : "Name;X;Y;Z\r\nPoint_0001;1;2;3\r\nPoint_0002;1;2;3\r\nP3;1;2;3\r\n");
        // The old shape holds 8 letters of a name, so Point_0001 and Point_0002 both become
        // Point_00 and collide. The warning keeps the whole name beside the cut one, so the user
        // can find it in the source.
        if (asEver) {
            ASSERT_EQ(window.warnings.size(), 1u);
            const PointFileWarnings& told = window.warnings[0];
            ASSERT_EQ(told.duplicateNames.size(), 1u);
            EXPECT_EQ(told.duplicateNames[0].name, "Point_00");
            EXPECT_THAT(told.duplicateNames[0].lines, ElementsAre(1u, 2u));
            ASSERT_EQ(told.cuts.names.size(), 2u);
            EXPECT_EQ(told.cuts.names[1].line, 2u);
            EXPECT_EQ(told.cuts.names[1].name, "Point_0002");
            EXPECT_EQ(told.cuts.names[1].cut(), "Point_00");
            EXPECT_EQ(told.cuts.longest, 10u);
        } else {
            // Another shape keeps its names whole.
            EXPECT_THAT(window.warnings, ::testing::IsEmpty());
            // The line end directly before the name shows that no padding was added: the field has
            // grown to fit the 10 letters.
            EXPECT_THAT(source(), HasSubstr("\r\nPoint_0002      1.000"));
        }
    }
    // Past the widest field another shape is cut too, and names are judged
    // as the field holds them: whole, these three differ.
    {
        // The stem alone fills a field of 32 letters. With -1 or -2 added a name has 34 and is cut
        // back to the stem, so it collides with the fourth point, whose name is the bare stem.
        // That makes three lines with one name but only two cuts.
        const std::string stem(32, 'S');
        RecordingWindow window;
        acceptDetected(window);
        ASSERT_TRUE(normaliseSource(window, "Name;X;Y;Z\r\n" + stem + "-1;1;2;3\r\n" + stem + "-2;1;2;3\r\nP3;1;2;3\r\n"
                                                + stem + ";4;5;6\r\n")
                        .done());
        ASSERT_EQ(window.warnings.size(), 1u);
        const PointFileWarnings& told = window.warnings[0];
        ASSERT_EQ(told.duplicateNames.size(), 1u);
        EXPECT_EQ(told.duplicateNames[0].name, stem);
        EXPECT_THAT(told.duplicateNames[0].lines, ElementsAre(1u, 2u, 4u));
        ASSERT_EQ(told.cuts.names.size(), 2u);
        EXPECT_EQ(told.cuts.names[0].name, stem + "-1");
        EXPECT_EQ(told.cuts.names[0].cut(), stem);
    }
}

}  // namespace
}  // namespace korvala

namespace korvala {
namespace {

using Kind = ReadingWarning::Kind;

// A warning as kind and lines (1-based, as the user reads them).
struct Told {
    Kind kind;
    std::vector<std::size_t> lines;
    // Compares the kind and then the lines in order, which lets whole vectors of Told be compared
    // in one expectation.
    friend bool operator==(const Told&, const Told&) = default;
};

// The reader counts lines from 0 and the expected values below count from 1, so one is added to
// each. The order of warnings is kept and matters in the comparison. Bad lines and repeated names
// in the tests above are compared without this shift.
std::vector<Told> toldOf(const std::vector<ReadingWarning>& warnings)
{
    std::vector<Told> told;
    for (const ReadingWarning& warning : warnings) {
        Told one{warning.kind, {}};
        for (const std::size_t line : warning.lines)
            one.lines.push_back(line + 1);
        told.push_back(std::move(one));
    }
    return told;
}

// The test framework finds this by argument-dependent lookup, so it must stay in the namespace of
// Told. Without it a failed comparison would print raw bytes instead of the kind and lines.
void PrintTo(const Told& told, std::ostream* out)
{
    *out << "kind " << static_cast<int>(told.kind) << " lines";
    for (const std::size_t line : told.lines)
        *out << ' ' << line;
}

// Read as ever, the list is what it always was; what it may not mean is
// told, with its lines, and the reading that takes it otherwise offered
// before anything is written.
TEST_F(point_shapes_test, a_reading_as_ever_that_may_mislead_is_told_with_its_lines)
{
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<Told> asked;  // with the question, before writing
        // One letter to a column: P name, N northing, E easting, Z elevation, D code, and a dash
        // for a column left out, such as the row number in -PNEZ. It is empty where no question is
        // expected and is then not compared.
        const char* offered;      // its reading's columns
        std::vector<Told> after;  // in the warnings after the list
    };
    const Case cases[] = {
        {"a header naming a code column over numeric codes",
         "Name X Y Z Code\r\nP1 6172345.1 412345.6 123.4 17\r\nP2 6172346.1 412346.6 124.4 18\r\n",
         {{Kind::HeaderNamesColumns, {1}}},
         "PNEZD",
         {}},
        {"a header naming a row number",
         "№ Имя X Y Z\r\n1 P1 6172345.1 412345.6 123.4\r\n",
         {{Kind::HeaderNamesColumns, {1}}},
         "-PNEZ",
         {}},
        {"lines with more words than the header names",
         "Name X Y Z\r\nP1 1 2 3\r\nP2 6172345.1 412345.6 123.4 17\r\nP3 4 5 6\r\nPoint A 1 2 3\r\n",
         {{Kind::MoreWordsThanHeader, {3, 5}}},
         "PNEZD",
         {}},
        {"a headerless file whose names end in a number",
         "P1 6172345.1 412345.6 123.4 17\r\nP2 6172346.1 412346.6 124.4 18\r\nP3 6172347.1 412347.6 125.4 19\r\n",
         {{Kind::NumberEndsName, {2, 3}}},
         "PNEZD",
         {}},
        {"a numeric name and no Z while the others have names",
         "Name X Y Z\r\n1 6172350.000 412350.000 100.0\r\n3 6172360.000 412360.000\r\n4 6172365.000 412365.000 "
         "103.0\r\n",
         {},
         "",
         {{Kind::NoName, {3}}}},
        {"a bell inside a number",
         std::string("Name X Y Z\r\nP1 61723") + '\a' + "45.1 412345.6 123.4\r\nP2 6172346.1 412346.6 124.4\r\n",
         {{Kind::MoreWordsThanHeader, {2}}},
         "PNEZD",
         {{Kind::ControlBytes, {2}}}},
        {"the sample", korvala::testing::SampleSource, {}, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The list as the program has always made it.
        RecordingWindow asEver;
        ASSERT_TRUE(normaliseSource(asEver, c.bytes).done());
        const std::string list = source();

        RecordingWindow declining;
        // The user turns down the other reading, and the run must still finish with the same list
        // as before.
        declining.formatAnswer = [](const PointFormatQuestion&) { return std::nullopt; };
        ASSERT_TRUE(normaliseSource(declining, c.bytes).done());
        EXPECT_EQ(source(), list);
        std::vector<Told> asked;
        // If no question came, the body never runs and asked stays empty, as the cases without an
        // expected question need.
        for (const PointFormatQuestion& question : declining.formatQuestions) {
            EXPECT_EQ(question.reason, FormatQuestionReason::DoubtfulAsEver);
            EXPECT_EQ(columnOrderText(question.detection.format->columns), c.offered);
            asked = toldOf(question.warnings);
        }
        EXPECT_EQ(asked, c.asked);
        std::vector<Told> after;
        // Doubts already put with the question are not expected again here. The bell case shows
        // the split: its extra word is told before writing, its control byte after.
        for (const PointFileWarnings& warnings : declining.warnings)
            after = toldOf(warnings.reading);
        EXPECT_EQ(after, c.after);
    }
}

// A file read by a format tells what nobody said of it: the preamble, the
// columns taken without a header, a column of text left unread; not where
// the user saw the reading in the dialog.
TEST_F(point_shapes_test, a_reading_by_format_tells_what_it_assumed)
{
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<Told> told;
    };
    const Case cases[] = {
        {"a controller's file without a header",
         "P1,412345.6,6172345.1,123.4,fence\r\nP2,412346.6,6172346.1,124.4,kerb\r\n",
         {{Kind::ColumnsAssumed, {1}}}},
        {"a preamble before the header",
         "Survey job 17\r\nTS16\r\nName;X;Y;Z\r\nP1;1,5;2,5;3,5\r\n",
         {{Kind::Preamble, {1, 2}}}},
        {"a column of ids under a name the program does not know",
         "Пикет;X;Y;H\r\nПК1;1,5;2,5;3,5\r\nПК2;4;5;6\r\n",
         {{Kind::NameAssumed, {2}}}},
        {"a column of repeated text no role reads",
         "Слой;X;Y;H\r\nопоры;1,5;2,5;3,5\r\nопоры;4;5;6\r\n",
         {{Kind::TextColumnUnread, {2}}}},
        {"no column for the names", "X;Y;H\r\n1,5;2,5;3,5\r\n4;5;6\r\n", {{Kind::PointsNumbered, {2}}}},
        {"a header naming every column", "Name;X;Y;Z\r\nP1;1,5;2,5;3,5\r\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each file is read twice with the same format, and only the last member of the choice
        // differs. When it says the user saw the reading, the same assumptions must bring no
        // warning.
        for (const bool seen : {false, true}) {
            RecordingWindow window;
            window.formatAnswer = [seen](const PointFormatQuestion& question) -> std::optional<PointFormatChoice> {
                return PointFormatChoice{*question.detection.format, false, seen};
            };
            // The bytes are written afresh on each pass, because the first pass has replaced the
            // file with the finished list.
            ASSERT_TRUE(normaliseSource(window, c.bytes).done());
            std::vector<Told> told;
            for (const PointFileWarnings& warnings : window.warnings)
                told = toldOf(warnings.reading);
            EXPECT_EQ(told, seen ? std::vector<Told>{} : c.told) << (seen ? "seen" : "not seen");
        }
    }
}

}  // namespace
}  // namespace korvala
