// Point files that carry the names of the commands' working files: the window
// refuses them before touching any file, the console front end, which works
// in a private folder, converts them like any other, also several at once.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/cli.h"
#include "dxf/export_command.h"
#include "points/commands.h"
#include "points/file_names.h"
#include "points/working_folder.h"
#include "tests/support/files.h"
#include "tests/support/recording_window.h"
#include "tests/support/sample_points.h"

#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace korvala {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StrEq;
using ::testing::ThrowsMessage;
using korvala::testing::listFolder;
using korvala::testing::readBytes;
using korvala::testing::RecordingWindow;
using korvala::testing::SampleDrawingPath;
using korvala::testing::SampleSource;
using korvala::testing::SampleWorking;
using korvala::testing::ScratchDirectory;
using korvala::testing::writeBytes;

// Every entry under a folder with its bytes (a link with its target).
std::map<std::string, std::string> folderContents(const fs::path& folder)
{
    // The snapshot holds names and contents only. Times and permissions are not recorded, so
    // rewriting a file with the same bytes goes unnoticed.
    std::map<std::string, std::string> contents;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).string();
        // Links have to be tested first, because is_directory() follows a link and would report on
        // its target instead.
        if (entry.is_symlink())
            contents[name] = "-> " + fs::read_symlink(entry.path()).string();
        else if (entry.is_directory())
            contents[name] = "<folder>";
        else
            contents[name] = readBytes(entry.path());
    }
    return contents;
}

// Both the refusals by the window and the conversions by the console loop over this list, so a
// name added here is tested on both sides.
const char* const WorkingNames[] = {
    file_names::WorkingPoints, file_names::LineCopy,     file_names::ReversedWords,
    file_names::ExportInput,   file_names::ExportOutput, file_names::OutputKeptForRemoval,
};

// A window command as a callable. RecordingWindow stands in for the WindowModel it takes, and the
// name serves only to label a failure.
struct Command {
    const char* name;
    std::function<void(WindowModel&)> run;
};
const Command Commands[] = {
    {"Читать из файла", Button1Click},
    {"Упорядочить", Button2Click},
    {"Сохранить в *.dxf", Button3Click},
};

TEST(working_files_test, the_window_refuses_a_point_file_that_is_a_working_file_and_changes_nothing)
{
    // How the source field may name the file in the current directory.
    struct Spelling {
        // Label of the spelling in the failure trace.
        const char* what;
        // May touch the disk: the link case creates its link when called. It therefore has to run
        // after "sub" exists and before the snapshot is taken.
        std::function<std::string(const fs::path& dir, const std::string& name)> spell;
    };
    // All five spellings lead to the same file, but only the first equals its bare name, so
    // comparing the typed text with the working names would miss the others.
    const Spelling spellings[] = {
        {"bare name", [](const fs::path&, const std::string& name) { return name; }},
        {"dot slash", [](const fs::path&, const std::string& name) { return "./" + name; }},
        {"absolute", [](const fs::path& dir, const std::string& name) { return (dir / name).string(); }},
        {"through a subfolder", [](const fs::path&, const std::string& name) { return "sub/../" + name; }},
        {"through a link elsewhere",
         [](const fs::path& dir, const std::string& name) {
             // Neither the link's name nor its folder gives it away; only following the link to
             // its target shows that a working file is meant.
             fs::create_symlink(dir / name, dir / "sub" / "link.txt");
             return (dir / "sub" / "link.txt").string();
         }},
    };
    // Six names, five spellings and three commands give 90 combinations, each with its own folder
    // and window so that none sees what another left.
    for (const char* name : WorkingNames) {
        for (const Spelling& spelling : spellings) {
            for (const Command& command : Commands) {
                SCOPED_TRACE(std::string(name) + ", " + spelling.what + ", " + command.name);
                ScratchDirectory dir;
                // Needed by two spellings: "sub/../" resolves only if the folder exists, and the
                // link is placed in it.
                fs::create_directory(dir / "sub");
                // A list normalised earlier, so the export has its input.
                writeBytes(dir / file_names::WorkingPoints, SampleWorking);
                // Comes after the write above on purpose: when the name is WorkingPoints itself,
                // the source bytes replace the normalised list, so the file named in the window
                // holds the sample source in every combination.
                writeBytes(dir / name, SampleSource);
                RecordingWindow window;
                window.sourceName = spelling.spell(dir.path(), name);
                // Taken after spell(), so that a link it made counts as part of the starting state
                // and not as a change.
                const auto before = folderContents(dir.path());

                // The message quotes the name exactly as the source field holds it, for example
                // "./" and the name, not the resolved path.
                EXPECT_THAT([&] { command.run(window); },
                            ThrowsMessage<EWorkingFileError>(StrEq("Unable to use file \"" + window.sourceName +
                                                                   "\": it is a working file of the program")));
                // Equal snapshots show that the refusal came before a backup, a working file or a
                // drawing was written.
                EXPECT_EQ(folderContents(dir.path()), before);
                EXPECT_THAT(window.eventsStartingWith("load"), ::testing::IsEmpty());
            }
        }
    }
}

