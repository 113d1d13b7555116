#include "dxf/drawing_reader.h"

#include "dxf/dxf_document.h"
#include "tests/support/files.h"
#include "tests/support/sample_points.h"
#include "tests/support/scratch_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace korvala {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::ScratchFolder;
using ::testing::StartsWith;
using ::testing::ThrowsMessage;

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
    ASSERT_EQ(d.inserts.size(), 4u);
    // East to the right: the drawing's x is the point's Y.
    EXPECT_DOUBLE_EQ(d.inserts[0].x, -3861.314);
    EXPECT_DOUBLE_EQ(d.inserts[0].y, 116392.604);
    EXPECT_DOUBLE_EQ(d.inserts[3].x, -3271.661);
    EXPECT_THAT(d.layers, ElementsAre("PointsName", "PointsHeight"));
    EXPECT_THAT(textsOn(d, 0), ElementsAre(" pp1111", " vrt_1234", " ctpp_321", " 123"));
    EXPECT_THAT(textsOn(d, 1), ElementsAre(" 218.76", " 217.12", " 217.11", " 217.11"));
    ASSERT_EQ(d.texts.size(), 8u);
    EXPECT_DOUBLE_EQ(d.texts[0].x, -3861.314);
    EXPECT_DOUBLE_EQ(d.texts[0].y, 116393.404);
    EXPECT_DOUBLE_EQ(d.texts[0].height, 0.98);
}

TEST(drawing_reader_test, reads_back_every_point_the_writer_wrote)
{
    ScratchFolder dir;
    std::string working = "  1000\r\n";
    for (int i = 0; i < 1000; ++i)
        working += "   p" + std::to_string(1000 + i) + "    " + std::to_string(5000 + i) + ".250  "
                   + std::to_string(-300 - i) + ".500 100.125\r\n";
    const std::string in = dir.write("00.txt", working);
    WriteDxfDocument(in, dir.file("01.dxf"), {1.5, 2.5, 0.75, {}, {}, {}});
    const Drawing d = ReadDrawing(dir.file("01.dxf"));
    EXPECT_DOUBLE_EQ(d.markerRadius, 0.75);
    ASSERT_EQ(d.inserts.size(), 1000u);
    ASSERT_EQ(d.texts.size(), 2000u);
    EXPECT_DOUBLE_EQ(d.inserts[999].x, -1299.5);
    EXPECT_DOUBLE_EQ(d.inserts[999].y, 5999.25);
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
    const std::string in = dir.write("00.txt", "     3\r\n"
                                               "      p1     100.000     200.000  10.000 fence\r\n"
                                               "      p2     300.000     400.000  20.000\r\n"
                                               "      p3     500.000     600.000  30.000 post 7\r\n");
    WriteDxfDocument(in, dir.file("flat.dxf"), {1.5, 2.5, 0.75, {}, {}, {}});
    const Drawing flat = ReadDrawing(dir.file("flat.dxf"));
    ASSERT_EQ(flat.texts.size(), 8u);
    const auto textsByLayer = [](const Drawing& d) {
        std::map<std::string, std::vector<std::tuple<std::string, double, double, double>>> byLayer;
        for (const DrawingText& t : d.texts) {
            std::string_view text = d.text(t);
            if (text.starts_with(' '))
                text.remove_prefix(1);
            byLayer[d.layers[t.layer]].emplace_back(text, t.x, t.y, t.height);
        }
        return byLayer;
    };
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
        EXPECT_EQ(textsByLayer(d), textsByLayer(flat));
    }
}

TEST(drawing_reader_test, refuses_what_is_no_drawing_of_this_program)
{
    const std::string sample = testing::readBytes(testing::pathOf(testing::SampleDrawingPath));
    const auto entities = sample.find("ENTITIES");
    const auto eof = sample.rfind("0\r\nEOF");
    std::string withInfiniteRadius = sample;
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
    EXPECT_THAT(
        [&] { ReadDrawing(dir.file("missing.dxf")); },
        ThrowsMessage<EDrawingError>(StartsWith("Unable to read drawing \"" + dir.file("missing.dxf") + "\": ")));
}

}  // namespace
}  // namespace korvala
