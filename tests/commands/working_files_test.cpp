// Point files that carry the names of the commands' working files: the window
// refuses them before touching any file; a working folder given through the
// window model holds every working file.
#include "commands/commands.h"
#include "points/file_names.h"
#include "points/working_folder.h"
#include "tests/support/files.h"
#include "tests/support/recording_window.h"
#include "tests/support/sample_points.h"
#include "tests/support/scratch_folder.h"

#include <filesystem>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace korvala {
namespace {

namespace fs = std::filesystem;
using korvala::testing::listFolder;
using korvala::testing::readBytes;
using korvala::testing::RecordingWindow;
using korvala::testing::SampleDrawingPath;
using korvala::testing::SampleSource;
using korvala::testing::SampleWorking;
using korvala::testing::ScratchFolder;
using korvala::testing::writeBytes;
using ::testing::ElementsAre;
using ::testing::StrEq;
using ::testing::ThrowsMessage;

// Every entry under a folder with its bytes (a link with its target).
std::map<std::string, std::string> folderContents(const fs::path& folder)
{
    // Sorted by name, so two snapshots compare equal whatever order the folder is read in.
    std::map<std::string, std::string> contents;
    // Links to folders are listed but not entered, so a link back to the folder itself cannot make
    // this run in circles.
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).string();
        // Must be asked before is_directory, which follows links and would note a link to a folder
        // as a plain folder.
        if (entry.is_symlink())
            contents[name] = "-> " + fs::read_symlink(entry.path()).string();
        else if (entry.is_directory())
            contents[name] = "<folder>";
        else
            contents[name] = readBytes(entry.path());
    }
    return contents;
}

// A window command with the label that names it in a failure trace.
struct Command {
    const char* name;
    std::function<void(WindowModel&)> run;
};
// The commands that work from the source name in the window; the refusal tests below run each of
// them.
const Command Commands[] = {
    {"Читать из файла", readSource},
    {"Упорядочить", normalise},
    {"Сохранить в *.dxf", exportDrawing},
};

// Tries every working file name with every spelling and every command, each time in a fresh
// folder. The refusal must rest on which file is meant, not on how its name is written.
TEST(working_files_test, the_window_refuses_a_point_file_that_is_a_working_file_and_changes_nothing)
{
    // How the source field may name the file in the current directory.
    struct Spelling {
        const char* what;
        // Returns the text for the source field. It may also change the folder, as the link case
        // does.
        std::function<std::string(const fs::path& dir, const std::string& name)> spell;
    };
    const Spelling spellings[] = {
        {"bare name", [](const fs::path&, const std::string& name) { return name; }},
        {"dot slash", [](const fs::path&, const std::string& name) { return "./" + name; }},
        {"absolute", [](const fs::path& dir, const std::string& name) { return (dir / name).string(); }},
        {"through a subfolder", [](const fs::path&, const std::string& name) { return "sub/../" + name; }},
#ifdef _WIN32
        {"backslashes", [](const fs::path&, const std::string& name) { return ".\\sub\\..\\" + name; }},
        {"other case", [](const fs::path&, const std::string& name) { return "SUB/../" + name; }},
#else  // Wine makes no links
        {"through a link elsewhere",
         [](const fs::path& dir, const std::string& name) {
             // The path ends in link.txt, which resembles no working file, so only following the
             // link can tell what it is.
             fs::create_symlink(dir / name, dir / "sub" / "link.txt");
             return (dir / "sub" / "link.txt").string();
         }},
#endif
    };
    for (const char* name : file_names::WorkingFiles) {
        for (const Spelling& spelling : spellings) {
            for (const Command& command : Commands) {
                SCOPED_TRACE(std::string(name) + ", " + spelling.what + ", " + command.name);
                ScratchFolder dir{ScratchFolder::Current};
                // Needed by the spellings that go through "sub/..", which would not resolve
                // without it.
                fs::create_directory(dir / "sub");
                // A list normalised earlier, so the export has its input.
                writeBytes(dir / file_names::WorkingPoints, SampleWorking);
                // Written second on purpose: when `name` is the working points file itself, it
                // replaces the list just written.
                writeBytes(dir / name, SampleSource);
                RecordingWindow window;
                // Has to come before the snapshot, since the link case creates an entry here that
                // would otherwise look like a change made by the command.
                window.sourceName = spelling.spell(dir.path(), name);
                const auto before = folderContents(dir.path());

                // The error quotes the name exactly as the source field spells it, for example
                // "./00.txt" and not "00.txt".
                EXPECT_THAT([&] { command.run(window); },
                            ThrowsMessage<EWorkingFileError>(StrEq("Unable to use file \"" + window.sourceName
                                                                   + "\": it is a working file of the program")));
                EXPECT_EQ(folderContents(dir.path()), before);
                // The refusal comes before the point file is even read into the log.
                EXPECT_THAT(window.eventsStartingWith("load"), ::testing::IsEmpty());
            }
        }
    }
}

