// Cyrillic point names from the source point file to the drawing, in every
// encoding a point file comes in: "Упорядочить", then "Сохранить в *.dxf".
#include "commands/commands.h"
#include "points/file_names.h"
#include "tests/support/encodings.h"
#include "tests/support/files.h"
#include "tests/support/recording_window.h"
#include "tests/support/sample_points.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

namespace korvala {
namespace {

using korvala::testing::linesOf;
using korvala::testing::readBytes;
using korvala::testing::RecordingWindow;
using korvala::testing::ScratchFolder;
using korvala::testing::utf16File;
using korvala::testing::Utf8Mark;
using korvala::testing::writeBytes;

// clang-format off
// The same text as UTF-8 ("" FOUR_POINTS) and as UTF-16 (u"" FOUR_POINTS),
// both encoded by the compiler. A name with Ω, which Windows-1251 lacks.
#define FOUR_POINTS                                  \
    "4\r\n"                                          \
    "  Пкт1 116392.604   -3861.314 218.761\r\n"      \
    "Рп№5\t117656.262 -3933.068 217.119\r\n"         \
    "ΩN 117954.046 -3081.364 217.107\r\n"            \
    "\r\n"                                           \
    "   pp1111 117374.396   -3271.661 217.114\r\n"

#define FOUR_POINTS_WORKING                          \
    "     4\r\n"                                     \
    "    Пкт1 116392.604   -3861.314 218.761\r\n"    \
    "    Рп№5 117656.262   -3933.068 217.119\r\n"    \
    "      ΩN 117954.046   -3081.364 217.107\r\n"    \
    "  pp1111 117374.396   -3271.661 217.114\r\n"

// The Windows-1251 twin; a file in that code page can only name Ω by the
// drawing's own escape.
const std::string FourPoints1251 =
    "4\r\n"
    "  \xCF\xEA\xF2" "1 116392.604   -3861.314 218.761\r\n"
    "\xD0\xEF\xB9" "5\t117656.262 -3933.068 217.119\r\n"
    "\\U+03A9N 117954.046 -3081.364 217.107\r\n"
    "\r\n"
    "   pp1111 117374.396   -3271.661 217.114\r\n";

const std::string FourPointsWorking1251 =
    "     4\r\n"
    "    \xCF\xEA\xF2" "1 116392.604   -3861.314 218.761\r\n"
    "    \xD0\xEF\xB9" "5 117656.262   -3933.068 217.119\r\n"
    "\\U+03A9N 117954.046   -3081.364 217.107\r\n"
    "  pp1111 117374.396   -3271.661 217.114\r\n";
// clang-format on

// The text value of the name text of point k of n (lines as in the layout:
// preamble, n references, then the name texts).
std::string nameText(const std::vector<std::string>& drawing, std::size_t k, std::size_t n)
{
    return drawing.at(151 + 14 * n + 16 * k + 14);
}

class cyrillic_names_test : public ::testing::Test {
protected:
    ScratchFolder dir{ScratchFolder::Current};
    RecordingWindow window;
    std::string workingFile;

    std::string source() const { return (dir / "pts.txt").string(); }

    // Writes the source, normalises it (keeping the working file, which the
    // export removes) and exports it; gives the drawing's bytes.
    std::string normaliseAndExport(const std::string& sourceBytes)
    {
        writeBytes(source(), sourceBytes);
        window.sourceName = source();
        window.enabled[0] = window.enabled[1] = true;
        normalise(window);
        workingFile = readBytes(dir / file_names::WorkingPoints);
        exportDrawing(window);
        return readBytes(source() + ".dxf");
    }
};

TEST_F(cyrillic_names_test, every_encoding_of_a_point_file_gives_the_same_drawing_and_keeps_its_own)
{
    struct Case {
        const char* encoding;
        std::string source;
        std::string working;
        std::string savedSource;  // the working list in the source's encoding
    };
    const Case cases[] = {
        {"Windows-1251", FourPoints1251, FourPointsWorking1251, FourPointsWorking1251},
        {"UTF-8", FOUR_POINTS, FOUR_POINTS_WORKING, FOUR_POINTS_WORKING},
        {"UTF-8 with mark", Utf8Mark + FOUR_POINTS, FOUR_POINTS_WORKING, Utf8Mark + FOUR_POINTS_WORKING},
        {"UTF-16 LE", utf16File(u"" FOUR_POINTS, false), FOUR_POINTS_WORKING,
         utf16File(u"" FOUR_POINTS_WORKING, false)},
        {"UTF-16 BE", utf16File(u"" FOUR_POINTS, true), FOUR_POINTS_WORKING, utf16File(u"" FOUR_POINTS_WORKING, true)},
    };
    std::string firstDrawing;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.encoding);
        window = RecordingWindow();
        const std::string drawing = normaliseAndExport(c.source);

