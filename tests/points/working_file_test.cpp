#include "points/working_file.h"

#include "tests/support/files.h"
#include "tests/support/matchers.h"
#include "tests/support/scratch_folder.h"
#include "textio/errors.h"
#include "textio/number_format.h"
#include "textio/separators.h"
#include "textio/text_record.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <iterator>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace korvala {
namespace {

using korvala::testing::ioError;

class working_file_test : public ::testing::Test {
protected:
    std::string fileBytes() const { return korvala::testing::readBytes(path_); }
    void putBytes(const std::string& bytes) const { korvala::testing::writeBytes(path_, bytes); }
    std::string pointLine(std::string_view name, double x, double y, double z) const
    {
        TextRecord out(path_);
        out.createForWriting();
        writePointLine(out, name, x, y, z);
        out.close();
        return fileBytes();
    }

    korvala::testing::ScratchFolder dir_;
    std::string path_ = dir_.file("points.txt");
};

TEST_F(working_file_test, writes_the_count_line_as_five_blanks_and_the_bare_count)
{
    TextRecord out(path_);
    out.createForWriting();
    writeCountLine(out, 0);
    writeCountLine(out, 1234567);
    out.close();
    EXPECT_EQ(fileBytes(), "     0\r\n     1234567\r\n");
}

TEST_F(working_file_test, writes_a_point_line_in_39_columns)
{
    const std::string line = pointLine("pp1111", 116392.604, -3861.314, 218.761);
    EXPECT_EQ(line, "  pp1111 116392.604   -3861.314 218.761\r\n");
    EXPECT_EQ(line.size(), 39u + 2u);
}

// Below the field width a number is right-aligned in it; from the field
// width on, it gets one blank so it never touches the field before it.
TEST_F(working_file_test, separates_a_number_that_fills_its_field_by_one_blank)
{
    struct Case {
        const char* name;
        double x, y, z;
        const char* expected;
    };
    const Case cases[] = {
        // X: 10 bytes are padded to 11, 11 bytes get a blank.
        {"p", 116392.604, 1.0, 1.0, "       p 116392.604       1.000   1.000\r\n"},
        {"p", 1163920.604, 1.0, 1.0, "       p 1163920.604       1.000   1.000\r\n"},
        {"p", -99999.999, 1.0, 1.0, "       p -99999.999       1.000   1.000\r\n"},
        {"p", -100000.0, 1.0, 1.0, "       p -100000.000       1.000   1.000\r\n"},
        // Y: 11 bytes are padded to 12, 12 bytes get a blank.
        {"p", 1.0, 1234567.891, 1.0, "       p      1.000 1234567.891   1.000\r\n"},
        {"p", 1.0, 12345678.912, 1.0, "       p      1.000 12345678.912   1.000\r\n"},
        // Z: 7 bytes are padded to 8, 8 bytes get a blank.
        {"p", 1.0, 1.0, 999.999, "       p      1.000       1.000 999.999\r\n"},
        {"p", 1.0, 1.0, 1000.0, "       p      1.000       1.000 1000.000\r\n"},
        {"p", 1.0, 1.0, -100.0, "       p      1.000       1.000 -100.000\r\n"},
        // Rounding decides the length: 999.9996 becomes 1000.000.
        {"p", 1.0, 1.0, 999.9996, "       p      1.000       1.000 1000.000\r\n"},
        // A full name field is followed directly by X's own padding or blank.
        {"ABCDEFGH", 116392.604, 1.0, 1.0, "ABCDEFGH 116392.604       1.000   1.000\r\n"},
        {"ABCDEFGH", 1163920.604, 1.0, 1.0, "ABCDEFGH 1163920.604       1.000   1.000\r\n"},
        {"", 1.0, 1.0, 1.0, "              1.000       1.000   1.000\r\n"},
        // Everything too long at once.
        {"ABCDEFGH", 7163920.5, 16392000.25, 1234.5, "ABCDEFGH 7163920.500 16392000.250 1234.500\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(pointLine(c.name, c.x, c.y, c.z), c.expected);
    }
}

TEST_F(working_file_test, reads_back_every_line_it_writes_even_with_wide_numbers)
{
    const PointRecord points[] = {
        {"pp1111", 116392.604, -3861.314, 218.761},
        {"ABCDEFGH", 1163920.604, 12345678.912, 1000.0},
        {"ABCDEFGH", -100000.5, -1000000.25, -100.0},
        {"", 0.0, 0.0, 0.0},
        {"a b", 1.0, 2.0, 3.0},
    };
    {
        TextRecord out(path_);
        out.createForWriting();
        writeCountLine(out, 5);
        for (const PointRecord& p : points)
            writePointLine(out, p.name, p.x, p.y, p.z);
        out.close();
    }
    TextRecord in(path_);
    in.openForReading();
    EXPECT_EQ(readCountLine(in), 5);
    for (const PointRecord& p : points) {
        SCOPED_TRACE(p.name);
        ASSERT_FALSE(in.atEnd());
        PointRecord read;
        readPointLine(in, read);
        EXPECT_EQ(read.name, std::string(8 - p.name.size(), ' ') + p.name);
        EXPECT_EQ(read.x, p.x);
        EXPECT_EQ(read.y, p.y);
        EXPECT_EQ(read.z, p.z);
    }
    EXPECT_TRUE(in.atEnd());
}

TEST_F(working_file_test, reads_the_name_field_by_position_with_its_leading_blanks)
{
    // A name of 8 bytes touching X, tabs between the numbers, a lone LF, and
    // a last line without a line end.
    putBytes("     2 trailing words\r\n"
             "    pp11 -3861.314  116392.604 218.761\n"
             "NAMEFULL116392.604\t-3861.314\t1.5");
    TextRecord in(path_);
    in.openForReading();
    EXPECT_EQ(readCountLine(in), 2);
    PointRecord p;
    readPointLine(in, p);
    EXPECT_EQ(p.name, "    pp11");
    EXPECT_EQ(p.x, -3861.314);
    EXPECT_EQ(p.y, 116392.604);
    EXPECT_EQ(p.z, 218.761);
    readPointLine(in, p);
    EXPECT_EQ(p.name, "NAMEFULL");
    EXPECT_EQ(p.x, 116392.604);
    EXPECT_EQ(p.y, -3861.314);
    EXPECT_EQ(p.z, 1.5);
    EXPECT_TRUE(in.atEnd());
}

TEST_F(working_file_test, refuses_a_number_that_is_not_one)
{
    const char* lines[] = {
        "     1\r\n       p      12,500       1.000   1.000\r\n",
        "     1\r\n       p      1.000       1.000   1.000x\r\n",
        // Y and Z run together, as a full field without its blank would.
        "     1\r\n       p      1.000       1.0001000.000\r\n",
    };
    for (const char* bytes : lines) {
        SCOPED_TRACE(bytes);
        putBytes(bytes);
        TextRecord in(path_);
        in.openForReading();
        readCountLine(in);
        PointRecord p;
        EXPECT_THAT([&] { readPointLine(in, p); }, ioError(106, "Invalid input"));
    }
}

// A point line as the field and number readers read it, or the code they
// fail with.
struct ReadByFields {
    std::string name;
    double x = 0;
    double y = 0;
    double z = 0;
    std::string code;  // what follows the elevation, stripped
    int error = 0;
};

ReadByFields readByFields(TextRecord& in)
{
    ReadByFields read;
    try {
        read.name = in.readField(working_file::NameWidth);
        read.x = in.readNumber();
        read.y = in.readNumber();
        read.z = in.readNumber();
        read.code = std::string(stripSeparators(in.readRestOfLine()));
        in.skipLine();
    } catch (const EInOutError& e) {
        read.error = numberOf(e.code());
    }
    return read;
}

// Point lines of every shape: the usual ones, long ones, odd separators and
// line ends, numbers of every form, now and then one that is none, a line
// short of a number, a byte 26.
std::string randomPointFile(std::mt19937_64& random, int lines)
{
    // clang-format off
    const std::vector<std::string> odd = {"+1.5", "1e3", "-1.25E-2", ".5", "5.", "007.500", "0.000", "-0.000",
                                          "123456789012345678", "1234567890123.456", "99999999.999",
                                          "-0.800", "0.300", "1.0000"};
    // clang-format on
    // No coordinate is infinite: "inf" and numbers past the largest double
    // fail like any bad text.
    const std::vector<std::string> bad = {"12,5", "1.2.3", "--1", "1e", "inf", "-1E999"};
    // Rare enough that about every other file has one.
    const auto rare = [&] { return random() % (lines * 8) == 0; };
    const auto number = [&] {
        if (rare())
            return bad[random() % bad.size()];
        if (random() % 12 == 0)
            return odd[random() % odd.size()];
        std::string text = random() % 3 == 0 ? "-" : "";
        const int whole = 1 + static_cast<int>(random() % 7);
        text += std::to_string(1 + random() % 9);
        for (int k = 1; k < whole; ++k)
            text += static_cast<char>('0' + random() % 10);
        const int decimals = random() % 5 == 0 ? static_cast<int>(random() % 6) : 3;
        if (decimals > 0 || random() % 2)
            text += '.';
        for (int k = 0; k < decimals; ++k)
            text += static_cast<char>('0' + random() % 10);
        return text;
    };
    const auto separators = [&] {
        static const std::string kinds = std::string(" \t\x01", 3);
        std::string text(1 + random() % 4, ' ');
        if (random() % 10 == 0)
            text[random() % text.size()] = kinds[random() % kinds.size()];
        if (random() % 15 == 0)
            text += std::string(20 + random() % 40, ' ');
        return text;
    };
    const std::string ends[] = {"\r\n", "\r\n", "\r\n", "\n", "\r"};
    std::string file = "     " + std::to_string(lines) + "\r\n";
    for (int i = 0; i < lines; ++i) {
        std::string name;
        for (int k = 0; k < 8; ++k)
            name += static_cast<char>(random() % 5 == 0 ? ' ' : 'a' + random() % 26);
        if (rare())
            name[random() % 8] = '\x1a';
        if (random() % 7 == 0)
            name[random() % 8] = static_cast<char>(0x80 + random() % 128);
        file += name + separators() + number() + separators() + number();
        if (!rare())
            file += separators() + number();
        if (random() % 20 == 0)
            file += " trailing words";
        else if (random() % 20 == 0)
            file += separators() + "kerb" + std::string(random() % 60, 'x');
        file += ends[random() % std::size(ends)];
    }
    return file;
}

// The reader takes most lines from its buffer in one go; whatever the line
// and wherever it lies in the buffer, it must read what the field and number
// readers read, fail where they fail, and go on where they go on.
TEST_F(working_file_test, reads_point_lines_as_the_field_and_number_readers_do)
{
    constexpr auto Text = NumberNeed::TextOrValue;
    constexpr auto Check = NumberNeed::Check;
    const PointLineNeeds passes[] = {
        {NameNeed::Always, NumberNeed::Value, NumberNeed::Value, NumberNeed::Value},
        {NameNeed::None, Text, Text, Check},
        {NameNeed::NonAscii, Text, Text, Check},
        {NameNeed::Always, Text, Text, Check},
        {NameNeed::None, Text, Text, NumberNeed::Value},
        {NameNeed::None, Text, Text, Text},
        {NameNeed::NonAscii, Text, Text, Check, CodeNeed::Text},
        {NameNeed::None, Text, Text, Check, CodeNeed::Presence},
        {NameNeed::None, Text, Text, Text, CodeNeed::Text},
    };
    std::mt19937_64 random(99);
    int failures = 0;
    for (int file = 0; file < 40; ++file) {
        putBytes(randomPointFile(random, 3000));
        for (const PointLineNeeds& needs : passes) {
            SCOPED_TRACE(::testing::Message() << "file " << file << " needs " << int(needs.name) << int(needs.x)
                                              << int(needs.y) << int(needs.z) << int(needs.code));
            TextRecord byFields(path_);
            TextRecord in(path_);
            byFields.openForReading();
            in.openForReading();
            readCountLine(byFields);
            readCountLine(in);
            for (int line = 1;; ++line) {
                SCOPED_TRACE(line);
                ASSERT_EQ(in.atEnd(), byFields.atEnd());
                if (in.atEnd())
                    break;
                const ReadByFields expected = readByFields(byFields);
                PointLine read;
                read.point.name = "stale";
                if (expected.error != 0) {
                    EXPECT_THAT([&] { readPointLine(in, read, needs); }, ioError(expected.error, "Invalid input"));
                    ++failures;
                    break;
                }
                readPointLine(in, read, needs);
                if (needs.name == NameNeed::Always) {
                    ASSERT_EQ(read.point.name, expected.name);
                } else if (needs.name == NameNeed::NonAscii) {
                    const bool high = std::any_of(expected.name.begin(), expected.name.end(),
                                                  [](char c) { return static_cast<unsigned char>(c) > 127; });
                    ASSERT_EQ(read.point.name, high ? expected.name : std::string());
                }
                const auto expectNumber = [](NumberNeed need, double value, const FixedText* text, double wanted) {
                    if (need == NumberNeed::Check)
                        return;
                    if (text && need == NumberNeed::TextOrValue && text->size > 0) {
                        ASSERT_EQ(text->view(), formatNumber(wanted, 0, 3));
                        return;
                    }
                    ASSERT_EQ(std::bit_cast<std::uint64_t>(value), std::bit_cast<std::uint64_t>(wanted));
                };
                expectNumber(needs.x, read.point.x, &read.xText, expected.x);
                expectNumber(needs.y, read.point.y, &read.yText, expected.y);
                expectNumber(needs.z, read.point.z, &read.zText, expected.z);
                if (needs.code != CodeNeed::None) {
                    ASSERT_EQ(read.hasCode, !expected.code.empty());
                }
                if (needs.code == CodeNeed::Text) {
                    ASSERT_EQ(read.code, expected.code);
                }
            }
        }
    }
    // Some files had a bad number somewhere, some none.
    EXPECT_GT(failures, 0);
    EXPECT_LT(failures, 40 * 5);
}

}  // namespace
}  // namespace korvala

