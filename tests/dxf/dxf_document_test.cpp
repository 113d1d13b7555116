#include "dxf/dxf_document.h"

#include "tests/support/files.h"
#include "tests/support/matchers.h"
#include "tests/support/scratch_folder.h"
#include "textio/errors.h"
#include "textio/number_format.h"
#include "textio/number_parse.h"
#include "textio/separators.h"
#include "textio/text_record.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace korvala {
namespace {

using korvala::testing::ioError;

// The drawing's first 151 lines for a marker radius of 0.3, typed out here
// rather than taken from the writer, so a change to its tables shows.
std::vector<std::string> expectedPreamble()
{
    // clang-format off
    std::vector<std::string> lines = {
        "0", "SECTION", "2", "HEADER",
        "9", "$ACADVER", "1", "AC1009",
        "9", "$DWGCODEPAGE", "3", "ANSI_1251",
        "0", "ENDSEC",
        "0", "SECTION", "2", "TABLES",
        "  0", "TABLE", "  2", "VIEW", "  70", "0", "  0", "ENDTAB",
        "  0", "TABLE", "  2", "UCS", "  70", "0", "  0", "ENDTAB",
        "  0", "TABLE", "  2", "APPID", "  70", "11",
        "  0", "APPID", "  2", "ACAD", "  70", "0",
        "  0", "APPID", "  2", "ACAD_MLEADERVER", "  70", "0",
        "  0", "APPID", "  2", "ACAD_EXEMPT_FROM_CAD_STANDARDS", "  70", "0",
        "  0", "APPID", "  2", "ACAD_PSEXT", "  70", "0",
        "  0", "APPID", "  2", "AcAecLayerStandard", "  70", "0",
        "  0", "APPID", "  2", "ACAD_DSTYLE_DIMJOGGED_JOGA", "  70", "0",
        "  0", "APPID", "  2", "DCO15", "  70", "0",
        "  0", "APPID", "  2", "ACAUTHENVIRON", "  70", "0",
        "  0", "APPID", "  2", "AcDbDynamicBlockTrueName", "  70", "0",
        "  0", "APPID", "  2", "AcDbDynamicBlockGUID", "  70", "0",
        "  0", "APPID", "  2", "CONTENTBLOCKICON", "  70", "0",
        "0", "ENDTAB",
        "0", "ENDSEC",
        "0", "SECTION", "2", "BLOCKS",
        "0", "BLOCK", "8", "Block_layer", "2", "b503", "70", "0",
        "10", "0.0", "20", "0.0", "30", "0.0", "3", "b503",
        "0", "CIRCLE", "8", "Block_layer", "10", "0", "20", "0", "30", "0.0",
        "40", " 0.30",
        "0", "ENDBLK",
        "0", "ENDSEC",
        "0", "SECTION", "2", "ENTITIES",
        "  0",
    };
    // clang-format on
    return lines;
}

const std::vector<std::string> Closing = {"ENDSEC", "0", "EOF"};

class dxf_document_test : public ::testing::Test {
protected:
    void putInput(const std::string& bytes) const { korvala::testing::writeBytes(input_, bytes); }

    std::vector<std::string> write(const std::string& input, double nameHeight = 0.98, double elevationHeight = 0.98,
                                   double markerRadius = 0.3)
    {
        putInput(input);
        WriteDxfDocument(input_, output_, {nameHeight, elevationHeight, markerRadius, {}, {}, {}});
        return outputLines();
    }

    // The output split at CR LF; any other line end fails the test.
    std::vector<std::string> outputLines() const
    {
        const std::string bytes = korvala::testing::readBytes(output_);
        EXPECT_TRUE(bytes.empty() || bytes.ends_with("\r\n")) << "the output does not end with CR LF";
        const std::vector<std::string> lines = korvala::testing::linesOf(bytes);
        for (const std::string& line : lines)
            EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "bare line end in: " << line;
        return lines;
    }

