// Point files in the shapes offices bring them: fields, numbers, header
// names, column orders, and what detection makes of whole files.
#include "console/english_reasons.h"
#include "points/format_detection.h"
#include "points/header_names.h"
#include "points/point_fields.h"
#include "points/point_reading.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace korvala {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Blanks around a field go, blanks inside quotes stay, and a doubled quote inside quotes stands
// for one. Semicolons keep empty fields, so "a;;b;" gives four, the last one empty, while a run of
// blanks and tabs under Whitespace is one separator. A quote that is not closed takes the rest of
// the line, separators included.
TEST(point_format_test, splits_fields_by_each_separator_with_quotes)
{
    struct Case {
        const char* line;
        FieldSeparator separator;
        std::vector<std::string> fields;
    };
    const Case cases[] = {
        {"P1;7012345,678;412345,120;123,456",
         FieldSeparator::Semicolon,
         {"P1", "7012345,678", "412345,120", "123,456"}},
        {"\"A;B\";1;2;3", FieldSeparator::Semicolon, {"A;B", "1", "2", "3"}},
        {"\"say \"\"hi\"\"\",1", FieldSeparator::Comma, {"say \"hi\"", "1"}},
        {" P1 ; 1 ; 2 ", FieldSeparator::Semicolon, {"P1", "1", "2"}},
        {"\" A \" ;1", FieldSeparator::Semicolon, {" A ", "1"}},
        {"a;;b;", FieldSeparator::Semicolon, {"a", "", "b", ""}},
        {"a|b|c", FieldSeparator::Pipe, {"a", "b", "c"}},
        {"Point A\t1\t2", FieldSeparator::Tab, {"Point A", "1", "2"}},
        {"  P1\t 1  2 3 ", FieldSeparator::Whitespace, {"P1", "1", "2", "3"}},
        {"\"Point A\" 1 2 3", FieldSeparator::Whitespace, {"Point A", "1", "2", "3"}},
        {"\"unclosed;1", FieldSeparator::Semicolon, {"unclosed;1"}},
        {"", FieldSeparator::Whitespace, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_THAT(splitFields(c.line, c.separator), ElementsAreArray(c.fields));
    }
}

TEST(point_format_test, reads_coordinates_with_either_mark_and_grouped_digits)
{
    struct Case {
        const char* text;
        DecimalMark mark;
        // Whether blanks may group digits, the no-break ones included. Grouping by the other
        // decimal mark does not depend on this: "6.172.345,12" reads with it false.
        bool grouping;
        bool read;
        double value;
    };
    // "412.345" under a decimal comma could be 412345 or 412.345, so it is refused. "412.345,5"
    // reads, as the comma shows which mark is decimal, and "6.172.345" reads, as a decimal mark
    // cannot occur twice. The first group holds one to three digits and later ones exactly three,
    // which rules out "1234 567" and "1 2345". Two kinds of grouping in one number, as in "6
    // 172.345,5", are refused too.
    const Case cases[] = {
        {"7012345.678", DecimalMark::Point, false, true, 7012345.678},
        {"7012345,678", DecimalMark::Comma, false, true, 7012345.678},
        {"7012345,678", DecimalMark::Point, false, false, 0},
        {"7012345.678", DecimalMark::Comma, false, false, 0},
        {"6 172 345,12", DecimalMark::Comma, true, true, 6172345.12},
        {"6 172 345,12", DecimalMark::Comma, false, false, 0},
        {"6\u00A0172\u00A0345,12", DecimalMark::Comma, true, true, 6172345.12},
        {"6\u202F172,5", DecimalMark::Comma, true, true, 6172.5},
        {"412 345.10", DecimalMark::Point, true, true, 412345.1},
        {"61 72,5", DecimalMark::Comma, true, false, 0},
        {"1234 567", DecimalMark::Comma, true, false, 0},
        {"1 2345", DecimalMark::Comma, true, false, 0},
        {"12 ", DecimalMark::Comma, true, true, 12},
        {" -12,5 ", DecimalMark::Comma, false, true, -12.5},
        {"+3", DecimalMark::Point, false, true, 3},
        {",5", DecimalMark::Comma, false, true, 0.5},
        {"12.", DecimalMark::Point, false, true, 12},
        {"-", DecimalMark::Point, false, false, 0},
        {"", DecimalMark::Point, false, false, 0},
        {"1,2,3", DecimalMark::Comma, false, false, 0},
        {"1.5e3", DecimalMark::Point, false, true, 1500},
        {"-1,25E-2", DecimalMark::Comma, false, true, -0.0125},
        {"1e", DecimalMark::Point, false, false, 0},
        {"e3", DecimalMark::Point, false, false, 0},
        {"1e+", DecimalMark::Point, false, false, 0},
        {"nan", DecimalMark::Point, false, false, 0},
        {"inf", DecimalMark::Point, false, false, 0},
        {"12a", DecimalMark::Point, false, false, 0},
        // Minus signs as spreadsheets and word processors write them.
        {"\u2212412345,6", DecimalMark::Comma, true, true, -412345.6},
        {"\u2013412345.6", DecimalMark::Point, false, true, -412345.6},
        {"\u2012"
         "5",
         DecimalMark::Point, false, true, -5},
        {"1,5E\u22122", DecimalMark::Comma, false, true, 0.015},
        {"\u2014"
         "5",
         DecimalMark::Point, false, false, 0},
        {"\u2212", DecimalMark::Point, false, false, 0},
        {"-\u22125", DecimalMark::Point, false, false, 0},
        // Digits grouped by the other mark, where a decimal mark follows
        // or it groups twice.
        {"6.172.345,12", DecimalMark::Comma, false, true, 6172345.12},
        {"6.172.345", DecimalMark::Comma, false, true, 6172345},
        {"412.345,5", DecimalMark::Comma, false, true, 412345.5},
        {"412.345", DecimalMark::Comma, false, false, 0},
        {"6,172,345.12", DecimalMark::Point, false, true, 6172345.12},
        {"1,234", DecimalMark::Point, false, false, 0},
        {"1,5", DecimalMark::Point, false, false, 0},
        {"61.72.345,1", DecimalMark::Comma, false, false, 0},
        {"6.1720,5", DecimalMark::Comma, false, false, 0},
        {"6 172.345,5", DecimalMark::Comma, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // No row expects -1, so a call that reports success without setting the number is caught
        // below.
        double value = -1;
        EXPECT_EQ(readCoordinate(c.text, c.mark, c.grouping, value), c.read);
        if (c.read) {
            EXPECT_DOUBLE_EQ(value, c.value);
        }
    }
}

// X names the northing and Y the easting: X points north here, unlike on a plain graph, where it
// runs to the right. Case is ignored in Cyrillic as in Latin letters, and blanks around the word
// do not matter, as " север " shows.
TEST(point_format_test, knows_header_names_in_russian_and_english_in_any_case)
{
    struct Case {
        const char* cell;
        // Empty for a word that names no column, the empty cell included.
        std::optional<ColumnRole> role;
    };
    const Case cases[] = {
        {"Name", ColumnRole::Name},
        {"ТОЧКА", ColumnRole::Name},
        {"Пункт", ColumnRole::Name},
        {"№", ColumnRole::Name},
        {"id", ColumnRole::Name},
        {"X", ColumnRole::Northing},
        {" север ", ColumnRole::Northing},
        {"Northing", ColumnRole::Northing},
        {"Y", ColumnRole::Easting},
        {"ВОСТОК", ColumnRole::Easting},
        {"H", ColumnRole::Elevation},
        {"Отметка", ColumnRole::Elevation},
        {"ВЫСОТА", ColumnRole::Elevation},
        {"КОД", ColumnRole::Code},
        {"Description", ColumnRole::Code},
        {"описание", ColumnRole::Code},
        {"Ёлка", std::nullopt},
        {"latitude", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        EXPECT_EQ(roleNamedBy(c.cell), c.role);
    }
}

// An order has one letter for each column: N, E and Z must be there, P and D may be, and a dash
// passes a column over. Apart from the dash no letter may occur twice. With "P-NEZD" the second
// field is skipped and the northing comes from the third.
TEST(point_format_test, takes_column_orders_as_letters_and_refuses_incomplete_ones)
{
    for (const char* order : {"PNEZ", "PNEZD", "PENZ", "ENZ", "P-NEZD", "NEZ--"}) {
        SCOPED_TRACE(order);
        const auto columns = parseColumnOrder(order);
        ASSERT_TRUE(columns);
        EXPECT_EQ(columnOrderText(*columns), order);
    }
    EXPECT_EQ(columnOrderText(*parseColumnOrder("p-nezd")), "P-NEZD");
    // "" and "PNE" lack a coordinate, "PNNEZ" and "PNEZDD" repeat a letter, "PXEZ" has X, which is
    // a header name but no order letter, and a blank is no way to skip a column.
    for (const char* order : {"", "PNE", "PNNEZ", "PXEZ", "PNEZDD", "P NEZ"}) {
        SCOPED_TRACE(order);
        EXPECT_FALSE(parseColumnOrder(order));
    }
    for (const char* name : {"space", "tab", "semicolon", "comma", "pipe"})
        EXPECT_EQ(separatorName(*separatorNamed(name)), name);
    EXPECT_FALSE(separatorNamed("colon"));
}

// The kind depends on the separator. ";;;" has only empty fields by semicolon and is blank, while
// by comma it starts with a semicolon and is a comment. By semicolon ";1;2;3" must stay content:
// its first field is merely empty, and as a comment its numbers would be passed over.
TEST(point_format_test, tells_blank_and_comment_lines_from_content)
{
    struct Case {
        const char* line;
        FieldSeparator separator;
        LineKind kind;
    };
    const Case cases[] = {
        {"", FieldSeparator::Semicolon, LineKind::Blank},
        {" \t ", FieldSeparator::Whitespace, LineKind::Blank},
        {";;;", FieldSeparator::Semicolon, LineKind::Blank},
        {" , ,", FieldSeparator::Comma, LineKind::Blank},
        {"# exported", FieldSeparator::Semicolon, LineKind::Comment},
        {"  // job 12", FieldSeparator::Comma, LineKind::Comment},
        {"; note", FieldSeparator::Comma, LineKind::Comment},
        {";1;2;3", FieldSeparator::Semicolon, LineKind::Content},
        {";;;", FieldSeparator::Comma, LineKind::Comment},
        {"P1 1 2 3", FieldSeparator::Whitespace, LineKind::Content},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(kindOfLine(c.line, c.separator), c.kind);
    }
}

struct DetectionCase {
    const char* what;
    std::vector<std::string> lines;
    FieldSeparator separator;
    DecimalMark mark;
    // Counted from zero, past whatever stands between header and points: a header on 0, a blank
    // line and a comment put the first point on 3.
    std::size_t firstDataLine;
    // In the letters parseColumnOrder reads; "-PNEZ" begins with a column that is passed over, the
    // row number.
    const char* order;
};

TEST(point_format_test, detects_the_shapes_offices_bring)
{
    // The header settles the columns where its words are known: "Name,E,N,Z" gives PENZ. Under
    // unknown names such as "a;b;c;d" the order comes out as PNEZ. A decimal mark in a point row
    // settles the mark, and whole numbers alone leave it at the point. In the last case "12,5"
    // stands in a row of too few fields, so it does not turn the mark of ten whole-number rows
    // into a comma.
    const DetectionCase cases[] = {
        {"Russian Excel CSV",
         {"Точка;X;Y;H", "P1;7012345,678;412345,120;123,456", ";;;", "P2;7012346,000;412346,500;124,000"},
         FieldSeparator::Semicolon,
         DecimalMark::Comma,
         1,
         "PNEZ"},
        {"comma CSV with a quoted description",
         {"Name,Northing,Easting,Elevation,Description", "P1,7012345.678,412345.120,123.456,\"fence; corner\"",
          "P2,7012346.000,412346.500,124.000,kerb"},
         FieldSeparator::Comma,
         DecimalMark::Point,
         1,
         "PNEZD"},
        {"tabs and decimal commas",
         {"Pt\tX\tY\tZ", "P 1\t7012345,678\t412345,120\t123,456", "P 2\t7012346\t412346\t124"},
         FieldSeparator::Tab,
         DecimalMark::Comma,
         1,
         "PNEZ"},
        {"an English header with the easting first",
         {"Name,E,N,Z", "P1,412345.120,7012345.678,123.456"},
         FieldSeparator::Comma,
         DecimalMark::Point,
         1,
         "PENZ"},
        {"a header apart from its points",
         {"Pt;Y;X;H", "", "# first station", "P1;412345,120;7012345,678;123,456"},
         FieldSeparator::Semicolon,
         DecimalMark::Comma,
         3,
         "PENZ"},
        {"a date before the points",
         {"2024;05;17", "P1;7012345,678;412345,120;123,456", "P2;7012346;412346;124"},
         FieldSeparator::Semicolon,
         DecimalMark::Comma,
         1,
         "PNEZ"},
        {"a header of unknown names",
         {"a;b;c;d", "P1;7012345,678;412345,120;123,456"},
         FieldSeparator::Semicolon,
         DecimalMark::Comma,
         1,
         "PNEZ"},
        {"a preamble with comments",
         {"# exported by the controller", "// job 12", "Station list", "", "P1;7012345,678;412345,120;123,456",
          "# a comment among points", "P2;7012346,000;412346,500;124,000"},
         FieldSeparator::Semicolon,
         DecimalMark::Comma,
         4,
         "PNEZ"},
        {"sep=", {"sep=;", "Pt;X;Y;Z", "1;100,5;200,5;10"}, FieldSeparator::Semicolon, DecimalMark::Comma, 2, "PNEZ"},
        {"sep= with a tab", {"SEP=\t", "1\t100\t200\t10"}, FieldSeparator::Tab, DecimalMark::Point, 1, "PNEZ"},
        {"grouped digits",
         {"P1;6 172 345,12;412 345,10;123,45", "P2;6 172 346,00;412 346,00;124,00"},
         FieldSeparator::Semicolon,
         DecimalMark::Comma,
         0,
         "PNEZ"},
        {"codes after the elevation",
         {"P1 7012345.678 412345.120 123.456 fence", "P2 7012346.000 412346.500 124.000 kerb"},
         FieldSeparator::Whitespace,
         DecimalMark::Point,
         0,
         "PNEZD"},
        {"numbers alone", {"7012345.678;412345.120;123.456"}, FieldSeparator::Semicolon, DecimalMark::Point, 0, "NEZ"},
        {"numeric names",
         {"1;7012345,678;412345,120;123,456;опора", "2;7012346,000;412346,500;124,000;опора"},
         FieldSeparator::Semicolon,
         DecimalMark::Comma,
         0,
         "PNEZD"},
        {"minus signs of a spreadsheet",
         {"Name;X;Y;Z", "T1;6172345,1;\u2212412345,6;123,4", "T2;6172346,0;\u2013412346,0;124,0"},
         FieldSeparator::Semicolon,
         DecimalMark::Comma,
         1,
         "PNEZ"},
        {"LibreOffice in a Russian locale: quoted numbers with decimal commas",
         {"Name,X,Y,Z", "Т1,\"6172345,123\",\"412345,678\",\"123,456\"", "Т2,\"6172346,5\",\"412346,5\",\"124\""},
         FieldSeparator::Comma,
         DecimalMark::Comma,
         1,
         "PNEZ"},
        {"quoted numbers between semicolons",
         {"Имя;X;Y;Z", "П1;\"1,5\";\"2,5\";\"3,5\""},
         FieldSeparator::Semicolon,
         DecimalMark::Comma,
         1,
         "PNEZ"},
        {"digits grouped by points, a decimal comma",
         {"Name;X;Y;Z", "P1;6.172.345,12;412.345,5;123,4", "P2;6.172.346,0;412.346,0;124,0"},
         FieldSeparator::Semicolon,
         DecimalMark::Comma,
         1,
         "PNEZ"},
        {"digits grouped by commas, a decimal point",
         {"Name|X|Y|Z", "P1|6,172,345.12|412,345.5|123.4"},
         FieldSeparator::Pipe,
         DecimalMark::Point,
         1,
         "PNEZ"},
        {"three ragged lines in ten",
         {"Name;X;Y;Z", "P1;1,5;2;3", "P2;1;2", "P3;1;2;3", "P4;1;2", "P5;1;2;3", "P6;1;2;3;4", "P7;1;2;3", "P8;1;2;3",
          "P9;1;2;3", "P10;1;2;3"},
         FieldSeparator::Semicolon,
         DecimalMark::Comma,
         1,
         "PNEZ"},
        {"a row number beside a name named in Russian",
         {"№ п/п;Название;X;Y;H", "1;Кол1;6172345,1;412345,6;123,4"},
         FieldSeparator::Semicolon,
         DecimalMark::Comma,
         1,
         "-PNEZ"},
        {"Cyrillic letters and units in the header",
         {"Точка;Х, м;У, м;Н, м;Примечание", "Т1;6172345,1;412345,6;123,4;опора"},
         FieldSeparator::Semicolon,
         DecimalMark::Comma,
         1,
         "PNEZD"},
        {"an empty elevation on the first row: a point line that fails",
         {"Name;X;Y;Z", "T1;6172345,1;412345,6;", "T2;6172346;412346;124", "T3;6172347;412347;125"},
         FieldSeparator::Semicolon,
         DecimalMark::Comma,
         1,
         "PNEZ"},
        {"a ragged line among many",
         {"P1;1;2;3", "P2;1;2;3", "P3;1;2;3", "P4;1;2;3", "P5;1;2;3", "P6;1;2;3", "P7;1;2;3", "P8;1;2;3", "P9;1;2;3",
          "P10;1;2;3", "P11;12,5"},
         FieldSeparator::Semicolon,
         DecimalMark::Point,
         0,
         "PNEZ"},
    };
    for (const DetectionCase& c : cases) {
        SCOPED_TRACE(c.what);
        const FormatDetection detection = detectPointFileFormat(c.lines);
        // The checks below read through the optional format, so the test has to stop here when it
        // is empty. ASSERT leaves the whole test, and the cases after the failing one do not run.
        ASSERT_TRUE(detection.format) << englishProblem(detection.why);
        // A comma can both separate fields and mark decimals in one file, as in the case with
        // quoted numbers between commas; that still has to come out as a single reading.
        EXPECT_FALSE(detection.ambiguous());
        EXPECT_EQ(separatorName(detection.format->separator), separatorName(c.separator));
        EXPECT_EQ(detection.format->decimalMark, c.mark);
        EXPECT_EQ(detection.format->firstDataLine, c.firstDataLine);
        EXPECT_EQ(columnOrderText(detection.format->columns), c.order);
    }
}

// A refusal leaves the format empty and gives its reason in two ways: a kind that code can branch
// on, and an English text made from the same problem.
TEST(point_format_test, refuses_what_it_cannot_read_and_says_why)
{
    using Kind = DetectionProblem::Kind;
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        Kind kind;
        const char* problem;
    };
    // For the nearest reading, "P1;1,5;abc;3" holds 1,5 and 3 by semicolon and decimal comma but
    // just the 3 by a decimal point, so the comma is nearer. In the seven-cell header Z is column
    // 7 while the rows end at field 4, so the header cannot be followed and the file is refused
    // instead of being read by a guess.
    const Case cases[] = {
        {"mixed decimal marks",
         {"P1;100.5;200.5;10.5", "P2;100,5;200,5;10,5"},
         Kind::MixedMarks,
         "decimal points and decimal commas are mixed: line 1 has \"100.5\", line 2 has \"100,5\""},
        // Nine points read by decimal points, one comma far down: only the
        // mixed marks keep this file from reading.
        {"one decimal comma among many points",
         {"Name;X;Y;Z", "P1;1.5;2;3", "P2;1;2;3", "P3;1;2;3", "P4;1;2;3", "P5;1;2;3", "P6;1;2;3", "P7;1;2;3",
          "P8;1;2;3", "P9;1;2;3", "P10;1;2,5;3"},
         Kind::MixedMarks,
         "decimal points and decimal commas are mixed: line 2 has \"1.5\", line 11 has \"2,5\""},
        {"no elevation by the header",
         {"Pt;X;Y;Code", "P1;100,5;200,5;a", "P2;1;2;b"},
         Kind::NoElevation,
         "no elevation column"},
        {"no elevation by the numbers",
         {"P1;100,5;200,5", "P2;101,5;201,5"},
         Kind::NoElevation,
         "the file has no elevation column: its points have two coordinates (line 1)"},
        {"a header that names the wrong columns",
         {"X;Y;Z;Name", "P1;1;2;3"},
         Kind::HeaderOverText,
         "the header names column 1 X, but line 2"},
        // Two sheets' headers side by side over rows of one sheet.
        {"a header naming coordinates past the rows' last field",
         {"Точка;X;Y;Точка;X;Y;H", "P1;7012345,678;412345,120;123,455", "P2;7012346,000;412346,500;123,456"},
         Kind::HeaderOverText,
         "the header names column 7 Z, but line 2 has no number there"},
        {"an unknown separator",
         {"sep=:", "P1:1:2:3"},
         Kind::SeparatorLine,
         "sets a separator this program does not read"},
        {"text between the numbers: the nearest reading named",
         {"a;b;c", "P1;1,5;abc;3", "P2;2;x;y"},
         Kind::NothingFits,
         "no line holds three numbers by any separator and decimal mark; nearest: separator semicolon, decimal "
         "comma, where line 2 holds 2 numbers and \"abc\" (field 3) is no number"},
        {"no numbers",
         {"just", "some text"},
         Kind::NothingFits,
         "no line holds three numbers by any separator and decimal mark; no line holds a number"},
        {"no file", {}, Kind::NothingFits, "no line holds a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FormatDetection detection = detectPointFileFormat(c.lines);
        EXPECT_FALSE(detection.format);
        EXPECT_EQ(detection.why.kind, c.kind);
        EXPECT_THAT(englishProblem(detection.why), HasSubstr(c.problem));
    }
}

// By blanks and a decimal comma the first line is P1 with 100.5, 200.5 and 300.5. By commas its
// fields are "P1 100", "5 200", "5 300" and "5": a name of two words and, with grouped digits,
// 5200, 5300 and 5. Both give a name and three numbers on all three lines, so neither can be ruled
// out.
TEST(point_format_test, gives_both_readings_where_a_comma_may_separate_or_mark_decimals)
{
    const FormatDetection detection =
        detectPointFileFormat({"P1 100,5 200,5 300,5", "P2 101,5 201,5 301,5", "P3 102,5 202,5 302,5"});
    ASSERT_TRUE(detection.format);
    // The format is set even when the file is ambiguous, so a caller that looks at the format
    // alone would take one of the two readings without knowing of the other.
    ASSERT_TRUE(detection.ambiguous());
    std::vector<std::string> readings;
    // Which reading is the chosen one and which the alternative is left open: the match below
    // ignores their order.
    for (const PointFileFormat& format : {*detection.format, detection.alternatives.front()})
        readings.push_back(std::string(separatorName(format.separator)) + " "
                           + (format.decimalMark == DecimalMark::Comma ? "decimal comma" : "decimal point"));
    EXPECT_THAT(readings, ::testing::UnorderedElementsAre("space decimal comma", "comma decimal point"));
}

TEST(point_format_test, reads_every_point_and_lists_every_bad_line_with_its_reason)
{
    // The format is given by hand, so a failure here lies in the reading and not in detection.
    // Nothing is set for grouped digits, yet "7 012 345,678" below has to read as 7012345.678.
    PointFileFormat format;
    format.separator = FieldSeparator::Semicolon;
    format.decimalMark = DecimalMark::Comma;
    format.firstDataLine = 2;
    format.columns = *parseColumnOrder("PNEZD");
    const std::vector<std::string> lines = {
        "# job 12",                          // comment
        "Точка;X;Y;H;Код",                   // header
        "P1;7 012 345,678;412345,120;1,5;",  // grouped, no code
        "",                                  // blank
        "P9;12,5",                           // bad: fields
        ";;;;",                              // blank
        "P2;7012346;412346;x;опора",         // bad: number
        "// note",                           // comment
        "P1;1;2;3;kerb",                     // duplicate of P1
        "\"P;3\";1;2;3;\"fence; corner\"",   // quoted
    };
    const PointFileReading reading = readPointFile(lines, format);
    // The second P1 counts as a point of its own: a repeated name drops nothing and is told by
    // duplicateNamesOf instead. ASSERT guards the indexing that follows.
    ASSERT_EQ(reading.points.size(), 3u);
    EXPECT_EQ(reading.points[0].name, "P1");
    EXPECT_DOUBLE_EQ(reading.points[0].x, 7012345.678);
    EXPECT_DOUBLE_EQ(reading.points[0].y, 412345.12);
    EXPECT_DOUBLE_EQ(reading.points[0].z, 1.5);
    // The semicolon at the end of the line makes a fifth, empty field, so the count of five is met
    // and the code is empty.
    EXPECT_EQ(reading.points[0].code, "");
    EXPECT_EQ(reading.points[1].code, "kerb");
    EXPECT_EQ(reading.points[2].name, "P;3");
    EXPECT_EQ(reading.points[2].code, "fence; corner");
    // The index in the whole file, with header, blank, comment and bad lines counted, so that it
    // leads back to the source line.
    EXPECT_EQ(reading.points[2].line, 9u);
    ASSERT_EQ(reading.badLines.size(), 2u);
    EXPECT_EQ(reading.badLines[0].line, 4u);
    EXPECT_EQ(reading.badLines[0].text, "P9;12,5");
    EXPECT_EQ(englishReason(reading.badLines[0]), "2 fields, 5 expected");
    EXPECT_EQ(reading.badLines[1].line, 6u);
    EXPECT_EQ(englishReason(reading.badLines[1]), "\"x\" is no number (Z)");
    // The header is found although it lies above firstDataLine. The comment above it is counted
    // among the comments, which leaves the preamble empty.
    EXPECT_EQ(reading.header, 1u);
    EXPECT_THAT(reading.preamble, IsEmpty());
    EXPECT_EQ(reading.blankLines, 2u);
    EXPECT_EQ(reading.commentLines, 2u);
    ASSERT_EQ(duplicateNamesOf(reading.points).size(), 1u);
    EXPECT_EQ(duplicateNamesOf(reading.points)[0].name, "P1");
    // The first line that has the name is listed along with the later one.
    EXPECT_THAT(duplicateNamesOf(reading.points)[0].lines, ElementsAre(2u, 8u));
}

// Numbers go only to the points that read: the first line becomes "1", "bad" uses up none, and the
// third line becomes "2". Putting a bad line right would therefore shift the names of the points
// after it.
TEST(point_format_test, names_points_by_their_order_where_the_file_has_no_names)
{
    const std::vector<std::string> lines = {"7012345.678;412345.120;123.456", "bad", "7012346;412346;124"};
    const FormatDetection detection = detectPointFileFormat(lines);
    ASSERT_TRUE(detection.format) << englishProblem(detection.why);
    const PointFileReading reading = readPointFile(lines, *detection.format);
    ASSERT_EQ(reading.points.size(), 2u);
    EXPECT_EQ(reading.points[0].name, "1");
    EXPECT_EQ(reading.points[1].name, "2");
    EXPECT_DOUBLE_EQ(reading.points[1].z, 124);
    ASSERT_EQ(reading.badLines.size(), 1u);
    EXPECT_EQ(englishReason(reading.badLines[0]), "1 field, 3 expected");
    EXPECT_THAT(duplicateNamesOf(reading.points), IsEmpty());
}

}  // namespace
}  // namespace korvala

namespace korvala {
namespace {

// The fate of each line as a letter: H header, P point, B blank, C comment,
// R preamble, X bad line, Q a line a quoted field runs on to.
std::string fatesOf(const std::vector<std::string>& lines, const PointFileFormat& format,
                    const PointFileReading& reading)
{
    // A question mark means that no list of the reading has claimed the line yet. The lists are
    // written first and what remains is judged by its text, so the last loop has to come after all
    // the others.
    std::string fates(lines.size(), '?');
    if (reading.header)
        fates[*reading.header] = 'H';
    for (const InnerHeader& header : reading.innerHeaders)
        fates[header.line] = 'H';
    // The views point into the strings of lines and hold no text of their own, so they are good
    // only as long as lines lives.
    const std::vector<std::string_view> views(lines.begin(), lines.end());
    // The reading's continuedLines is a count, so the records are joined again here to learn which
    // lines they are and to hold the count against them.
    if (const std::optional<JoinedRecords> records = joinQuotedRecords(views, format.separator)) {
        for (const std::size_t line : records->continued)
            fates[line] = 'Q';
        // EXPECT and not ASSERT: ASSERT returns without a value and does not compile in a function
        // that returns a string.
        EXPECT_EQ(records->continued.size(), reading.continuedLines);
    }
    for (const std::size_t line : reading.preamble)
        fates[line] = 'R';
    for (const PointRow& point : reading.points)
        fates[point.line] = 'P';
    for (const BadLine& bad : reading.badLines)
        fates[bad.line] = 'X';
    std::size_t blank = 0;
    std::size_t comment = 0;
    // What no list claims is blank or else taken for a comment. "sep=;" comes out as C in this
    // way, and the comment count below holds only if the reader counts that line among its
    // comments.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (fates[i] != '?')
            continue;
        const bool isBlank = kindOfLine(lines[i], format.separator) == LineKind::Blank;
        fates[i] = isBlank ? 'B' : 'C';
        ++(isBlank ? blank : comment);
    }
    // Every line once: the counts add up to the file.
    EXPECT_EQ(blank, reading.blankLines);
    EXPECT_EQ(comment, reading.commentLines);
    // A line claimed by two lists shows one letter but counts twice here: one that is both
    // preamble and bad makes the sum one too large. A line counted in otherLines has no letter of
    // its own; it would be marked B or C above and upset that count.
    EXPECT_EQ((reading.header ? 1 : 0) + reading.innerHeaders.size() + reading.preamble.size() + reading.points.size()
                  + reading.badLines.size() + reading.continuedLines
                  + reading.blankLines + reading.commentLines + reading.otherLines,
              lines.size());
    return fates;
}

TEST(point_format_test, gives_every_line_one_fate_and_never_takes_a_failed_point_for_preamble)
{
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        // One letter for each line in file order: "HPQP" is a header, a point whose quoted code
        // runs on, the line it runs on to, and another point.
        const char* fates;
    };
    // Text above the header is preamble, text below it a bad line: "Survey job 17" gives R,
    // "units: m" gives X. A row without its code is a point, one without its Z is bad, and "1E999"
    // is bad because it is beyond the range of a double. After a quote that does not close, P2
    // stays a point of its own; joined, it would vanish into the code of P1.
    const Case cases[] = {
        {"a preamble, a header, comments",
         {"Survey job 17", "Instrument TS16", "# exported", "", "Name;X;Y;Z", "P1;1,5;2;3", "# checked", "P2;4;5;6"},
         "RRCBHPCP"},
        {"first rows that fail in a number: an empty Z, a number too large, a letter",
         {"Name;X;Y;Z", "T1;6172345,1;412345,6;", "T2;1E999;2;3", "T3;6172345,1;41234x;3",
          "T4;6172346,5;412346,5;124,5", "T5;6172347,5;412347,5;125,5"},
         "HXXXPP"},
        {"a date before the points is a preamble",
         {"2024;05;17", "P1;7012345,678;412345,120;123,456", "P2;7012346;412346;124"},
         "RPP"},
        {"a separator line, a header, a ragged line",
         {"sep=;", "Pt;X;Y;Z", "1;100,5;200,5;10", "2;1", "3;1;2;3"},
         "CHPXP"},
        {"a headerless file of codes", {"P1 1.5 2.5 3.5 fence", "", "P2 4 5 6 kerb"}, "PBP"},
        {"a header of unknown names", {"a;b;c;d", "P1;1;2;3", ";;;", "P2;1;2;3"}, "HPBP"},
        // A header is one where it names the columns, whatever follows.
        {"a header over a point that lacks its Z",
         {"Name X Y Z", "T1 6172345.12 412345.67", "T2 6172346.12 412346.67 124.4", "T3 6172347.12 412347.67 125.4"},
         "HXPP"},
        {"a header over a point with a tab inside and a number too large",
         {"Name;X;Y;Z", "T1;\t6172345,1;-2E999;3", "T2;1;2;3", "T3;4;5;6"},
         "HXPP"},
        {"a header, a line of text, then the points", {"Name;X;Y;Z", "units: m", "P1;1;2;3", "P2;4;5;6"}, "HXPP"},
        {"two sheets joined", {"Имя;X;Y;Z", "Т1;1;2;3", "", "Имя;Y;X;Z", "Т3;4;5;6"}, "HPBHP"},
        {"a cell of two lines", {"name,x,y,z,desc", "P1,1,2,3,\"fence", "north\"", "P2,4,5,6,ok"}, "HPQP"},
        {"a quote that never closes joins nothing", {"name,x,y,z,desc", "P1,1,2,3,\"fence", "P2,4,5,6,ok"}, "HPP"},
        {"rows leaving out their code, most of them",
         {"Name;X;Y;Z;Code", "P1;1;2;3", "P2;4;5;6;a", "P3;7;8;9"},
         "HPPP"},
        {"descriptions of several words",
         {"1 5623401.125 389012.450 151.320 TOP OF BANK", "2 5623402.125 389013.450 151.420 EP",
          "3 5623403.125 389014.450 151.520 TOE OF SLOPE"},
         "PPP"},
        {"a row that ends before its code", {"Name;X;Y;Z;Code", "P1;1;2;3;a", "P2;4;5;6"}, "HPP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FormatDetection detection = detectPointFileFormat(c.lines);
        ASSERT_TRUE(detection.format) << englishProblem(detection.why);
        // Read by the detected format, so a case also fails when detection starts the points too
        // late and a failed row passes for preamble.
        const PointFileReading reading = readPointFile(c.lines, *detection.format);
        EXPECT_EQ(fatesOf(c.lines, *detection.format, reading), c.fates);
    }
}

}  // namespace
}  // namespace korvala

