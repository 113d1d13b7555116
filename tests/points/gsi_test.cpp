/*
 * Checks how lines of GSI words become points, bad lines or merely counted lines, and how a file
 * is told to be GSI at all. Most tests run a table of cases: each writes its lines as text, passes
 * views of them to the reader or the detection, and compares fields or the English wording of the
 * outcome. Reading and detection are tested side by side because they answer differently:
 * detection refuses a whole file for one wrong unit, while reading reports the single line. Line
 * numbers in results count from 0, those in English problem texts from 1.
 */
#include "points/gsi.h"

#include "console/english_reasons.h"
#include "points/gsi_words.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace korvala {
namespace {

using ::testing::ElementsAre;

// The views point into the strings of `lines` and copy nothing, so the vector has to outlive them.
// That is why the tests keep their lines in a named variable.
std::vector<std::string_view> viewsOf(const std::vector<std::string>& lines)
{
    return {lines.begin(), lines.end()};
}

// One point line in every unit, sign and word length, and the name and
// code as the words hold them.
TEST(gsi_test, reads_points_in_every_unit_and_both_word_lengths)
{
    // x is the northing, from word 82, and y the easting, from word 81, the reverse of the order
    // in which most lines give them.
    struct Case {
        const char* what;
        std::string line;
        const char* name;
        double x, y, z;
        const char* code;
    };
    // The character before the sign is the unit: 0 for 0.001 m, 6 for 0.0001 m, 8 for 0.00001 m.
    // So 81..06-51583601 is -5158.3601. A leading star marks words with 16 characters of data in
    // place of 8. Names and codes lose their leading zeros, 0000A101 giving A101, but a name of
    // zeros alone keeps one and reads "0". Without a word 71 the code is empty.
    const Case cases[] = {
        {"GSI-8 in millimetres", "110001+0000A101 81..00+05158360 82..00+61234560 83..00+00001234 ", "A101", 61234.56,
         5158.36, 1.234, ""},
        {"tenths of a millimetre, negative easting", "110002+00000012 81..06-51583601 82..06+61234560 83..06+00012345",
         "12", 6123.456, -5158.3601, 1.2345, ""},
        {"hundredths of a millimetre", "110003+00000000 81..08+00000001 82..08-12345678 83..08+00100000", "0",
         -123.45678, 0.00001, 1, ""},
        {"GSI-16 with a code",
         "*110004+000000000000B202 81..00+0000000005158360 82..00+0000000061234560 83..00-0000000000001234 "
         "71....+00000000000fence",
         "B202", 61234.56, 5158.36, -1.234, "fence"},
        {"words in any order, others among them",
         "21.324+09000000 83..00+00001000 82..00+00002000 110005+00000P-7 81..00+00003000 87..10+00001500", "P-7", 2, 3,
         1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> lines = {c.line};
        const PointFileReading reading = readGsiFile(viewsOf(lines));
        // An assertion that stops the test, since points[0] is read next.
        ASSERT_EQ(reading.points.size(), 1u);
        const PointRow& p = reading.points[0];
        EXPECT_EQ(p.name, c.name);
        EXPECT_DOUBLE_EQ(p.x, c.x);
        EXPECT_DOUBLE_EQ(p.y, c.y);
        EXPECT_DOUBLE_EQ(p.z, c.z);
        EXPECT_EQ(p.code, c.code);
    }
}

// Each unit a coordinate may be in: metric ones read, feet and unknown
// ones refused by detection and a bad line if read all the same.
TEST(gsi_test, reads_metric_units_and_refuses_feet_and_unknown_ones)
{
    struct Case {
        char unit;
        // Zero can stand for "refused" because no case here reads a true elevation of zero.
        double z;  // 0: refused
        const char* problem;
    };
    // The same digits in each case, so only the unit moves the decimal point: 12345678 reads as
    // 12345.678, 1234.5678 or 123.45678.
    const Case cases[] = {
        {'0', 12345.678, ""},
        {'6', 1234.5678, ""},
        {'8', 123.45678, ""},
        {'1', 0, "line 1 gives a coordinate in feet, which this program does not read: \"83..01+12345678\""},
        {'7', 0, "line 1 gives a coordinate in feet, which this program does not read: \"83..07+12345678\""},
        {'2', 0, "line 1 gives a coordinate in unit 2, which this program does not read: \"83..02+12345678\""},
        {'.', 0, "line 1 gives a coordinate in unit ., which this program does not read: \"83..0.+12345678\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("unit ") + c.unit);
        const std::string z = std::string("83..0") + c.unit + "+12345678";
        const std::vector<std::string> lines = {"110001+000000P1 81..00+00001000 82..00+00002000 " + z};
        const GsiDetection found = detectGsi(viewsOf(lines));
        // For a file without a problem the text is empty, so this one comparison covers both the
        // accepted and the refused units.
        EXPECT_EQ(englishProblem(found.problem), c.problem);
        EXPECT_EQ(found.gsi, c.z != 0);
        // Reads the line even where detection refused it, to see that a wrong unit cannot yield a
        // point with a wrongly scaled height.
        const PointFileReading reading = readGsiFile(viewsOf(lines));
        if (c.z != 0) {
            ASSERT_EQ(reading.points.size(), 1u);
            EXPECT_DOUBLE_EQ(reading.points[0].z, c.z);
        } else {
            EXPECT_TRUE(reading.points.empty());
            ASSERT_EQ(reading.badLines.size(), 1u);
            // The bad line holds the whole word, not just its unit or its digits.
            EXPECT_EQ(reading.badLines[0].field, z);
        }
    }
}

// Each word the table names lands in its field of the point, and no other
// word's does; words of other indexes change nothing.
TEST(gsi_test, words_land_in_the_fields_of_their_roles)
{
    struct Case {
        int index;
        ColumnRole role;
        const char* word;
    };
    // Each replacement differs from the value it displaces, 9 m against 1, 2 or 3 m, so a word
    // landing in the wrong field shows up.
    const Case cases[] = {
        {11, ColumnRole::Name, "110009+0000Q777"},      {71, ColumnRole::Code, "71....+000kerb9"},
        {81, ColumnRole::Easting, "81..00+00009000"},   {82, ColumnRole::Northing, "82..00+00009000"},
        {83, ColumnRole::Elevation, "83..00+00009000"}, {84, ColumnRole::Ignored, "84..00+00009000"},
        {87, ColumnRole::Ignored, "87..00+00009000"},   {41, ColumnRole::Ignored, "410001+00009000"},
    };
    // The line every case starts from: name P1, code "0", easting 1, northing 2 and elevation 3.
    const std::vector<std::string> words = {"110001+000000P1", "71....+00000000", "81..00+00001000", "82..00+00002000",
                                            "83..00+00003000"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(gsiRoleOf(c.index), c.role);
        // The way back from role to index is asked only where a role has one word; several indexes
        // share Ignored.
        if (c.role != ColumnRole::Ignored) {
            EXPECT_EQ(gsiWordOf(c.role), c.index);
        }
        // The word in place of that of its index, or after the others.
        std::string line;
        bool placed = false;
        for (const std::string& word : words) {
            // Compares the two digits of the index alone, so 110009+0000Q777 takes the place of
            // 110001+000000P1.
            const bool same = word.compare(0, 2, c.word, 2) == 0;
            placed = placed || same;
            line += (same ? std::string(c.word) : word) + " ";
        }
        // Words 84, 87 and 41 replace nothing and are added at the end; `line` already ends in a
        // space.
        const std::vector<std::string> lines = {placed ? line : line + c.word};
        const PointFileReading reading = readGsiFile(viewsOf(lines));
        ASSERT_EQ(reading.points.size(), 1u);
        const PointRow& p = reading.points[0];
        // Checks all five fields in every case: the one that was replaced has its new value, the
        // other four the old one.
        EXPECT_EQ(p.name, c.role == ColumnRole::Name ? "Q777" : "P1");
        EXPECT_EQ(p.code, c.role == ColumnRole::Code ? "kerb9" : "0");
        EXPECT_DOUBLE_EQ(p.y, c.role == ColumnRole::Easting ? 9 : 1);
        EXPECT_DOUBLE_EQ(p.x, c.role == ColumnRole::Northing ? 9 : 2);
        EXPECT_DOUBLE_EQ(p.z, c.role == ColumnRole::Elevation ? 9 : 3);
    }
}

// A value not measured, dashes for its digits, makes its line a bad line
// naming the coordinate, never a point at zero; dashes elsewhere in the
// data leave the word malformed.
TEST(gsi_test, a_coordinate_not_measured_makes_a_bad_line_naming_it)
{
    const std::string name = "110001+000000P1 ";
    const std::string x8 = "82..00+00002000 ", y8 = "81..00+00001000 ", z8 = "83..00+00003000 ";
    const std::string name16 = "*110001+00000000000000P1 ";
    const std::string x16 = "82..00+0000000000002000 ", y16 = "81..00+0000000000001000 ",
                      z16 = "83..00+0000000000003000 ";
    struct Case {
        const char* what;
        std::string line;
        const char* reason;  // empty: a point
    };
    // Dashes count as "not measured" when they run to the end of the data with nothing but zeros
    // before them: 0000000- does, 0001---- and ----0000 do not. X is looked at before Y and the
    // elevation, whatever the order in the line. A word of dashes is present, not missing: with 81
    // alone and dashed, 82 and 83 are the ones reported missing.
    const Case cases[] = {
        {"GSI-16 elevation, zeros then dashes", name16 + y16 + x16 + "83..10+00000000000-----",
         "elevation not measured (\"83..10+00000000000-----\")"},
        {"GSI-8 elevation, dashes only", name + y8 + x8 + "83..10+--------",
         "elevation not measured (\"83..10+--------\")"},
        {"GSI-16 easting", name16 + "81..10+00000000000----- " + x16 + z16,
         "easting (Y) not measured (\"81..10+00000000000-----\")"},
        {"GSI-8 easting", name + "81..10+-------- " + x8 + z8, "easting (Y) not measured (\"81..10+--------\")"},
        {"GSI-16 northing, dashes only", name16 + y16 + "82..10+---------------- " + z16,
         "northing (X) not measured (\"82..10+----------------\")"},
        {"GSI-8 northing, a negative sign", name + y8 + "82..10--------- " + z8,
         "northing (X) not measured (\"82..10---------\")"},
        {"one dash after zeros", name + y8 + x8 + "83..10+0000000-", "elevation not measured (\"83..10+0000000-\")"},
        {"all three not measured: X named first", name + "81..10+-------- 82..10+-------- 83..10+--------",
         "northing (X) not measured (\"82..10+--------\")"},
        {"Y not measured, X missing: X named first", name + "81..10+-------- " + z8, "word 82 missing"},
        {"the only coordinate, not measured", name + "81..10+--------", "words 82 and 83 missing"},
        {"the only coordinate, elevation not measured", name + "83..10+--------", "words 81 and 82 missing"},
        {"the elevation alone", name + z8, "words 81 and 82 missing"},
        {"the easting alone", name + y8, "words 82 and 83 missing"},
        {"X and Y given, elevation not measured among other words",
         name + "21.324+09000000 " + y8 + x8 + "83..10+-------- 87..10+00001500",
         "elevation not measured (\"83..10+--------\")"},
        {"digits after the dashes", name + y8 + x8 + "83..10+----0000", "\"83..10+----0000\" is no GSI word"},
        {"a digit before the dashes", name + y8 + x8 + "83..10+0001----", "\"83..10+0001----\" is no GSI word"},
        {"dashes among digits", name + y8 + x8 + "83..10+00-00-00", "\"83..10+00-00-00\" is no GSI word"},
        {"a GSI-16 word with a digit among the dashes", name16 + y16 + x16 + "83..10+00000000000--1--",
         "\"83..10+00000000000--1--\" is no GSI word"},
        {"dashes in words this program passes over", name + y8 + x8 + z8 + "87..10+-------- 88..10+--------", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> lines = {c.line};
        const PointFileReading reading = readGsiFile(viewsOf(lines));
        // An empty reason means the line must give a point, here with dashes only in words 87 and
        // 88; the checks of a bad line are then skipped.
        if (*c.reason == 0) {
            EXPECT_EQ(reading.points.size(), 1u);
            EXPECT_TRUE(reading.badLines.empty());
            continue;
        }
        EXPECT_TRUE(reading.points.empty());
        // A line with even one coordinate word, dashed or not, is a failed point and not a line of
        // some other kind.
        EXPECT_EQ(reading.otherLines, 0u);
        ASSERT_EQ(reading.badLines.size(), 1u);
        EXPECT_EQ(reading.badLines[0].line, 0u);
        // Compares the finished English sentence, so both the fault found and the word quoted with
        // it are checked.
        EXPECT_EQ(englishReason(reading.badLines[0]), c.reason);
    }
}

// Dashes do not make a file any less GSI: it is found, and its line not
// measured is the one bad line among its points.
TEST(gsi_test, a_file_with_a_value_not_measured_is_still_gsi)
{
    const std::vector<std::string> lines = {
        "*110001+00000000000000P1 81..00+0000000000001000 82..00+0000000000002000 83..00+0000000000003000",
        "*110002+00000000000000P2 81..00+0000000000001100 82..00+0000000000002100 83..10+00000000000-----",
        "*110003+00000000000000P3 81..00+0000000000001200 82..00+0000000000002200 83..00+0000000000003200",
    };
    // Asked directly first, then through the general detection, whose format is handed on to the
    // reading as a caller would do it.
    const GsiDetection found = detectGsi(viewsOf(lines));
    EXPECT_TRUE(found.gsi);
    EXPECT_EQ(found.problem.kind, DetectionProblem::Kind::None);
    const FormatDetection detection = detectPointFileFormat(lines);
    // Makes sure there is a format before it is dereferenced below.
    ASSERT_TRUE(detection.format);
    EXPECT_EQ(detection.format->kind, PointFileKind::LeicaGsi);
    const PointFileReading reading = readPointFile(lines, *detection.format);
    ASSERT_EQ(reading.points.size(), 2u);
    // The point after the bad line is still read, and moves up to index 1 as the bad line leaves
    // no gap.
    EXPECT_EQ(reading.points[1].name, "P3");
    ASSERT_EQ(reading.badLines.size(), 1u);
    // Counted from 0, so this is the line of P2.
    EXPECT_EQ(reading.badLines[0].line, 1u);
    EXPECT_EQ(reading.badLines[0].fault, BadLine::Fault::GsiNotMeasured);
    EXPECT_EQ(reading.badLines[0].role, ColumnRole::Elevation);
}

// Station set-ups, angles and remarks are counted, not points; a malformed
// word or a missing coordinate makes a bad line with its number.
TEST(gsi_test, counts_lines_without_coordinates_and_names_bad_lines)
{
    // The nine lines come out as three others, one blank, two points and three bad ones, so each
    // line is accounted for exactly once.
    const std::vector<std::string> lines = {
        "410001+00000000 42....+0000JOB1 ",
        "110002+0000ST01 84..00+00000000 85..00+00000000 86..00+00001500 ",
        "110003+000000P1 21.324+09000000 22.324+09000000 ",
        "110004+000000P2 81..00+00001000 82..00+00002000 83..00+00003000 ",
        "",
        "110005+000000P3 81..00+0000x000 82..00+00002000 83..00+00003000 ",
        "110006+000000P4 81..00+00001000 82..00+00002000 ",
        "110007+000000P5 81..00+00001000 82.00+00002000 83..00+00003000 ",
        "110008+000000P2 81..00+00001000 82..00+00002000 83..00+00003000",
    };
    const PointFileReading reading = readGsiFile(viewsOf(lines));
    // The first three: none of them has a word 81, 82 or 83, though two do carry a word 11.
    EXPECT_EQ(reading.otherLines, 3u);
    EXPECT_EQ(reading.blankLines, 1u);
    ASSERT_EQ(reading.points.size(), 2u);
    EXPECT_EQ(reading.points[0].line, 3u);
    ASSERT_EQ(reading.badLines.size(), 3u);
    // The line of P3, with a letter among its digits. The next two bad lines are P4, which has no
    // word 83, and P5, whose word 82 is a character short before the sign.
    EXPECT_EQ(reading.badLines[0].line, 5u);
    EXPECT_EQ(englishReason(reading.badLines[0]), "\"81..00+0000x000\" is no GSI word");
    EXPECT_EQ(englishReason(reading.badLines[1]), "word 83 missing");
    EXPECT_EQ(englishReason(reading.badLines[2]), "\"82.00+00002000\" is no GSI word");
    ASSERT_EQ(duplicateNamesOf(reading.points).size(), 1u);
    EXPECT_THAT(duplicateNamesOf(reading.points)[0].lines, ElementsAre(3u, 8u));
}

// A file is GSI throughout, in units this program reads, or it is refused
// naming the lines; lines of stars or other text make no GSI file.
TEST(gsi_test, tells_gsi_files_and_refuses_mixed_ones_and_feet)
{
    const std::string point = "110001+000000P1 81..00+00001000 82..00+00002000 83..00+00003000";
    struct Case {
        std::vector<std::string> lines;
        bool gsi;
        std::string problem;
    };
    // In the first case words of 8 and of 16 characters share a file, with a blank line between
    // them, and it is still GSI. Text without GSI words is no problem, just another format, so its
    // problem is empty. A single wrong unit is enough to refuse: in the last case only word 81 is
    // in unit 3.
    const Case cases[] = {
        {{point, "",
          "*110002+00000000000000P2 81..00+0000000000001000 82..00+0000000000002000 83..00+0000000000003000"},
         true,
         ""},
        {{"Name X Y Z", "P1 1 2 3"}, false, ""},
        {{"***** job 17 *****", "P1;1;2;3"}, false, ""},
        {{point, "P2 1 2 3"}, false, "line 1 holds GSI words, line 2 does not: a file is GSI throughout or not at all"},
        {{point, "110002+000000P2 81..01+00001000 82..01+00002000 83..01+00003000"},
         false,
         "line 2 gives a coordinate in feet, which this program does not read: \"81..01+00001000\""},
        {{"110002+000000P2 81..07+00001000 82..07+00002000 83..07+00003000"},
         false,
         "line 1 gives a coordinate in feet, which this program does not read: \"81..07+00001000\""},
        {{"110002+000000P2 81..03+00001000 82..00+00002000 83..00+00003000"},
         false,
         "line 1 gives a coordinate in unit 3, which this program does not read: \"81..03+00001000\""},
    };
    for (const Case& c : cases) {
        // The remainder keeps the index in range: a case of one line shows that line twice, longer
        // ones show their first two.
        SCOPED_TRACE(c.lines[0] + " / " + c.lines[1 % c.lines.size()]);
        const GsiDetection found = detectGsi(viewsOf(c.lines));
        EXPECT_EQ(found.gsi, c.gsi);
        EXPECT_EQ(englishProblem(found.problem), c.problem);
        const FormatDetection detection = detectPointFileFormat(c.lines);
        // The general detection may still find another format for a file that is not GSI, so only
        // the kind is compared.
        EXPECT_EQ(detection.format && detection.format->kind == PointFileKind::LeicaGsi, c.gsi);
        // Where GSI gives no problem, the general detection may have a reason of its own, which is
        // not checked here.
        if (!c.problem.empty()) {
            EXPECT_EQ(englishProblem(detection.why), c.problem);
        }
    }
}

}  // namespace
}  // namespace korvala
