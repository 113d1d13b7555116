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
    std::map<std::string, std::string> contents;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).string();
        if (entry.is_symlink())
            contents[name] = "-> " + fs::read_symlink(entry.path()).string();
        else if (entry.is_directory())
            contents[name] = "<folder>";
        else
            contents[name] = readBytes(entry.path());
    }
    return contents;
}

struct Command {
    const char* name;
    std::function<void(WindowModel&)> run;
};
const Command Commands[] = {
    {"Читать из файла", readSource},
    {"Упорядочить", normalise},
    {"Сохранить в *.dxf", exportDrawing},
};

TEST(working_files_test, the_window_refuses_a_point_file_that_is_a_working_file_and_changes_nothing)
{
    // How the source field may name the file in the current directory.
    struct Spelling {
        const char* what;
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
                fs::create_directory(dir / "sub");
                // A list normalised earlier, so the export has its input.
                writeBytes(dir / file_names::WorkingPoints, SampleWorking);
                writeBytes(dir / name, SampleSource);
                RecordingWindow window;
                window.sourceName = spelling.spell(dir.path(), name);
                const auto before = folderContents(dir.path());

                EXPECT_THAT([&] { command.run(window); },
                            ThrowsMessage<EWorkingFileError>(StrEq("Unable to use file \"" + window.sourceName
                                                                   + "\": it is a working file of the program")));
                EXPECT_EQ(folderContents(dir.path()), before);
                EXPECT_THAT(window.eventsStartingWith("load"), ::testing::IsEmpty());
            }
        }
    }
}

TEST(working_files_test, the_window_refuses_a_point_file_whose_backup_would_be_a_working_file)
{
    // The file on disk and how the source field names it; the backup is
    // not there yet, so only its name can tell.
    // clang-format off
    const std::pair<const char*, const char*> spellings[] = {
        {"ob", "ob"},
        {"ob", "./ob"},
#ifdef _WIN32
        {"ob", ".\\ob"},
        {"OB", "OB"},
        {"Ob", "sub\\..\\Ob"},
#endif
    };
    // clang-format on
    for (const auto& [file, spelling] : spellings) {
        for (const Command& command : Commands) {
            SCOPED_TRACE(std::string(spelling) + ", " + command.name);
            ScratchFolder dir{ScratchFolder::Current};
            fs::create_directory(dir / "sub");
            writeBytes(dir / file, SampleSource);
            RecordingWindow window;
            window.sourceName = spelling;
            EXPECT_THAT([&] { command.run(window); },
                        ThrowsMessage<EWorkingFileError>(StrEq("Unable to use file \"" + std::string(spelling)
                                                               + ".bak\": it is a working file of the program")));
            EXPECT_THAT(listFolder(dir.path()), ElementsAre(file, "sub"));
        }
    }
    ScratchFolder dir{ScratchFolder::Current};
    // The same name elsewhere makes no backup among the working files.
    fs::create_directory(dir / "data");
    writeBytes(dir / "data" / "ob", SampleSource);
    RecordingWindow window;
    window.sourceName = "data/ob";
    normalise(window);
    EXPECT_EQ(readBytes(dir / "data" / "ob"), SampleWorking);
    EXPECT_EQ(readBytes(dir / "data" / "ob.bak"), SampleSource);
}

TEST(working_files_test, a_working_folder_of_the_window_model_holds_every_working_file)
{
    ScratchFolder dir{ScratchFolder::Current};
    fs::create_directory(dir / "work");
    writeBytes(dir / "pts.txt", SampleSource);
    RecordingWindow window;
    window.sourceName = "pts.txt";
    window.folder = "work";
    normalise(window);
    EXPECT_THAT(listFolder(dir / "work"), ElementsAre(file_names::WorkingPoints));
    EXPECT_THAT(window.eventsStartingWith("load"), ElementsAre("load: pts.txt"));
    exportDrawing(window);
    EXPECT_THAT(window.eventsStartingWith("load"), ElementsAre("load: pts.txt", "load: work/Plinta_vsp_In.txt",
                                                               "load: work/01.txt", "load: work/Plinta_vsp_In.txt"));
    EXPECT_THAT(listFolder(dir / "work"), ::testing::IsEmpty());
    EXPECT_THAT(listFolder(dir.path()), ElementsAre("pts.txt", "pts.txt.bak", "pts.txt.dxf", "work"));
    EXPECT_EQ(readBytes(dir / "pts.txt.dxf"), readBytes(SampleDrawingPath));
    // A point file named like a working file is no working file there.
    writeBytes(dir / "00.txt", SampleSource);
    window = RecordingWindow();
    window.sourceName = "00.txt";
    window.folder = "work";
    normalise(window);
    EXPECT_EQ(readBytes(dir / "00.txt"), SampleWorking);
}

}  // namespace
}  // namespace korvala