namespace korvala {
namespace {

// What the lines around and between the points mean reaches the points.
TEST(point_format_test, reads_points_as_the_lines_around_them_say)
{
    // A file without a format fails the EXPECT and gives an empty reading. Each block below then
    // stops at its ASSERT on the number of points, before it takes one by index.
    const auto read = [](const std::vector<std::string>& lines) {
        const FormatDetection detection = detectPointFileFormat(lines);
        EXPECT_TRUE(detection.format) << englishProblem(detection.why);
        return detection.format ? readPointFile(lines, *detection.format) : PointFileReading{};
    };
    {
        SCOPED_TRACE("the points after a second header read by it, not by the first");
        const PointFileReading reading = read({"Имя;X;Y;Z", "Т1;1;2;3", "", "Имя;Y;X;Z", "Т3;4;5;6"});
        ASSERT_EQ(reading.points.size(), 2u);
        EXPECT_EQ(reading.points[1].name, "Т3");
        // The second header has Y before X, so of 4;5;6 the 5 is X and the 4 is Y; by the first
        // header they would be swapped.
        EXPECT_EQ(reading.points[1].x, 5);
        EXPECT_EQ(reading.points[1].y, 4);
        ASSERT_EQ(reading.innerHeaders.size(), 1u);
        EXPECT_EQ(reading.innerHeaders[0].line, 3u);
        EXPECT_EQ(columnOrderText(reading.innerHeaders[0].columns), "PENZ");
    }
    {
        SCOPED_TRACE("a broken line naming columns the next points lack is a bad line, no header");
        // As a header the broken line would put X, Y and Z in columns 3, 4 and 5. "Т3;4;5;6" ends
        // at column 4 and would have no Z, while by the first header it reads with X as 4.
        const PointFileReading reading = read({"Имя;X;Y;Z", "Т1;1;2;3", "Т2;70Имя;X;Y;Z", "Т3;4;5;6"});
        ASSERT_EQ(reading.points.size(), 2u);
        EXPECT_EQ(reading.points[1].x, 4);
        EXPECT_TRUE(reading.innerHeaders.empty());
        ASSERT_EQ(reading.badLines.size(), 1u);
        EXPECT_EQ(reading.badLines[0].line, 2u);
    }
    {
        SCOPED_TRACE("a description of several words read whole, and a name of one");
        // Split at blanks, the first line has seven fields. The three numbers after the name are
        // X, Y and Z, and the words left over make one code, where a fixed count of five fields
        // would refuse the line.
        const PointFileReading reading = read({"1 5623401.125 389012.450 151.320 TOP OF BANK",
                                               "2 5623402.125 389013.450 151.420 EP",
                                               "3 5623403.125 389014.450 151.520 2 TREES"});
        ASSERT_EQ(reading.points.size(), 3u);
        EXPECT_EQ(reading.points[0].name, "1");
        EXPECT_EQ(reading.points[0].code, "TOP OF BANK");
        EXPECT_EQ(reading.points[0].x, 5623401.125);
        // "3 5623403.125" as a name would leave numbers for X, Y and Z too.
        EXPECT_EQ(reading.points[2].name, "3");
        EXPECT_EQ(reading.points[2].code, "2 TREES");
        EXPECT_EQ(reading.points[2].z, 151.52);
        EXPECT_THAT(reading.partedTwoWays, ElementsAre(2u));
    }
    {
        SCOPED_TRACE("where other lines have names of several words, a name keeps them");
        // "P 1 100 200 10 TOP" could also be P at 1, 100, 200 with the code "10 TOP". "Point A 1 2
        // 3 fence" reads only with a name of two words, and that tips the choice to "P 1" at 100,
        // 200, 10.
        const PointFileReading reading =
            read({"Name X Y Z Code", "Point A 1 2 3 fence", "P 1 100 200 10 TOP", "P2 4 5 6 kerb"});
        ASSERT_EQ(reading.points.size(), 3u);
        EXPECT_EQ(reading.points[0].name, "Point A");
        EXPECT_EQ(reading.points[1].name, "P 1");
        EXPECT_EQ(reading.points[1].code, "TOP");
        EXPECT_THAT(reading.partedTwoWays, ElementsAre(2u));
    }
    {
        SCOPED_TRACE("a cell of two lines is one code, named by its first line");
        // The line break inside the quotes becomes a blank. In the second record the joined field
        // "x 7" stands for Z and is no number, so the record is one bad line, told by index 3,
        // where it starts, and with its joined text.
        const PointFileReading reading =
            read({"name,x,y,z,desc", "P1,1,2,3,\"fence", "north side\"", "P2,4,5,\"x", "7\""});
        ASSERT_EQ(reading.points.size(), 1u);
        EXPECT_EQ(reading.points[0].code, "fence north side");
        ASSERT_EQ(reading.badLines.size(), 1u);
        EXPECT_EQ(reading.badLines[0].line, 3u);
        EXPECT_EQ(reading.badLines[0].text, "P2,4,5,\"x 7\"");
    }
}

}  // namespace
}  // namespace korvala

