/*
 * Checks the removal of private folders that killed runs left behind, using folders built by hand,
 * real locks and, outside Windows, a forked process that holds one. A folder may go only if its
 * name has the private form, it is a real folder and not a link, and its lock file can be locked;
 * without a lock file its age decides. The tests build such folders, call removeAbandonedFolders
 * and compare what is left. Most of them are about what must stay, since a wrong removal would
 * destroy files of a live run or of the user.
 */
#include "platform/files.h"
#include "platform/folder_lock.h"
#include "tests/support/files.h"
#include "tests/support/scratch_folder.h"

#include <chrono>
#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace korvala {
namespace {

namespace fs = std::filesystem;
using korvala::testing::fileExists;
using korvala::testing::listFolder;
using korvala::testing::readBytes;
using korvala::testing::ScratchFolder;
using korvala::testing::textOf;
using korvala::testing::writeBytes;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A private name is this followed by exactly six letters or digits.
constexpr const char* Prefix = ".korvala-";

// A folder as a run leaves it when killed: working files and a lock file
// that nobody holds.
void makeDeadFolder(const fs::path& folder)
{
    // The folder is brand new, yet counts as dead at once: where a free lock file exists, age
    // plays no part.
    fs::create_directory(folder);
    writeBytes(folder / "Plinta_vsp_In.txt", "     1\r\n");
    writeBytes(folder / platform::FolderLock::FileName, "");
}

// Moves the folder's time of last change into the past. Call it after the last file is put in,
// because adding an entry sets that time to now again.
void setLastChange(const fs::path& path, std::chrono::seconds ago)
{
#ifdef _WIN32
    // The run-time library's utime opens no folder.
    const HANDLE folder = ::CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    // A failed assertion leaves only this helper; the calling test goes on.
    ASSERT_NE(folder, INVALID_HANDLE_VALUE);
    FILETIME now;
    ::GetSystemTimeAsFileTime(&now);
    // FILETIME holds its 64 bits in two halves; joined in one number they can be subtracted with
    // the borrow carried over.
    ULARGE_INTEGER ticks{{now.dwLowDateTime, now.dwHighDateTime}};
    // The unit is 100 nanoseconds, so a second has 10,000,000 of them and 70 seconds are
    // 700,000,000.
    ticks.QuadPart -= static_cast<unsigned long long>(ago.count()) * 10000000;
    const FILETIME then{ticks.LowPart, ticks.HighPart};
    // The two null pointers leave the times of creation and last access as they are.
    EXPECT_TRUE(::SetFileTime(folder, nullptr, nullptr, &then));
    ::CloseHandle(folder);
#else
    fs::last_write_time(path, fs::file_time_type::clock::now() - ago);
#endif
}

TEST(abandoned_folders_test, a_folder_whose_lock_is_held_is_left_alone_and_removed_once_let_go)
{
    const ScratchFolder dir;
    const std::string parent = textOf(dir.path());
    std::string folder;
    // A true result stands for an error here and for hold() below, hence ASSERT_FALSE. The path
    // made comes back in `folder`.
    ASSERT_FALSE(platform::makeUniqueFolder(parent, Prefix, folder));
    platform::FolderLock lock;
    ASSERT_FALSE(lock.hold(folder));
    writeBytes(testing::pathOf(folder) / "00.txt", "working");

    // Runs in the same process that holds the lock, so the lock must also count against its own
    // process.
    platform::removeAbandonedFolders(parent, Prefix);
    ASSERT_TRUE(fileExists(testing::pathOf(folder)));
    // Not even the contents may be touched while the lock is held.
    EXPECT_THAT(listFolder(testing::pathOf(folder)), ElementsAre("00.txt", "lock"));

    lock.release();
    platform::removeAbandonedFolders(parent, Prefix);
    EXPECT_THAT(listFolder(dir.path()), IsEmpty());
}

TEST(abandoned_folders_test, only_folders_named_as_private_ones_are_removed)
{
    const ScratchFolder dir;
    // Name and whether it goes. The refused ones miss the form by one thing each: "notmine" has
    // seven characters, "abc12" five, "abc_12" six but one is no letter or digit, and ".KORVALA-"
    // differs in case.
    const std::pair<const char*, bool> cases[] = {
        {".korvala-Ab3xY9", true},  {".korvala-000000", true},  {".korvala-notmine", false},
        {".korvala-abc12", false},  {".korvala-abc_12", false}, {".korvala-abc 12", false},
        {"korvala-abc123", false},  {".KORVALA-abc123", false}, {".korvala-abc123.bak", false},
        {"..korvala-abc12", false}, {".korvala-ab.123", false},
    };
    // All get the same dead contents, so the name alone decides.
    for (const auto& [name, removed] : cases)
        makeDeadFolder(dir / name);
    // A file of that name is no folder of ours either.
    writeBytes(dir / ".korvala-file12", "user's");

    platform::removeAbandonedFolders(textOf(dir.path()), Prefix);
    for (const auto& [name, removed] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(fileExists(dir / name), !removed);
        if (!removed) {
            // A folder that stays must also stay complete, not be emptied and left.
            EXPECT_THAT(listFolder(dir / name), ElementsAre("Plinta_vsp_In.txt", "lock"));
        }
    }
    EXPECT_EQ(readBytes(dir / ".korvala-file12"), "user's");
}

TEST(abandoned_folders_test, a_folder_without_a_lock_file_is_removed_only_when_unchanged_for_a_minute)
{
    const ScratchFolder dir;
    // Fresh: a run may be between making it and putting its lock in.
    fs::create_directory(dir / ".korvala-fresh1");
    // Not the lock file's final name, so the folder still counts as having none.
    writeBytes(dir / ".korvala-fresh1" / "lock.new", "");
    // Left by a run killed in that moment, or by a run before folders had
    // locks.
    fs::create_directory(dir / ".korvala-stale1");
    writeBytes(dir / ".korvala-stale1" / "ob.bak", "x");
    // Ten seconds past the minute, so the result does not hang on rounding or on a slow run.
    setLastChange(dir / ".korvala-stale1", std::chrono::seconds(70));

    platform::removeAbandonedFolders(textOf(dir.path()), Prefix);
    EXPECT_THAT(listFolder(dir.path()), ElementsAre(".korvala-fresh1"));

    // The same folder goes once it is old, which shows that only its age had kept it.
    setLastChange(dir / ".korvala-fresh1", std::chrono::seconds(70));
    platform::removeAbandonedFolders(textOf(dir.path()), Prefix);
    EXPECT_THAT(listFolder(dir.path()), IsEmpty());
}

TEST(abandoned_folders_test, the_current_directory_is_searched_for_an_empty_parent)
{
    const ScratchFolder dir{ScratchFolder::Current};
    makeDeadFolder(dir / ".korvala-here12");
    fs::create_directory(dir / "sub");
    // Dead and properly named, so only its depth can keep it from being removed.
    makeDeadFolder(dir / "sub" / ".korvala-below1");

    platform::removeAbandonedFolders("", Prefix);
    EXPECT_THAT(listFolder(dir.path()), ElementsAre("sub"));
    // Only the folder itself, not those below it.
    EXPECT_THAT(listFolder(dir / "sub"), ElementsAre(".korvala-below1"));
}

#ifndef _WIN32
TEST(abandoned_folders_test, a_folder_locked_by_a_live_process_stays_until_that_process_is_killed)
{
    const ScratchFolder dir;
    const std::string parent = textOf(dir.path());
    std::string folder;
    ASSERT_FALSE(platform::makeUniqueFolder(parent, Prefix, folder));
    // The child reports through this pipe once it has tried the lock. Without it the search below
    // could run before the lock is taken.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    ASSERT_NE(holder, -1);
    // The child never leaves this block, so it cannot run the rest of the test a second time. It
    // keeps the lock until the signal ends it.
    if (holder == 0) {
        platform::FolderLock lock;
        const char answer = !lock.hold(folder) ? 'y' : 'n';
        (void)::write(ready[1], &answer, 1);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char answer = 0;
    // Waits for the child's answer. The parent has closed its own writing end, so if the child
    // dies early the read returns 0 instead of waiting for good.
    ASSERT_EQ(::read(ready[0], &answer, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(answer, 'y');

    platform::removeAbandonedFolders(parent, Prefix);
    EXPECT_TRUE(fileExists(testing::pathOf(folder)));

    ::kill(holder, SIGKILL);
    int status = 0;
    // kill only sends the signal; the lock is sure to be gone once the process has ended, so wait
    // for that before searching again.
    ASSERT_EQ(::waitpid(holder, &status, 0), holder);
    platform::removeAbandonedFolders(parent, Prefix);
    EXPECT_THAT(listFolder(dir.path()), IsEmpty());
}

TEST(abandoned_folders_test, removing_a_dead_folder_never_follows_a_link_out_of_it)
{
    const ScratchFolder dir;
    fs::create_directory(dir / "user");
    writeBytes(dir / "user" / "survey.txt", "keep");
    // Would itself be removed if it lay in the searched folder, so following a link to it would be
    // noticed.
    makeDeadFolder(dir / "user" / ".korvala-linked");
    makeDeadFolder(dir / ".korvala-dead12");
    fs::create_directory(dir / ".korvala-dead12" / "inner");
    // One link to a folder a level down and one to a file directly inside, so both the descent and
    // the plain removal are tried.
    fs::create_directory_symlink(dir / "user", dir / ".korvala-dead12" / "inner" / "to-user");
    fs::create_symlink(dir / "user" / "survey.txt", dir / ".korvala-dead12" / "survey-link");
    // A link named like a private folder is no folder of ours.
    fs::create_directory_symlink(dir / "user" / ".korvala-linked", dir / ".korvala-link12");

    platform::removeAbandonedFolders(textOf(dir.path()), Prefix);
    // The dead folder is gone with its links, while the link with a private name is left as it
    // was.
    EXPECT_THAT(listFolder(dir.path()), ElementsAre(".korvala-link12", "user"));
    EXPECT_THAT(listFolder(dir / "user"), ElementsAre(".korvala-linked", "survey.txt"));
    EXPECT_EQ(readBytes(dir / "user" / "survey.txt"), "keep");
    EXPECT_THAT(listFolder(dir / "user" / ".korvala-linked"), ElementsAre("Plinta_vsp_In.txt", "lock"));
}

TEST(abandoned_folders_test, a_lock_file_that_is_no_plain_file_keeps_its_folder)
{
    const ScratchFolder dir;
    fs::create_directory(dir / ".korvala-fifo12");
    // Opening a pipe for reading would wait for a writer.
    ASSERT_EQ(::mkfifo(textOf(dir / ".korvala-fifo12" / "lock").c_str(), 0600), 0);
    fs::create_directory(dir / ".korvala-link12");
    writeBytes(dir / "free", "");
    // The target could be locked by anyone, so a search that followed the link would take the
    // folder for an abandoned one.
    fs::create_symlink(dir / "free", dir / ".korvala-link12" / "lock");

    platform::removeAbandonedFolders(textOf(dir.path()), Prefix);
    EXPECT_THAT(listFolder(dir.path()), ElementsAre(".korvala-fifo12", ".korvala-link12", "free"));
}
#endif

}  // namespace
}  // namespace korvala