namespace korvala {
namespace {

// A name field of any width, in characters of UTF-8 or bytes of a code
// page: written and read back whole, by the buffered readers and, for lines
// that cross the buffer's end or are longer than it looks at once, by the
// field readers.
TEST_F(working_file_test, reads_back_names_of_a_field_of_characters)
{
    const std::string names[] = {
        "",
        "pp1",
        "Опора15",
        "Опора016",
        "ab№Пункт",
        "Ω7",
        "日本",
        "Берёзовка-Северная-2-репер-глуб",  // 32 letters, 59 bytes
        "CP1001-A12-STATI",
    };
    const NameField fields[] = {{8, true}, {16, true}, {32, true}, {32, false}, {16, false}};
    for (const NameField& field : fields) {
        SCOPED_TRACE(::testing::Message() << "width " << field.width << (field.utf8 ? " UTF-8" : " bytes"));
        std::vector<std::string> written;
        {
            TextRecord out(path_);
            out.createForWriting();
            writeCountLine(out, 0);
            for (int k = 0; k < 60; ++k) {
                const std::string name = cutToField(names[k % std::size(names)], field);
                written.push_back(name);
                // Codes of every length move the lines across the buffer.
                writePointLine(out, name, 1000.125 + k, -20.5 * k, 3.25, std::string(k % 7 * 11, 'c'), field);
            }
            out.close();
        }
        TextRecord in(path_);
        in.openForReading();
        readCountLine(in);
        for (std::size_t k = 0; k < written.size(); ++k) {
            SCOPED_TRACE(written[k]);
            PointLine line;
            readPointLine(
                in, line,
                {NameNeed::Always, NumberNeed::Value, NumberNeed::Value, NumberNeed::Value, CodeNeed::Text, field});
            EXPECT_EQ(line.point.name, std::string(field.width - charactersOf(written[k], field), ' ') + written[k]);
            EXPECT_EQ(line.point.x, 1000.125 + static_cast<double>(k));
            EXPECT_EQ(line.point.y, -20.5 * static_cast<double>(k));
            EXPECT_EQ(line.code, std::string(k % 7 * 11, 'c'));
        }
        EXPECT_TRUE(in.atEnd());
    }
}

}  // namespace
}  // namespace korvala

