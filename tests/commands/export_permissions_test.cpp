// The export against folders the user may not write, run as nobody since
// root ignores permission bits.
#include "commands/commands.h"
#include "points/file_names.h"
#include "tests/support/child_process.h"
#include "tests/support/command_in_child.h"
#include "tests/support/files.h"
#include "tests/support/recording_window.h"
#include "tests/support/sample_points.h"
#include "tests/support/scratch_folder.h"

#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace korvala {
namespace {

using korvala::testing::ChildResult;
using korvala::testing::listFolder;
using korvala::testing::readBytes;
using korvala::testing::RecordingWindow;
using korvala::testing::runCommandInChild;
using korvala::testing::SampleSource;
using korvala::testing::ScratchFolder;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

using korvala::testing::SampleWorkingLines;

std::string goldenSampleDrawing()
{
    // Built on the source directory, so the path does not depend on which folder is current.
    return readBytes(std::filesystem::path(KORVALA_SOURCE_DIR) / "tests/dxf/data/sample_drawing.dxf");
}

std::vector<std::string> linesOf(const std::string& bytes)
{
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t end = bytes.find("\r\n", at);
        lines.push_back(bytes.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

class export_permissions_test : public ::testing::Test {
protected:
    ScratchFolder dir;  // the current directory of the child
    RecordingWindow window;

    // The sample normalised by nobody, from `folder` of the current directory.
    void normaliseSample(const std::string& folder)
    {
        // With "." this is the scratch folder itself, so source and working file lie together;
        // with "data" they are apart and can be given different permissions.
        const std::filesystem::path sourceFolder = dir.path() / folder;
        std::filesystem::create_directories(sourceFolder);
        // Normalising runs as nobody and has to create the backup beside the source, so the folder
        // is opened to everyone. chmod sets the bits whatever the umask, which creating the folder
        // does not.
        ASSERT_EQ(::chmod(sourceFolder.c_str(), 0777), 0);
        window.sourceName = dir.write((std::filesystem::path(folder) / "pts.txt").string(), SampleSource);
        window.enabled = {true, true, false, true, true};
        // The child works on this window and its changes come back to the parent, which is why the
        // tests can read the log and the buttons afterwards.
        const ChildResult result = runCommandInChild(window, dir, normalise);
        // A failed assertion returns from this helper alone, not from the test that called it, and
        // needs a function returning void.
        ASSERT_TRUE(result.errorClass.empty()) << result;
        window.events.clear();
    }
};

TEST_F(export_permissions_test, an_unwritable_source_folder_fails_the_drawing_before_it_is_written)
{
    normaliseSample("data");
    // Closed only after normalising, which needed to write here. The folder belongs to the
    // parent's user, so 0755 leaves nobody able to read it but not to add a file.
    ASSERT_EQ(::chmod((dir.path() / "data").c_str(), 0755), 0);
    const std::string working = dir.read(file_names::WorkingPoints);

    const ChildResult result = runCommandInChild(window, dir, exportDrawing);

    EXPECT_EQ(result.errorClass, "EFCreateError") << result;
    EXPECT_EQ(result.message, "Unable to create file \"" + window.sourceName + ".dxf\": Permission denied");
    // Nothing was written: the list stays, shown, for another try.
    EXPECT_TRUE(window.isEnabled(Command::ExportDrawing));
    // The list was loaded and shown before the drawing file was tried, so the log is full although
    // the export failed.
    EXPECT_THAT(window.logText(), ElementsAreArray(SampleWorkingLines));
    EXPECT_THAT(listFolder(dir.path()), ElementsAre(file_names::WorkingPoints, "data"));
    EXPECT_EQ(dir.read(file_names::WorkingPoints), working);
    // The backup is from normalising; no empty or partial drawing is left beside it.
    EXPECT_THAT(listFolder(dir.path() / "data"), ElementsAre("pts.txt", "pts.txt.bak"));
    EXPECT_TRUE(window.eventsStartingWith("message").empty());
}

// Files named as earlier versions' intermediates are no business of the
// export: root's, read-only, in a sticky folder, they stay as they are.
TEST_F(export_permissions_test, files_named_as_earlier_intermediates_are_left_alone)
{
    // The two extra files are added after this call, so they belong to the parent's user, while
    // the working file belongs to nobody.
    normaliseSample(".");
    dir.write(file_names::ExportInput, "earlier\r\n");
    ASSERT_EQ(::chmod(dir.file(file_names::ExportInput).c_str(), 0444), 0);
    dir.write(file_names::ExportOutput, "");
    // In a sticky folder everyone may still create files, but a file can be removed just by its
    // owner, the folder's owner or root. Nobody can therefore write the drawing and erase its own
    // working file, but not these two.
    ASSERT_EQ(::chmod(dir.path().c_str(), 01777), 0);

    const ChildResult result = runCommandInChild(window, dir, exportDrawing);

    EXPECT_TRUE(result.errorClass.empty()) << result;
    EXPECT_EQ(dir.read("pts.txt.dxf"), goldenSampleDrawing());
    EXPECT_EQ(dir.read(file_names::ExportInput), "earlier\r\n");
    EXPECT_EQ(dir.read(file_names::ExportOutput), "");
    // The working file is gone and the two earlier files remain, so the export succeeded without
    // having to replace or remove them.
    EXPECT_THAT(listFolder(dir.path()), ElementsAre("00.txt", "01.txt", "pts.txt", "pts.txt.bak", "pts.txt.dxf"));
}

TEST_F(export_permissions_test, a_working_file_that_may_not_be_erased_fails_after_the_drawing_is_written)
{
    normaliseSample(".");
    // A sticky folder: nobody may erase root's files in it, but its own.
    ASSERT_EQ(::chown(dir.file(file_names::WorkingPoints).c_str(), 0, 0), 0);
    ASSERT_EQ(::chmod(dir.path().c_str(), 01777), 0);

    const ChildResult result = runCommandInChild(window, dir, exportDrawing);

    EXPECT_EQ(result.errorClass, "EInOutError") << result;
    EXPECT_EQ(result.code, 5);
    EXPECT_EQ(result.message, "Access denied");
    // The drawing is complete before the erasing is tried, so this failure does not cost the user
    // the result.
    EXPECT_EQ(dir.read("pts.txt.dxf"), goldenSampleDrawing());
    EXPECT_THAT(window.logText(), ElementsAreArray(SampleWorkingLines));
    EXPECT_THAT(listFolder(dir.path()),
                ElementsAre(file_names::WorkingPoints, "pts.txt", "pts.txt.bak", "pts.txt.dxf"));
    // Unlike a failure to create the drawing, this one leaves the button off: it is switched off
    // although the working file remains. The closing message is not shown, as the error comes
    // first.
    EXPECT_FALSE(window.isEnabled(Command::ExportDrawing));
    EXPECT_TRUE(window.eventsStartingWith("message").empty());
}

}  // namespace
}  // namespace korvala
