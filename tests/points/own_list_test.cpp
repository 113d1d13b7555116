// A list this program wrote is told from a file that only looks like one.
#include "points/own_list.h"

#include "tests/support/sample_points.h"
#include "textio/line_list.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace korvala {
namespace {

// Keeps the order given, so the first string becomes the count line and the rest the points. An
// empty vector appends nothing, which is how the last case gets its empty list.
LineList listOf(const std::vector<std::string>& lines)
{
    LineList list;
    for (const std::string& line : lines)
        list.append(line);
    return list;
}

TEST(own_list_test, knows_its_own_lists_and_nothing_that_only_looks_like_one)
{
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        bool own;
    };
    // The first five refused lists each differ from an accepted shape in one thing. Five blanks
    // and a digit make a good count line, so "    1" with four blanks fails although its number
    // matches the one point below it.
    const Case cases[] = {
        {"the sample's list", korvala::testing::SampleWorkingLines, true},
        {"no points", {"     0"}, true},
        {"codes after Z, a name of two words, a full name field",
         {"     3", "      П1      1.500       2.500   3.500 опора", " Point A     10.000      20.000  30.000",
          "LongName 1234567.891 7654321.123 1234.500"},
         true},
        {"the count says otherwise", {"     2", "      P1      1.500       2.500   3.500"}, false},
        {"a count with a sign", {"     +1", "      P1      1.500       2.500   3.500"}, false},
        {"a count of four blanks", {"    1", "      P1      1.500       2.500   3.500"}, false},
        {"a number with two decimals, as a person types it",
         {"     1", "      P1      1.50        2.500   3.500"},
         false},
        {"a column moved by a blank", {"     1", "      P1       1.500      2.500   3.500"}, false},
        {"a source file of the same points", {"4", "pp1111 116392.604 -3861.314 218.761"}, false},
        {"empty", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(isOwnList(listOf(c.lines)), c.own);
    }
}

TEST(own_list_test, reads_a_point_line_back_by_position)
{
    // The width of 8 counts characters, not bytes: six blanks and two Cyrillic letters fill the
    // field, though in UTF-8 those letters take four bytes.
    const auto point = ownListPoint("      П1 6172345.100  412345.600 123.400 опора 2", {8, true});
    ASSERT_TRUE(point);
    EXPECT_EQ(point->name, "П1");
    EXPECT_DOUBLE_EQ(point->x, 6172345.1);
    EXPECT_DOUBLE_EQ(point->y, 412345.6);
    EXPECT_DOUBLE_EQ(point->z, 123.4);
    EXPECT_EQ(point->code, "опора 2");
    // A line that ends before its elevation gives no point at all, rather than one with a zero Z.
    EXPECT_FALSE(ownListPoint("      П1 6172345.100  412345.600", {8, true}));
}

// A name cut after a blank keeps it in the field: its list's width is found
// all the same, else the drawing would read its names 8 wide.
TEST(own_list_test, finds_the_width_of_a_list_whose_name_was_cut_after_a_blank)
{
    LineList lines;
    lines.append("     2");
    // Nine letters and the blank they were cut after fill a field of 10, as eight blanks and "P2"
    // do below.
    lines.append("Bigoldtre       1.000       2.000   3.000");
    lines.append("        P2      4.000       5.000   6.000");
    EXPECT_EQ(listNameField(lines).width, 10);
    EXPECT_TRUE(isOwnList(lines));
    const auto point = ownListPoint("Bigoldtre       1.000       2.000   3.000", {10, false});
    ASSERT_TRUE(point);
    // Leading blanks are padding and go, as with П1 above; the trailing one stays.
    EXPECT_EQ(point->name, "Bigoldtre ");
}

}  // namespace
}  // namespace korvala
