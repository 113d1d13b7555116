/*
 * Follows an operating system error on its way to the text a user reads: the error and the file
 * name give a run-time code, and the code chooses the message of an EInOutError. One test builds
 * the exception straight from codes; the others go through codeOf, and the mapping tests end by
 * checking one message as well. The mapping tests come in two sets, errno values or Windows error
 * numbers, and the preprocessor picks one.
 */
#include "textio/errors.h"

#include "tests/support/child_process.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/system_errors.h"

#include <cerrno>
#ifdef _WIN32
#include <windows.h>
#endif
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
    // From 0 on, the rows have no text of their own and show their number, padded with zeros to
    // three digits: 7 gives 007, 1005 stays as it is, and -5 gives -005, the sign not counted in
    // the padding.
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
        const EInOutError error(static_cast<RunTimeCode>(c.code));
        EXPECT_EQ(numberOf(error.code()), c.code);
        EXPECT_EQ(error.message(), c.message);
        EXPECT_STREQ(error.what(), c.message);
    }
}

struct SystemErrorCase {
    long error;  // errno, or GetLastError() on Windows
    int code;
};

// The system error is made by hand, so no file operation has to fail for real. The path is what
// lets the mapping tell a missing file from a missing folder or drive.
int codeOf(long error, const std::string& path)
{
    return numberOf(platform::runTimeCodeOf(testing::systemError(error), path));
}

#ifndef _WIN32
TEST(errors_test, maps_system_errors_to_codes)
{
    const std::vector<SystemErrorCase> cases = {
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
        SCOPED_TRACE(c.error);
        EXPECT_EQ(codeOf(c.error, "name.txt"), c.code);
    }
    EXPECT_EQ(EInOutError(platform::runTimeCodeOf(testing::systemError(EIO), "name.txt")).message(),
              "Unknown Run-Time error : 1005");
}

TEST(errors_test, tells_a_missing_file_from_a_missing_folder)
{
    testing::ScratchFolder dir;
    // ENOENT does not say which part of a path is missing, so the parent folder decides: where it
    // exists, as the working folder and the root do here, the code is 2, otherwise 3.
    EXPECT_EQ(codeOf(ENOENT, "missing.txt"), 2);
    EXPECT_EQ(codeOf(ENOENT, dir.file("missing.txt")), 2);
    EXPECT_EQ(codeOf(ENOENT, "/missing.txt"), 2);
    EXPECT_EQ(codeOf(ENOENT, dir.file("no-folder/missing.txt")), 3);
    // A file where a folder should be is no folder.
    const std::string file = dir.write("plain", "x");
    EXPECT_EQ(codeOf(ENOENT, file + "/missing.txt"), 3);
}
#else
// Write-protect, not-ready and general-failure errors are 19, 21 and 31 in Windows and come out
// 131 higher, as 150, 152 and 162.
TEST(errors_test, maps_system_errors_to_codes)
{
    // Windows' own numbers are the codes, but for a few the run-time
    // library has always shown otherwise.
    const std::vector<SystemErrorCase> cases = {
        {ERROR_FILE_NOT_FOUND, 2},       {ERROR_PATH_NOT_FOUND, 3}, {ERROR_TOO_MANY_OPEN_FILES, 4},
        {ERROR_ACCESS_DENIED, 5},        {ERROR_INVALID_HANDLE, 6}, {ERROR_INVALID_DRIVE, 15},
        {ERROR_SHARING_VIOLATION, 5},    {ERROR_ALREADY_EXISTS, 5}, {ERROR_DIR_NOT_EMPTY, 5},
        {ERROR_FILENAME_EXCED_RANGE, 3}, {ERROR_DISK_FULL, 101},    {ERROR_HANDLE_DISK_FULL, 101},
        {ERROR_WRITE_PROTECT, 150},      {ERROR_NOT_READY, 152},    {ERROR_GEN_FAILURE, 162},
        {ERROR_INVALID_PARAMETER, 87},   {ERROR_INVALID_NAME, 123},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(codeOf(c.error, "name.txt"), c.code);
    }
    EXPECT_EQ(EInOutError(platform::runTimeCodeOf(testing::systemError(ERROR_INVALID_PARAMETER), "name.txt")).message(),
              "Unknown Run-Time error : 087");
}

TEST(errors_test, tells_a_missing_folder_from_a_missing_drive)
{
    testing::ScratchFolder dir;
    EXPECT_EQ(codeOf(ERROR_PATH_NOT_FOUND, dir.file("no-folder/missing.txt")), 3);
    EXPECT_EQ(codeOf(ERROR_PATH_NOT_FOUND, "C:\\no-folder\\missing.txt"), 3);
    // Holds only on a machine without a drive Q. Neither the Cyrillic rest of the path, nor a
    // small drive letter, nor forward slashes may hide the missing drive.
    EXPECT_EQ(codeOf(ERROR_PATH_NOT_FOUND, "Q:\\Съёмка\\Пункты.txt"), 15);
    EXPECT_EQ(codeOf(ERROR_PATH_NOT_FOUND, "q:/points.txt"), 15);
}
#endif

}  // namespace
}  // namespace korvala