// The backup name is the source name plus ".bak", so "ob" would be backed up to "ob.bak". The
// message names that backup rather than the file typed, since "ob" itself is no working file.
TEST(working_files_test, the_window_refuses_a_point_file_whose_backup_would_be_a_working_file)
{
    ScratchDirectory dir;
    writeBytes(dir / "ob", SampleSource);
    // The three commands can share one folder because each refusal leaves it as it was, which the
    // listing at the end of each pass checks.
    for (const Command& command : Commands) {
        SCOPED_TRACE(command.name);
        RecordingWindow window;
        window.sourceName = "ob";
        EXPECT_THAT([&] { command.run(window); },
                    ThrowsMessage<EWorkingFileError>(
                        StrEq("Unable to use file \"ob.bak\": it is a working file of the program")));
        EXPECT_THAT(listFolder(dir.path()), ElementsAre("ob"));
    }
    // The same name elsewhere makes no backup among the working files.
    fs::create_directory(dir / "data");
    // Here the backup is "data/ob.bak", while the working file would be "ob.bak" in the current
    // directory. The paths differ, so the command goes through.
    writeBytes(dir / "data" / "ob", SampleSource);
    RecordingWindow window;
    window.sourceName = "data/ob";
    Button2Click(window);
    // The command rewrites the point file in place with the normalised list; the original bytes
    // survive only in the backup.
    EXPECT_EQ(readBytes(dir / "data" / "ob"), SampleWorking);
    EXPECT_EQ(readBytes(dir / "data" / "ob.bak"), SampleSource);
}

// With a folder set, the working files go there, while the backup and the drawing stay beside the
// point file. The two commands run in sequence on one window, since the export takes up the list
// the first one left in "work".
TEST(working_files_test, a_working_folder_of_the_window_model_holds_every_working_file)
{
    ScratchDirectory dir;
    fs::create_directory(dir / "work");
    writeBytes(dir / "pts.txt", SampleSource);
    RecordingWindow window;
    window.sourceName = "pts.txt";
    window.folder = "work";
    Button2Click(window);
    // Exactly one file: the normalised list stays as input for the export, and the backup is not
    // among the working files.
    EXPECT_THAT(listFolder(dir / "work"), ElementsAre(file_names::WorkingPoints));
    EXPECT_THAT(window.eventsStartingWith("load"), ElementsAre("load: pts.txt"));
    Button3Click(window);
    // The recorder is not cleared between the commands, so the first entry is still the load made
    // by Button2Click; the other three come from the export.
    EXPECT_THAT(window.eventsStartingWith("load"),
                ElementsAre("load: pts.txt", "load: work/Plinta_vsp_In.txt", "load: work/01.txt",
                            "load: work/Plinta_vsp_In.txt"));
    // The export removes its working files, including the list it started from, but leaves the
    // folder itself in place.
    EXPECT_THAT(listFolder(dir / "work"), ::testing::IsEmpty());
    EXPECT_THAT(listFolder(dir.path()), ElementsAre("pts.txt", "pts.txt.bak", "pts.txt.dxf", "work"));
    EXPECT_EQ(readBytes(dir / "pts.txt.dxf"), readBytes(SampleDrawingPath));
    // A point file named like a working file is no working file there.
    writeBytes(dir / "00.txt", SampleSource);
    // Assigning a fresh window drops the recorded events and also the folder, which is why both
    // fields are set again.
    window = RecordingWindow();
    window.sourceName = "00.txt";
    window.folder = "work";
    Button2Click(window);
    EXPECT_EQ(readBytes(dir / "00.txt"), SampleWorking);
}

