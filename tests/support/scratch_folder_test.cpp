/*
 * Checks what a ScratchFolder leaves behind once an inner block has run its destructor: its own
 * tree gone despite a read-only folder, the linked targets outside with their modes unchanged, and
 * the former current directory restored.
 */
#include "tests/support/scratch_folder.h"

#include "tests/support/files.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace korvala::testing {
namespace {

namespace fs = std::filesystem;

mode_t modeOf(const fs::path& path)
{
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    return st.st_mode & 07777;
}

TEST(scratch_folder_test, cleans_up_read_only_folders_without_touching_what_links_reach)
{
    ScratchFolder outside;
    fs::create_directory(outside / "folder");
    writeBytes(outside / "file", "x");
    ::chmod((outside / "file").c_str(), 0600);
    ::chmod((outside / "folder").c_str(), 0700);
    // A copy, since dir no longer exists when the path is checked.
    fs::path kept;
    {
        ScratchFolder dir;
        kept = dir.path();
        fs::create_directories(dir / "sub" / "deep");
        fs::create_symlink(outside / "file", dir / "file-link");
        // This link must be made before sub drops to mode 0500, which lets an ordinary user add
        // nothing inside it.
        fs::create_directory_symlink(outside / "folder", dir / "sub" / "folder-link");
        ::chmod((dir / "sub").c_str(), 0500);
    }
    EXPECT_FALSE(fs::exists(kept));
    EXPECT_EQ(modeOf(outside / "file"), 0600u);
    EXPECT_EQ(modeOf(outside / "folder"), 0700u);
}

TEST(scratch_folder_test, is_the_current_directory_while_it_lives_when_asked)
{
    const fs::path before = fs::current_path();
    {
        ScratchFolder dir{ScratchFolder::Current};
        EXPECT_EQ(fs::current_path(), dir.path());
    }
    EXPECT_EQ(fs::current_path(), before);
}

}  // namespace
}  // namespace korvala::testing