// The backup is named by adding ".bak" to the source, so a harmless looking "ob" would be saved as
// "ob.bak", which is a working file when it lies in the working folder.
TEST(working_files_test, the_window_refuses_a_point_file_whose_backup_would_be_a_working_file)
{
    // The file on disk, how the source field names it and the working folder
    // (empty for the current one); the backup is not there yet, so only its
    // name and its folder's identity can tell, whatever the spelling.
    struct Spelling {
        // Path below the top folder at which the point file is created; `spelling` has to lead to
        // this same file.
        const char* file;
        const char* spelling;
        const char* folder;
    };
    // clang-format off
    const Spelling spellings[] = {
        {"ob", "ob", ""},
        {"ob", "./ob", ""},
        {"ob", "sub/../ob", ""},
        {"ob", "ob", "."},
        {"ob", "ob", "sub/.."},
        {"work/ob", "work/ob", "work"},
        {"work/ob", "./work/ob", "work"},
        {"work/ob", "sub/../work/ob", "./work/"},
#ifdef _WIN32
        {"ob", ".\\ob", ""},
        {"OB", "OB", ""},
        {"Ob", "sub\\..\\Ob", ""},
        {"work/ob", "WORK\\ob", "work"},
#else  // Wine makes no links
        {"ob", "here/ob", ""},
        {"work/ob", "ob", "../work"},
#endif
    };
    // clang-format on
    for (const Spelling& s : spellings) {
        for (const Command& command : Commands) {
            SCOPED_TRACE(std::string(s.spelling) + " in \"" + s.folder + "\", " + command.name);
            ScratchFolder top{ScratchFolder::Current};
            fs::create_directory(top / "sub");
            fs::create_directory(top / "work");
#ifndef _WIN32
            // Leads back to the top folder, so "here/ob" and "ob" are the same file by two paths.
            fs::create_directory_symlink(top.path(), top / "here");
#endif
            writeBytes(top / s.file, SampleSource);
            // A source named relative to a working folder elsewhere runs
            // from inside that folder.
            const bool fromWork = std::string(s.folder) == "../work";
            // Seen from inside "work", the folder "../work" is the current directory, so the bare
            // name "ob" lies among the working files.
            if (fromWork)
                fs::current_path(top / "work");
            const auto before = folderContents(top.path());
            RecordingWindow window;
            window.sourceName = s.spelling;
            window.folder = s.folder;
            // The message names the backup, not the source: "./ob" is refused as "./ob.bak".
            EXPECT_THAT([&] { command.run(window); },
                        ThrowsMessage<EWorkingFileError>(StrEq("Unable to use file \"" + std::string(s.spelling)
                                                               + ".bak\": it is a working file of the program")));
            EXPECT_EQ(folderContents(top.path()), before);
            // Back to where the scratch folder was set up, so that it is destroyed with the same
            // current directory it started with.
            if (fromWork)
                fs::current_path(top.path());
        }
    }
    // The opposite case: the name alone must not be enough for a refusal.
    ScratchFolder dir{ScratchFolder::Current};
    // The same name elsewhere makes no backup among the working files.
    fs::create_directory(dir / "data");
    writeBytes(dir / "data" / "ob", SampleSource);
    RecordingWindow window;
    window.sourceName = "data/ob";
    // Goes through: the list is rewritten in place and the bytes it had before move to the backup.
    normalise(window);
    EXPECT_EQ(readBytes(dir / "data" / "ob"), SampleWorking);
    EXPECT_EQ(readBytes(dir / "data" / "ob.bak"), SampleSource);
}

