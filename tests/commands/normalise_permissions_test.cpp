// Read and normalise against files the user may not read or write, run as
// nobody since root ignores permission bits.
#include "commands/commands.h"
#include "points/file_names.h"
#include "tests/support/child_process.h"
#include "tests/support/command_in_child.h"
#include "tests/support/files.h"
#include "tests/support/recording_window.h"
#include "tests/support/sample_points.h"
#include "tests/support/scratch_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace korvala {
namespace {

using korvala::testing::ChildResult;
using korvala::testing::listFolder;
using korvala::testing::RecordingWindow;
using korvala::testing::runCommandInChild;
using korvala::testing::SampleSource;
using korvala::testing::SampleWorking;
using korvala::testing::ScratchFolder;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::Not;

using korvala::testing::SampleSourceLines;

// A list as an earlier run would leave it: the count line, then one point with its name
// right-aligned in 8 characters and the coordinates in fields of 11, 12 and 8.
const std::string Earlier = "     1\r\n earlier      1.000       2.000   3.000\r\n";

// Sets up a source in a scratch folder that is also the child's current directory, so backup,
// working file and source lie side by side and one folder listing shows everything a failed
// command left. The child's window state comes back into `window`, which is why the tests can
// check log, events and buttons after `run`.
class normalise_permissions_test : public ::testing::Test {
protected:
    ScratchFolder dir;  // the current directory of the child, and the source's folder
    RecordingWindow window;

    normalise_permissions_test()
    {
        // The full path, not the bare name, so the expected error messages and the "save:" event
        // below are built with dir.file as well.
        window.sourceName = dir.file("pts.txt");
        window.enabled = {true, false, false, true, true};
    }

    // ASSERT_EQ needs a function returning void. A failure leaves this helper and marks the test
    // failed, but does not stop the test that called it.
    void chmodFile(const std::string& name, mode_t mode) { ASSERT_EQ(::chmod(dir.file(name).c_str(), mode), 0); }

