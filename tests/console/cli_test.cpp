/*
 * Calls the console front end inside the test process and checks what a user gets from it: the
 * exit status, both output streams, and the names and bytes left in the folder. Most tests make a
 * ScratchFolder, write point files into it, pass their names to run() and read the folder back.
 * Status 0 means success, 1 that a file or code table failed, 2 that the usage was refused. A
 * conversion replaces the point file with its normalised list, keeps the original as .bak and adds
 * .dxf, so a test that converts one name twice writes the source again first. The side-by-side
 * test starts the built program as separate processes instead.
 */
#include "console/cli.h"

#include "console/console_options.h"
#include "points/file_names.h"
#include "tests/support/encodings.h"
#include "tests/support/files.h"
#include "tests/support/sample_points.h"
#include "tests/support/scratch_folder.h"

#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sstream>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace korvala {
namespace {

namespace fs = std::filesystem;
using korvala::testing::listFolder;
using korvala::testing::readBytes;
using korvala::testing::SampleDrawingPath;
using korvala::testing::SampleSource;
using korvala::testing::SampleWorking;
using korvala::testing::ScratchFolder;
using korvala::testing::writeBytes;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The two streams are kept apart so that a test can tell a result line from a complaint, and can
// show that a refused run printed nothing on standard output.
struct CliRun {
    int status;
    std::string out;
    std::string err;
};

// Passes false for the terminal flag, so no stage or progress text gets into err and tests can
// compare it whole. A test of the progress display has to call runCli itself with true.
CliRun run(std::vector<std::string> args)
{
    std::ostringstream out, err;
    const int status = runCli(args, out, err, false);
    return {status, out.str(), err.str()};
}

TEST(cli_test, converts_the_sample_to_the_same_drawing_as_the_window)
{
    ScratchFolder dir{ScratchFolder::Current};
    writeBytes(dir / "pts.txt", SampleSource);
    const CliRun r = run({"pts.txt"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "pts.txt: 4 points -> pts.txt.dxf\n");
    EXPECT_EQ(r.err, "");
    // Compared byte for byte with a stored drawing, so any change to how drawings are written,
    // even in number padding, fails here until the stored file changes too.
    EXPECT_EQ(readBytes(dir / "pts.txt.dxf"), readBytes(korvala::testing::SampleDrawingPath));
    EXPECT_EQ(readBytes(dir / "pts.txt.bak"), SampleSource);
    // The listing is compared in full, so a working file or folder left behind fails the test as
    // surely as a missing result.
    EXPECT_THAT(listFolder(dir.path()), ElementsAre("pts.txt", "pts.txt.bak", "pts.txt.dxf"));
}

// A code table that cannot be read refuses the whole run before any file is
// touched, every bad line named; one that can puts the coded points on
// their layers and joins their lines, where without it the drawing is the
// one it always was.
TEST(cli_test, a_code_table_is_read_before_any_file_and_draws_the_codes)
{
    ScratchFolder dir{ScratchFolder::Current};
    // P1, P2 and P4 share the code EP1, once in lower case, and the CL on P4 closes their line.
    // TREE is a code for single points, and XYZ is in no table below.
    const std::string points = "Name;X;Y;Z;Code\r\n"
                               "P1;100,0;200,0;10,0;EP1\r\n"
                               "P2;101,0;201,0;10,5;ep1\r\n"
                               "P3;102,0;203,0;11,0;TREE\r\n"
                               "P4;103,0;202,0;11,5;EP1 CL\r\n"
                               "P5;104,0;204,0;12,0;XYZ\r\n";
    writeBytes(dir / "pts.csv", points);
    writeBytes(dir / "bad.csv", "code;layer;colour\r\nEP;;300\r\nEP;X;1\r\n");
    const CliRun refused = run({"--codes", "bad.csv", "pts.csv"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, "bad.csv:2: code \"EP\" has no layer\n"
                           "bad.csv:2: colour \"300\" is not 1 to 255\n"
                           "bad.csv:3: code \"EP\" is given before (line 2)\n"
                           "korvala-cli: Unable to read code table \"bad.csv\"\n");
    // No pts.csv.bak and no drawing: the bad table ended the run before the point file was backed
    // up or read over.
    EXPECT_THAT(listFolder(dir.path()), ElementsAre("bad.csv", "pts.csv"));
    const CliRun missing = run({"--codes", "none.csv", "pts.csv"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "korvala-cli: none.csv: File not found\n");
    EXPECT_THAT(listFolder(dir.path()), ElementsAre("bad.csv", "pts.csv"));

    // The EP row leaves its symbol field empty and asks for a line; the TREE row asks for a
    // triangle at each point and no line.
    writeBytes(dir / "codes.csv", "code;layer;colour;symbol;line\r\nEP;Edge;1;;line\r\nTREE;Trees;94;triangle;point\r\n");
    const CliRun coded = run({"--codes", "codes.csv", "pts.csv"});
    EXPECT_EQ(coded.status, 0) << coded.err;
    const std::string drawing = readBytes(dir / "pts.csv.dxf");
    // In DXF, group 62 is the colour, so this is the Edge layer with the colour 1 from the EP row
    // of the table.
    EXPECT_THAT(drawing, HasSubstr("  0\r\nLAYER\r\n  2\r\nEdge\r\n  70\r\n0\r\n  62\r\n1\r\n"));
    EXPECT_THAT(drawing, HasSubstr("INSERT\r\n  8\r\nTrees\r\n  2\r\nKRV_TRIANGLE\r\n"));
    // The point coded XYZ has no row in the table, so it stays on the layer Points with the
    // ordinary b503 marker.
    EXPECT_THAT(drawing, HasSubstr("INSERT\r\n  8\r\nPoints\r\n  2\r\nb503\r\n"));
    EXPECT_THAT(drawing, HasSubstr("POLYLINE\r\n  8\r\nEdge\r\n  66\r\n1\r\n"));
    // Group 70 with the value 1 just before the first VERTEX is the closed flag of the polyline,
    // and it comes from the CL on P4.
    EXPECT_THAT(drawing, HasSubstr("  70\r\n1\r\n  0\r\nVERTEX\r\n"));

    // What the table does not make of the codes is told, and the run
    // still converts.
    writeBytes(dir / "told.csv", "Name;X;Y;Z;Code\r\n"
                                 "P1;100,0;200,0;10,0;EP1\r\n"
                                 "P2;101,0;201,0;10,5;EP1 C\r\n"
                                 "P3;104,0;204,0;12,0;XYZ 5\r\n"
                                 "P4;104,0;204,0;12,0;xyz\r\n"
                                 "P5;105,0;205,0;12,0;EP9\r\n"
                                 "P6;106,0;206,0;12,0;TREE B\r\n");
    const CliRun told = run({"--codes", "codes.csv", "told.csv"});
    EXPECT_EQ(told.status, 0);
    EXPECT_EQ(told.err, "told.csv:4: warning: code \"XYZ\" is not in the code table; its points stay on Points: "
                        "2 points, lines 4, 5\n"
                        "told.csv:3: warning: point \"P2\": \"C\" after code \"EP1\" steers nothing; ignored\n"
                        "told.csv:7: warning: point \"P6\": \"B\" after code \"TREE\" steers nothing; ignored\n"
                        "told.csv:6: warning: point \"P5\" is the only point of its line of \"EP9\"; no line drawn\n");

    // A check tells what the table makes of the file before anything is
    // written.
    writeBytes(dir / "told.csv", "Name;X;Y;Z;Code\r\nP1;100,0;200,0;10,0;EP1\r\nP2;101,0;201,0;10,5;EP1 C\r\n"
                                 "P3;102,0;203,0;11,0;TREE\r\nP4;103,0;202,0;11,5;EP1 CL\r\nP5;104,0;204,0;12,0;XYZ\r\n");
    // EP counts P1, P2 and P4, TREE counts P3, and P5 is the unknown one. P2 still belongs to the
    // line although its "C" is ignored, and the CL on P4 makes that one line a closed one.
    const CliRun checked = run({"--check", "--codes", "codes.csv", "told.csv"});
    EXPECT_EQ(checked.status, 0);
    EXPECT_THAT(checked.out, HasSubstr("told.csv: codes of the table: \"EP\" 3, \"TREE\" 1; 1 point of unknown codes; "
                                       "1 line to draw, 1 closed\n"));
    EXPECT_THAT(checked.err, HasSubstr("told.csv:3: warning: point \"P2\": \"C\" after code \"EP1\" steers nothing"));

    // The coded run above has put its normalised list over pts.csv, so the original is written
    // back before the run without a table.
    writeBytes(dir / "pts.csv", points);
    const CliRun plain = run({"pts.csv"});
    EXPECT_EQ(plain.status, 0);
    const std::string flat = readBytes(dir / "pts.csv.dxf");
    // KRV_ begins the symbol blocks that a code table brings in. Without --codes neither they nor
    // any joined line may appear, even though the file has a code column.
    EXPECT_EQ(flat.find("KRV_"), std::string::npos);
    EXPECT_EQ(flat.find("POLYLINE"), std::string::npos);
}

TEST(cli_test, a_file_a_command_stops_at_is_told_and_the_files_after_it_still_convert)
{
    ScratchFolder dir{ScratchFolder::Current};
    writeBytes(dir / "pts.txt", SampleSource);
    const CliRun r = run({"", "pts.txt"});
    // One file that fails sets the status of the whole run to 1, although the file after it is
    // converted and reported as usual.
    EXPECT_EQ(r.status, 1);
    // Both messages the commands show for a missing choice, nothing drawn.
    EXPECT_EQ(r.err, ": Необходимо выбрать файл с точками.\n: Необходимо выбрать файл MCK742.\n");
    EXPECT_EQ(r.out, "pts.txt: 4 points -> pts.txt.dxf\n");
    EXPECT_THAT(listFolder(dir.path()), ElementsAre("pts.txt", "pts.txt.bak", "pts.txt.dxf"));
}

TEST(cli_test, converts_a_point_file_in_a_cyrillic_folder_by_any_spelling_of_its_name)
{
    ScratchFolder dir{ScratchFolder::Current};
    fs::create_directory(dir / "Съёмка");
    const std::string relative = "Съёмка/Пункты.txt";
    const std::string names[] = {relative, dir.file(relative)};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // The round before left the normalised list here, so each spelling starts from the same
        // bytes. Its .bak and .dxf are still in the folder, so the second round also converts over
        // existing results.
        writeBytes(dir / relative, SampleSource);
        const CliRun r = run({name});
        EXPECT_EQ(r.status, 0);
        // The output repeats the name just as it was given and appends .dxf to that spelling; it
        // is not turned into some other form of the path.
        EXPECT_EQ(r.out, name + ": 4 points -> " + name + ".dxf\n");
        EXPECT_EQ(readBytes(dir / (relative + ".dxf")), readBytes(korvala::testing::SampleDrawingPath));
        EXPECT_THAT(listFolder(dir / "Съёмка"), ElementsAre("Пункты.txt", "Пункты.txt.bak", "Пункты.txt.dxf"));
    }
}

TEST(cli_test, goes_on_after_a_bad_file_and_names_its_line)
{
    ScratchFolder dir{ScratchFolder::Current};
    writeBytes(dir / "a.txt", SampleSource);
    // Blank lines count: "pp7 1 2" is the fifth line of the file. It has three fields, which are
    // taken as X, Y and Z, so the complaint is that pp7 is no number for X and not that a
    // coordinate is missing.
    const std::string bad = "3\n\npp5 1 2 3\n  \npp7 1 2\npp8 1 2 3\n";
    writeBytes(dir / "b.txt", bad);
    writeBytes(dir / "c.txt", "h\nq 1 2 3\n");
    const CliRun r = run({"a.txt", "b.txt", "missing.txt", "c.txt"});
    EXPECT_EQ(r.status, 1);
    // The file with the bad line and the missing one both lie between these two, and neither stops
    // the run. The word "points" stays plural for a count of 1.
    EXPECT_EQ(r.out, "a.txt: 4 points -> a.txt.dxf\nc.txt: 1 points -> c.txt.dxf\n");
    EXPECT_THAT(r.err, HasSubstr("b.txt:5: Invalid input: \"pp7 1 2\" (\"pp7\" is no number (X))\n"));
    EXPECT_THAT(r.err, HasSubstr("missing.txt: Unable to open file \"missing.txt\": "));
    EXPECT_EQ(readBytes(dir / "b.txt"), bad);
    // The refused b.txt has a backup but no drawing, because the copy is made before the bad line
    // is met. The missing file leaves nothing behind.
    EXPECT_THAT(listFolder(dir.path()), ElementsAre("a.txt", "a.txt.bak", "a.txt.dxf", "b.txt", "b.txt.bak", "c.txt",
                                                    "c.txt.bak", "c.txt.dxf"));
}

TEST(cli_test, shows_the_stages_and_progress_of_a_large_file_on_a_terminal)
{
    ScratchFolder dir{ScratchFolder::Current};
    std::string text = "header\r\n";
    // The percentages expected below go with this number of points, so another count may never
    // show 43% or 81%.
    for (int i = 0; i < 150000; ++i)
        text += "p" + std::to_string(i) + " " + std::to_string(1000 + i) + ".125 " + std::to_string(i % 977)
                + ".5 10.25\r\n";
    writeBytes(dir / "big.txt", text);
    // runCli is called directly because its last argument must be true here: that is what turns on
    // the stages and progress.
    std::ostringstream out, err;
    ASSERT_EQ(runCli({"big.txt"}, out, err, true), 0);
    EXPECT_EQ(out.str(), "big.txt: 150000 points -> big.txt.dxf\n");
    const std::string shown = err.str();
    for (const char* stage : {"big.txt: reading...", "big.txt: normalising...", "big.txt: normalising 43%...",
                              "big.txt: writing the drawing...", "big.txt: writing the drawing 81%..."})
        EXPECT_THAT(shown, HasSubstr(stage));
    // The progress line is taken away at the end.
    EXPECT_TRUE(shown.ends_with("\r\x1b[K"));
    // A small file shows nothing.
    writeBytes(dir / "small.txt", SampleSource);
    std::ostringstream smallOut, smallErr;
    ASSERT_EQ(runCli({"small.txt"}, smallOut, smallErr, true), 0);
    EXPECT_EQ(smallErr.str(), "");
}

TEST(cli_test, takes_the_parameters_as_the_fields_do)
{
    ScratchFolder dir{ScratchFolder::Current};
    writeBytes(dir / "pts.txt", SampleSource);
    // Covers the value as its own argument, the value after an equals sign, and a value without a
    // digit before the point.
    const CliRun r = run({"--name-height", "2.5", "--elevation-height=1", "--marker-radius", ".75", "pts.txt"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string drawing = readBytes(dir / "pts.txt.dxf");
    // The radius is the last value of the marker's block, hence the ENDBLK after it. Values are
    // written with two decimals, so ".75" appears as 0.75 and "2.5" as 2.50.
    EXPECT_THAT(drawing, HasSubstr("40\r\n 0.75\r\n0\r\nENDBLK"));
    EXPECT_THAT(drawing, HasSubstr("PointsName\r\n40\r\n 2.50\r\n"));
    EXPECT_THAT(drawing, HasSubstr("PointsHeight\r\n40\r\n 1.00\r\n"));
}

TEST(cli_test, refuses_bad_usage_with_status_two)
{
    // The refused values break the form of up to two digits on each side of a point: 100 has three
    // before it, 1.234 has three after it, -1 has a sign and 1,5 has a comma.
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
        // No a.txt is created for this test. The status must still be 2 and not the 1 of a file
        // that cannot be opened, so the arguments have to be judged before any file is.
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
    // Compared whole, so raising the version number means changing this text as well.
    EXPECT_EQ(version.out, "Korvala v 1.1\n");
}

TEST(cli_test, field_texts_of_option_values)
{
    // An accepted value becomes two digits, a point and two digits, filled with zeros: "7." gives
    // 07.00 and ".5" gives 00.50. An empty text marks a value that does not fit: too many digits,
    // no digit at all, a sign, an exponent or a second point.
    const std::pair<const char*, const char*> cases[] = {
        {"0.98", "00.98"}, {"1", "01.00"}, {".5", "00.50"}, {"99.99", "99.99"}, {"7.", "07.00"},
        {"0", "00.00"},    {"100", ""},    {"1.234", ""},   {"", ""},           {".", ""},
        {"+1", ""},        {"1e1", ""},    {"1.2.3", ""},
    };
    for (const auto& [value, text] : cases) {
        SCOPED_TRACE(value);
        EXPECT_EQ(parameterFieldText(value), text);
    }
}

TEST(cli_test, the_console_converts_a_point_file_named_like_any_working_file)
{
    // These are the names the program gives its own working files. If it worked beside the point
    // file, a user's file of the same name would be overwritten by it, or be taken for a working
    // file.
    for (const char* name : file_names::WorkingFiles) {
        SCOPED_TRACE(name);
        ScratchFolder dir{ScratchFolder::Current};
        writeBytes(dir / name, SampleSource);
        const CliRun r = run({name});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, std::string(name) + ": 4 points -> " + name + ".dxf\n");
        EXPECT_EQ(readBytes(dir / name), SampleWorking);
        EXPECT_EQ(readBytes(dir / (std::string(name) + ".bak")), SampleSource);
        EXPECT_EQ(readBytes(dir / (std::string(name) + ".dxf")), readBytes(SampleDrawingPath));
        // The private working folder is gone with everything in it.
        EXPECT_THAT(listFolder(dir.path()), ElementsAre(name, std::string(name) + ".bak", std::string(name) + ".dxf"));
    }
}

TEST(cli_test, the_console_leaves_no_working_folder_after_a_failure)
{
    ScratchFolder dir{ScratchFolder::Current};
    fs::create_directory(dir / "data");
    const std::string bad = "h\r\na 1 2 3\r\nb 1 x 3\r\n";
    writeBytes(dir / "data" / "bad.txt", bad);
    const CliRun r = run({"data/bad.txt", "data/missing.txt"});
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err, HasSubstr("data/bad.txt:3: Invalid input: \"b 1 x 3\" (\"x\" is no number (Y))\n"));
    EXPECT_THAT(r.err, HasSubstr("data/missing.txt: Unable to open file \"data/missing.txt\": "));
    EXPECT_EQ(readBytes(dir / "data" / "bad.txt"), bad);
    // The backup made before the bad line was met stays. Both this folder and the current one are
    // listed, since a working folder could have been left in either.
    EXPECT_THAT(listFolder(dir / "data"), ElementsAre("bad.txt", "bad.txt.bak"));
    EXPECT_THAT(listFolder(dir.path()), ElementsAre("data"));
}

#ifndef _WIN32
// A point file of `count` points whose coordinates depend on `seed`.
std::string pointFile(int count, int seed)
{
    // The seed shifts the first coordinate by 1000: p5 gets 2005.125 for seed 2 and 3005.125 for
    // seed 3. Files of different seeds thus differ in every line, and a drawing made from a
    // neighbour's points cannot pass for the right one.
    std::string text = "points " + std::to_string(seed) + "\r\n";
    for (int i = 0; i < count; ++i)
        text += "p" + std::to_string(i) + " " + std::to_string(seed * 1000 + i) + ".125 " + std::to_string(i % 977)
                + ".5 " + std::to_string(100 + i % 13) + ".25\r\n";
    return text;
}

TEST(cli_test, console_runs_side_by_side_in_one_folder_give_the_drawings_of_single_runs)
{
    // Two of the names are those of working files, so runs that shared a working folder or worked
    // beside the point files would get in each other's way.
    const std::vector<std::string> names = {"a.txt", file_names::ExportInput, file_names::ExportOutput, "d.txt"};
    constexpr int Points = 20000;

    // Each file alone first.
    std::vector<std::string> single;
    {
        // The drawings of single runs are the reference. The inner block ends this scratch folder
        // before the rounds below make their own.
        ScratchFolder dir{ScratchFolder::Current};
        for (std::size_t k = 0; k < names.size(); ++k) {
            writeBytes(dir / names[k], pointFile(Points, static_cast<int>(k)));
            ASSERT_EQ(run({names[k]}).status, 0);
            single.push_back(readBytes(dir / (names[k] + ".dxf")));
        }
    }

    // How far the processes overlap is up to the scheduler, so one round could pass by luck; each
    // round starts in a fresh folder.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ScratchFolder dir{ScratchFolder::Current};
        for (std::size_t k = 0; k < names.size(); ++k)
            writeBytes(dir / names[k], pointFile(Points, static_cast<int>(k)));
        // All children are started before any is waited for; waiting inside the loop that starts
        // them would run them one after another and test nothing about sharing a folder.
        std::vector<pid_t> children;
        for (const std::string& name : names) {
            const pid_t pid = ::fork();
            ASSERT_NE(pid, -1);
            if (pid == 0) {
                // Only standard output is discarded; error messages still reach the test log. If
                // execl fails, _exit leaves the child at once without running the test program's
                // own exit handlers, and 127 then fails the status check below.
                const int null = ::open("/dev/null", O_WRONLY);
                ::dup2(null, STDOUT_FILENO);
                ::execl(KORVALA_CLI, KORVALA_CLI, name.c_str(), static_cast<char*>(nullptr));
                ::_exit(127);
            }
            children.push_back(pid);
        }
        for (const pid_t pid : children) {
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        for (std::size_t k = 0; k < names.size(); ++k)
            EXPECT_TRUE(readBytes(dir / (names[k] + ".dxf")) == single[k]) << names[k];
        // Three files for each name, the list, its backup and its drawing, make twelve; anything
        // more is a leftover of some run.
        EXPECT_EQ(listFolder(dir.path()).size(), 3 * names.size());
    }
}

#endif

TEST(cli_test, the_console_prints_a_bad_line_of_any_encoding_as_utf8)
{
    struct Case {
        const char* encoding;
        // A std::string and not a character pointer, because the UTF-16 text contains zero bytes
        // that would end a C string early.
        std::string source;
    };
    // "Пункты", "П1 1 2 3", "опора 1 x 3" in each encoding.
    const Case cases[] = {
        {"Windows-1251", "\xCF\xF3\xED\xEA\xF2\xFB\r\n\xCF\x31 1 2 3\r\n\xEE\xEF\xEE\xF0\xE0 1 x 3\r\n"},
        {"UTF-8", "Пункты\r\nП1 1 2 3\r\nопора 1 x 3\r\n"},
        {"UTF-16 LE", korvala::testing::utf16File(u"Пункты\r\nП1 1 2 3\r\nопора 1 x 3\r\n", false)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.encoding);
        ScratchFolder dir{ScratchFolder::Current};
        writeBytes(dir / "pts.txt", c.source);
        const CliRun r = run({"pts.txt"});
        EXPECT_EQ(r.status, 1);
        // The same text is expected for every source encoding, so the quoted line must be decoded
        // before it is printed and not passed on as raw bytes.
        EXPECT_EQ(r.err, "pts.txt:3: Invalid input: \"опора 1 x 3\" (\"x\" is no number (Y))\n");
        EXPECT_EQ(readBytes(dir / "pts.txt"), c.source);
    }
}

TEST(cli_test, the_console_names_the_line_of_a_sign_alone)
{
    // Coordinates are matched from the end of the line. In "100 200" the two numbers are therefore
    // Y and Z, and it is X that is missing.
    const std::pair<const char*, const char*> cases[] = {
        {"\"-\" is no number (X)", "B2 - 200 3"}, {"\"+\" is no number (X)", "B2 + 200 3"},
        {"\"-\" is no number (Y)", "B2 100 - 3"}, {"\"+\" is no number (Y)", "B2 100 + 3"},
        {"\"-\" is no number (Z)", "B2 100 200 -"}, {"\"+\" is no number (Z)", "B2 100 200 +"},
        {"X missing", "100 200"},
    };
    for (const auto& [which, line] : cases) {
        SCOPED_TRACE(std::string(which) + ": " + line);
        ScratchFolder dir{ScratchFolder::Current};
        const std::string source = "h\r\nB1 1 2 3\r\n" + std::string(line) + "\r\n";
        writeBytes(dir / "pts.txt", source);
        const CliRun r = run({"pts.txt"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "pts.txt:3: Invalid input: \"" + std::string(line) + "\" (" + which + ")\n");
        EXPECT_EQ(readBytes(dir / "pts.txt"), source);
        // A backup but no drawing: the run got as far as copying the file and stopped at the bad
        // line.
        EXPECT_THAT(listFolder(dir.path()), ElementsAre("pts.txt", "pts.txt.bak"));
    }
}

TEST(cli_test, refuses_format_options_it_cannot_take)
{
    // PNE lacks a height column and PNNEZ names N twice, so neither is a full order. --order at
    // the very end has no value to take, and --check by itself does not stand in for a file.
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"--order", "PNE", "p.txt"}, "--order: 'PNE' is no column order"},
        {{"--order=PNNEZ", "p.txt"}, "--order: 'PNNEZ' is no column order"},
        {{"--order"}, "--order needs a value"},
        {{"--separator", "colon", "p.txt"}, "--separator: 'colon' is none of space, tab, semicolon, comma, pipe"},
        {{"--decimal-comma", "--decimal-point", "p.txt"}, "--decimal-comma and --decimal-point exclude each other"},
        {{"--check"}, "no point file given"},
        {{"--format", "csv", "p.txt"}, "--format: 'csv' is no format this program names; gsi is"},
    };
    for (const auto& [args, message] : cases) {
        SCOPED_TRACE(message);
        ScratchFolder dir{ScratchFolder::Current};
        const CliRun r = run(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_THAT(r.err, HasSubstr(message));
        // The folder was empty and must stay so: a refused command line creates no working folder,
        // not even for a moment that outlasts the run.
        EXPECT_THAT(listFolder(dir.path()), ::testing::IsEmpty());
    }
}

// The options take the place of the window's format dialog: what they
// state is how every file of the run is read.
TEST(cli_test, reads_a_file_by_the_format_its_options_state)
{
    ScratchFolder dir{ScratchFolder::Current};
    // The easting stands before the northing here, which is why the order is given as PENZ and why
    // a swap would show in the list below.
    const std::string file = "Pt|E|N|H\r\nA|412345,5|7012345,25|99,5\r\n";
    writeBytes(dir / "pts.txt", file);
    const CliRun r = run({"--separator=pipe", "--order", "PENZ", "--decimal-comma", "--first-line-is-point",
                          "--skip-bad-lines", "pts.txt"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The normalised list opens with the number of points. The northing now comes first, the
    // commas have become points, coordinates have three decimals and the name is set to the right
    // in eight characters.
    EXPECT_EQ(readBytes(dir / "pts.txt"), "     1\r\n       A 7012345.250  412345.500  99.500\r\n");
    // A header where a point was said to be is read as one, and told.
    EXPECT_THAT(r.err, HasSubstr("pts.txt: warning: line 1 is a header inside the file, \"Pt|E|N|H\""));

    // --check writes nothing.
    writeBytes(dir / "other.txt", file);
    // No format option is given this time, so separator, decimal comma and column order are all
    // worked out from the file itself.
    const CliRun checked = run({"--check", "other.txt"});
    EXPECT_EQ(checked.status, 0) << checked.err;
    EXPECT_THAT(checked.out, HasSubstr("other.txt: separator pipe, decimal comma, columns PENZ, points from line 2"));
    EXPECT_THAT(listFolder(dir.path()), ElementsAre("other.txt", "pts.txt", "pts.txt.bak", "pts.txt.dxf"));
}

}  // namespace
}  // namespace korvala

namespace korvala {
namespace {

// Lines of one kind are listed up to fifty, then counted: a name repeated
// twenty thousand times must not print twenty thousand numbers.
TEST(cli_test, lists_fifty_lines_of_a_kind_then_counts_the_rest)
{
    ScratchFolder dir{ScratchFolder::Current};
    std::string bad = "Name;X;Y;Z\n";
    std::string repeated = "Name;X;Y;Z\n";
    std::string preamble;
    std::string cut = "Name X Y Z\n";
    // Sixty of each kind is ten over the limit. Every "LongName" with a number is longer than
    // eight characters and is cut to the same "LongName".
    for (int i = 1; i <= 60; ++i) {
        preamble += "job " + std::to_string(i) + "\n";
        cut += "LongName" + std::to_string(i) + " 1 2 3\n";
    }
    preamble += "Name;X;Y;Z\n";
    for (int i = 1; i <= 200; ++i) {
        // Every third line up to 180 lacks a coordinate, which makes 60 bad lines: 50 are quoted
        // and 10 only counted.
        bad += "P" + std::to_string(i) + (i % 3 == 0 && i <= 180 ? ";1;2\n" : ";1;2;3\n");
        repeated += "P;1;2;3\n";
        preamble += "P" + std::to_string(i) + ";1;2;3\n";
    }
    writeBytes(dir / "bad.txt", bad);
    writeBytes(dir / "repeated.txt", repeated);
    writeBytes(dir / "preamble.txt", preamble);
    writeBytes(dir / "cut.txt", cut);
    const auto count = [](const std::string& text, const std::string& what) {
        std::size_t n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    };

    const CliRun badRun = run({"bad.txt"});
    EXPECT_EQ(count(badRun.err, "Invalid input"), 50u);
    EXPECT_THAT(badRun.err, HasSubstr("bad.txt: 10 more lines\n"));

    const CliRun repeatedRun = run({"--check", "repeated.txt"});
    std::string fifty;
    for (int line = 2; line <= 51; ++line)
        fifty += (line == 2 ? "" : ", ") + std::to_string(line);
    EXPECT_THAT(repeatedRun.err,
                HasSubstr("repeated.txt: warning: point name \"P\" is on lines " + fifty + " and 150 more\n"));

    const CliRun preambleRun = run({"--check", "preamble.txt"});
    EXPECT_EQ(count(preambleRun.out, ": preamble: "), 50u);
    EXPECT_THAT(preambleRun.out, HasSubstr("preamble.txt:50: preamble: \"job 50\"\npreamble.txt: 10 more lines\n"));
    // The preamble lines are quoted on standard output as part of the check, while the warning
    // about them goes to standard error with its own list, cut at the same fifty.
    EXPECT_THAT(preambleRun.err, HasSubstr("lines 1, 2, 3"));
    EXPECT_THAT(preambleRun.err, HasSubstr(", 50 and 10 more stand before the points"));

    const CliRun cutRun = run({"cut.txt"});
    // The opening quote mark in the pattern matches the warnings for single names but not the
    // closing summary, which would otherwise make the count 51.
    EXPECT_EQ(count(cutRun.err, "\" cut to \"LongName\""), 50u);
    EXPECT_THAT(cutRun.err, HasSubstr("cut.txt:51: warning: \"LongName50\" cut to \"LongName\"\n"
                                      "cut.txt: warning: 10 more names cut\n"));
    // The summary gives all sixty cut names, including the ten that were not listed one by one.
    EXPECT_THAT(cutRun.err, HasSubstr("cut.txt: warning: 60 names cut to 8 characters"));
}

}  // namespace
}  // namespace korvala

namespace korvala {
namespace {

// A reading that finds no point would put an empty list over the file.
TEST(cli_test, refuses_a_reading_that_finds_no_point)
{
    ScratchFolder dir{ScratchFolder::Current};
    const std::string bytes = "Name;X;Y;Z\nP1;1;2;3\n";
    writeBytes(dir / "pts.txt", bytes);
    const CliRun converted = run({"--first-line", "9", "pts.txt"});
    EXPECT_EQ(converted.status, 1);
    EXPECT_THAT(converted.err, HasSubstr("no line reads as a point by this reading"));
    EXPECT_EQ(readBytes(dir / "pts.txt"), bytes);
    EXPECT_FALSE(korvala::testing::fileExists(dir / "pts.txt.dxf"));
    const CliRun checked = run({"--check", "--first-line", "9", "pts.txt"});
    // A check ends with the status the conversion would have. It puts its verdict on standard
    // output, while the refused conversion above complains on standard error.
    EXPECT_EQ(checked.status, 1);
    EXPECT_THAT(checked.out, HasSubstr("pts.txt: would not convert: no line reads as a point by this reading\n"));
}

}  // namespace
}  // namespace korvala

namespace korvala {
namespace {

// A damaged file's bytes reach no terminal: a message quotes a line cut
// short, with its control bytes and foreign bytes as escapes.
TEST(cli_test, messages_quote_damaged_lines_as_short_text)
{
    ScratchFolder dir{ScratchFolder::Current};
    std::string garbage;
    // Since 37 is odd, i * 37 + 11 runs through all 256 byte values in every 256 steps. Line feed
    // and carriage return are replaced by zero, so the 100,000 bytes stay a single line of the
    // file.
    for (int i = 0; i < 100'000; ++i)
        garbage += static_cast<char>((i * 37 + 11) % 256 == 10 || (i * 37 + 11) % 256 == 13 ? 0 : (i * 37 + 11) % 256);
    // In each file the damaged line is the third, between good ones: zero bytes, a terminal title
    // sequence followed by the garbage, and the garbage inside a file with semicolons.
    const std::string files[] = {
        "h\r\nP1 1 2 3\r\n" + std::string(512, '\0') + "\r\nP2 4 5 6\r\n",
        "h\r\nP1 1 2 3\r\n\x1b]0;pwned\x07" + garbage + "\r\nP2 4 5 6\r\n",
        "Name;X;Y;Z\r\nP1;1;2;3\r\n" + garbage + "\r\nP2;4;5;6\r\n",
    };
    for (const std::string& bytes : files) {
        SCOPED_TRACE(bytes.substr(0, 30));
        writeBytes(dir / "pts.txt", bytes);
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"pts.txt"}, {"--check", "pts.txt"}, {"--skip-bad-lines", "pts.txt"}}) {
            // A run that converts puts its list over the file, so every set of arguments gets the
            // damaged bytes anew.
            writeBytes(dir / "pts.txt", bytes);
            const CliRun r = run(args);
            // The streams are joined because a check and a conversion may report the line on
            // different ones, and the rule for quoting holds for both.
            EXPECT_THAT(r.out + r.err, HasSubstr("pts.txt:3: "));
            std::istringstream lines(r.out + r.err);
            for (std::string line; std::getline(lines, line);) {
                // The damaged line can be 100,000 bytes long, so a message that quoted it whole
                // would go far past this limit.
                EXPECT_LT(line.size(), 400u) << line.substr(0, 100);
                // getline has already removed the line feeds, so any control byte found here other
                // than a tab came through from the file. Bytes of 128 and above are let pass, as
                // UTF-8 text needs them.
                for (const char c : line)
                    ASSERT_FALSE(static_cast<unsigned char>(c) < 32 && c != '\t') << line.substr(0, 100);
            }
        }
    }
}

}  // namespace
}  // namespace korvala