#ifndef _WIN32  // Wine makes no links
// Here "pts.txt.bak" is no working file by name; the refusal has to come from where the existing
// link leads.
TEST(working_files_test, the_window_refuses_a_point_file_whose_backup_is_a_link_to_a_working_file)
{
    // Saving the backup would follow the link and write over the working file.
    const std::pair<const char*, const char*> links[] = {
        {"pts.txt.bak", "Plinta_vsp_In.txt"},
        {"pts.txt.bak", "sub/../ob.bak"},
        {"pts.txt.bak", "./00.txt"},
    };
    for (const auto& [link, target] : links) {
        for (const Command& command : Commands) {
            SCOPED_TRACE(std::string(link) + " -> " + target + ", " + command.name);
            ScratchFolder dir{ScratchFolder::Current};
            fs::create_directory(dir / "sub");
            writeBytes(dir / file_names::WorkingPoints, SampleWorking);
            // The targets exist and hold texts of their own, so writing through a link would show
            // in the comparison of the snapshots.
            writeBytes(dir / "ob.bak", "line copy\r\n");
            writeBytes(dir / "00.txt", "export input\r\n");
            writeBytes(dir / "pts.txt", SampleSource);
            // A relative target is resolved from the folder of the link, which here is also the
            // current directory.
            fs::create_symlink(target, dir / link);
            const auto before = folderContents(dir.path());
            RecordingWindow window;
            window.sourceName = "pts.txt";
            EXPECT_THAT([&] { command.run(window); },
                        ThrowsMessage<EWorkingFileError>(
                            StrEq("Unable to use file \"pts.txt.bak\": it is a working file of the program")));
            EXPECT_EQ(folderContents(dir.path()), before);
        }
    }
}
#endif

// Follows one point file through both commands with the working folder apart from it. Results for
// the user appear beside the source, working files in "work" only.
TEST(working_files_test, a_working_folder_of_the_window_model_holds_every_working_file)
{
    ScratchFolder dir{ScratchFolder::Current};
    fs::create_directory(dir / "work");
    writeBytes(dir / "pts.txt", SampleSource);
    RecordingWindow window;
    window.sourceName = "pts.txt";
    window.folder = "work";
    normalise(window);
    // The backup is not here: it belongs beside the source.
    EXPECT_THAT(listFolder(dir / "work"), ElementsAre(file_names::WorkingPoints));
    EXPECT_THAT(window.eventsStartingWith("load"), ElementsAre("load: pts.txt"));
    exportDrawing(window);
    // Events add up over both commands. The export reads the working list twice and takes it from
    // the working folder, not from the current directory.
    EXPECT_THAT(window.eventsStartingWith("load"),
                ElementsAre("load: pts.txt", "load: work/Plinta_vsp_In.txt", "load: work/Plinta_vsp_In.txt"));
    // The export clears its input away too, so the list has to be normalised again before another
    // export.
    EXPECT_THAT(listFolder(dir / "work"), ::testing::IsEmpty());
    EXPECT_THAT(listFolder(dir.path()), ElementsAre("pts.txt", "pts.txt.bak", "pts.txt.dxf", "work"));
    EXPECT_EQ(readBytes(dir / "pts.txt.dxf"), readBytes(SampleDrawingPath));
    // A point file named like a working file is no working file there.
    writeBytes(dir / "00.txt", SampleSource);
    // A new window, so no events or fields of the first part carry over.
    window = RecordingWindow();
    // With "work" as the working folder, the one to protect is "work/00.txt"; this file in the
    // current directory is an ordinary point file.
    window.sourceName = "00.txt";
    window.folder = "work";
    normalise(window);
    EXPECT_EQ(readBytes(dir / "00.txt"), SampleWorking);
}

}  // namespace
}  // namespace korvala