// What a caller of the console program would see: exit status, standard output and standard error.
struct CliRun {
    int status;
    std::string out;
    std::string err;
};

// Runs the console code inside the test process with string streams, so both outputs can be
// compared as text. Relative names in args resolve against the current directory of the test.
CliRun runInProcess(const std::vector<std::string>& args)
{
    std::ostringstream out, err;
    const int status = runCli(args, out, err, false);
    return {status, out.str(), err.str()};
}

TEST(working_files_test, the_console_converts_a_point_file_named_like_any_working_file)
{
    for (const char* name : WorkingNames) {
        SCOPED_TRACE(name);
        ScratchDirectory dir;
        writeBytes(dir / name, SampleSource);
        const CliRun r = runInProcess({name});
        // On failure the error text is printed too, since the status alone would not tell which
        // step failed.
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, std::string(name) + ": 4 points -> " + name + ".dxf\n");
        // The same three results as for an ordinary name: the normalised list in place, the
        // original in ".bak" and the drawing in ".dxf".
        EXPECT_EQ(readBytes(dir / name), SampleWorking);
        EXPECT_EQ(readBytes(dir / (std::string(name) + ".bak")), SampleSource);
        EXPECT_EQ(readBytes(dir / (std::string(name) + ".dxf")), readBytes(SampleDrawingPath));
        // The private working folder is gone with everything in it.
        EXPECT_THAT(listFolder(dir.path()),
                    ElementsAre(name, std::string(name) + ".bak", std::string(name) + ".dxf"));
    }
}

TEST(working_files_test, the_console_leaves_no_working_folder_after_a_failure)
{
    ScratchDirectory dir;
    fs::create_directory(dir / "data");
    const std::string bad = "h\r\na 1 2 3\r\nb 1 x 3\r\n";
    writeBytes(dir / "data" / "bad.txt", bad);
    // The missing file comes second to show that a failure does not end the run: both files are
    // reported, and the status is 1 for the whole run.
    const CliRun r = runInProcess({"data/bad.txt", "data/missing.txt"});
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err, HasSubstr("data/bad.txt:3: Invalid input: \"b 1 x 3\"\n"));
    EXPECT_THAT(r.err, HasSubstr("data/missing.txt: Unable to open file \"data/missing.txt\": "));
    EXPECT_EQ(readBytes(dir / "data" / "bad.txt"), bad);
    // The backup is made before the lines are checked, so it exists even though the conversion
    // failed. The missing file leaves no entry.
    EXPECT_THAT(listFolder(dir / "data"), ElementsAre("bad.txt", "bad.txt.bak"));
    EXPECT_THAT(listFolder(dir.path()), ElementsAre("data"));
}

// A point file of `count` points whose coordinates depend on `seed`.
std::string pointFile(int count, int seed)
{
    // With seed 2 and i = 5 the line is "p5 2005.125 5.5 105.25". The same point in two files
    // differs by 1000 per seed step in its first coordinate, so a drawing made from another run's
    // points does not match.
    std::string text = "points " + std::to_string(seed) + "\r\n";
    for (int i = 0; i < count; ++i)
        text += "p" + std::to_string(i) + " " + std::to_string(seed * 1000 + i) + ".125 " +
                std::to_string(i % 977) + ".5 " + std::to_string(100 + i % 13) + ".25\r\n";
    return text;
}