    static std::string pointLine(const std::string& nameField, const std::string& numbers)
    {
        return nameField + numbers + "\r\n";
    }

    korvala::testing::ScratchFolder dir_;
    std::string input_ = dir_.file("00.txt");
    std::string output_ = dir_.file("01.txt");
};

TEST_F(dxf_document_test, writes_a_one_point_drawing_line_by_line)
{
    const std::vector<std::string> lines = write("     1\r\n     A12     512.250     -37.500   7.100\r\n");

    std::vector<std::string> expected = expectedPreamble();
    // clang-format off
    const std::vector<std::string> entities = {
        // block reference
        "INSERT", "  8", "Points", "  2", "b503",
        "  10", "     -37.500", "  20", "    512.250", "  30", "0",
        "  50", "7.02216063075412E-15", "  0",
        // name text
        "TEXT", "  8", "PointsName", "40", " 0.98", "50", "0",
        "10", "     -37.500", "20", "    513.050", "  30", "0.0", "1", " A12", "  0",
        // elevation text
        "TEXT", "  8", "PointsHeight", "40", " 0.98", "50", "0",
        "10", "     -37.500", "20", "    511.950", "  30", "0.0", "1", "  7.10", "  0",
    };
    // clang-format on
    expected.insert(expected.end(), entities.begin(), entities.end());
    expected.insert(expected.end(), Closing.begin(), Closing.end());

    ASSERT_EQ(lines.size(), 154u + 46u);
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
}

// Coordinates are mostly copied as read, or offset in thousandths, not
// written again from their doubles; whatever their form, and wherever their
// line lies in the reader's buffer, the drawing must hold the texts the
// doubles give, read by the field and number readers.
TEST_F(dxf_document_test, writes_the_texts_of_the_numbers_as_read_whatever_their_form)
{
    // clang-format off
    const std::vector<std::string> odd = {"-0.800", "0.300", "-0.8005", "0.2995", "999999999999.999",
                                          "-999999999999.999", "1234567.891", "+5.000", "005.000", "-0.000",
                                          "0.000", "1e3", ".250", "7.", "-12.34", "116392.6045", "1.0005",
                                          "-0.004", "-0.005", "0.005", "2.675", "-1.005", "999.995", "999.996"};
    // clang-format on
    std::mt19937_64 random(8);
    const auto number = [&] {
        if (random() % 4 == 0)
            return odd[random() % odd.size()];
        std::string text = random() % 3 == 0 ? "-" : "";
        text += std::to_string(random() % 10'000'000) + "." + std::to_string(1000 + random() % 1000).substr(1);
        return text;
    };
    constexpr int Points = 3000;
    std::string input = "     " + std::to_string(Points) + "\r\n";
    for (int i = 0; i < Points; ++i) {
        std::string line = "  p" + std::to_string(i % 100000);
        line.resize(8, ' ');
        line += " " + number() + std::string(1 + random() % 3, ' ') + number() + " " + number();
        input += line + (random() % 50 == 0 ? std::string(60, ' ') : "") + "\r\n";
    }
    const std::vector<std::string> lines = write(input);
    ASSERT_EQ(lines.size(), 154u + 46u * Points);

    TextRecord in(input_);
    in.openForReading();
    in.readInteger();
    in.skipLine();
    const std::size_t insert = 151, name = insert + 14 * Points, elevation = name + 16 * Points;
    for (std::size_t i = 0; i < Points; ++i) {
        const std::string nameField = in.readField(8);
        const double x = in.readNumber();
        const double y = in.readNumber();
        const double z = in.readNumber();
        in.skipLine();
        SCOPED_TRACE(::testing::Message() << "point " << i << ": " << x << " " << y << " " << z);
        ASSERT_EQ(lines[insert + 14 * i + 6], formatNumber(y, 12, 3));
        ASSERT_EQ(lines[insert + 14 * i + 8], formatNumber(x, 11, 3));
        ASSERT_EQ(lines[name + 16 * i + 8], formatNumber(y, 12, 3));
        ASSERT_EQ(lines[name + 16 * i + 10], formatNumber(x + 0.8, 11, 3));
        ASSERT_EQ(lines[name + 16 * i + 14], " " + std::string(stripSeparators(nameField)));
        ASSERT_EQ(lines[elevation + 16 * i + 8], formatNumber(y, 12, 3));
        ASSERT_EQ(lines[elevation + 16 * i + 10], formatNumber(x - 0.3, 11, 3));
        ASSERT_EQ(lines[elevation + 16 * i + 14], " " + formatNumber(z, 5, 2));
    }
}

TEST_F(dxf_document_test, writes_preamble_and_closing_alone_without_points)
{
    std::vector<std::string> expected = expectedPreamble();
    expected.insert(expected.end(), Closing.begin(), Closing.end());
    ASSERT_EQ(expected.size(), 154u);

    const char* inputs[] = {"", "     0\r\n", "     0", "     7\r\n"};
    for (const char* input : inputs) {
        SCOPED_TRACE(input);
        EXPECT_EQ(write(input), expected);
    }
}

TEST_F(dxf_document_test, writes_46_lines_per_point_whatever_the_count_says)
{
    struct Case {
        const char* countLine;
        int points;
    };
    const Case cases[] = {{"     1", 1}, {"     3", 3}, {"     0", 2}, {"     99", 5}, {"6666666666666666666", 2},
                          {"    -4", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.countLine) + " / " + std::to_string(c.points));
        std::string input = std::string(c.countLine) + "\r\n";
        for (int i = 0; i < c.points; ++i)
            input += pointLine("    pp" + std::to_string(i + 10), "      1.000       2.000   3.000");
        const std::vector<std::string> lines = write(input);
        EXPECT_EQ(lines.size(), 154u + 46u * c.points);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "INSERT"), c.points);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "TEXT"), 2 * c.points);
    }
}

