#include "textio/errors.h"

#include "tests/support/child_process.h"
#include "tests/support/scratch_folder.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace korvala {
namespace {

struct MessageCase {
    int code;
    const char* message;
};

TEST(errors_test, carries_the_fixed_message_of_each_code)
{
    const std::vector<MessageCase> cases = {
        {2, "File not found"},
        {3, "Invalid filename"},
        {4, "Too many open files"},
        {5, "Access denied"},
        {6, "Invalid file handle"},
        {15, "Invalid drive specified"},
        {100, "Read past end of file"},
        {101, "Disk Full"},
        {102, "File not assigned"},
        {103, "File not open"},
        {104, "File not open for input"},
        {105, "File not open for output"},
        {106, "Invalid input"},
        {0, "Unknown Run-Time error : 000"},
        {1, "Unknown Run-Time error : 001"},
        {7, "Unknown Run-Time error : 007"},
        {87, "Unknown Run-Time error : 087"},
        {107, "Unknown Run-Time error : 107"},
        {1005, "Unknown Run-Time error : 1005"},
        {-5, "Unknown Run-Time error : -005"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const EInOutError error(c.code);
        EXPECT_EQ(error.code(), c.code);
        EXPECT_EQ(error.message(), c.message);
        EXPECT_STREQ(error.what(), c.message);
    }
}

struct ErrnoCase {
    int err;
    int code;
};

TEST(errors_test, maps_system_errors_to_codes)
{
    const std::vector<ErrnoCase> cases = {
        {ENOTDIR, 3},
        {ENAMETOOLONG, 3},
        {EMFILE, 4},
        {ENFILE, 4},
        {EACCES, 5},
        {EPERM, 5},
        {EROFS, 5},
        {EISDIR, 5},
        {ETXTBSY, 5},
        {EBADF, 6},
        {ENOSPC, 101},
        {EDQUOT, 101},
        {EFBIG, 101},
        {EINVAL, 22},
        {EEXIST, 17},
        // errno values that equal codes of the table must not take their
        // messages: EIO is 5, ENXIO 6, ENOTBLK 15.
        {EIO, 1005},
        {ENXIO, 1006},
        {ENOTBLK, 1015},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.err);
        EXPECT_EQ(ioCodeFromErrno(c.err, "name.txt"), c.code);
    }
    EXPECT_EQ(EInOutError(ioCodeFromErrno(EIO, "name.txt")).message(), "Unknown Run-Time error : 1005");
}

TEST(errors_test, tells_a_missing_file_from_a_missing_folder)
{
    testing::ScratchFolder dir;
    EXPECT_EQ(ioCodeFromErrno(ENOENT, "missing.txt"), 2);
    EXPECT_EQ(ioCodeFromErrno(ENOENT, dir.file("missing.txt")), 2);
    EXPECT_EQ(ioCodeFromErrno(ENOENT, "/missing.txt"), 2);
    EXPECT_EQ(ioCodeFromErrno(ENOENT, dir.file("no-folder/missing.txt")), 3);
    // A file where a folder should be is no folder.
    const std::string file = dir.write("plain", "x");
    EXPECT_EQ(ioCodeFromErrno(ENOENT, file + "/missing.txt"), 3);
}

}  // namespace
}  // namespace korvala
