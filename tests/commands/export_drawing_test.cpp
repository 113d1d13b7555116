/*
 * Checks how a parameter field becomes a number and how the export turns the working list into a
 * drawing. The fixture writes a sample source and normalises it, which leaves a working file in
 * the current folder; the export reads that file, writes the drawing beside the source name and
 * erases the working file. The failure tests stop the export at successive points, and tell from
 * the events, the log, the buttons and the folder how far it got.
 */
#include "commands/commands.h"
#include "commands/parameter_value.h"
#include "points/file_names.h"
#include "tests/support/files.h"
#include "tests/support/recording_window.h"
#include "tests/support/sample_points.h"
#include "tests/support/scratch_folder.h"
#include "textio/errors.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace korvala {
namespace {

using korvala::testing::fileExists;
using korvala::testing::listFolder;
using korvala::testing::readBytes;
using korvala::testing::RecordingWindow;
using korvala::testing::SampleSource;
using korvala::testing::ScratchFolder;
using korvala::testing::writeBytes;
using ::testing::ElementsAre;
using ::testing::StartsWith;
using ::testing::StrEq;
using ::testing::ThrowsMessage;

std::string goldenSampleDrawing()
{
    return readBytes(korvala::testing::SampleDrawingPath);
}

TEST(parameter_value_test, reads_the_field_text_with_a_point_whatever_the_locale)
{
    // Blanks around the number are accepted, and digits may be missing on either side of the
    // point: "  .5 " gives 0.5.
    const std::pair<const char*, double> accepted[] = {
        {"00.98", 0.98}, {"00.30", 0.3},   {"12.34", 12.34}, {" 1.5 ", 1.5},
        {"  .5 ", 0.5},  {"99.99", 99.99}, {"  .  ", 0.0},  // every position unfilled: the point alone reads as zero
    };
    for (const auto& [text, value] : accepted) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ParameterValue(text), value);
    }
    // A blank between the characters is refused on either side of the point, and so is a comma.
    // The message quotes the text as given, blanks included.
    const char* refused[] = {"1 .50", "12. 4", "00,98", "a1.00"};
    for (const char* text : refused) {
        SCOPED_TRACE(text);
        EXPECT_THAT([&] { ParameterValue(text); },
                    ThrowsMessage<EConvertError>(StrEq("\"" + std::string(text) + "\" is an invalid float")));
    }
}

class export_drawing_test : public ::testing::Test {
protected:
    ScratchFolder dir{ScratchFolder::Current};
    RecordingWindow window;

    std::string sourcePath(const char* name = "pts.txt") const { return (dir / name).string(); }
    void normaliseSample()
    {
        writeBytes(dir / "pts.txt", SampleSource);
        window.sourceName = sourcePath();
        window.enabled[0] = window.enabled[1] = true;  // as choosing the file does
        normalise(window);
        // Drops what normalising recorded, so that the tests can compare the events of the export
        // alone.
        window.events.clear();
    }
};

TEST_F(export_drawing_test, writes_the_sample_drawing_beside_the_source_and_removes_its_files)
{
    normaliseSample();
    // Has to be read before the export, which erases the file; the log is compared with this copy
    // at the end.
    const std::string working = readBytes(dir / file_names::WorkingPoints);
    exportDrawing(window);

    EXPECT_EQ(readBytes(dir / "pts.txt.dxf"), goldenSampleDrawing());
    EXPECT_EQ(window.drawingName, sourcePath() + ".dxf");
    EXPECT_THAT(window.eventsStartingWith("message"), ElementsAre("message: См. в файле " + sourcePath() + ".dxf"));
    // The message comes last, after the files are dealt with and the buttons are switched off.
    EXPECT_EQ(window.events.back(), "message: См. в файле " + sourcePath() + ".dxf");
    EXPECT_FALSE(window.isEnabled(Command::ReadSource));
    EXPECT_FALSE(window.isEnabled(Command::Normalise));
    EXPECT_FALSE(window.isEnabled(Command::ExportDrawing));
    EXPECT_THAT(listFolder(dir.path()), ElementsAre("pts.txt", "pts.txt.bak", "pts.txt.dxf"));
    // The log shows the working list as it stood before it was erased.
    std::string shown;
    // The log holds lines without their ends, so these are put back before comparing with the
    // bytes of the file.
    for (const auto& line : window.logText())
        shown += line + "\r\n";
    EXPECT_EQ(shown, working);
}

