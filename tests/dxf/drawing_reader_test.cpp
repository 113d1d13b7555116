/*
 * Checks what ReadDrawing makes of DXF files: markers, texts, layers and lines, or an
 * EDrawingError that names the file and the trouble. Good input is the sample drawing or the
 * output of WriteDxfDocument, so several tests are round trips from a working file through writer
 * and reader. Damaged input is made by cutting and splicing the text of a good drawing at offsets
 * found in it. Each test writes into its own ScratchFolder, and a name used again within a test is
 * overwritten, so a drawing has to be read before the next is written.
 */
#include "dxf/drawing_reader.h"

#include "codes/code_table.h"
#include "dxf/drawing_format.h"
#include "dxf/dxf_document.h"
#include "tests/support/files.h"
#include "tests/support/sample_points.h"
#include "tests/support/scratch_folder.h"
#include "textio/windows1251.h"

#include <algorithm>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace korvala {
namespace {

using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::ScratchFolder;
using ::testing::StartsWith;
using ::testing::ThrowsMessage;

// Takes an index into drawing.layers and keeps the order of the drawing. The texts are copied into
// strings of their own, so the result does not depend on the drawing's storage.
std::vector<std::string> textsOn(const Drawing& drawing, std::uint8_t layer)
{
    std::vector<std::string> texts;
    for (const DrawingText& t : drawing.texts)
        if (t.layer == layer)
            texts.emplace_back(drawing.text(t));
    return texts;
}

TEST(drawing_reader_test, reads_the_sample_drawing_as_written)
{
    const Drawing d = ReadDrawing(testing::SampleDrawingPath);
    EXPECT_DOUBLE_EQ(d.markerRadius, 0.30);
    // Asserted, not just expected, because the lines below index up to the fourth marker.
    ASSERT_EQ(d.inserts.size(), 4u);
    // East to the right: the drawing's x is the point's Y.
    EXPECT_DOUBLE_EQ(d.inserts[0].x, -3861.314);
    EXPECT_DOUBLE_EQ(d.inserts[0].y, 116392.604);
    EXPECT_DOUBLE_EQ(d.inserts[3].x, -3271.661);
    // Texts and markers count their layers separately: a text's index points into layers, a
    // marker's into shapeLayers.
    EXPECT_THAT(d.layers, ElementsAre("PointsName", "PointsHeight"));
    EXPECT_THAT(textsOn(d, 0), ElementsAre(" pp1111", " vrt_1234", " ctpp_321", " 123"));
    EXPECT_THAT(textsOn(d, 1), ElementsAre(" 218.76", " 217.12", " 217.11", " 217.11"));
    ASSERT_EQ(d.texts.size(), 8u);
    EXPECT_DOUBLE_EQ(d.texts[0].x, -3861.314);
    // The first name stands 0.8 above its marker: 116392.604 + 0.8 = 116393.404.
    EXPECT_DOUBLE_EQ(d.texts[0].y, 116393.404);
    EXPECT_DOUBLE_EQ(d.texts[0].height, 0.98);
    // No code table: every marker a circle on one layer of no colour of its
    // own, and no lines.
    EXPECT_THAT(d.symbols, ElementsAre(DrawingSymbol::Circle, DrawingSymbol::Circle, DrawingSymbol::Circle,
                                       DrawingSymbol::Circle));
    EXPECT_THAT(d.insertLayers, ElementsAre(0, 0, 0, 0));
    ASSERT_EQ(d.shapeLayers.size(), 1u);
    EXPECT_EQ(d.shapeLayers[0].name, "Points");
    EXPECT_EQ(d.shapeLayers[0].colour, 0);
    EXPECT_TRUE(d.lines.empty());
    EXPECT_TRUE(d.vertices.empty());
}

TEST(drawing_reader_test, reads_back_every_point_the_writer_wrote)
{
    ScratchFolder dir;
    // The first line announces the number of points, so it has to match the loop below.
    std::string working = "  1000\r\n";
    // Point i gets X = 5000 + i + 0.25 and Y = -(300 + i) - 0.5. Gluing ".500" to a negative whole
    // number works because -300 - i is never 0, which would lose its sign. The last point, i =
    // 999, is p1999 at X 5999.25 and Y -1299.5.
    for (int i = 0; i < 1000; ++i)
        working += "   p" + std::to_string(1000 + i) + "    " + std::to_string(5000 + i) + ".250  "
                   + std::to_string(-300 - i) + ".500 100.125\r\n";
    const std::string in = dir.write("00.txt", working);
    // The settings in order: name height, elevation height and marker radius come first, the
    // drawing options fifth and the code table last. The two heights differ so that a mix-up
    // shows.
    WriteDxfDocument(in, dir.file("01.dxf"), {1.5, 2.5, 0.75, {}, {}, {}});
    const Drawing d = ReadDrawing(dir.file("01.dxf"));
    EXPECT_DOUBLE_EQ(d.markerRadius, 0.75);
    ASSERT_EQ(d.inserts.size(), 1000u);
    ASSERT_EQ(d.texts.size(), 2000u);
    EXPECT_DOUBLE_EQ(d.inserts[999].x, -1299.5);
    EXPECT_DOUBLE_EQ(d.inserts[999].y, 5999.25);
    // The names of all points come before all elevations: text 999 is the last name, with height
    // 1.5, and text 1999 the last elevation, with height 2.5.
    EXPECT_EQ(d.text(d.texts[999]), " p1999");
    EXPECT_DOUBLE_EQ(d.texts[999].height, 1.5);
    EXPECT_DOUBLE_EQ(d.texts[1999].height, 2.5);
}

// Whatever the drawing options, the reader sees one drawing: the same
// markers, and each point's name, elevation and code (where it has one) at
// the same places; attribute values lack only the texts' leading blank.
TEST(drawing_reader_test, reads_drawings_at_elevation_and_with_attributes_as_the_flat_one)
{
    ScratchFolder dir;
    // One point has no code and one has a code with a blank inside it, so a code has to survive
    // whole and an absent one must not leave an empty text.
    const std::string in = dir.write("00.txt", "     3\r\n"
                                               "      p1     100.000     200.000  10.000 fence\r\n"
                                               "      p2     300.000     400.000  20.000\r\n"
                                               "      p3     500.000     600.000  30.000 post 7\r\n");
    WriteDxfDocument(in, dir.file("flat.dxf"), {1.5, 2.5, 0.75, {}, {}, {}});
    const Drawing flat = ReadDrawing(dir.file("flat.dxf"));
    // Three names, three elevations and two codes make 8.
    ASSERT_EQ(flat.texts.size(), 8u);
    // Groups by layer name, not index, so that two drawings may number their text layers
    // differently or mix the layers' texts in another order. Within a layer the order still
    // counts.
    const auto textsByLayer = [](const Drawing& d) {
        std::map<std::string, std::vector<std::tuple<std::string, double, double, double>>> byLayer;
        for (const DrawingText& t : d.texts) {
            std::string_view text = d.text(t);
            // Drops one blank at most, and only from the view, so the drawing stays as read. Flat
            // " p1" and attribute "p1" then compare equal.
            if (text.starts_with(' '))
                text.remove_prefix(1);
            byLayer[d.layers[t.layer]].emplace_back(text, t.x, t.y, t.height);
        }
        return byLayer;
    };
    // The fourth combination, both options off, is the flat drawing that the others are measured
    // against.
    for (const DrawingOptions options :
         {DrawingOptions{true, false}, DrawingOptions{false, true}, DrawingOptions{true, true}}) {
        SCOPED_TRACE(std::string(options.elevationAsZ ? "at elevation" : "flat")
                     + (options.attributes ? ", attributes" : ""));
        WriteDxfDocument(in, dir.file("01.dxf"), {1.5, 2.5, 0.75, {}, options, {}});
        const Drawing d = ReadDrawing(dir.file("01.dxf"));
        EXPECT_DOUBLE_EQ(d.markerRadius, 0.75);
        ASSERT_EQ(d.inserts.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_DOUBLE_EQ(d.inserts[i].x, flat.inserts[i].x);
            EXPECT_DOUBLE_EQ(d.inserts[i].y, flat.inserts[i].y);
        }
        // Tuples compare their numbers exactly, without the tolerance of the marker checks above,
        // so each text has to read back to the very same position and height.
        EXPECT_EQ(textsByLayer(d), textsByLayer(flat));
    }
}

// Four codes on four layers, Cyrillic among them: a line, an area, a line
// of crosses and a point code.
constexpr std::string_view Codes = "code;layer;colour;symbol;line\n"
                                   "EP;Край дороги;1;circle;line\n"
                                   "BLD;Здания;5;square;area\n"
                                   "ЗАБ;Заборы;3;cross;line\n"
                                   "TREE;Деревья;94;triangle;point\n";

// Points of the codes in turns, one without a code and one of a code the
// table lacks: the road edge p1 p3 p6, the building p2 p4 p5, the fence
// p10 p11.
constexpr std::string_view CodedWorking = "    11\r\n"
                                          "      p1     100.000     200.000  10.000 EP\r\n"
                                          "      p2     110.000     300.000  11.000 BLD\r\n"
                                          "      p3     101.000     210.000  12.000 EP\r\n"
                                          "      p4     110.000     310.000  13.000 BLD\r\n"
                                          "      p5     120.000     305.000  14.000 BLD\r\n"
                                          "      p6     103.000     220.000  15.000 EP\r\n"
                                          "      p7     130.000     200.000  16.000 TREE\r\n"
                                          "      p8     140.000     200.000  17.000\r\n"
                                          "      p9     150.000     200.000  18.000 XX\r\n"
                                          "     p10     160.000     200.000  19.000 ЗАБ\r\n"
                                          "     p11     170.000     250.000  20.000 заб\r\n";

// Fails the test if the table has a problem, since a row dropped in silence would make later
// counts puzzling. EXPECT is used because the fatal ASSERT cannot stand in a function that returns
// a value.
std::shared_ptr<const CodeTable> codeTable(std::string_view bytes)
{
    std::vector<CodeTableProblem> problems;
    auto table = std::make_shared<const CodeTable>(readCodeTable(bytes, problems));
    EXPECT_TRUE(problems.empty());
    return table;
}

// The coded drawing as the writer writes it, with `options`.
std::string writeCodedDrawing(ScratchFolder& dir, const DrawingOptions& options = {})
{
    const std::string in = dir.write("00.txt", std::string(CodedWorking));
    const std::string out = dir.file("coded.dxf");
    // No table is passed by reference to something local: the shared pointer made here keeps it
    // alive for the whole call.
    WriteDxfDocument(in, out, {1.0, 1.0, 0.5, {}, options, codeTable(Codes)});
    return out;
}

// All lines keep their vertices in one common vector and hold just a start and a count. With start
// 3 and count 3 this reads entries 3, 4 and 5; a count of 0 gives an empty result.
std::vector<std::pair<double, double>> verticesOf(const Drawing& d, const DrawingLine& line)
{
    std::vector<std::pair<double, double>> vertices;
    for (std::uint32_t i = line.start; i < line.start + line.count; ++i)
        vertices.emplace_back(d.vertices[i].x, d.vertices[i].y);
    return vertices;
}

// Whatever the drawing options, the same layers with their colours, each
// marker as its code's symbol on its code's layer, and the lines through
// their points in order, the area's closed; texts as in a drawing without
// codes.
TEST(drawing_reader_test, reads_a_coded_drawing_with_its_layers_symbols_and_lines)
{
    using S = DrawingSymbol;
    using Vertices = std::vector<std::pair<double, double>>;
    ScratchFolder dir;
    for (const DrawingOptions options : {DrawingOptions{false, false}, DrawingOptions{true, false},
                                         DrawingOptions{false, true}, DrawingOptions{true, true}}) {
        SCOPED_TRACE(std::string(options.elevationAsZ ? "in space" : "flat")
                     + (options.attributes ? ", attributes" : ""));
        const Drawing d = ReadDrawing(writeCodedDrawing(dir, options));
        EXPECT_DOUBLE_EQ(d.markerRadius, 0.5);
        ASSERT_EQ(d.shapeLayers.size(), 5u);
        // Names are expected in Windows-1251, with the blank of the table's "Край дороги" turned
        // into an underscore. The four layers of the table keep its order, and "Points" follows
        // for the markers without a known code.
        const std::pair<std::string, int> layers[] = {{utf8ToWindows1251("Край_дороги"), 1},
                                                      {utf8ToWindows1251("Здания"), 5},
                                                      {utf8ToWindows1251("Заборы"), 3},
                                                      {utf8ToWindows1251("Деревья"), 94},
                                                      {"Points", 0}};
        for (std::size_t i = 0; i < std::size(layers); ++i) {
            EXPECT_EQ(d.shapeLayers[i].name, layers[i].first) << i;
            EXPECT_EQ(d.shapeLayers[i].colour, layers[i].second) << i;
        }

        ASSERT_EQ(d.inserts.size(), 11u);
        // The last point, p11, has X 170 and Y 250, so its marker lies at x 250, y 170.
        EXPECT_DOUBLE_EQ(d.inserts[10].x, 250);
        EXPECT_DOUBLE_EQ(d.inserts[10].y, 170);
        // One symbol for each point in the order of the working file. p8, without a code, and p9,
        // whose code the table lacks, both fall back to the circle; p11 gets the cross although
        // its code is in small letters.
        EXPECT_THAT(d.symbols, ElementsAre(S::Circle, S::Square, S::Circle, S::Square, S::Square, S::Circle,
                                           S::Triangle, S::Circle, S::Circle, S::Cross, S::Cross));
        // Indexes into shapeLayers, point by point: p7 is a tree on layer 3, while p8 and p9 go to
        // layer 4, "Points".
        EXPECT_THAT(d.insertLayers, ElementsAre(0, 1, 0, 1, 1, 0, 3, 4, 4, 2, 2));

        ASSERT_EQ(d.lines.size(), 3u);
        // 3 + 3 + 2: the closed building does not repeat its first corner at the end, and the
        // tree, a point code, adds no vertex.
        EXPECT_EQ(d.vertices.size(), 8u);
        // Vertices are written as x, y, so the working file's columns appear swapped: p2 with X
        // 110 and Y 300 becomes {300, 110}. Points of other codes in between do not break a line,
        // as p1, p3 and p6 show.
        const struct {
            std::uint16_t layer;
            bool closed;
            Vertices vertices;
        } lines[] = {{0, false, {{200, 100}, {210, 101}, {220, 103}}},
                     {1, true, {{300, 110}, {310, 110}, {305, 120}}},
                     {2, false, {{200, 160}, {250, 170}}}};
        for (std::size_t i = 0; i < std::size(lines); ++i) {
            EXPECT_EQ(d.lines[i].layer, lines[i].layer) << i;
            EXPECT_EQ(d.lines[i].closed, lines[i].closed) << i;
            EXPECT_EQ(verticesOf(d, d.lines[i]), lines[i].vertices) << i;
        }

        // Names, elevations and the codes of the points with one.
        ASSERT_EQ(d.texts.size(), 32u);
        // Ten codes for eleven points: p8 has none, while the unknown XX of p9 is still written as
        // text. With 11 names and 11 elevations that makes 32.
        std::map<std::string, int> perLayer;
        for (const DrawingText& t : d.texts)
            ++perLayer[d.layers[t.layer]];
        EXPECT_EQ(perLayer, (std::map<std::string, int>{{"PointsName", 11}, {"PointsHeight", 11}, {"PointsCode", 10}}));
    }
}

// Lines read the same from any drawing with the same entities: a layer the
// table lacks, no layer at all (layer 0), a colour spelt with decimals or
// negative (a layer switched off), a polyline without vertices.
TEST(drawing_reader_test, reads_layers_and_lines_as_any_drawing_spells_them)
{
    const std::string sample = testing::readBytes(testing::pathOf(testing::SampleDrawingPath));
    // The offset is that of the group code 0, not of the word SECTION, so that a section put in
    // here stands between whole pairs of code and value.
    const auto blocks = sample.find("0\r\nSECTION\r\n2\r\nBLOCKS");
    // Searched from the back, because the entities are the last section: what goes in here becomes
    // the last entities of the drawing.
    const auto entitiesEnd = sample.rfind("  0\r\nENDSEC");
    ASSERT_NE(blocks, std::string::npos);
    ASSERT_NE(entitiesEnd, std::string::npos);
    // Four entries for three layers. Roads has colour 2.0, read as 2; Off has -4, read as 4; the
    // second Roads with 6 is passed over; White has no colour and gets 7. None is named "Points",
    // so the markers' layer has to be added behind them.
    const std::string tables = "  0\r\nSECTION\r\n  2\r\nTABLES\r\n  0\r\nTABLE\r\n  2\r\nLAYER\r\n"
                               "  0\r\nLAYER\r\n  2\r\nRoads\r\n 62\r\n2.0\r\n"
                               "  0\r\nLAYER\r\n  2\r\nOff\r\n 62\r\n-4\r\n"
                               "  0\r\nLAYER\r\n  2\r\nRoads\r\n 62\r\n6\r\n"
                               "  0\r\nLAYER\r\n  2\r\nWhite\r\n"
                               "  0\r\nENDTAB\r\n  0\r\nENDSEC\r\n";
    // Three polylines. The first has flags 9, which is 1 for closed plus 8 for a polyline in
    // space, and one of its vertices has no elevation; the second has neither a layer nor a
    // vertex; the third is open with a single vertex.
    const std::string lines = "  0\r\nPOLYLINE\r\n  8\r\nElsewhere\r\n 66\r\n1\r\n 70\r\n9\r\n"
                              "  0\r\nVERTEX\r\n 10\r\n1.5\r\n 20\r\n2.5\r\n 30\r\n7\r\n 70\r\n32\r\n"
                              "  0\r\nVERTEX\r\n 10\r\n3.5\r\n 20\r\n4.5\r\n 70\r\n32\r\n"
                              "  0\r\nSEQEND\r\n"
                              "  0\r\nPOLYLINE\r\n 66\r\n1\r\n  0\r\nSEQEND\r\n  8\r\n0\r\n"
                              "  0\r\nPOLYLINE\r\n  8\r\nRoads\r\n 70\r\n0\r\n"
                              "  0\r\nVERTEX\r\n  8\r\nRoads\r\n 10\r\n-1\r\n 20\r\n-2\r\n"
                              "  0\r\nSEQEND\r\n";
    ScratchFolder dir;
    // Puts the tables before the blocks and the polylines at the end of the entities, and leaves
    // all other text of the sample as it was.
    const Drawing d = ReadDrawing(dir.write("lines.dxf", sample.substr(0, blocks) + tables
                                                             + sample.substr(blocks, entitiesEnd - blocks) + lines
                                                             + sample.substr(entitiesEnd)));
    std::vector<std::pair<std::string, int>> layers;
    for (const DrawingLayer& l : d.shapeLayers)
        layers.emplace_back(l.name, l.colour);
    // The first entry of a name counts.
    EXPECT_THAT(layers, ElementsAre(std::pair<std::string, int>{"Roads", 2}, std::pair<std::string, int>{"Off", 4},
                                    std::pair<std::string, int>{"White", 7}, std::pair<std::string, int>{"Points", 0},
                                    std::pair<std::string, int>{"Elsewhere", 0}, std::pair<std::string, int>{"0", 0}));
    // Points comes after Roads 0, Off 1 and White 2, so the markers are on layer 3.
    EXPECT_THAT(d.insertLayers, Each(3));
    ASSERT_EQ(d.lines.size(), 3u);
    // Elsewhere is in no table; it is added when the polyline names it, behind Points, as index 4.
    EXPECT_EQ(d.lines[0].layer, 4);
    EXPECT_TRUE(d.lines[0].closed);
    EXPECT_EQ(verticesOf(d, d.lines[0]), (std::vector<std::pair<double, double>>{{1.5, 2.5}, {3.5, 4.5}}));
    EXPECT_EQ(d.lines[1].layer, 5);
    // The empty polyline stays in the list as a line of no vertices, so the third polyline is
    // still found at index 2.
    EXPECT_EQ(d.lines[1].count, 0u);
    EXPECT_EQ(d.lines[2].layer, 0);
    EXPECT_FALSE(d.lines[2].closed);
    EXPECT_EQ(verticesOf(d, d.lines[2]), (std::vector<std::pair<double, double>>{{-1, -2}}));
    // The sample's own texts are untouched by what was put around them.
    EXPECT_EQ(d.texts.size(), 8u);
}

// The line of the first occurrence of `what` at or after `from`, 1-based.
std::size_t lineOf(const std::string& bytes, std::string_view what, std::size_t from = 0)
{
    // The search may start at an offset taken before an edit, provided that the edit lies at or
    // behind that offset; text in front of an edit does not move.
    const std::size_t at = bytes.find(what, from);
    EXPECT_NE(at, std::string::npos) << what;
    return static_cast<std::size_t>(std::count(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(at), '\n'))
           + 1;
}

TEST(drawing_reader_test, refuses_a_damaged_coded_drawing_at_its_line)
{
    ScratchFolder dir;
    // Written flat and without attributes. Each damaged drawing below is a copy of this text with
    // one change, so that only one thing can be refused.
    const std::string coded = testing::readBytes(testing::pathOf(writeCodedDrawing(dir)));
    // These offsets belong to the intact text. They are used for cutting it and, in the damaged
    // copies, as places to start a search.
    const auto entitiesEnd = coded.rfind("  0\r\nENDSEC");
    const auto firstLine = coded.find("POLYLINE");
    const auto firstEnd = coded.find("  0\r\nSEQEND", firstLine);
    // Points at the word POLYLINE, so the cut below steps back over the group code line before it;
    // otherwise the entity's name would stand without its code.
    const auto secondLine = coded.find("POLYLINE", firstLine + 1);
    const auto lastEnd = coded.rfind("  0\r\nSEQEND");
    ASSERT_NE(entitiesEnd, std::string::npos);
    ASSERT_NE(firstEnd, std::string::npos);
    ASSERT_NE(secondLine, std::string::npos);

    // Put in behind the last entity, where every polyline has already ended.
    const std::string strayVertex =
        coded.substr(0, entitiesEnd) + "  0\r\nVERTEX\r\n 10\r\n1\r\n 20\r\n2\r\n" + coded.substr(entitiesEnd);
    // The first line's SEQEND gone: the next POLYLINE comes inside it.
    const std::string firstUnended =
        coded.substr(0, firstEnd) + coded.substr(secondLine - std::string("  0\r\n").size());
    // With the last SEQEND gone, the reader meets the end of the section while the polyline is
    // still open, so the reported line is that of ENDSEC.
    const std::string lastUnended = coded.substr(0, lastEnd) + coded.substr(entitiesEnd);
    std::string meshFlags = coded;
    const auto flags = meshFlags.find("  70\r\n1\r\n", firstLine);  // the closed building's
    ASSERT_NE(flags, std::string::npos);
    // In a DXF polyline the flag 16 marks a polygon mesh, which is not a chain of points to join
    // in order.
    meshFlags.replace(flags, 10, "  70\r\n16\r\n");
    std::string splineVertex = coded;
    const auto vertex = splineVertex.find("VERTEX", firstLine);
    // Put in before the next group code 0, that is at the end of the first vertex's own groups.
    splineVertex.insert(splineVertex.find("  0\r\n", vertex), " 70\r\n16\r\n");
    std::string undefinedSymbol = coded;
    // Changes the block's definition and not the references to it. The line breaks around the name
    // make it match a whole line, and the new name is as long as the old, so later offsets stay
    // valid.
    const auto crossBlock = undefinedSymbol.find("\r\nKRV_CROSS\r\n");
    undefinedSymbol.replace(crossBlock, 13, "\r\nKRV_CROZZ\r\n");
    // The search starts at ENTITIES to find a reference, not a definition. The error is reported
    // only when the next entity's name is reached, hence the next group code 0 after this place,
    // plus one line, in the expected text.
    const auto crossInsert = undefinedSymbol.find("KRV_CROSS", undefinedSymbol.find("ENTITIES"));
    std::string badColour = coded;
    // Finds the colour 5 of the buildings' layer. In DXF 256 means "by layer", which a layer
    // itself cannot have.
    const auto colour = badColour.find("  62\r\n5\r\n");
    ASSERT_NE(colour, std::string::npos);
    badColour.replace(colour, 10, "  62\r\n256\r\n");
    // A fraction is refused, whereas 2.0, a whole number spelt with decimals, is read elsewhere in
    // these tests. The offset found for the other colour fits here too, as this is a fresh copy.
    std::string halfColour = coded;
    halfColour.replace(colour, 10, "  62\r\n5.5\r\n");

    struct Case {
        const char* what;
        std::string bytes;
        std::string reason;
    };
    // The line numbers are computed from the damaged text itself, so they hold when the writer's
    // output grows or shrinks.
    const Case cases[] = {
        {"a vertex outside a polyline", strayVertex,
         "a VERTEX outside a POLYLINE, line " + std::to_string(lineOf(strayVertex, "VERTEX", entitiesEnd))},
        {"a polyline without SEQEND before the next", firstUnended,
         "a POLYLINE without its SEQEND, line " + std::to_string(lineOf(firstUnended, "POLYLINE", firstLine + 1))},
        {"the last polyline without SEQEND", lastUnended,
         "a POLYLINE without its SEQEND, line " + std::to_string(lineOf(lastUnended, "ENDSEC", lastEnd))},
        {"a mesh", meshFlags,
         "a POLYLINE this program does not draw (flags 16), line "
             + std::to_string(lineOf(meshFlags, "16\r\n", flags))},
        {"a fitted curve's vertex", splineVertex,
         "a VERTEX this program does not draw (flags 16), line "
             + std::to_string(lineOf(splineVertex, "16\r\n", vertex))},
        {"a symbol of no block", undefinedSymbol,
         "a block reference to KRV_CROSS, a block the drawing does not define, line "
             + std::to_string(lineOf(undefinedSymbol, "  0\r\n", crossInsert) + 1)},
        {"a layer's colour by layer", badColour,
         "\"256\" is no colour of a layer, line " + std::to_string(lineOf(badColour, "256\r\n"))},
        {"a colour with a fraction", halfColour,
         "\"5.5\" is no whole number, line " + std::to_string(lineOf(halfColour, "5.5\r\n"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = dir.write("bad.dxf", c.bytes);
        EXPECT_THAT([&] { ReadDrawing(name); },
                    ThrowsMessage<EDrawingError>(::testing::AllOf(
                        StartsWith("Unable to read drawing \"" + name + "\": "), ::testing::EndsWith(c.reason))));
    }
}

// Layer indexes are 16 bits: as many layers as fit, and one more refused.
TEST(drawing_reader_test, refuses_more_layers_than_it_tells_apart)
{
    const std::string sample = testing::readBytes(testing::pathOf(testing::SampleDrawingPath));
    const auto blocks = sample.find("0\r\nSECTION\r\n2\r\nBLOCKS");
    ASSERT_NE(blocks, std::string::npos);
    // Builds the sample with a layer table of L0 up to L(count - 1) put in before its blocks. The
    // names differ because a repeated one would not count as a further layer.
    const auto withLayers = [&](std::size_t count) {
        std::string tables = "  0\r\nSECTION\r\n  2\r\nTABLES\r\n  0\r\nTABLE\r\n  2\r\nLAYER\r\n";
        for (std::size_t i = 0; i < count; ++i)
            tables += "  0\r\nLAYER\r\n  2\r\nL" + std::to_string(i) + "\r\n 62\r\n1\r\n";
        return sample.substr(0, blocks) + tables + "  0\r\nENDTAB\r\n  0\r\nENDSEC\r\n" + sample.substr(blocks);
    };
    ScratchFolder dir;
    // With the markers' layer, 65536 in all.
    const Drawing d = ReadDrawing(dir.write("most.dxf", withLayers(65535)));
    EXPECT_EQ(d.shapeLayers.size(), 65536u);
    // The table takes the indexes 0 to 65534, which leaves 65535, the highest that 16 bits hold,
    // for the markers' layer.
    EXPECT_THAT(d.insertLayers, Each(65535));
    // Here the table alone fills all 65536 indexes, and the markers' layer would need one more.
    EXPECT_THAT([&] { ReadDrawing(dir.write("more.dxf", withLayers(65536))); },
                ThrowsMessage<EDrawingError>(HasSubstr("too many layers")));
}

TEST(drawing_reader_test, refuses_what_is_no_drawing_of_this_program)
{
    const std::string sample = testing::readBytes(testing::pathOf(testing::SampleDrawingPath));
    const auto entities = sample.find("ENTITIES");
    const auto eof = sample.rfind("0\r\nEOF");
    std::string withInfiniteRadius = sample;
    // The search text includes the end of the block, so that the radius of the marker's circle is
    // hit and not another 0.30.
    const auto radius = withInfiniteRadius.find(" 0.30\r\n0\r\nENDBLK");
    ASSERT_NE(radius, std::string::npos);
    withInfiniteRadius.replace(radius, 5, "inf");
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"empty", "", "the file is empty"},
        {"plain text", "Header\r\npp1 1 2 3\r\n", "no group code, line 1"},
        {"cut short", sample.substr(0, sample.size() / 2), "the file ends"},
        {"no EOF", sample.substr(0, eof), "the file ends before EOF"},
        {"a bad number", sample.substr(0, entities) + "ENTITIES\r\n  0\r\nINSERT\r\n  2\r\nb503\r\n 10\r\n1,5\r\n",
         "\"1,5\" is no number, line"},
        // The view could place nothing at such a point.
        {"no finite number", sample.substr(0, entities) + "ENTITIES\r\n  0\r\nINSERT\r\n  2\r\nb503\r\n 10\r\nnan\r\n",
         "\"nan\" is no finite number, line"},
        {"an infinite radius", withInfiniteRadius, "\"inf\" is no finite number, line 142"},
        {"a line", sample.substr(0, entities) + "ENTITIES\r\n  0\r\nLINE\r\n 10\r\n1\r\n",
         "an entity LINE this program does not draw"},
        {"another block", sample.substr(0, entities) + "ENTITIES\r\n  0\r\nINSERT\r\n  2\r\nX\r\n  0\r\nENDSEC\r\n",
         "a block reference to a block other than the point marker"},
        {"no marker", "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0\r\nENDSEC\r\n  0\r\nEOF\r\n", "no point marker block"},
    };
    ScratchFolder dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = dir.write("bad.dxf", c.bytes);
        EXPECT_THAT([&] { ReadDrawing(name); },
                    ThrowsMessage<EDrawingError>(::testing::AllOf(
                        StartsWith("Unable to read drawing \"" + name + "\": "), HasSubstr(c.reason))));
    }
    // A file that is not there has to give the same kind of error with the same opening. The rest
    // of the message is left open.
    EXPECT_THAT(
        [&] { ReadDrawing(dir.file("missing.dxf")); },
        ThrowsMessage<EDrawingError>(StartsWith("Unable to read drawing \"" + dir.file("missing.dxf") + "\": ")));
}

}  // namespace
}  // namespace korvala