        EXPECT_EQ(workingFile, c.working);
        EXPECT_EQ(readBytes(source() + ".bak"), c.source);
        EXPECT_EQ(readBytes(source()), c.savedSource);
        const std::vector<std::string> lines = linesOf(drawing);
        ASSERT_EQ(lines.size(), 154u + 46u * 4u);
        EXPECT_EQ(nameText(lines, 0, 4), " \xCF\xEA\xF2"
                                         "1");
        EXPECT_EQ(nameText(lines, 1, 4), " \xD0\xEF\xB9"
                                         "5");
        EXPECT_EQ(nameText(lines, 2, 4), " \\U+03A9N");
        EXPECT_EQ(nameText(lines, 3, 4), " pp1111");
        if (firstDrawing.empty())
            firstDrawing = drawing;
        EXPECT_TRUE(drawing == firstDrawing);
    }
}

// Eight letters in every encoding: bytes of Windows-1251, characters of
// UTF-8 and UTF-16, as an editor lines them up.
TEST_F(cyrillic_names_test, names_keep_eight_letters_in_every_encoding_up_to_the_drawing)
{
    struct Case {
        const char* what;
        std::string source;
        std::string nameField;  // the name field: the first 8 letters of the working point line
        std::string drawingText;
    };
    const Case cases[] = {
        // clang-format off
        {"Windows-1251 Пункт1", "1\r\n\xCF\xF3\xED\xEA\xF2" "1 1 2 3\r\n", "  \xCF\xF3\xED\xEA\xF2" "1",
         " \xCF\xF3\xED\xEA\xF2" "1"},
        {"Windows-1251 Репер№5", "1\r\n\xD0\xE5\xEF\xE5\xF0\xB9" "5 1 2 3\r\n", " \xD0\xE5\xEF\xE5\xF0\xB9" "5",
         " \xD0\xE5\xEF\xE5\xF0\xB9" "5"},
        {"Windows-1251 ПунктА123 keeps 8 letters", "1\r\n\xCF\xF3\xED\xEA\xF2\xC0" "123 1 2 3\r\n",
         "\xCF\xF3\xED\xEA\xF2\xC0" "12", " \xCF\xF3\xED\xEA\xF2\xC0" "12"},
        {"UTF-8 ПунктА1 whole", "1\r\nПунктА1 1 2 3\r\n", " ПунктА1", " \xCF\xF3\xED\xEA\xF2\xC0" "1"},
        {"UTF-8 Репер№5 whole", "1\r\nРепер№5 1 2 3\r\n", " Репер№5", " \xD0\xE5\xEF\xE5\xF0\xB9" "5"},
        {"UTF-8 ПунктА123 keeps 8 letters", "1\r\nПунктА123 1 2 3\r\n", "ПунктА12",
         " \xCF\xF3\xED\xEA\xF2\xC0" "12"},
        {"UTF-8 mixed one- and two-byte letters", "1\r\nab№Пункт 1 2 3\r\n", "ab№Пункт", " ab\xB9\xCF\xF3\xED\xEA\xF2"},
        {"UTF-8 mixed with a three-byte character", "1\r\nabcdef№ 1 2 3\r\n", " abcdef№", " abcdef\xB9"},
        {"UTF-16 ПунктА1 whole", utf16File(u"1\r\nПунктА1 1 2 3\r\n", false), " ПунктА1",
         " \xCF\xF3\xED\xEA\xF2\xC0" "1"},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window = RecordingWindow();
        const std::vector<std::string> lines = linesOf(normaliseAndExport(c.source));

        const std::vector<std::string> working = linesOf(workingFile);
        ASSERT_EQ(working.size(), 2u);
        EXPECT_EQ(working[1].substr(0, c.nameField.size() + 1), c.nameField + " ");
        ASSERT_EQ(lines.size(), 154u + 46u);
        EXPECT_EQ(nameText(lines, 0, 1), c.drawingText);
    }
}

TEST_F(cyrillic_names_test, a_byte_order_mark_makes_names_utf8_whatever_characters_they_hold)
{
    struct Case {
        const char* what;
        std::string source;
        std::string drawingText;
    };
    // clang-format off
    const Case cases[] = {
        {"UTF-8 with mark Ω7", Utf8Mark + "1\r\nΩ7 1 2 3\r\n", " \\U+03A97"},
        {"UTF-8 with mark ΔΣ", Utf8Mark + "1\r\nΔΣ 1 2 3\r\n", " \\U+0394\\U+03A3"},
        {"UTF-16 LE Ω7", utf16File(u"1\r\nΩ7 1 2 3\r\n", false), " \\U+03A97"},
        {"UTF-16 BE Ω7", utf16File(u"1\r\nΩ7 1 2 3\r\n", true), " \\U+03A97"},
        // Without a mark the same bytes are as likely Windows-1251 (CE A9 is
        // "О©"), and nothing in the file says otherwise.
        {"UTF-8 without mark Ω7", "1\r\nΩ7 1 2 3\r\n", " \xCE\xA9" "7"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window = RecordingWindow();
        const std::vector<std::string> lines = linesOf(normaliseAndExport(c.source));
        ASSERT_EQ(lines.size(), 154u + 46u);
        EXPECT_EQ(nameText(lines, 0, 1), c.drawingText);
    }
}

}  // namespace
}  // namespace korvala