TEST_F(dxf_document_test, writes_all_references_then_all_names_then_all_elevations_in_point_order)
{
    const std::vector<std::string> lines = write("     2\r\n"
                                                 "   first     100.000     200.000  10.000\r\n"
                                                 "  second     300.000     400.000  20.000\r\n");
    ASSERT_EQ(lines.size(), 154u + 2u * 46u);
    // Starts of the six entities and the value lines that tell them apart.
    const std::size_t insert1 = 151, insert2 = insert1 + 14;
    const std::size_t name1 = insert2 + 14, name2 = name1 + 16;
    const std::size_t height1 = name2 + 16, height2 = height1 + 16;
    EXPECT_EQ(lines[insert1 + 8], "    100.000");
    EXPECT_EQ(lines[insert2 + 8], "    300.000");
    EXPECT_EQ(lines[name1 + 14], " first");
    EXPECT_EQ(lines[name2 + 14], " second");
    EXPECT_EQ(lines[height1 + 14], " 10.00");
    EXPECT_EQ(lines[height2 + 14], " 20.00");
    // Group 10 is always the point's Y; group 20 differs per entity.
    EXPECT_EQ(lines[insert1 + 6], "     200.000");
    for (std::size_t start : {name1, height1})
        EXPECT_EQ(lines[start + 8], "     200.000");
    EXPECT_EQ(lines[name1 + 10], "    100.800");
    EXPECT_EQ(lines[height1 + 10], "     99.700");
}

// A code after the elevation is one more text, after all elevations, for
// the points that have one: below the elevation, at the name's height.
TEST_F(dxf_document_test, writes_a_code_text_for_each_point_with_a_code_after_the_elevations)
{
    const std::vector<std::string> lines = write("     3\r\n"
                                                 "   first     100.000     200.000  10.000\r\n"
                                                 "  second     300.000     400.000  20.000 fence  post \r\n"
                                                 "   third     500.000     600.000  30.000\t\r\n",
                                                 1.5);
    ASSERT_EQ(lines.size(), 154u + 3u * 46u + 16u);
    const std::size_t code = 151 + 3 * 46;
    const std::vector<std::string> expected = {"TEXT", "  8", "PointsCode",   "40", " 1.50",       "50",
                                               "0",    "10",  "     400.000", "20", "    297.450", "  30",
                                               "0.0",  "1",   " fence  post", "  0"};
    EXPECT_EQ(std::vector<std::string>(lines.begin() + code, lines.begin() + code + 16), expected);
    EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()), Closing);
}

