// The file rules that only Windows enforces: sharing, read-only files,
// drives, and names beyond the ANSI code page.
#include "platform/files.h"
#include "tests/support/files.h"
#include "tests/support/matchers.h"
#include "tests/support/scratch_folder.h"
#include "textio/errors.h"
#include "textio/file_ops.h"
#include "textio/line_list.h"
#include "textio/text_record.h"

#include <filesystem>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <windows.h>

namespace korvala {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::ioError;
using testing::listFolder;
using testing::readBytes;
using testing::ScratchFolder;
using ::testing::ThrowsMessage;

// Another program's handle on a file, opened as it chooses to share it.
class OtherProgram {
public:
    // Windows checks sharing both ways: the access asked for here against what earlier handles
    // share, and the share flags given here against the access those handles already have. A
    // refusal throws nothing, so callers ask opened().
    OtherProgram(const std::string& name, DWORD access, DWORD share)
        : handle_(::CreateFileW(fs::path(testing::pathOf(name)).c_str(), access, share, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr))
    {
    }
    // A temporary gives its handle up at the end of the full expression, so a probe that got in
    // does not hold the file during the next check.
    ~OtherProgram()
    {
        if (opened())
            ::CloseHandle(handle_);
    }
    bool opened() const { return handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};

TEST(windows_files_test, an_open_record_lets_others_read_its_file_and_nothing_more)
{
    ScratchFolder dir;
    const std::string name = dir.write("held.txt", "12345\r\n");
    // Reading has to come first: the writing pass leaves "mine" in the file, while the reading
    // pass expects the original line.
    for (const bool writing : {false, true}) {
        SCOPED_TRACE(writing ? "open for writing" : "open for reading");
        TextRecord held(name);
        if (writing)
            held.createForWriting();
        else
            held.openForReading();

        // A reader that lets the record do what it does gets in.
        EXPECT_TRUE(OtherProgram(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE).opened());
        // Only the access differs from the reader above, so it is the request to write that the
        // record's handle turns away.
        EXPECT_FALSE(OtherProgram(name, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE).opened());

        // Windows itself reports a sharing conflict as error 32; the record is expected to give 5,
        // the same as for a read-only file.
        EXPECT_THAT([&] { TextRecord(name).createForWriting(); }, ioError(5, "Access denied"));
        EXPECT_THAT([&] { TextRecord(name).erase(); }, ioError(5, "Access denied"));
        LineList lines;
        lines.append("other");
        EXPECT_THAT([&] { lines.saveToFile(name); }, ThrowsMessage<EFCreateError>(HasSubstr(name)));
        EXPECT_THAT([&] { copyFileBytes(dir.file("other.txt"), name); }, ::testing::Throws<EInOutError>());

        if (writing)
            held.writeText("mine");
        held.close();
        // After the reading pass the old bytes show that no refused call truncated the file; after
        // the writing pass "mine" shows that the record still worked after the refusals.
        EXPECT_EQ(dir.read("held.txt"), writing ? "mine" : "12345\r\n");
    }
    // No temporary file of the refused saves is left behind.
    EXPECT_THAT(listFolder(dir.path()), ElementsAre("held.txt"));
}

TEST(windows_files_test, a_read_only_file_is_read_but_neither_written_nor_erased)
{
    ScratchFolder dir;
    const std::string name = dir.write("read-only.txt", "A\r\n");
    // Without the attribute the calls below could succeed and change the file, hence the
    // assertion.
    ASSERT_TRUE(::SetFileAttributesW((dir / "read-only.txt").c_str(), FILE_ATTRIBUTE_READONLY));

    // The calls run in the loop, not while the table is built. The copy writes its source at that
    // moment, which is why other.txt is in the folder listing at the end.
    const std::pair<const char*, std::function<void()>> refused[] = {
        {"erase", [&] { TextRecord(name).erase(); }},
        {"create", [&] { TextRecord(name).createForWriting(); }},
        {"copy over it", [&] { copyFileBytes(dir.write("other.txt", "B\r\n"), name); }},
    };
    for (const auto& [what, run] : refused) {
        SCOPED_TRACE(what);
        EXPECT_THAT(run, ioError(5, "Access denied"));
    }
    LineList lines;
    lines.append("B");
    EXPECT_THAT([&] { lines.saveToFile(name); }, ThrowsMessage<EFCreateError>(HasSubstr("\"" + name + "\"")));

    TextRecord reader(name);
    reader.openForReading();
    EXPECT_EQ(reader.readRestOfLine(), "A");
    reader.close();
    EXPECT_EQ(dir.read("read-only.txt"), "A\r\n");
    EXPECT_THAT(listFolder(dir.path()), ElementsAre("other.txt", "read-only.txt"));
}

TEST(windows_files_test, a_save_replaces_a_file_that_others_read_with_full_sharing)
{
    ScratchFolder dir;
    const std::string name = dir.write("drawing.dxf", "old\r\n");
    LineList lines;
    lines.append("new");
    {
        // A viewer that holds the file but lets it be replaced.
        const OtherProgram viewer(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
        ASSERT_TRUE(viewer.opened());
        lines.saveToFile(name);
    }
    EXPECT_EQ(dir.read("drawing.dxf"), "new\r\n");
    {
        // An editor that holds it without letting anything happen to it.
        const OtherProgram editor(name, GENERIC_READ, FILE_SHARE_READ);
        ASSERT_TRUE(editor.opened());
        lines.append("newer");
        EXPECT_THAT([&] { lines.saveToFile(name); }, ThrowsMessage<EFCreateError>(HasSubstr(name)));
    }
    // The list holds two lines by now, so the single one in the file shows that the refused save
    // left the old content whole.
    EXPECT_EQ(dir.read("drawing.dxf"), "new\r\n");
    EXPECT_THAT(listFolder(dir.path()), ElementsAre("drawing.dxf"));
}

TEST(windows_files_test, cyrillic_folders_and_files_work_by_every_operation)
{
    ScratchFolder dir;
    fs::create_directory(dir / "Съёмка");
    const std::string folder = dir.file("Съёмка");
    const std::string points = folder + "\\Пункты.txt";

    TextRecord out(points);
    out.createForWriting();
    out.writeText("Т№1");
    out.endLine();
    out.close();
    EXPECT_THAT(listFolder(dir / "Съёмка"), ElementsAre("Пункты.txt"));

    copyFileBytes(points, folder + "/Копия.txt");
    EXPECT_EQ(readBytes(dir / "Съёмка/Копия.txt"), "Т№1\r\n");
    EXPECT_TRUE(isExistingFile(folder + "/Копия.txt"));
    // In UTF-8 Т takes 2 bytes, № takes 3 and the digit 1, and the line break CR LF adds 2, which
    // makes 8.
    EXPECT_EQ(fileSizeOf(points), 8);

    LineList lines;
    lines.loadFromFile(points);
    EXPECT_EQ(lines.line(0), "Т№1");
    lines.saveToFile(points + ".bak");
    EXPECT_EQ(readBytes(dir / "Съёмка/Пункты.txt.bak"), "Т№1\r\n");

    // One file by any spelling of its name.
    EXPECT_TRUE(platform::isSameFile(points, folder + "/./Пункты.txt"));
    EXPECT_TRUE(platform::isSameFile(points, dir.file("Съёмка/../Съёмка/Пункты.txt")));
    // The copy has the same bytes, so it is the file that is compared, not its content.
    EXPECT_FALSE(platform::isSameFile(points, folder + "/Копия.txt"));

    const std::string own = makePrivateFolder(folder, ".korvala-");
    EXPECT_EQ(platform::folderOf(own + "\\x.txt"), own);
    TextRecord inOwn(own + "\\00.txt");
    inOwn.createForWriting();
    // Closed before the tree is removed, as an open record keeps its file from being erased.
    inOwn.close();
    platform::removeFolderTree(own);
    EXPECT_FALSE(fs::exists(testing::pathOf(own)));

    TextRecord(folder + "/Копия.txt").erase();
    EXPECT_THAT(listFolder(dir / "Съёмка"), ElementsAre("Пункты.txt", "Пункты.txt.bak"));
}

TEST(windows_files_test, the_folder_of_a_name_keeps_drives_and_roots)
{
    // The separator before the last name is dropped unless it belongs to a root: C:\x.txt gives
    // C:\, since C: alone means the current folder of that drive. Slash and backslash count alike,
    // so a/b\x.txt is cut at the last separator, whichever kind it is.
    const std::pair<const char*, const char*> cases[] = {
        {"x.txt", ""},         {"C:x.txt", "C:"},      {"C:\\x.txt", "C:\\"},
        {"C:/x.txt", "C:/"},   {"\\x.txt", "\\"},      {"C:\\Съёмка\\x.txt", "C:\\Съёмка"},
        {"a/b\\x.txt", "a/b"}, {"a\\b/x.txt", "a\\b"},
    };
    for (const auto& [path, folder] : cases) {
        SCOPED_TRACE(path);
        EXPECT_EQ(platform::folderOf(path), folder);
    }
}

}  // namespace
}  // namespace korvala
