// Replacing a file's contents so that a failure never leaves it half
// written: the target's permission bits, owner and links are kept, every
// failure leaves it as it was and no temporary file behind.
#include "textio/file_replace.h"

#include "platform/replacement.h"
#include "tests/support/child_process.h"
#include "tests/support/files.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/system_errors.h"
#include "textio/errors.h"

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace korvala {
namespace {

namespace fs = std::filesystem;
using korvala::testing::ChildUser;
using korvala::testing::describeThrown;
using korvala::testing::listFolder;
using korvala::testing::readBytes;
#ifndef _WIN32
using korvala::testing::runInChild;
#endif
using korvala::testing::ScratchFolder;
using korvala::testing::writeBytes;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StrEq;
using ::testing::ThrowsMessage;

#ifndef _WIN32
// The simplest writer: all bytes in one write, with whatever replaceFileContents throws passing on
// to the caller.
void save(const std::string& fileName, const std::string& bytes)
{
    replaceFileContents(fileName, [&](OutputBuffer& out) { out.write(bytes); });
}

// The system's own wording comes from describeError, so the expectation does not depend on how a
// platform phrases an errno.
std::string createMessage(const std::string& name, int err)
{
    return "Unable to create file \"" + name + "\": " + platform::describeError(testing::systemError(err));
}

// Temporary files a save may have left beside its target.
std::vector<std::string> leftovers(const fs::path& folder)
{
    std::vector<std::string> found;
    for (const auto& name : listFolder(folder))
        if (name.find(".korvala-") != std::string::npos)
            found.push_back(name);
    return found;
}

TEST(file_replace_test, fails_to_save_where_no_file_can_be_made)
{
    // Current makes the scratch folder the working folder, so the relative names below resolve
    // inside it, and the messages must repeat them exactly as given.
    ScratchFolder dir{ScratchFolder::Current};
    fs::create_directory(dir / "folder");
    struct Case {
        std::string name;
        int err;
    };
    const Case cases[] = {
        {"no-such-folder/out.txt", ENOENT},
        {"folder", EISDIR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THAT([&] { save(c.name, "A\r\n"); }, ThrowsMessage<EFCreateError>(StrEq(createMessage(c.name, c.err))));
    }
    // Listing both folders shows that the missing parent was not created and that no temporary
    // file stayed beside the target or inside "folder".
    EXPECT_THAT(listFolder(dir.path()), ElementsAre("folder"));
    EXPECT_THAT(listFolder(dir / "folder"), IsEmpty());
}

// As nobody: root ignores permission bits.
TEST(file_replace_test, fails_to_save_where_it_may_not_write_and_leaves_all_alone)
{
    struct Case {
        const char* what;
        const char* file;  // in "locked"
        bool readOnlyFile;
        bool readOnlyFolder;
    };
    // A rename asks for rights on the folder, not on the file it replaces, so in the first case a
    // rename alone would succeed. The save has to respect the file's own bits as well.
    const Case cases[] = {
        {"over a read-only file", "old.txt", true, false},
        // Even a file we may write cannot be replaced in a folder we may not.
        {"over a file in a read-only folder", "old.txt", false, true},
        {"as a new file in a read-only folder", "new.txt", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder dir;
        fs::create_directory(dir / "locked");
        const fs::path old = dir / "locked" / "old.txt";
        writeBytes(old, "old content\r\n");
        const auto readable = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
        const auto everyone = fs::perms::owner_all | fs::perms::group_all | fs::perms::others_all;
        fs::permissions(old, c.readOnlyFile ? readable : everyone);
        // Others may list and enter the read-only folder but create nothing in it. The owner keeps
        // all rights, so the test can still read the folder and remove it.
        fs::permissions(dir / "locked", c.readOnlyFolder ? readable | fs::perms::owner_all | fs::perms::group_exec
                                                               | fs::perms::others_exec
                                                         : everyone);
        const std::string name = (dir / "locked" / c.file).string();
        // The exception is thrown in another process, so it comes back as a description of its
        // type and message, not as an object that could be matched.
        const auto result = runInChild([&] { save(name, "new\r\n"); });
        EXPECT_EQ(result.describe(), describeThrown("EFCreateError", createMessage(name, EACCES)));
        EXPECT_EQ(readBytes(old), "old content\r\n");
        EXPECT_THAT(listFolder(dir / "locked"), ElementsAre("old.txt"));
    }
}

TEST(file_replace_test, fails_with_a_write_error_when_the_disk_fills_and_keeps_the_old_file)
{
    struct Case {
        const char* what;
        bool throughLink;  // old.txt is a link to /dev/full
    };
    // The size limit makes a write fail with EFBIG, /dev/full with ENOSPC. Both must end in the
    // same EWriteError, whose text names neither file nor cause.
    for (const Case c : {Case{"file size limit", false}, Case{"full device", true}}) {
        SCOPED_TRACE(c.what);
        ScratchFolder dir{ScratchFolder::Current};
        if (c.throughLink)
            fs::create_symlink("/dev/full", dir / "old.txt");
        else
            writeBytes(dir / "old.txt", "old content\r\n");
        // A child process, because the limit and the ignored signal would otherwise stay in force
        // for the rest of the test program.
        const auto result = runInChild(
            [&] {
                // Crossing the limit raises SIGXFSZ, which ends the process by default. Once it is
                // ignored, the write returns an error that the save can report.
                std::signal(SIGXFSZ, SIG_IGN);
                // 64 KiB against the 1,200,000 bytes written below, so the limit is reached long
                // before the end.
                const rlimit limit{64 * 1024, 64 * 1024};
                if (!c.throughLink && ::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                    throw std::runtime_error("setrlimit failed");
                save("old.txt", std::string(1200000, 'x'));
            },
            ChildUser::Same);
        EXPECT_EQ(result.describe(), describeThrown("EWriteError", "Stream write error"));
        if (c.throughLink)
            EXPECT_TRUE(fs::is_symlink(dir / "old.txt"));
        else
            EXPECT_EQ(readBytes(dir / "old.txt"), "old content\r\n");
        EXPECT_THAT(leftovers(dir.path()), IsEmpty());
    }
}

TEST(file_replace_test, keeps_permission_bits_and_owner_of_a_replaced_file)
{
    ScratchFolder dir{ScratchFolder::Current};
    // On Linux a change of owner or a write can clear the set-ID bits, so the order in which a
    // save sets owner and mode matters here. Each mode lets the owner write, or without root the
    // next round's writeBytes could not open the file.
    const fs::perms modes[] = {
        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
        fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read | fs::perms::others_write,
        fs::perms::owner_all | fs::perms::group_exec,
        // The special bits too: a shared folder's files may carry them.
        fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::set_gid,
        fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read | fs::perms::sticky_bit,
        fs::perms::owner_all | fs::perms::set_uid,
    };
    for (const fs::perms mode : modes) {
        SCOPED_TRACE(static_cast<int>(mode));
        writeBytes(dir / "old.txt", "old\r\n");
        fs::permissions(dir / "old.txt", mode);
        save("old.txt", "new\r\n");
        EXPECT_EQ(readBytes(dir / "old.txt"), "new\r\n");
        EXPECT_EQ(fs::status(dir / "old.txt").permissions(), mode);
    }
    // Only root may give a file to another user, so the owner is checked only when the tests run
    // as root.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown((dir / "old.txt").c_str(), korvala::testing::NobodyId, korvala::testing::NobodyId), 0);
        save("old.txt", "new\r\n");
        struct stat st;
        ASSERT_EQ(::stat((dir / "old.txt").c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, korvala::testing::NobodyId);
        EXPECT_EQ(st.st_gid, korvala::testing::NobodyId);
    }
}

TEST(file_replace_test, gives_a_new_file_the_permissions_of_a_plain_create)
{
    ScratchFolder dir{ScratchFolder::Current};
    for (const mode_t mask : {mode_t{022}, mode_t{027}, mode_t{0}}) {
        SCOPED_TRACE(mask);
        // The mask belongs to the whole process, so the old one is put back right after the save.
        const mode_t previous = ::umask(mask);
        save("new.txt", "new\r\n");
        ::umask(previous);
        // A plain create asks for 0666 less the mask: 022 gives 0644, 027 gives 0640 and 0 gives
        // 0666. The 0600 that mkstemp gives a temporary file would fail here.
        EXPECT_EQ(static_cast<mode_t>(fs::status(dir / "new.txt").permissions()), 0666 & ~mask);
        // Without this the next round would replace an existing file and keep its bits instead of
        // creating one.
        fs::remove(dir / "new.txt");
    }
}

TEST(file_replace_test, replaces_the_file_a_symbolic_link_points_to)
{
    ScratchFolder dir{ScratchFolder::Current};
    fs::create_directory(dir / "real");
    fs::create_directory(dir / "links");
    writeBytes(dir / "real" / "pts.txt", "old\r\n");
    // A relative link is resolved from the folder it stands in, not from the working folder, hence
    // the "../real". "chain.txt" reaches the same file through a second link, and "dangling.txt"
    // names a file that does not exist yet.
    fs::create_symlink("../real/pts.txt", dir / "links" / "pts.txt");
    fs::create_symlink("pts.txt", dir / "links" / "chain.txt");
    fs::create_symlink("../real/new.txt", dir / "links" / "dangling.txt");

    for (const char* link : {"links/pts.txt", "links/chain.txt", "links/dangling.txt"}) {
        SCOPED_TRACE(link);
        save(link, "new\r\n");
        // A rename onto the link's own name would turn the link into a plain file, so the save has
        // to find the final target first.
        EXPECT_TRUE(fs::is_symlink(dir / link));
        EXPECT_EQ(readBytes(dir / link), "new\r\n");
    }
    EXPECT_THAT(listFolder(dir / "real"), ElementsAre("new.txt", "pts.txt"));
    EXPECT_THAT(listFolder(dir / "links"), ElementsAre("chain.txt", "dangling.txt", "pts.txt"));
}

#endif

TEST(file_replace_test, leaves_the_target_alone_when_the_writer_fails)
{
    ScratchFolder dir{ScratchFolder::Current};
    writeBytes(dir / "old.txt", "old\r\n");
    EXPECT_THROW(replaceFileContents("old.txt",
                                     [](OutputBuffer& out) {
                                         // After 3 MiB, part of the output may already be on the
                                         // disk under a temporary name. It has to vanish, and the
                                         // writer's own exception has to reach the caller.
                                         out.write(std::string(3 << 20, 'x'));
                                         throw std::runtime_error("no more points");
                                     }),
                 std::runtime_error);
    EXPECT_EQ(readBytes(dir / "old.txt"), "old\r\n");
    EXPECT_THAT(listFolder(dir.path()), ElementsAre("old.txt"));
}

// Each step of a commit failing on the disk, as a failing drive or a full
// quota shows it: before the rename the old content stays, and only the
// folder's flush comes after the new content took its place.
TEST(file_replace_test, a_failing_flush_close_or_rename_fails_the_save_and_keeps_the_old_file)
{
    struct Case {
        const char* name;
        platform::SaveStep step;
        bool newContentInPlace;
        bool createError;  // EFCreateError rather than EWriteError
    };
    // A failed rename is reported like a file that cannot be created, with its name and the
    // system's text; the other steps give the bare write error.
    const Case cases[] = {
        {"flush of the file", platform::SaveStep::FlushFile, false, false},
        {"close of the file", platform::SaveStep::CloseFile, false, false},
        {"rename into place", platform::SaveStep::PutInPlace, false, true},
        {"flush of the folder", platform::SaveStep::FlushFolder, true, false},
    };
    ScratchFolder dir{ScratchFolder::Current};
    const platform::SystemError ioError = testing::systemError(EIO);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(dir / "old.txt", "old\r\n");
        // This arms one fault for the next save, so it must stand directly before the save that is
        // to fail; any save in between would use it up.
        platform::failNextSaveStep(c.step, ioError);
        const auto saveNew = [] {
            replaceFileContents("old.txt", [](OutputBuffer& out) { out.write(std::string(3 << 20, 'n')); });
        };
        if (c.createError)
            EXPECT_THAT(saveNew, ThrowsMessage<EFCreateError>(
                                     StrEq("Unable to create file \"old.txt\": " + platform::describeError(ioError))));
        else
            EXPECT_THAT(saveNew, ThrowsMessage<EWriteError>(StrEq("Stream write error")));
        // After a failed folder flush the caller sees an error although the new content is in
        // place, so an EWriteError does not prove that the old content is still there.
        EXPECT_EQ(readBytes(dir / "old.txt"), c.newContentInPlace ? std::string(3 << 20, 'n') : "old\r\n");
        EXPECT_THAT(listFolder(dir.path()), ElementsAre("old.txt"));
        // The fault was used up: the next save succeeds.
        replaceFileContents("old.txt", [](OutputBuffer& out) { out.write("again\r\n"); });
        EXPECT_EQ(readBytes(dir / "old.txt"), "again\r\n");
    }
}

TEST(file_replace_test, writes_everything_given_through_reserve_write_and_single_bytes)
{
    ScratchFolder dir{ScratchFolder::Current};
    std::string expected;
    replaceFileContents("out.bin", [&](OutputBuffer& out) {
        // Each round adds 4 to 9 bytes, "7;<>" or "299999;<>", so the end of the buffer can fall
        // inside any of the three ways of writing.
        for (int i = 0; i < 300000; ++i) {
            const std::string piece = std::to_string(i);
            out.write(piece);
            out.write(';');
            // Room for 8 bytes is asked for and 2 are committed: only those two become output, and
            // the next write follows directly after them.
            char* room = out.reserve(8);
            room[0] = '<';
            room[1] = '>';
            out.commit(2);
            expected += piece + ";<>";
        }
        // One write of 5 MiB, about twice what the loop wrote in total, so a single piece may be
        // larger than the buffer.
        out.write(std::string(5 << 20, 'z'));
        expected += std::string(5 << 20, 'z');
    });
    // Compared inside EXPECT_TRUE, so that a mismatch does not print megabytes of text.
    EXPECT_TRUE(readBytes(dir / "out.bin") == expected);
}

}  // namespace
}  // namespace korvala