// Codes are text of the list like its names: a UTF-8 list's codes are
// written in the drawing's code page, and count when its encoding is judged.
TEST_F(dxf_document_test, writes_codes_in_the_drawings_code_page)
{
    const std::pair<std::string, std::string> cases[] = {
        {"\xD0\xBE\xD0\xBF\xD0\xBE\xD1\x80\xD0\xB0", "\xEE\xEF\xEE\xF0\xE0"},  // опора in UTF-8
        {"\xEE\xEF\xEE\xF0\xE0", "\xEE\xEF\xEE\xF0\xE0"},                      // and in Windows-1251
    };
    for (const auto& [listCode, drawingCode] : cases) {
        SCOPED_TRACE(listCode);
        const std::vector<std::string> lines =
            write("     1\r\n      p1     100.000     200.000  10.000 " + listCode + "\r\n");
        ASSERT_EQ(lines.size(), 154u + 46u + 16u);
        EXPECT_EQ(lines[151 + 46 + 14], " " + drawingCode);
    }
}

TEST_F(dxf_document_test, writes_the_name_stripped_of_control_bytes_and_the_elevation_unclipped)
{
    struct Case {
        std::string nameField;
        double z;
        std::string nameValue;
        std::string elevationValue;
    };
    const Case cases[] = {
        {"     A12", 7.1, " A12", "  7.10"},
        {"        ", 217.114, " ", " 217.11"},
        {"  A B   ", -0.004, " A B", " -0.00"},
        {"\tAB\x01\x1f", 1000.0, " AB", " 1000.00"},
        {"ABCDEFGH", 0.125, " ABCDEFGH", "  0.13"},
        // Each row is a file of its own, and its one name decides its text.
        // clang-format off
        // Windows-1251, and anything else that is no valid UTF-8, passes unchanged.
        {"  \xcf\xf3\xed\xea\xf2", -12.5, " \xcf\xf3\xed\xea\xf2", " -12.50"},
        {"\xd0\x9f\xd0\xbd\xd0\xba\xd1", 3.0, " \xd0\x9f\xd0\xbd\xd0\xba\xd1", "  3.00"},
        // UTF-8 goes into the drawing's code page; what it lacks, as \U+XXXX.
        {"  \xd0\x9f\xd0\xbd", 3.0, " \xcf\xed", "  3.00"},
        {" \xe2\x84\x96\xd0\x81\xd1\x91", 3.0, " \xb9\xa8\xb8", "  3.00"},  // №Ёё
        {"  \xce\xa9\xd0\x96", 3.0, " \\U+03A9\xc6", "  3.00"},           // ΩЖ
        {"\xf0\x9f\x98\x80\xd0\xaf" "1", 3.0, " \\U+1F600\xdf" "1", "  3.00"},  // emoji Я1
        // clang-format on
        // Valid UTF-8 without a letter Windows-1251 holds is Windows-1251:
        // "Т№1" (U+04B9 in UTF-8), and so "ΩN" too.
        {"     \xd2\xb9\x31", 3.0, " \xd2\xb9\x31", "  3.00"},
        {"   \xce\xa9N", 3.0, " \xce\xa9N", "  3.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nameValue);
        std::string z;
        {
            // Z in the working layout: 3 decimals in 8 columns, after a blank.
            char text[32];
            const auto r = std::to_chars(text, text + sizeof text, c.z, std::chars_format::fixed, 3);
            z.assign(text, r.ptr);
        }
        const std::vector<std::string> lines =
            write("     1\r\n" + pointLine(c.nameField, "      1.000       2.000 " + z));
        ASSERT_EQ(lines.size(), 200u);
        EXPECT_EQ(lines[151 + 14 + 14], c.nameValue);
        EXPECT_EQ(lines[151 + 14 + 16 + 14], c.elevationValue);
    }
}

TEST_F(dxf_document_test, writes_heights_and_radius_with_two_decimals_in_five_columns)
{
    const std::vector<std::string> lines =
        write("     1\r\n" + pointLine("       p", "      1.000       2.000   3.000"), 2.5, 12.345, 0.125);
    ASSERT_EQ(lines.size(), 200u);
    EXPECT_EQ(lines[141], " 0.13");  // radius
    EXPECT_EQ(lines[151 + 14 + 4], " 2.50");
    EXPECT_EQ(lines[151 + 14 + 16 + 4], "12.35");
}

TEST_F(dxf_document_test, fails_inside_the_first_pass_on_an_empty_line_after_the_last_point)
{
    putInput("     2\r\n" + pointLine("      p1", "      1.000       2.000   3.000")
             + pointLine("      p2", "      4.000       5.000   6.000") + "\r\n");
    EXPECT_THAT([&] { WriteDxfDocument(input_, output_, {0.98, 0.98, 0.3, {}, {}, {}}); }, ioError(106, "Invalid input"));
    // What was written before the failure stays: the preamble and two block
    // references, ending with the code line of the third.
    const std::vector<std::string> lines = outputLines();
    EXPECT_EQ(lines.size(), 151u + 2u * 14u);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "TEXT"), 0);
    EXPECT_EQ(lines.back(), "  0");
}