namespace korvala {
namespace {

// A line that crosses the end of the reader's buffer is read by the field
// readers: its name must take exactly the field's characters there too, at
// every place the buffer may end in it.
TEST_F(working_file_test, reads_a_name_field_of_characters_across_the_buffer_end)
{
    const NameField fields[] = {{8, true}, {12, true}, {8, false}};
    const std::string names[] = {"Опора15", "Берёзовка-12", "Т№7"};
    for (const NameField& field : fields) {
        for (const std::string& whole : names) {
            const std::string name = cutToField(whole, field);
            const std::string target = pointLineText(name, 6172345.125, 412345.5, 123.25, {}, field) + "\r\n";
            const std::string after = pointLineText("П2", 7.0, 8.0, 9.0, {}, field) + "\r\n";
            for (std::size_t shift = 1; shift < target.size() + 2; ++shift) {
                SCOPED_TRACE(::testing::Message() << "width " << field.width << (field.utf8 ? " UTF-8 " : " bytes ")
                                                  << name << ", line starts " << shift << " bytes before the end");
                std::string file = "     3\r\n";
                const std::string filler = pointLineText("f", 1.0, 2.0, 3.0, {}, field);
                const std::size_t start = TextRecord::BufferSize - shift;
                // Filler lines, the last one's code making up the difference.
                while (file.size() + 2 * (filler.size() + 4) < start)
                    file += filler + "\r\n";
                file += filler + " " + std::string(start - file.size() - filler.size() - 3, 'c') + "\r\n";
                ASSERT_EQ(file.size(), start);
                file += target + after;
                putBytes(file);

                TextRecord in(path_);
                in.openForReading();
                readCountLine(in);
                PointLine line;
                const PointLineNeeds needs{NameNeed::Always, NumberNeed::Value, NumberNeed::Value,
                                           NumberNeed::Value, CodeNeed::Text, field};
                // The filler lines are passed over within the first buffer.
                ASSERT_EQ(in.buffered().size(), TextRecord::BufferSize - 8);
                in.consume(start - 8);
                readPointLine(in, line, needs);
                EXPECT_EQ(line.point.name, std::string(field.width - charactersOf(name, field), ' ') + name);
                EXPECT_EQ(line.point.x, 6172345.125);
                EXPECT_EQ(line.point.y, 412345.5);
                EXPECT_EQ(line.point.z, 123.25);
                EXPECT_FALSE(line.hasCode);
                readPointLine(in, line, needs);
                EXPECT_EQ(line.point.name, std::string(field.width - charactersOf("П2", field), ' ') + "П2");
                EXPECT_EQ(line.point.x, 7.0);
                EXPECT_EQ(line.point.z, 9.0);
                EXPECT_TRUE(in.atEnd());
            }
        }
    }
}

}  // namespace
}  // namespace korvala