TEST_F(export_drawing_test, a_refused_parameter_changes_only_the_drawing_name)
{
    normaliseSample();
    // The third field is no number either, yet the error names the second: the fields are read in
    // order and the first bad one ends the export.
    window.settingsValue.fields = {"00.98", "1 .50", "xx.xx"};
    EXPECT_THAT([&] { exportDrawing(window); }, ThrowsMessage<EConvertError>(StrEq("\"1 .50\" is an invalid float")));
    EXPECT_EQ(window.drawingName, sourcePath() + ".dxf");
    // The drawing name is set before the parameters are read, so it is the one event; the working
    // file is not yet touched.
    EXPECT_THAT(window.events, ElementsAre("drawing: " + sourcePath() + ".dxf"));
    EXPECT_TRUE(fileExists(dir / file_names::WorkingPoints));
    EXPECT_FALSE(fileExists(dir / "pts.txt.dxf"));
}

TEST_F(export_drawing_test, a_missing_working_file_fails_to_load_and_writes_nothing)
{
    window.sourceName = sourcePath();
    // Switched on by hand, as nothing was normalised; the last check shows that the failure leaves
    // it on.
    window.enabled[2] = true;
    EXPECT_THAT([&] { exportDrawing(window); },
                ::testing::Throws<EFOpenError>(::testing::Property(
                    &EFOpenError::message, StartsWith("Unable to open file \"Plinta_vsp_In.txt\": "))));
    EXPECT_TRUE(window.logText().empty());
    EXPECT_TRUE(listFolder(dir.path()).empty());
    EXPECT_TRUE(window.isEnabled(Command::ExportDrawing));
}

TEST_F(export_drawing_test, a_bad_number_in_the_working_file_leaves_the_list_and_the_buttons)
{
    // The count and the first point are good, and the first coordinate of the second point,
    // "4.0x0", is not. The export thus fails part of the way through the list.
    writeBytes(dir / file_names::WorkingPoints,
               "     2\r\n       a      1.000       2.000   3.000\r\n       b      4.0x0       5.000   6.000\r\n");
    window.sourceName = sourcePath();
    window.enabled = {true, true, true, true, true};
    EXPECT_THAT([&] { exportDrawing(window); }, ThrowsMessage<EInOutError>(StrEq("Invalid input")));
    // No part of a drawing anywhere.
    EXPECT_THAT(listFolder(dir.path()), ElementsAre(file_names::WorkingPoints));
    // The count line and two points: the list is shown before its numbers are read, so the bad
    // line can be seen in the log.
    EXPECT_EQ(window.logText().size(), 3u);
    EXPECT_TRUE(window.isEnabled(Command::ExportDrawing));
}

TEST_F(export_drawing_test, an_export_after_choosing_another_file_names_the_drawing_after_it)
{
    normaliseSample();
    // The new name has no file behind it. The export takes its points from the working file and
    // uses the source name just to name the drawing, so the result is still the sample drawing.
    window.sourceName = sourcePath("other.txt");
    exportDrawing(window);
    EXPECT_EQ(readBytes(dir / "other.txt.dxf"), goldenSampleDrawing());
    EXPECT_FALSE(fileExists(dir / "other.txt"));
    EXPECT_EQ(window.events.back(), "message: См. в файле " + sourcePath("other.txt") + ".dxf");
}

}  // namespace
}  // namespace korvala