// At elevation, the references and texts stand at z = the point's
// elevation as the list has it; every other line is the flat drawing's.
TEST_F(dxf_document_test, at_elevation_only_the_z_lines_change)
{
    const std::string input = "     3\r\n"
                              "   first     100.000     200.000  10.000\r\n"
                              "  second     300.000     400.000 -20.5 fence\r\n"
                              "   third     500.000     600.000 1234567.125\r\n";
    const std::vector<std::string> flat = write(input);
    WriteDxfDocument(input_, output_, {0.98, 0.98, 0.3, {}, {.elevationAsZ = true}, {}});
    const std::vector<std::string> raised = outputLines();
    ASSERT_EQ(raised.size(), flat.size());
    // The z line of each entity, in the order the passes write them.
    std::vector<std::string> zs;
    for (std::size_t i = 0; i < flat.size(); ++i) {
        if (raised[i] == flat[i])
            continue;
        EXPECT_EQ(flat[i - 1], "  30") << "line " << i + 1;
        EXPECT_TRUE(flat[i] == "0" || flat[i] == "0.0") << "line " << i + 1;
        zs.push_back(raised[i]);
    }
    const std::vector<std::string> perPoint = {"10.000", "-20.500", "1234567.125"};
    std::vector<std::string> expected;
    for (int pass = 0; pass < 3; ++pass)
        expected.insert(expected.end(), perPoint.begin(), perPoint.end());
    expected.push_back("-20.500");  // the code of the second point
    EXPECT_EQ(zs, expected);
}

