// The commands against real faults: a disk that fills up during a save, a
// folder that is missing or read-only, a source file that goes away between
// reading and normalising. Each test checks the error shown and, above all,
// that the user's source file and its backup are what they were.
#include "commands/commands.h"
#include "points/file_names.h"
#include "tests/support/child_process.h"
#include "tests/support/command_in_child.h"
#include "tests/support/encodings.h"
#include "tests/support/files.h"
#include "tests/support/recording_window.h"
#include "tests/support/sample_points.h"
#include "tests/support/scratch_folder.h"
#include "textio/errors.h"

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace korvala {
namespace {

namespace fs = std::filesystem;
using korvala::testing::ChildResult;
using korvala::testing::ChildSetup;
using korvala::testing::ChildUser;
using korvala::testing::describeThrown;
using korvala::testing::listFolder;
using korvala::testing::readBytes;
using korvala::testing::RecordingWindow;
using korvala::testing::runCommandInChild;
using korvala::testing::runInChild;
using korvala::testing::SampleSource;
using korvala::testing::SampleWorking;
using korvala::testing::ScratchFolder;
using korvala::testing::writeBytes;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

const std::string OldBackup = "old backup\r\n";
const std::string OldDrawing = "0\r\nSECTION\r\n0\r\nEOF\r\n";

// Lets the files of this process grow to `bytes` at most; a write beyond
// fails with EFBIG instead of killing the process.
void limitFileSize(rlim_t bytes)
{
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0)
        throw std::runtime_error("getrlimit failed");
    limit.rlim_cur = bytes;  // the hard limit stays, so the test can lift it again
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
        throw std::runtime_error("setrlimit failed");
}

void liftFileSizeLimit()
{
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

// A child whose files may grow to `bytes` at most, until the command ends.
ChildSetup fileSizeLimit(rlim_t bytes)
{
    return {ChildUser::Same, [bytes] { limitFileSize(bytes); }, liftFileSizeLimit};
}

class failure_test : public ::testing::Test {
protected:
    ScratchFolder dir;  // the current directory of the commands and the source's folder
    RecordingWindow window;

    failure_test()
    {
        window.sourceName = "points.txt";
        window.enabled = {true, true, false, true, true};
    }

    std::string file(const std::string& name) const { return dir.file(name); }
    std::vector<std::string> folder() const { return listFolder(dir.path()); }
};

// --- A full disk ----------------------------------------------------------

// The largest file the chain writes before the save over the source is the
// working point file (9 + 41 bytes a point); the source list is saved in
// UTF-16, twice that and a mark. A limit one byte short of that save lets
// every earlier step through.
TEST_F(failure_test, a_full_disk_during_the_save_over_the_source_leaves_source_and_backup_intact)
{
    constexpr int Points = 20;
    std::string text = std::to_string(Points) + "\r\n";
    for (int i = 1; i <= Points; ++i)
        text += "p" + std::to_string(i) + " " + std::to_string(i) + ".5 2 3\r\n";
    const std::string source = korvala::testing::utf16File(std::u16string(text.begin(), text.end()), false);
    dir.write("points.txt", source);
    const std::size_t workingSize = 9 + 41 * Points;
    const std::size_t savedSize = 2 + 2 * workingSize;
    ASSERT_LT(std::max(source.size(), workingSize), savedSize - 1);

    const ChildResult result = runCommandInChild(window, dir, normalise, fileSizeLimit(savedSize - 1));

    EXPECT_EQ(result.describe(), describeThrown("EWriteError", "Stream write error"));
    EXPECT_EQ(dir.read("points.txt"), source);
    EXPECT_EQ(dir.read("points.txt.bak"), source);
    // Every pass ran: the working point file is complete, its intermediates gone.
    EXPECT_EQ(fs::file_size(file(file_names::WorkingPoints)), workingSize);
    EXPECT_THAT(folder(), ElementsAre(file_names::WorkingPoints, "points.txt", "points.txt.bak"));
    EXPECT_FALSE(window.isEnabled(Command::ExportDrawing));
    EXPECT_EQ(window.lines.size(), std::size_t{Points + 1});
}

// Without a log the list is written straight beside the point file, whose
// place it takes once complete: a full disk leaves the point file as it was,
// and neither a working file nor a part of the list.
TEST_F(failure_test, a_full_disk_while_the_list_is_written_straight_leaves_the_source_intact)
{
    constexpr int Points = 20;
    std::string source = "Name X Y Z\r\n";
    for (int i = 1; i <= Points; ++i)
        source += "p" + std::to_string(i) + " " + std::to_string(i) + ".5 2 3\r\n";
    dir.write("points.txt", source);
    const std::size_t listSize = 9 + 41 * Points;
    ASSERT_LT(source.size(), listSize - 1);
    window.showsLogValue = false;

    const ChildResult result = runCommandInChild(window, dir, normalise, fileSizeLimit(listSize - 1));

    EXPECT_EQ(result.describe(), describeThrown("EInOutError", "Disk Full", numberOf(RunTimeCode::DiskFull)));
    EXPECT_EQ(dir.read("points.txt"), source);
    EXPECT_EQ(dir.read("points.txt.bak"), source);
    EXPECT_THAT(folder(), ElementsAre("points.txt", "points.txt.bak"));
    EXPECT_FALSE(window.isEnabled(Command::ExportDrawing));
}

// The backup is the first file the command writes, as large as the source.
TEST_F(failure_test, a_full_disk_during_the_backup_keeps_the_earlier_backup_and_writes_nothing_else)
{
    dir.write("points.txt", SampleSource);
    dir.write("points.txt.bak", OldBackup);

    const ChildResult result = runCommandInChild(window, dir, normalise, fileSizeLimit(SampleSource.size() - 1));

    EXPECT_EQ(result.describe(), describeThrown("EWriteError", "Stream write error"));
    EXPECT_EQ(dir.read("points.txt"), SampleSource);
    EXPECT_EQ(dir.read("points.txt.bak"), OldBackup);
    EXPECT_THAT(folder(), ElementsAre("points.txt", "points.txt.bak"));
    EXPECT_FALSE(window.isEnabled(Command::ExportDrawing));
}

TEST_F(failure_test, a_full_disk_during_the_sample_file_keeps_the_earlier_one_and_shows_no_message)
{
    dir.write(file_names::Sample, OldBackup);

    const ChildResult result = runCommandInChild(window, dir, writeSample, fileSizeLimit(SampleSource.size() - 1));

    EXPECT_EQ(result.describe(), describeThrown("EWriteError", "Stream write error"));
    EXPECT_EQ(dir.read(file_names::Sample), OldBackup);
    EXPECT_THAT(folder(), ElementsAre(file_names::Sample));
    EXPECT_THAT(window.eventsStartingWith("message"), IsEmpty());
}

// Where the source lives the disk fills up: a small tmpfs (a USB stick that
// has filled up) when this process may mount one, and otherwise a file size
// limit that sets in right before the export.
enum class FullDisk { SmallFilesystem, FileSizeLimit };

// Runs in the child: normalises, fills the source's folder, exports, and
// returns what the export threw and what was left.
std::string exportOntoAFullDisk(FullDisk kind, bool showsLog, const std::string& sourceFolder)
{
    if (kind == FullDisk::SmallFilesystem) {
        // A mount of our own, gone with this process.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount("tmpfs", sourceFolder.c_str(), "tmpfs", 0, "size=64k") != 0)
            return "no tmpfs";
    }
    const std::string source = sourceFolder + "/points.txt";
    const std::string drawing = source + ".dxf";
    writeBytes(source, SampleSource);
    writeBytes(drawing, OldDrawing);

    RecordingWindow window;
    window.sourceName = source;
    window.showsLogValue = showsLog;
    normalise(window);
    const std::string normalised = readBytes(source);
    if (kind == FullDisk::SmallFilesystem) {
        // Fill every byte that is left.
        const int fd = ::open((sourceFolder + "/filler").c_str(), O_WRONLY | O_CREAT, 0644);
        const std::string block(4096, 'x');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        ::close(fd);
    } else {
        limitFileSize(OldDrawing.size());
    }

    std::string out;
    try {
        exportDrawing(window);
        out = "no error\n";
    } catch (const EWriteError& e) {
        out = "EWriteError \"" + e.message() + "\"\n";
    } catch (const EInOutError& e) {
        out = "EInOutError \"" + e.message() + "\"\n";
    } catch (const Exception& e) {
        out = "other error \"" + e.message() + "\"\n";
    }
    out += readBytes(source) == normalised ? "source: intact\n" : "source: changed\n";
    out += readBytes(source + ".bak") == SampleSource ? "backup: intact\n" : "backup: changed\n";
    out += readBytes(drawing) == OldDrawing ? "earlier drawing: intact\n" : "earlier drawing: changed\n";
    out += "source folder:";
    for (const auto& name : listFolder(sourceFolder))
        if (name != "filler")
            out += " " + name;
    out += "\ncurrent folder:";
    for (const auto& name : listFolder("."))
        if (name != "stick")
            out += " " + name;
    out += "\nlog: " + std::to_string(window.lines.size()) + " lines\n";
    out += std::string("export: ") + (window.isEnabled(Command::ExportDrawing) ? "on" : "off") + "\n";
    return out;
}

// The drawing is written beside its place, which it takes once complete: a
// full disk leaves no part of it and the earlier one whole. The window keeps
// its working list for another try; without a log the list is in the point
// file, and no working file is left.
TEST_F(failure_test, a_full_disk_during_the_drawing_leaves_source_backup_and_earlier_drawing_intact)
{
    const struct {
        FullDisk kind;
        bool showsLog;
        const char* name;
        const char* currentFolder;
    } cases[] = {
        {FullDisk::SmallFilesystem, true, "small tmpfs, the window", "current folder: Plinta_vsp_In.txt\n"},
        {FullDisk::FileSizeLimit, true, "file size limit, the window", "current folder: Plinta_vsp_In.txt\n"},
        {FullDisk::FileSizeLimit, false, "file size limit, no log", "current folder:\n"},
    };
    ASSERT_EQ(::mkdir(file("stick").c_str(), 0777), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(file(file_names::WorkingPoints));
        const ChildResult result = runInChild(
            [&] {
                if (::chdir(dir.path().c_str()) != 0)
                    throw std::runtime_error("cannot enter the folder");
                return exportOntoAFullDisk(c.kind, c.showsLog, file("stick"));
            },
            ChildUser::Same);
        ASSERT_TRUE(result.finished) << result;
        if (result.output == "no tmpfs") {
            std::printf("this process may not mount a tmpfs; only the file size limit is tested\n");
            continue;
        }
        EXPECT_EQ(result.output, std::string("EInOutError \"Disk Full\"\n"
                                             "source: intact\n"
                                             "backup: intact\n"
                                             "earlier drawing: intact\n"
                                             "source folder: points.txt points.txt.bak points.txt.dxf\n")
                                     + c.currentFolder
                                     + "log: 0 lines\n"
                                       "export: on\n");
    }
}

// --- Read-only and missing folders ----------------------------------------

TEST_F(failure_test, a_read_only_source_folder_fails_the_backup_and_leaves_the_source_alone)
{
    ASSERT_EQ(::mkdir(file("ro").c_str(), 0777), 0);
    writeBytes(file("ro/points.txt"), SampleSource);
    ASSERT_EQ(::chmod(file("ro/points.txt").c_str(), 0666), 0);
    ASSERT_EQ(::chmod(file("ro").c_str(), 0555), 0);
    window.sourceName = "ro/points.txt";

    const ChildResult result = runCommandInChild(window, dir, normalise);
    ::chmod(file("ro").c_str(), 0777);

    EXPECT_EQ(result.describe(),
              describeThrown("EFCreateError", "Unable to create file \"ro/points.txt.bak\": Permission denied"));
    EXPECT_EQ(readBytes(file("ro/points.txt")), SampleSource);
    EXPECT_THAT(listFolder(file("ro")), ElementsAre("points.txt"));
    EXPECT_THAT(folder(), ElementsAre("ro"));
}

TEST_F(failure_test, a_source_in_a_missing_folder_fails_to_load_and_writes_nothing)
{
    window.sourceName = "nowhere/points.txt";

    const ChildResult result = runCommandInChild(window, dir, normalise);

    EXPECT_EQ(result.describe(),
              describeThrown("EFOpenError", "Unable to open file \"nowhere/points.txt\": No such file or directory"));
    EXPECT_THAT(folder(), IsEmpty());
    EXPECT_THAT(window.logText(), IsEmpty());
}

// The user's folder went away (a stick pulled out) between normalising and
// exporting: no drawing is begun, the working list stays, shown.
TEST_F(failure_test, a_source_folder_gone_before_the_export_fails_the_drawing_save)
{
    ASSERT_EQ(::mkdir(file("stick").c_str(), 0777), 0);
    ASSERT_EQ(::chmod(file("stick").c_str(), 0777), 0);
    dir.write("stick/points.txt", SampleSource);
    window.sourceName = "stick/points.txt";

    const ChildResult result = runCommandInChild(window, dir, [&](WindowModel& w) {
        normalise(w);
        fs::remove_all("stick");
        exportDrawing(w);
    });

    EXPECT_EQ(result.describe(), describeThrown("EFCreateError", "Unable to create file "
                                                                 "\"stick/points.txt.dxf\": No such file or "
                                                                 "directory"));
    EXPECT_THAT(folder(), ElementsAre(file_names::WorkingPoints));
    EXPECT_EQ(dir.read(file_names::WorkingPoints), SampleWorking);
    EXPECT_THAT(window.logText(), ::testing::ElementsAreArray(korvala::testing::SampleWorkingLines));
    EXPECT_TRUE(window.isEnabled(Command::ExportDrawing));
}

// --- A source that goes away ----------------------------------------------

// "Читать из файла", the file is removed, then "Упорядочить", which reads it
// again.
TEST_F(failure_test, a_source_removed_after_reading_fails_the_normalisation_and_keeps_the_backup)
{
    dir.write("points.txt", SampleSource);

    const ChildResult result = runCommandInChild(window, dir, [&](WindowModel& w) {
        readSource(w);
        std::remove("points.txt");
        normalise(w);
    });

    EXPECT_EQ(result.describe(),
              describeThrown("EFOpenError", "Unable to open file \"points.txt\": No such file or directory"));
    EXPECT_THAT(folder(), ElementsAre("points.txt.bak"));
    EXPECT_EQ(dir.read("points.txt.bak"), SampleSource);
    EXPECT_THAT(window.logText(), IsEmpty());
    EXPECT_TRUE(window.isEnabled(Command::Normalise));
    EXPECT_FALSE(window.isEnabled(Command::ExportDrawing));
}

// Removed in the instant between the command's own read and its copy.
TEST_F(failure_test, a_source_removed_during_the_normalisation_is_not_written_back)
{
    struct Window : RecordingWindow {
        void runReadSource() override
        {
            readSource(*this);
            std::remove(sourceName.c_str());
        }
    } vanishing;
    vanishing.sourceName = "points.txt";
    dir.write("points.txt", SampleSource);

    const ChildResult result = runCommandInChild(vanishing, dir, normalise);

    EXPECT_EQ(result.describe(), describeThrown("EInOutError", "File not found", numberOf(RunTimeCode::FileNotFound)));
    EXPECT_THAT(folder(), ElementsAre("points.txt.bak"));
    EXPECT_EQ(dir.read("points.txt.bak"), SampleSource);
    EXPECT_FALSE(vanishing.isEnabled(Command::ExportDrawing));
}

}  // namespace
}  // namespace korvala