    // Runs the command as nobody in the folder; `window` then holds the
    // state it left.
    ChildResult run(CommandResult (*command)(WindowModel&)) { return runCommandInChild(window, dir, command); }
};

TEST_F(normalise_permissions_test, a_read_only_source_keeps_the_working_file_and_ends_at_the_save)
{
    dir.write("pts.txt", SampleSource);
    // Reading still works with 0444, and the folder itself accepts new files, so the command gets
    // through the load, the backup and the working file and meets the permission at its last
    // write.
    chmodFile("pts.txt", 0444);

    const ChildResult result = run(normalise);

    EXPECT_EQ(result.errorClass, "EFCreateError") << result;
    EXPECT_EQ(result.message, "Unable to create file \"" + dir.file("pts.txt") + "\": Permission denied");
    EXPECT_EQ(dir.read("pts.txt"), SampleSource);
    EXPECT_EQ(dir.read("pts.txt.bak"), SampleSource);
    EXPECT_EQ(dir.read(file_names::WorkingPoints), SampleWorking);
    EXPECT_THAT(listFolder(dir.path()), ElementsAre(file_names::WorkingPoints, "pts.txt", "pts.txt.bak"));
    // The working list is shown; the steps after the failed save do not run.
    EXPECT_THAT(window.logText(), ::testing::ElementsAreArray(korvala::testing::SampleWorkingLines));
    EXPECT_FALSE(window.isEnabled(Command::ExportDrawing));
    // The window records a save before trying it, so the failed save still appears, and being the
    // last event it shows that nothing recorded came after it.
    EXPECT_EQ(window.events.back(), "save: " + dir.file("pts.txt"));
}

TEST_F(normalise_permissions_test, a_read_only_working_file_of_an_earlier_run_ends_before_any_pass)
{
    dir.write("pts.txt", SampleSource);
    // Real content rather than an empty file, so the check below can tell a file left alone from
    // one that was emptied on opening.
    dir.write(file_names::WorkingPoints, Earlier);
    chmodFile(file_names::WorkingPoints, 0444);

    const ChildResult result = run(normalise);

    EXPECT_EQ(result.errorClass, "EInOutError") << result;
    EXPECT_EQ(result.code, 5);
    EXPECT_EQ(result.message, "Access denied");
    // The earlier points reach neither the source nor the log.
    EXPECT_EQ(dir.read("pts.txt"), SampleSource);
    EXPECT_EQ(dir.read(file_names::WorkingPoints), Earlier);
    EXPECT_EQ(dir.read("pts.txt.bak"), SampleSource);
    EXPECT_THAT(listFolder(dir.path()), ElementsAre(file_names::WorkingPoints, "pts.txt", "pts.txt.bak"));
    // The log still holds the source as it was read. The failure therefore lies after the load and
    // the backup, and before the step that replaces the log with the working list.
    EXPECT_THAT(window.logText(), ElementsAreArray(SampleSourceLines));
    EXPECT_FALSE(window.isEnabled(Command::ExportDrawing));
    EXPECT_THAT(window.events, Not(Contains("save: " + dir.file("pts.txt"))));
}

// A plain function pointer, as `run` takes one; a lambda that captures something would not convert
// to it.
struct CommandCase {
    const char* what;
    CommandResult (*command)(WindowModel&);
};

// Normalising starts with the same reading step, so a fault in loading or in the backup must give
// the same error and leave the same state whichever of the two commands was run.
const CommandCase BothCommands[] = {
    {"Читать из файла", readSource},
    {"Упорядочить", normalise},
};

TEST_F(normalise_permissions_test, an_unreadable_source_fails_to_load_and_writes_no_backup)
{
    for (const auto& c : BothCommands) {
        SCOPED_TRACE(c.what);
        dir.write("pts.txt", SampleSource);
        // No read bit for anyone, but the owner's write bit stays, so the owner can write the file
        // again in the second round.
        chmodFile("pts.txt", 0200);
        window.enabled = {true, false, false, true, true};
        // A line from before the command, so that the empty log expected below proves the failed
        // load cleared it.
        window.lines.append("shown before");

        const ChildResult result = run(c.command);

        EXPECT_EQ(result.errorClass, "EFOpenError") << result;
        EXPECT_EQ(result.message, "Unable to open file \"" + dir.file("pts.txt") + "\": Permission denied");
        EXPECT_THAT(listFolder(dir.path()), ElementsAre("pts.txt"));
        EXPECT_TRUE(window.logText().empty());
        EXPECT_FALSE(window.isEnabled(Command::Normalise));
        EXPECT_FALSE(window.isEnabled(Command::ExportDrawing));
    }
}

TEST_F(normalise_permissions_test, a_read_only_backup_copy_fails_the_save_and_keeps_button2)
{
    for (const auto& c : BothCommands) {
        SCOPED_TRACE(c.what);
        dir.write("pts.txt", SampleSource);
        dir.write("pts.txt.bak", "old copy\r\n");
        chmodFile("pts.txt.bak", 0444);
        // Set again because `window` carries the state of the previous round. The log is not
        // reset: the second round expects exactly the source lines once more, so a load has to
        // replace what is shown and not append to it.
        window.enabled = {true, false, false, true, true};

        const ChildResult result = run(c.command);

        EXPECT_EQ(result.errorClass, "EFCreateError") << result;
        EXPECT_EQ(result.message, "Unable to create file \"" + dir.file("pts.txt.bak") + "\": Permission denied");
        EXPECT_EQ(dir.read("pts.txt.bak"), "old copy\r\n");
        EXPECT_EQ(dir.read("pts.txt"), SampleSource);
        EXPECT_THAT(listFolder(dir.path()), ElementsAre("pts.txt", "pts.txt.bak"));
        EXPECT_THAT(window.logText(), ElementsAreArray(SampleSourceLines));
        // The button stays off although the source was read and shown, because enabling it comes
        // after the backup has been written.
        EXPECT_FALSE(window.isEnabled(Command::Normalise));
        EXPECT_FALSE(window.isEnabled(Command::ExportDrawing));
    }
}

}  // namespace
}  // namespace korvala