// With attributes the marker block defines NAME, ELEV and CODE where the
// texts stand, and each reference carries its point's values (in the
// drawing's code page), a CODE with no value where the point has no code;
// no loose text is written. The values lack the texts' leading blank, so
// each attribute stands a blank of its height (as wide as the text is
// high) to the right.
TEST_F(dxf_document_test, writes_each_point_as_a_reference_with_its_attributes)
{
    for (const bool raised : {false, true}) {
        SCOPED_TRACE(raised ? "at elevation" : "flat");
        putInput("     2\r\n"
                 "     A12     512.250     -37.500   7.100 опора 3\r\n"
                 "       p       1.000       2.000   3.000\r\n");
        WriteDxfDocument(input_, output_,
                         {1.5, 0.98, 0.3, {TextCode{}, 8}, {.elevationAsZ = raised, .attributes = true}, {}});
        const std::vector<std::string> lines = outputLines();

        std::vector<std::string> expected = expectedPreamble();
        // clang-format off
        const std::vector<std::string> definitions = {
            "ATTDEF", "8", "PointsName", "10", "1.500", "20", "0.800", "30", "0.0", "40", " 1.50",
            "1", "", "3", "Point name", "2", "NAME", "70", "0",
            "0", "ATTDEF", "8", "PointsHeight", "10", "0.980", "20", "-0.300", "30", "0.0", "40", " 0.98",
            "1", "", "3", "Elevation", "2", "ELEV", "70", "0",
            "0", "ATTDEF", "8", "PointsCode", "10", "1.500", "20", "-2.550", "30", "0.0", "40", " 1.50",
            "1", "", "3", "Code", "2", "CODE", "70", "0",
            "0",
        };
        // clang-format on
        const auto block = std::find(expected.begin(), expected.end(), "b503");
        ASSERT_EQ(*(block + 1), "70");
        *(block + 2) = "2";
        const auto endBlock = std::find(expected.begin(), expected.end(), "ENDBLK");
        expected.insert(endBlock, definitions.begin(), definitions.end());
        const auto point = [&](const std::string& y, const std::string& x, const std::string& z,
                               const std::string& nameX, const std::string& elevationX, const std::string& nameY,
                               const std::string& elevationY, const std::string& codeY, const std::string& name,
                               const std::string& elevation, const std::string& code) {
            const std::string insertZ = raised ? z : "0", textZ = raised ? z : "0.0";
            // clang-format off
            const std::vector<std::string> entities = {
                "INSERT", "  8", "Points", "  66", "1", "  2", "b503",
                "  10", y, "  20", x, "  30", insertZ, "  50", "7.02216063075412E-15", "  0",
                "ATTRIB", "  8", "PointsName", "40", " 1.50", "50", "0",
                "10", nameX, "20", nameY, "  30", textZ, "1", name, "2", "NAME", "70", "0", "  0",
                "ATTRIB", "  8", "PointsHeight", "40", " 0.98", "50", "0",
                "10", elevationX, "20", elevationY, "  30", textZ, "1", elevation, "2", "ELEV", "70", "0", "  0",
                "ATTRIB", "  8", "PointsCode", "40", " 1.50", "50", "0",
                "10", nameX, "20", codeY, "  30", textZ, "1", code, "2", "CODE", "70", "0", "  0",
                "SEQEND", "  8", "Points", "  0",
            };
            // clang-format on
            expected.insert(expected.end(), entities.begin(), entities.end());
        };
        point("     -37.500", "    512.250", "7.100", "     -36.000", "     -36.520", "    513.050", "    511.950",
              "    509.700", "A12", "7.10", "\xEE\xEF\xEE\xF0\xE0 3");
        point("       2.000", "      1.000", "3.000", "       3.500", "       2.980", "      1.800", "      0.700",
              "     -1.550", "p", "3.00", "");
        expected.insert(expected.end(), Closing.begin(), Closing.end());
        ASSERT_EQ(lines.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
    }
}

// Each attribute's x is its point's Y plus a blank of its own text's height
// (name and code the name's, elevation the elevation's), summed in
// thousandths from the text as read or from the double, whatever the
// number's form: sums of 0 are "0.000", never "-0.000".
TEST_F(dxf_document_test, puts_each_attribute_a_blank_of_its_height_right_whatever_the_number)
{
    // clang-format off
    const std::vector<std::string> ys = {"-1.500", "-0.980", "-0.000", "0.000", "-0.8005", "1.0005", "-1.4995",
                                         "999999999999.999", "-999999999999.999", "+5.000", "005.000", "1e3",
                                         ".250", "7.", "116392.6045", "-0.004", "2.675", "999.995", "-37.500"};
    // clang-format on
    std::string input = "     " + std::to_string(ys.size()) + "\r\n";
    for (const std::string& y : ys)
        input += pointLine("       p", "      10.000 " + y + "   7.100");
    putInput(input);
    WriteDxfDocument(input_, output_, {1.5, 0.98, 0.3, {}, {.attributes = true}, {}});
    const std::vector<std::string> lines = outputLines();

    std::map<std::string, std::vector<std::string>> xs;
    for (std::size_t i = 0; i + 8 < lines.size(); ++i)
        if (lines[i] == "ATTRIB")
            xs[lines[i + 2]].push_back(lines[i + 8]);
    std::map<std::string, std::vector<std::string>> expected;
    for (const std::string& y : ys) {
        const double value = parseNumber(y);
        expected["PointsName"].push_back(formatNumber(value + 1.5, 12, 3));
        expected["PointsHeight"].push_back(formatNumber(value + 0.98, 12, 3));
        expected["PointsCode"].push_back(formatNumber(value + 1.5, 12, 3));
    }
    EXPECT_EQ(xs, expected);
    EXPECT_EQ(expected["PointsName"][0], "       0.000");
    EXPECT_EQ(expected["PointsHeight"][1], "       0.000");
}

// A bad point stops the one pass of an attributed drawing after the last
// whole point: its reference, attributes and end, then the next code line.
TEST_F(dxf_document_test, an_attributed_drawing_cut_short_ends_after_a_whole_point)
{
    putInput("     2\r\n" + pointLine("      p1", "      1.000       2.000   3.000")
             + pointLine("      p2", "      4.000       x.000   6.000"));
    EXPECT_THAT(
        [&] {
            WriteDxfDocument(input_, output_, {0.98, 0.98, 0.3, {}, {.attributes = true}, {}});
        },
        ioError(106, "Invalid input"));
    const std::vector<std::string> lines = outputLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "INSERT"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "ATTRIB"), 3);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(lines.end() - 4, lines.end()),
              (std::vector<std::string>{"SEQEND", "  8", "Points", "  0"}));
}

