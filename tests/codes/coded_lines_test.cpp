#include "codes/coded_lines.h"

#include "codes/code_field.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sstream>

namespace korvala {
namespace {

using ::testing::IsEmpty;

CodeTable tableOf(std::string_view text)
{
    std::vector<CodeTableProblem> problems;
    CodeTable table = readCodeTable(text, problems);
    EXPECT_THAT(problems, IsEmpty());
    return table;
}

const CodeTable& survey()
{
    static const CodeTable table = tableOf("code;layer;line\r\n"
                                           "EP;Edge;line\r\n"
                                           "EP5;Edge five;line\r\n"
                                           "BLD;Buildings;area\r\n"
                                           "TREE;Trees;point\r\n"
                                           "ЗАБ;Заборы;line\r\n"
                                           "угол забора;Заборы;point\r\n"
                                           "Н;;begin\r\n"
                                           "К;;end\r\n"
                                           "З;;close\r\n"
                                           "ДАЛЕЕ;;continue\r\n");
    return table;
}

// A reading as text: "CODE[#string] markers... [ignored: words...]",
// "unknown: WORD" or "none".
std::string readingText(std::string_view field)
{
    const CodeReading reading = readCodeField(field, survey());
    if (!reading.unknown.empty())
        return "unknown: " + reading.unknown;
    if (!reading.code)
        return "none";
    std::ostringstream out;
    out << reading.code->code;
    if (reading.string)
        out << '#' << *reading.string;
    static const char* const Names[] = {"begin", "end", "close", "continue"};
    for (const LineMarker marker : reading.markers)
        out << ' ' << Names[static_cast<int>(marker)];
    if (!reading.ignored.empty()) {
        out << " ignored:";
        for (const std::string& word : reading.ignored)
            out << ' ' << word;
    }
    return out.str();
}

TEST(code_field_test, reads_codes_strings_and_markers)
{
    const std::pair<const char*, const char*> fields[] = {
        {"", "none"},
        {"  \t ", "none"},
        {"EP", "EP"},
        {"ep1", "EP#1"},
        {"EP01", "EP#1"},
        {"EP12", "EP#12"},
        {"EP00", "EP#0"},
        {"EP5", "EP5"},  // a code of its own, not EP and 5
        {"EP51", "EP#51"},
        {"EP2 B", "EP#2 begin"},
        {"EP2 cl", "EP#2 close"},
        {"EP2 C", "EP#2 ignored: C"},
        {"EP st e", "EP begin end"},
        {"EP ДАЛЕЕ", "EP continue"},
        {"заб1 н", "ЗАБ#1 begin"},
        {"ЗАБ З", "ЗАБ close"},
        {"угол   забора", "угол забора"},  // the whole field, blank runs as one
        {"TREE", "TREE"},
        {"TREE B", "TREE ignored: B"},  // a marker on a point code steers nothing
        {"TREE5", "TREE#5"},
        {"KERB1 B", "unknown: KERB1"},
        {"12", "unknown: 12"},
        {"B", "unknown: B"},
    };
    for (const auto& [field, text] : fields)
        EXPECT_EQ(readingText(field), text) << '"' << field << '"';
}

// Lines as text: "EP#1 0-1-2 closed", in the order of their first points;
// the short ones after a "|".
std::string linesOf(const std::vector<const char*>& fields)
{
    LineBuilder builder;
    for (std::size_t i = 0; i < fields.size(); ++i)
        builder.add(i, readCodeField(fields[i], survey()));
    const std::vector<CodedLine> lines = builder.finish();
    std::ostringstream out;
    const auto put = [&](const CodeRow* code, const std::optional<std::string>& string,
                         const std::vector<std::size_t>& points) {
        out << code->code;
        if (string)
            out << '#' << *string;
        out << ' ';
        for (std::size_t i = 0; i < points.size(); ++i)
            out << (i ? "-" : "") << points[i];
    };
    for (const CodedLine& line : lines) {
        out << (out.tellp() ? "; " : "");
        put(line.code, line.string, line.points);
        if (line.closed)
            out << " closed";
    }
    for (const ShortLine& line : builder.shortLines()) {
        out << " | " << (line.kind == ShortLine::Kind::OnePoint ? "one point " : "two-point area ");
        put(line.code, line.string, line.points);
    }
    return out.str();
}

TEST(coded_lines_test, joins_points_by_code_and_string_in_file_order)
{
    const std::pair<std::vector<const char*>, const char*> cases[] = {
        {{"EP1", "EP2", "EP1", "EP2", "TREE", "EP1"}, "EP#1 0-2-5; EP#2 1-3"},
        {{"EP", "EP01", "EP1", "EP"}, "EP 0-3; EP#1 1-2"},
        // Begin ends the line going and starts another at its point.
        {{"EP", "EP", "EP B", "EP"}, "EP 0-1; EP 2-3"},
        {{"EP B", "EP", "EP E", "EP", "EP"}, "EP 0-1-2; EP 3-4"},
        // Closed: flagged, the first point never repeated.
        {{"ЗАБ н", "ЗАБ", "ЗАБ", "ЗАБ з"}, "ЗАБ 0-1-2-3 closed"},
        {{"EP", "EP", "EP ДАЛЕЕ", "EP"}, "EP 0-1-2-3"},
        // An area is closed however it ends.
        {{"BLD", "BLD", "BLD", "BLD E", "BLD", "BLD", "BLD"}, "BLD 0-1-2-3 closed; BLD 4-5-6 closed"},
        // Points of point codes, unknown codes and none join nothing.
        {{"TREE", "KERB", "", "угол забора"}, ""},
        // Short lines: one point draws none; a closed line of two is drawn open.
        {{"EP", "EP5", "EP5"}, "EP5 1-2 | one point EP 0"},
        {{"EP B E", "BLD", "BLD"}, "BLD 1-2 | one point EP 0 | two-point area BLD 1-2"},
    };
    for (const auto& [fields, lines] : cases) {
        std::string trace;
        for (const char* field : fields)
            trace += std::string("[") + field + "] ";
        SCOPED_TRACE(trace);
        EXPECT_EQ(linesOf(fields), lines);
    }
}

}  // namespace
}  // namespace korvala