namespace korvala {
namespace {

// The reading's check against the file: a point whose name or numbers its
// line does not hold as the columns say is told. A reading is given here
// that the reader never makes, as a fault in it would.
TEST(point_format_test, tells_a_point_its_line_does_not_hold_as_read)
{
    const std::vector<std::string> lines = {"Name;X;Y;Z", "P1;6172345,1;412345,6;123,4", "P2;1;2;3"};
    const std::vector<std::string_view> views(lines.begin(), lines.end());
    PointFileFormat format;
    format.separator = FieldSeparator::Semicolon;
    format.decimalMark = DecimalMark::Comma;
    format.firstDataLine = 1;
    format.columns = *parseColumnOrder("PNEZ");
    const PointFileReading read = readPointFile(views, format);
    // The true reading has to pass both checks first; otherwise a fault found in a spoiled copy
    // would prove nothing.
    EXPECT_THAT(untracedPoints(views, format, read), IsEmpty());
    EXPECT_EQ(headerDisagreement(views, format, read), std::nullopt);

    struct Case {
        const char* what;
        PointRow point;
    };
    // The swapped and the Z-for-X rows use just numbers that stand in the line, so looking for a
    // number anywhere in it would find no fault: each has to be in its own column. 123.5 against
    // 123.4 shows that a near value is not enough.
    const Case faults[] = {
        {"X and Y swapped", {1, "P1", 412345.6, 6172345.1, 123.4, {}}},
        {"a name of another line", {1, "P2", 6172345.1, 412345.6, 123.4, {}}},
        {"a number the line does not hold", {1, "P1", 6172345.1, 412345.6, 123.5, {}}},
        {"Z taken for X", {1, "P1", 123.4, 412345.6, 6172345.1, {}}},
    };
    for (const Case& c : faults) {
        SCOPED_TRACE(c.what);
        PointFileReading wrong = read;
        wrong.points[0] = c.point;
        EXPECT_THAT(untracedPoints(views, format, wrong), ElementsAre(1u));
    }

    // Columns stated against what the header names.
    PointFileFormat swapped = format;
    // Points read by PENZ follow the columns stated, so it takes the header to show the swap: its
    // X and Y come in the order PNEZ, and those are the columns returned.
    swapped.columns = *parseColumnOrder("PENZ");
    const PointFileReading bySwapped = readPointFile(views, swapped);
    EXPECT_EQ(headerDisagreement(views, swapped, bySwapped), format.columns);
}

}  // namespace
}  // namespace korvala

