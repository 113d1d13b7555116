/*
 * Runs the window's command functions against a RecordingWindow, which notes what a command does
 * to it as short texts in `events`, and against a scratch folder on disk. A test sets up files and
 * window fields, makes the call, then compares the events in order and the bytes or names left in
 * the folder. The commands use bare file names, so the scratch folder has to be the current
 * directory before the call. The last two tests need neither window nor folder and check plain
 * text functions through tables of input and expected result.
 */
#include "commands/commands.h"
#include "commands/front_end_texts.h"
#include "tests/support/child_process.h"
#include "tests/support/files.h"
#include "tests/support/recording_window.h"
#include "tests/support/sample_points.h"
#include "tests/support/scratch_folder.h"
#include "textio/errors.h"

#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#ifndef _WIN32
#include <sys/stat.h>
#endif
#ifndef _WIN32
#include <unistd.h>
#endif
#include <vector>

namespace korvala {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using testing::RecordingWindow;
using testing::ScratchFolder;
using ::testing::StartsWith;
using ::testing::ThrowsMessage;

// Kept as a std::string so that a byte-order mark literal can be joined to it with +.
const std::string SampleBytes = testing::SampleSource;

// The "message" at the front is what the failed-save test searches for when it checks that no
// message was shown.
const std::string SampleMessage =
    "message: Нажмите кнопку № 1, в рабочей папке найдите и откройте файл TEST_Varlex.txt";

TEST(file_name_edit1_change_test, enables_read_and_normalise_and_nothing_else)
{
    RecordingWindow window;
    // The last three flags start on, so a handler that also switched the export would show up in
    // the event list or in the check of its state.
    window.enabled = {false, false, true, true, true};
    sourceNameChanged(window);
    EXPECT_THAT(window.events, ElementsAre("read: on", "normalise: on"));
    EXPECT_TRUE(window.isEnabled(Command::ExportDrawing));
}

TEST(sample_file_test, writes_five_lines_with_crlf_and_tells_how_to_open_them)
{
    ScratchFolder dir{ScratchFolder::Current};
    RecordingWindow window;
    // An old line that has to vanish: the count of five lines below would be six if the log were
    // not cleared first. Clearing `events` then keeps this set-up call out of the expected list.
    window.appendLog("left over");
    window.events.clear();

    writeSample(window);

    EXPECT_EQ(testing::readBytes(dir / "TEST_Varlex.txt"), SampleBytes);
    // The order matters: the log is cleared and filled, then saved, and the message comes last,
    // once the file it tells about exists.
    EXPECT_THAT(window.events,
                ElementsAre("clear", "append: 4", "append:     pp1111 116392.604   -3861.314 218.761",
                            "append:   vrt_1234 117656.262   -3933.068 217.119",
                            "append: ctpp_321 117954.046   -3081.364 217.107",
                            "append:      123 117374.396   -3271.661 217.114", "save: TEST_Varlex.txt", SampleMessage));
    // The line with the count 4 and the four point lines.
    EXPECT_EQ(window.logText().size(), 5u);
    // No state changes, and only the sample file is written.
    EXPECT_EQ(window.enabled, (std::array<bool, 5>{false, false, false, true, true}));
    EXPECT_THAT(testing::listFolder(dir.path()), ElementsAre("TEST_Varlex.txt"));
}

TEST(sample_file_test, second_run_overwrites_the_first)
{
    ScratchFolder dir{ScratchFolder::Current};
    // Longer than the sample, so a save that did not cut the old file would leave x's behind the
    // last line.
    testing::writeBytes(dir / "TEST_Varlex.txt", std::string(10000, 'x'));
    RecordingWindow window;
    writeSample(window);
    writeSample(window);
    EXPECT_EQ(testing::readBytes(dir / "TEST_Varlex.txt"), SampleBytes);
}

TEST(sample_file_test, takes_the_encoding_of_the_last_load)
{
    ScratchFolder dir{ScratchFolder::Current};
    // UTF-8 byte-order mark and a short line. Z is no hexadecimal digit, so it ends the escape
    // \xBF; a letter from A to F would be taken into it.
    testing::writeBytes(dir / "marked.txt", "\xEF\xBB\xBFZ\r\n");
    RecordingWindow window;
    window.loadLog("marked.txt");
    writeSample(window);
    EXPECT_EQ(testing::readBytes(dir / "TEST_Varlex.txt"), "\xEF\xBB\xBF" + SampleBytes);
}

TEST(sample_file_test, failed_save_leaves_the_lines_and_shows_no_message)
{
    ScratchFolder dir{ScratchFolder::Current};
    // A folder of that name makes creating the file fail whatever rights the user has.
    fs::create_directory(dir / "TEST_Varlex.txt");
    RecordingWindow window;
    // Only the start is compared; the reason after the colon is left open.
    EXPECT_THAT([&] { writeSample(window); },
                ThrowsMessage<EFCreateError>(StartsWith("Unable to create file \"TEST_Varlex.txt\": ")));
    // The lines are in the log before the save is tried, so the exception leaves them there, while
    // the message after the save is never reached.
    EXPECT_EQ(window.logText().size(), 5u);
    EXPECT_TRUE(window.eventsStartingWith("message").empty());
}

// Which of the two working files exist before the program is ended.
struct ExitCase {
    const char* name;
    bool working;
    bool output;
};

TEST(exit_command_test, removes_the_working_files_that_exist_and_ends)
{
    const ExitCase cases[] = {
        {"neither", false, false},
        {"working file only", true, false},
        {"output file only", false, true},
        {"both", true, true},
    };
    for (const ExitCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder dir{ScratchFolder::Current};
        // A file that is not the program's own; it must be the sole survivor in all four cases.
        testing::writeBytes(dir / "keep.txt", "k");
        if (c.working)
            testing::writeBytes(dir / "Plinta_vsp_In.txt", "w");
        if (c.output)
            testing::writeBytes(dir / "Plinta__vsp_Out.txt", "o");
        RecordingWindow window;

        exitProgram(window);

        // A missing working file is no error and gives no event of its own.
        EXPECT_THAT(window.events, ElementsAre("end"));
        EXPECT_THAT(testing::listFolder(dir.path()), ElementsAre("keep.txt"));
    }
}

#ifndef _WIN32
// Neither name leads to a regular file here, so nothing is erased and the program still ends
// without an error.
TEST(exit_command_test, leaves_folders_and_dangling_links_alone)
{
    ScratchFolder dir{ScratchFolder::Current};
    fs::create_directory(dir / "Plinta_vsp_In.txt");
    fs::create_symlink(dir / "missing", dir / "Plinta__vsp_Out.txt");
    RecordingWindow window;

    exitProgram(window);

    EXPECT_TRUE(window.ended);
    EXPECT_TRUE(fs::is_directory(dir / "Plinta_vsp_In.txt"));
    // Asks about the link itself; a check that follows it would report nothing there, as its
    // target was never made.
    EXPECT_TRUE(fs::is_symlink(dir / "Plinta__vsp_Out.txt"));
}

// The counterpart of the dangling link: this one leads to a file, so the link goes and its target
// stays.
TEST(exit_command_test, removes_a_link_to_a_file_but_not_the_file)
{
    ScratchFolder dir{ScratchFolder::Current};
    testing::writeBytes(dir / "target.txt", "t");
    fs::create_symlink(dir / "target.txt", dir / "Plinta_vsp_In.txt");
    RecordingWindow window;

    exitProgram(window);

    EXPECT_TRUE(window.ended);
    EXPECT_THAT(testing::listFolder(dir.path()), ElementsAre("target.txt"));
}

TEST(exit_command_test, file_that_may_not_be_erased_stops_it_with_access_denied)
{
    testing::ScratchFolder dir;
    dir.write("Plinta_vsp_In.txt", "w");
    dir.write("Plinta__vsp_Out.txt", "o");
    // Root's folder, not writable by the child's user.
    ::chmod(dir.path().c_str(), 0755);

    // Erasing a file needs write permission on its folder, which mode 0755 gives to the owner
    // alone. The change of directory stays inside the child, so the tests after this one are not
    // affected.
    const testing::ChildResult result = testing::runInChild([&] {
        fs::current_path(dir.path());
        RecordingWindow window;
        try {
            exitProgram(window);
        } catch (...) {
            // Ending must come after the erasing. If the window had already ended, another
            // exception class goes out and the check for EInOutError fails.
            if (window.ended)
                throw std::runtime_error("ended before the error");
            throw;
        }
        return std::string("no error");
    });

    ASSERT_TRUE(result.finished) << result;
    EXPECT_EQ(result.errorClass, "EInOutError") << result;
    EXPECT_EQ(result.code, numberOf(RunTimeCode::AccessDenied));
    EXPECT_EQ(result.message, "Access denied");
    EXPECT_TRUE(testing::fileExists(dir.path() / "Plinta_vsp_In.txt"));
    EXPECT_TRUE(testing::fileExists(dir.path() / "Plinta__vsp_Out.txt"));
}

#endif

// A point is added unless the last character already is one: "Wait..." stays as it is, while a
// final blank counts as a character and gives "blank .". An empty message gets no point, only the
// tail.
TEST(error_dialog_text_test, adds_a_final_point_and_the_two_lines)
{
    const std::string tail = "\r\n\r\nPress OK to ignore and risk data corruption.\r\nPress Abort to kill the program.";
    const struct {
        std::string message;
        std::string expected;
    } cases[] = {
        {"Access denied", "Access denied." + tail},
        {"Stream write error.", "Stream write error." + tail},
        {"\"1 .50\" is an invalid float", "\"1 .50\" is an invalid float." + tail},
        {"Wait...", "Wait..." + tail},
        {"", tail},
        {"ends in a blank ", "ends in a blank ." + tail},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(errorDialogText(c.message), c.expected);
    }
}

// The folder is cut off first, so dots in it do not count, then the last extension alone:
// "tools/korvala.v2.bin" gives "korvala.v2". A leading point starts no extension, so ".hidden"
// stays whole.
TEST(application_title_test, is_the_executable_name_without_folder_and_extension)
{
    const struct {
        const char* argv0;
        const char* expected;
    } cases[] = {
        {"korvala", "korvala"},
        {"/usr/local/bin/korvala", "korvala"},
        {"./build/app/korvala.exe", "korvala"},
        {"tools/korvala.v2.bin", "korvala.v2"},
        {"/opt/dir.with.dots/korvala", "korvala"},
        {".hidden", ".hidden"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argv0);
        EXPECT_EQ(applicationTitle(c.argv0), c.expected);
    }
}

}  // namespace
}  // namespace korvala
