/*
 * Feeds small code tables as byte strings to readCodeTable and checks both the rows and markers it
 * returns and the problems it appends to the caller's vector. Reading reports problems without
 * throwing, whereas loadCodeTable takes a file and throws one error that carries all of them.
 * Lookups go through codeOf and marker with folded keys, which codeKey produces from raw text. The
 * last test covers legalLayerName, whose cleaning also shows in the layer names of the tables.
 */
#include "codes/code_table.h"

#include "codes/layer_names.h"
#include "tests/support/scratch_folder.h"
#include "textio/errors.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <tuple>

namespace korvala {
namespace {

using Kind = CodeTableProblem::Kind;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Line, kind, text and the other line of each problem.
using Seen = std::tuple<std::size_t, Kind, std::string, std::size_t>;

// Turns the problems into tuples, which compare and print without further helpers. The table
// itself is dropped, as only the reports matter here.
std::vector<Seen> problemsOf(std::string_view table)
{
    std::vector<CodeTableProblem> problems;
    readCodeTable(table, problems);
    std::vector<Seen> seen;
    for (const CodeTableProblem& p : problems)
        seen.emplace_back(p.line, p.kind, p.text, p.otherLine);
    return seen;
}

TEST(code_table_test, reads_codes_markers_and_their_look_in_any_column_order)
{
    std::vector<CodeTableProblem> problems;
    const CodeTable table = readCodeTable("# таблица кодов\r\n"
                                          "\r\n"
                                          "Line;Код;Слой;Цвет;Symbol;description\r\n"
                                          "line;KERB;Kerb;1;circle;Бортовой камень\r\n"
                                          "point;TREE;Trees;94;cross;\r\n"
                                          "area;SHED; Sheds ;6;квадрат;\r\n"
                                          ";опора;Опоры ЛЭП;;треугольник;\r\n"
                                          "начало;Н;;;;\r\n"
                                          "\"line\";\"угол  забора\";\"Заборы; ограды\";3;;\r\n",
                                          problems);
    ASSERT_THAT(problems, IsEmpty());
    // Six rows but five codes: the row with "начало" defines a marker instead of a code.
    ASSERT_EQ(table.codes().size(), 5u);
    const auto look = [&](std::string_view key) {
        const CodeRow* row = table.codeOf(key);
        // EXPECT and a fallback tuple, because ASSERT cannot be used in a lambda that returns a
        // value; an unknown code then fails without a null pointer being read.
        EXPECT_NE(row, nullptr) << key;
        return row ? std::tuple(row->layer, row->colour, row->symbol, row->line, row->tableLine)
                   : std::tuple(std::string(), 0, CodeSymbol::Circle, CodeLine::Point, std::size_t{0});
    };
    EXPECT_EQ(look("kerb"), std::tuple("Kerb", 1, CodeSymbol::Circle, CodeLine::Line, 4u));
    EXPECT_EQ(look("tree"), std::tuple("Trees", 94, CodeSymbol::Cross, CodeLine::Point, 5u));
    EXPECT_EQ(look("shed"), std::tuple("Sheds", 6, CodeSymbol::Square, CodeLine::Area, 6u));
    // Defaults: colour 7, a point code.
    EXPECT_EQ(look("опора"), std::tuple("Опоры_ЛЭП", 7, CodeSymbol::Triangle, CodeLine::Point, 7u));
    // The quotes keep the semicolon inside the layer field. The semicolon and blank after it
    // become one underscore, and the two blanks in the code count as one.
    EXPECT_EQ(look("угол забора"), std::tuple("Заборы_ограды", 3, CodeSymbol::Circle, CodeLine::Line, 9u));
    // A marker is kept apart from the codes, so the same key finds nothing here and Begin on the
    // next line.
    EXPECT_EQ(table.codeOf("н"), nullptr);
    EXPECT_EQ(table.marker("н"), LineMarker::Begin);
}

TEST(code_table_test, knows_the_default_markers_and_not_c)
{
    // A table that has read nothing still knows these words. "c" gives no marker, so it stays free
    // for use as a code.
    const CodeTable table;
    const std::pair<const char*, std::optional<LineMarker>> words[] = {
        {"b", LineMarker::Begin},   {"begin", LineMarker::Begin}, {"st", LineMarker::Begin},
        {"e", LineMarker::End},     {"end", LineMarker::End},     {"cl", LineMarker::Close},
        {"cls", LineMarker::Close}, {"close", LineMarker::Close}, {"c", std::nullopt},
    };
    for (const auto& [word, marker] : words)
        EXPECT_EQ(table.marker(word), marker) << word;
}

TEST(code_table_test, a_separator_of_the_header_its_encoding_and_blank_runs_in_codes)
{
    // The literal is split after the byte order mark because a hex escape takes every hex digit
    // that follows, and the "c" of "code" is one.
    const std::pair<const char*, std::string> tables[] = {
        {"tabs", "code\tlayer\r\nEP 1\tEdge\r\n"},
        {"commas", "code,layer\r\n\"EP  1\",Edge\r\n"},
        {"UTF-8 with its mark", "\xEF\xBB\xBF"
                                "code;layer\nEP 1;Edge\n"},
        {"a lone CR", "code;layer\rEP 1;Edge"},
    };
    for (const auto& [what, bytes] : tables) {
        SCOPED_TRACE(what);
        std::vector<CodeTableProblem> problems;
        const CodeTable table = readCodeTable(bytes, problems);
        EXPECT_THAT(problems, IsEmpty());
        // codeKey trims the ends, folds the case and turns the tab and blank into one blank,
        // giving "ep 1", which must match "EP 1" and "EP  1" alike.
        EXPECT_NE(table.codeOf(codeKey(" ep\t 1 ")), nullptr);
    }
    // Windows-1251: "Код;Слой", "ЗАБ;Забор".
    std::vector<CodeTableProblem> problems;
    // These bytes are not valid UTF-8, which lets the reader tell the encoding; the code and layer
    // come back as UTF-8.
    const CodeTable table =
        readCodeTable("\xCA\xEE\xE4;\xD1\xEB\xEE\xE9\r\n\xC7\xC0\xC1;\xC7\xE0\xE1\xEE\xF0\r\n", problems);
    EXPECT_THAT(problems, IsEmpty());
    ASSERT_NE(table.codeOf("заб"), nullptr);
    EXPECT_EQ(table.codeOf("заб")->layer, "Забор");
}

TEST(code_table_test, names_every_bad_line)
{
    const std::pair<const char*, std::vector<Seen>> cases[] = {
        {"# only a comment\r\n\r\n", {{0, Kind::NoHeader, "", 0}}},
        {"code;layer;colour;size\r\n", {{1, Kind::UnknownColumn, "size", 0}}},
        {"code;layer;code\r\n", {{1, Kind::ColumnTwice, "code", 0}}},
        {"code;colour\r\n", {{1, Kind::MissingColumn, "layer", 0}}},
        {"код;цвет\r\n", {{1, Kind::MissingColumn, "layer", 0}}},
        {"code;layer\r\nA;L;x\r\nB\r\n", {{2, Kind::Fields, "", 0}, {3, Kind::Fields, "", 0}}},
        {"code;layer\r\n ;L\r\n", {{2, Kind::EmptyCode, "", 0}}},
        {"code;layer\r\nA;\r\n", {{2, Kind::EmptyLayer, "A", 0}}},
        {"code;layer;colour\r\nA;L;0\r\nB;M;256\r\nC;N;red\r\nD;O;1.5\r\n",
         {{2, Kind::BadColour, "0", 0},
          {3, Kind::BadColour, "256", 0},
          {4, Kind::BadColour, "red", 0},
          {5, Kind::BadColour, "1.5", 0}}},
        {"code;layer;symbol\r\nA;L;star\r\n", {{2, Kind::UnknownSymbol, "star", 0}}},
        {"code;layer;line\r\nA;L;curve\r\n", {{2, Kind::UnknownLine, "curve", 0}}},
        {"code;layer\r\nKERB;L\r\n\r\nkerb;M\r\n", {{4, Kind::CodeTwice, "kerb", 2}}},
        {"code;layer;line\r\nX;L;begin\r\n", {{2, Kind::MarkerWithLook, "X", 0}}},
        {"code;layer;line\r\nX;L;line\r\nx;;end\r\n", {{3, Kind::MarkerIsCode, "x", 2}}},
        {"code;layer;colour\r\nA;Fence line;1\r\nB;fence_LINE;2\r\n", {{3, Kind::LayerColours, "fence_LINE", 2}}},
    };
    for (const auto& [table, problems] : cases) {
        SCOPED_TRACE(table);
        // The whole list is compared in order, so a bad line must neither stop the reading nor
        // cause a second report.
        EXPECT_EQ(problemsOf(table), problems);
    }
}

TEST(code_table_test, codes_of_one_layer_and_colour_share_its_first_spelling)
{
    std::vector<CodeTableProblem> problems;
    // Both names clean to the same layer apart from case, and the colours agree, so nothing is
    // reported and row B takes the spelling of row A.
    const CodeTable table = readCodeTable("code;layer;colour\r\nA;Fence line;3\r\nB;FENCE_LINE;3\r\n", problems);
    EXPECT_THAT(problems, IsEmpty());
    ASSERT_NE(table.codeOf("b"), nullptr);
    EXPECT_EQ(table.codeOf("b")->layer, "Fence_line");
}

TEST(code_table_test, loading_a_bad_table_names_its_file_and_every_problem)
{
    // Inside korvala, testing means korvala::testing, which is why the gmock names above are
    // written with a leading "::".
    testing::ScratchFolder dir;
    const std::string file = dir.write("codes.csv", "code;layer\r\nA;\r\nB;L;x\r\n");
    // A try block instead of EXPECT_THROW, because the message and the problem list of the caught
    // error are both checked.
    try {
        loadCodeTable(file);
        ADD_FAILURE() << "no error";
    } catch (const ECodeTableError& error) {
        EXPECT_EQ(error.message(), "Unable to read code table \"" + file + "\"");
        EXPECT_EQ(error.problems().size(), 2u);
    }
    // A file that cannot be opened is a different error type from a table that reads badly.
    EXPECT_THROW(loadCodeTable(dir.file("none.csv")), EInOutError);
    dir.write("good.csv", "code;layer\r\nA;L\r\n");
    // The temporary table lives to the end of the full expression, so the pointer is compared
    // while its table still exists.
    EXPECT_NE(loadCodeTable(dir.file("good.csv")).codeOf("a"), nullptr);
}

// The table shipped for Russian offices reads whole.
TEST(code_table_test, the_starter_table_reads_without_a_problem)
{
    // loadCodeTable throws on any problem, so returning at all is already the main check.
    const CodeTable table = loadCodeTable(std::string(KORVALA_SOURCE_DIR) + "/packaging/codes/topo-500.csv");
    // A lower bound, so that rows can be added to the table without changing the test.
    EXPECT_GE(table.codes().size(), 20u);
    ASSERT_NE(table.codeOf(codeKey("зд")), nullptr);
    EXPECT_EQ(table.codeOf(codeKey("зд"))->line, CodeLine::Area);
    EXPECT_EQ(table.codeOf(codeKey("ЗАБ"))->layer, "Ограждения");
    EXPECT_EQ(table.marker(codeKey("з")), LineMarker::Close);
}

TEST(layer_names_test, keeps_letters_digits_and_three_signs_and_cuts_at_31)
{
    // A run of other characters becomes one underscore, so " (" in the cable name gives one and
    // ")" another at the end. Outer blanks are dropped. The limit counts characters, not bytes: 26
    // letters and 5 digits remain of the Latin name, and the Russian one also keeps 31 letters and
    // underscores.
    const std::pair<const char*, const char*> names[] = {
        {"Centre line", "Centre_line"},
        {"Опоры ЛЭП", "Опоры_ЛЭП"},
        {"Кабель (КЛ)", "Кабель_КЛ_"},
        {"Здания/строения", "Здания_строения"},
        {"  Ёлки, ели  ", "Ёлки_ели"},
        {"a<>/\\\":;?*|='b", "a_b"},
        {"$Road-edge_1", "$Road-edge_1"},
        {"Ω", "_"},
        {"abcdefghijklmnopqrstuvwxyz0123456789", "abcdefghijklmnopqrstuvwxyz01234"},
        {"Граница земельного участка по ЕГРН", "Граница_земельного_участка_по_Е"},
    };
    for (const auto& [name, legal] : names)
        EXPECT_EQ(legalLayerName(name), legal) << name;
}

}  // namespace
}  // namespace korvala