TEST_F(dxf_document_test, fails_on_a_number_that_is_not_one)
{
    const char* inputs[] = {
        "     1\r\n       p      12,500       2.000   3.000\r\n",
        "     1\r\n       p      1.000       2.000   3.000m\r\n",
        "     1\r\n       p      1.000       2.000\r\n       q      4.000       5.000   6.000\r\n",
        // Past the largest double: no drawing holds an infinite coordinate.
        "     1\r\n       p      1E999       2.000   3.000\r\n",
        "     1\r\n       p      1.000 -4444444444444E404   3.000\r\n",
        "abc\r\n",  // the count line must hold an integer
    };
    for (const char* input : inputs) {
        SCOPED_TRACE(input);
        putInput(input);
        EXPECT_THAT(
            [&] {
                WriteDxfDocument(input_, output_, {0.98, 0.98, 0.3, {}, {}, {}});
            },
            ioError(106, "Invalid input"));
    }
}

TEST_F(dxf_document_test, fails_on_a_missing_input_without_creating_the_output)
{
    EXPECT_THAT([&] { WriteDxfDocument(input_, output_, {0.98, 0.98, 0.3, {}, {}, {}}); }, ioError(2, "File not found"));
    EXPECT_FALSE(std::filesystem::exists(output_));
}

TEST_F(dxf_document_test, fails_when_the_output_cannot_be_written)
{
    putInput("     1\r\n" + pointLine("       p", "      1.000       2.000   3.000"));
    EXPECT_THAT([&] { WriteDxfDocument(input_, "/dev/full", {0.98, 0.98, 0.3, {}, {}, {}}); }, ioError(101, "Disk Full"));
    EXPECT_THAT(
        [&] {
            WriteDxfDocument(input_, (dir_ / "no_folder" / "01.txt").string(), {0.98, 0.98, 0.3, {}, {}, {}});
        },
        ioError(3, "Invalid filename"));
}

}  // namespace
}  // namespace korvala
