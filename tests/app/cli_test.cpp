/*
 * Runs the command line converter in process through runCli and checks its exit status, both
 * output streams and the files it leaves behind. The converting tests write point files into a
 * scratch directory, pass bare names such as pts.txt and then look for results under that
 * directory, so it has to be the current one during the run. Exit status 0 stands for success, 1
 * for a run in which some file failed, and 2 for arguments that were refused.
 */
#include "app/cli.h"

#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "points/file_names.h"
#include "tests/support/files.h"
#include "tests/support/sample_points.h"

namespace korvala {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using korvala::testing::listFolder;
using korvala::testing::readBytes;
using korvala::testing::ScratchDirectory;
using korvala::testing::writeBytes;
using korvala::testing::SampleSource;

struct CliRun {
    int status;
    std::string out;
    std::string err;
};

// Both streams are kept in memory, apart from each other, so a test can tell a message on the
// error stream from a report on the output.
CliRun run(std::vector<std::string> args)
{
    std::ostringstream out, err;
    const int status = runCli(args, out, err, false);
    return {status, out.str(), err.str()};
}

TEST(cli_test, converts_the_sample_to_the_same_drawing_as_the_window)
{
    ScratchDirectory dir;
    writeBytes(dir / "pts.txt", SampleSource);
    const CliRun r = run({"pts.txt"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "pts.txt: 4 points -> pts.txt.dxf\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(readBytes(dir / "pts.txt.dxf"), readBytes(korvala::testing::SampleDrawingPath));
    EXPECT_EQ(readBytes(dir / "pts.txt.bak"), SampleSource);
    // ElementsAre wants exactly these names in this order, so a leftover temporary file would fail
    // the test too.
    EXPECT_THAT(listFolder(dir.path()), ElementsAre("pts.txt", "pts.txt.bak", "pts.txt.dxf"));
}

TEST(cli_test, goes_on_after_a_bad_file_and_names_its_line)
{
    ScratchDirectory dir;
    writeBytes(dir / "a.txt", SampleSource);
    // The bad line is the fifth only if blank lines count: 3, empty, pp5, blanks, then pp7 with
    // two numbers instead of three.
    const std::string bad = "3\n\npp5 1 2 3\n  \npp7 1 2\npp8 1 2 3\n";
    writeBytes(dir / "b.txt", bad);
    writeBytes(dir / "c.txt", "h\nq 1 2 3\n");
    // The failing files stand between good ones, so the result for c.txt shows that the run went
    // on after both failures.
    const CliRun r = run({"a.txt", "b.txt", "missing.txt", "c.txt"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "a.txt: 4 points -> a.txt.dxf\nc.txt: 1 points -> c.txt.dxf\n");
    EXPECT_THAT(r.err, HasSubstr("b.txt:5: Invalid input: \"pp7 1 2\"\n"));
    EXPECT_THAT(r.err, HasSubstr("missing.txt: Unable to open file \"missing.txt\": "));
    // A failed file keeps its bytes and gets its .bak, but no .dxf.
    EXPECT_EQ(readBytes(dir / "b.txt"), bad);
    EXPECT_THAT(listFolder(dir.path()), ElementsAre("a.txt", "a.txt.bak", "a.txt.dxf", "b.txt", "b.txt.bak", "c.txt",
                                                    "c.txt.bak", "c.txt.dxf"));
}

TEST(cli_test, takes_the_parameters_as_the_fields_do)
{
    ScratchDirectory dir;
    writeBytes(dir / "pts.txt", SampleSource);
    const CliRun r = run({"--name-height", "2.5", "--elevation-height=1", "--marker-radius", ".75", "pts.txt"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string drawing = readBytes(dir / "pts.txt.dxf");
    // Two decimals are written whatever was typed: .75 becomes 0.75, 2.5 becomes 2.50 and 1
    // becomes 1.00.
    EXPECT_THAT(drawing, HasSubstr("40\r\n 0.75\r\n0\r\nENDBLK"));
    EXPECT_THAT(drawing, HasSubstr("PointsName\r\n40\r\n 2.50\r\n"));
    EXPECT_THAT(drawing, HasSubstr("PointsHeight\r\n40\r\n 1.00\r\n"));
}

TEST(cli_test, refuses_bad_usage_with_status_two)
{
    // No a.txt is created here, yet the status is 2 and not 1, so the options are judged before
    // the file is opened.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{}, "no point file given"},
        {{"--name-height", "100", "a.txt"}, "--name-height: '100' is not a number"},
        {{"--elevation-height", "1.234", "a.txt"}, "--elevation-height: '1.234'"},
        {{"--marker-radius", "-1", "a.txt"}, "--marker-radius: '-1'"},
        {{"--marker-radius", "1,5", "a.txt"}, "--marker-radius: '1,5'"},
        {{"--marker-radius"}, "--marker-radius needs a value"},
        {{"--scale", "2", "a.txt"}, "unknown option '--scale'"},
    };
    for (const auto& [args, message] : cases) {
        SCOPED_TRACE(message);
        const CliRun r = run(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_THAT(r.err, HasSubstr(message));
        EXPECT_EQ(r.out, "");
    }
}

TEST(cli_test, shows_help_and_version)
{
    const CliRun help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_THAT(help.out, HasSubstr("Usage: korvala-cli"));
    EXPECT_THAT(help.out, HasSubstr("--marker-radius R"));
    EXPECT_THAT(help.out, HasSubstr("default 0.30"));
    EXPECT_THAT(help.out, HasSubstr("Exit status"));
    const CliRun version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "Korvala v 1.1\n");
}

TEST(cli_test, field_texts_of_option_values)
{
    // An accepted value is padded to two digits, a point and two digits, so 7. gives 07.00. A
    // value that does not fit that form, or holds a sign or exponent, gives an empty text.
    const std::pair<const char*, const char*> cases[] = {
        {"0.98", "00.98"}, {"1", "01.00"}, {".5", "00.50"}, {"99.99", "99.99"}, {"7.", "07.00"}, {"0", "00.00"},
        {"100", ""}, {"1.234", ""}, {"", ""}, {".", ""}, {"+1", ""}, {"1e1", ""}, {"1.2.3", ""},
    };
    for (const auto& [value, text] : cases) {
        SCOPED_TRACE(value);
        EXPECT_EQ(parameterFieldText(value), text);
    }
}

}  // namespace
}  // namespace korvala