TEST(working_files_test, console_runs_side_by_side_in_one_folder_give_the_drawings_of_single_runs)
{
    // Two of the names are working file names, so runs that shared a folder for their working
    // files would overwrite each other's points.
    const std::vector<std::string> names = {"a.txt", file_names::ExportInput, file_names::ExportOutput, "d.txt"};
    constexpr int Points = 20000;

    // Each file alone first.
    std::vector<std::string> single;
    {
        ScratchDirectory dir;
        for (std::size_t k = 0; k < names.size(); ++k) {
            writeBytes(dir / names[k], pointFile(Points, static_cast<int>(k)));
            // Has to be an ASSERT: without a drawing the bytes read next would be no reference to
            // compare with.
            ASSERT_EQ(runInProcess({names[k]}).status, 0);
            single.push_back(readBytes(dir / (names[k] + ".dxf")));
        }
    }

    // Whether the runs really overlap depends on scheduling, so the race is tried three times,
    // each in a new folder.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ScratchDirectory dir;
        for (std::size_t k = 0; k < names.size(); ++k)
            writeBytes(dir / names[k], pointFile(Points, static_cast<int>(k)));
        std::vector<pid_t> children;
        for (const std::string& name : names) {
            // All children are started before the first wait, otherwise they would run one after
            // another. They inherit the current directory, so bare names suffice.
            const pid_t pid = ::fork();
            ASSERT_NE(pid, -1);
            // The child must not return into the test. execl replaces it, and if that fails _exit
            // ends it with 127 without running destructors or flushing buffers copied from the
            // parent; the status check below then fails.
            if (pid == 0) {
                const int null = ::open("/dev/null", O_WRONLY);
                ::dup2(null, STDOUT_FILENO);
                ::execl(KORVALA_CLI, KORVALA_CLI, name.c_str(), static_cast<char*>(nullptr));
                ::_exit(127);
            }
            children.push_back(pid);
        }
        for (const pid_t pid : children) {
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        // EXPECT_TRUE on the comparison keeps a mismatch from printing two whole drawings; the
        // file name is enough.
        for (std::size_t k = 0; k < names.size(); ++k)
            EXPECT_TRUE(readBytes(dir / (names[k] + ".dxf")) == single[k]) << names[k];
        // Source, backup and drawing for each of four names make 12 entries; a working folder left
        // behind would raise the count.
        EXPECT_EQ(listFolder(dir.path()).size(), 3 * names.size());
    }
}

TEST(working_files_test, the_console_names_the_line_of_a_sign_alone)
{
    // A sign without digits is tried in each coordinate, with both signs; the first member only
    // labels the trace.
    const std::pair<const char*, const char*> cases[] = {
        {"X", "B2 - 200 3"}, {"X", "B2 + 200 3"}, {"Y", "B2 100 - 3"},
        {"Y", "B2 100 + 3"}, {"Z", "B2 100 200 -"}, {"Z", "B2 100 200 +"},
    };
    for (const auto& [which, line] : cases) {
        SCOPED_TRACE(std::string(which) + ": " + line);
        ScratchDirectory dir;
        // The header and a valid point come first, so the line under test is the third and the
        // message must start with "pts.txt:3".
        const std::string source = "h\r\nB1 1 2 3\r\n" + std::string(line) + "\r\n";
        writeBytes(dir / "pts.txt", source);
        const CliRun r = runInProcess({"pts.txt"});
        EXPECT_EQ(r.status, 1);
        // Compared whole, not by substring, so a second message for the same line would fail the
        // test.
        EXPECT_EQ(r.err, "pts.txt:3: Invalid input: \"" + std::string(line) + "\"\n");
        EXPECT_EQ(readBytes(dir / "pts.txt"), source);
        EXPECT_THAT(listFolder(dir.path()), ElementsAre("pts.txt", "pts.txt.bak"));
    }
}

}  // namespace
}  // namespace korvala