namespace korvala {
namespace {

// A quote belongs where it opens a field, and doubled quotes inside such a field are text. In PIPE
// 12" the field begins with P, so its quote is stray. A field that opens with a quote and does not
// close is a different matter and gives false.
TEST(point_format_test, tells_a_quote_inside_a_field_that_does_not_start_with_one)
{
    const std::pair<const char*, bool> cases[] = {
        {"P1,1,2,3,\"fence, north\"", false},
        {"\"P;3\",1,2,3,\"pole \"\"A\"\"\"", false},
        {"P1,1,2,3,PIPE 12\"", true},         // an inch mark
        {"\xC2\xB7\"TBM12\",1,2,3", true},     // bytes run into a quoted name
        {"P1,1,2,3,\"open to the end", false},  // a field in quotes, unclosed
        {"P1,1,2,3", false},
    };
    for (const auto& [line, stray] : cases) {
        SCOPED_TRACE(line);
        EXPECT_EQ(hasStrayQuote(line, FieldSeparator::Comma), stray);
    }
    // Under Whitespace the same kind of inch mark is not reported, so the answer depends on the
    // separator given.
    EXPECT_FALSE(hasStrayQuote("P1 1 2 3 12\"", FieldSeparator::Whitespace));
}

}  // namespace
}  // namespace korvala
