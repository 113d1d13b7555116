/*
 * Exercises TextRecord against real files in a scratch folder: how it splits lines, reads fields
 * and numbers, pads output, moves between closed, reading and writing, and turns system failures
 * into EInOutError codes. Reading tests put raw bytes in a file and walk the record over them,
 * while writing tests compare the finished file byte for byte. Much of the input is built around
 * TextRecord::BufferSize, so that a refill or hand-over falls in the middle of something. Tests
 * that change process limits or rely on file permissions run the record in a child process and
 * compare a text describing its outcome.
 */
#include "textio/text_record.h"

#ifndef _WIN32
#include "tests/support/child_process.h"
#endif
#include "tests/support/matchers.h"
#include "tests/support/scratch_folder.h"
#include "textio/errors.h"
#include "textio/number_format.h"

#include <bit>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <iterator>
#include <random>
#include <string>
#ifndef _WIN32
#include <sys/resource.h>
#endif
#ifndef _WIN32
#include <sys/stat.h>
#endif
#include <vector>

namespace korvala {
namespace {

using korvala::testing::ioError;

#ifndef _WIN32
// Gives the text a child's result is compared with. The tests that use runInChild see an exception
// only as a description, so they match this string where the others use the ioError matcher.
std::string ioErrorText(int code, const char* message)
{
    return testing::describeThrown("EInOutError", message, code);
}
#endif

// Holds one scratch folder and one record for each test. GoogleTest builds a new fixture for every
// test, so neither files nor the record's state pass from one to the next.
class text_record_test : public ::testing::Test {
protected:
    // Opens a record for reading on a file holding `bytes`.
    TextRecord& reading(std::string_view bytes)
    {
        // Closed first: while it reads, Windows lets nobody write the file.
        if (record.state() != TextRecord::State::Closed)
            record.close();
        // The write runs before assign, being its argument. That is why the closing that assign
        // does by itself would come too late here.
        record.assign(dir.write("in.txt", bytes));
        record.openForReading();
        return record;
    }

    // Reads every line the way the commands do.
    std::vector<std::string> lines(std::string_view bytes)
    {
        // Asking atEnd before each line is what tells an empty file, with no lines, from a file
        // holding just a line end, with one empty line.
        reading(bytes);
        std::vector<std::string> result;
        while (!record.atEnd()) {
            // This stops in front of the line end and leaves it there, so skipLine has to follow.
            // Without it the loop would get empty strings forever at the first line end.
            result.push_back(record.readRestOfLine());
            record.skipLine();
        }
        return result;
    }

    // Declared before the record and so destroyed after it: the record has let go of its file by
    // the time the folder goes.
    testing::ScratchFolder dir;
    TextRecord record;
};

using Lines = std::vector<std::string>;

TEST_F(text_record_test, ends_lines_at_lf_cr_lf_and_lone_cr)
{
    struct Case {
        std::string bytes;
        Lines lines;
    };
    // CR LF counts as one end, but LF CR as two, so "ab\n\rcd" has an empty line in the middle. An
    // end after the last line starts no further line. The last case passes its length, 10, because
    // the zero byte would otherwise cut the string short; zero, tab and bytes above 127 must come
    // through unchanged.
    const std::vector<Case> cases = {
        {"ab\rcd\nef\r\ngh", {"ab", "cd", "ef", "gh"}},
        {"ab\n\rcd", {"ab", "", "cd"}},
        {"ab\r\n", {"ab"}},
        {"ab\r\n\r\n", {"ab", ""}},
        {"\r\n", {""}},
        {"", {}},
        {"  lead and trail  \r\n", {"  lead and trail  "}},
        {std::string("a\0b\tc\r\n\xd0\x9f\xff", 10), {std::string("a\0b\tc", 5), "\xd0\x9f\xff"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.bytes));
        EXPECT_EQ(lines(c.bytes), c.lines);
        EXPECT_TRUE(record.atEnd());
        record.close();
    }
}

// readLine is the three calls in one: the same lines, and the record left at
// the same place, for every kind of line end, byte 26 and lines that cross
// the buffer's end.
TEST_F(text_record_test, reads_lines_in_one_step_as_the_three_calls_do)
{
    // The last two are each two line ends: LF then a lone CR, and a lone CR then CR LF. Both add
    // an empty line.
    const char* const ends[] = {"\r\n", "\n", "\r", "\n\r", "\r\r\n"};
    // The fixed seed makes a failing round come up again when the test is rerun.
    std::mt19937 random(26);
    for (int round = 0; round < 12; ++round) {
        std::string bytes;
        // At least two full buffers in each round. The growth by 4099 bytes a round varies where
        // the input stops against the buffer's end.
        while (bytes.size() < 2 * TextRecord::BufferSize + round * 4099) {
            bytes.append(random() % 40, static_cast<char>('a' + random() % 26));
            bytes += ends[random() % std::size(ends)];
        }
        // A CR LF across the end of the first buffer, and now and then byte
        // 26 somewhere.
        bytes[TextRecord::BufferSize - 1] = '\r';
        // Index BufferSize - 1 is the last byte of the first buffer and BufferSize the first of
        // the second. The size asked for above keeps both inside the string.
        bytes[TextRecord::BufferSize] = '\n';
        // Rounds 0, 3, 6 and 9. The byte may land on a letter or on part of a line end; no
        // expected value is worked out by hand, since the three-call reading of the same bytes
        // supplies it.
        if (round % 3 == 0)
            bytes[random() % bytes.size()] = '\x1a';
        // Even rounds finish without a line end, so the last line must be returned on the strength
        // of its bytes alone.
        if (round % 2 == 0)
            bytes += "unterminated";
        SCOPED_TRACE(round);

        const std::vector<std::string> expected = lines(bytes);
        record.close();
        reading(bytes);
        std::vector<std::string> got;
        std::string line;
        while (record.readLine(line))
            got.push_back(line);
        ASSERT_EQ(got, expected);
        EXPECT_TRUE(record.atEnd());
        // Asking again after the end must go on giving false.
        EXPECT_FALSE(record.readLine(line));
        record.close();
    }
}

TEST_F(text_record_test, ends_the_input_at_byte_26)
{
    // The literal is in two pieces because c and d are hex digits: written together, the escape
    // would take them in as part of its number.
    reading("ab\x1a"
            "cd\r\nef");
    EXPECT_FALSE(record.atEnd());
    EXPECT_EQ(record.readRestOfLine(), "ab");
    EXPECT_TRUE(record.atEnd());
    // Byte 26 is not stepped over: neither skipping nor reading gets to the "cd" behind it. At
    // this point readInteger gives 0 while readNumber fails.
    record.skipLine();
    EXPECT_TRUE(record.atEnd());
    EXPECT_EQ(record.readRestOfLine(), "");
    EXPECT_EQ(record.readField(8), "");
    EXPECT_EQ(record.readInteger(), 0);
    EXPECT_THAT([&] { record.readNumber(); }, ioError(106, "Invalid input"));
    EXPECT_TRUE(record.atEnd());
}

// Line ends are looked for many bytes a step: byte 26 must end the input
// wherever it stands in the line, far beyond the first step too.
TEST_F(text_record_test, ends_the_input_at_byte_26_anywhere_in_a_line)
{
    for (std::size_t at = 0; at < 80; ++at) {
        SCOPED_TRACE(at);
        std::string bytes;
        for (std::size_t i = 0; i < at; ++i)
            bytes += static_cast<char>('a' + i % 26);
        const std::string before = bytes;
        bytes += "\x1a"
                 "cd\r\nef\r\n";
        reading(bytes);
        std::string line;
        // With byte 26 first there is no line at all and readLine may return false. The string is
        // still empty then, which equals the text expected for that case, so the next check holds
        // either way.
        ASSERT_TRUE(record.readLine(line) || at == 0);
        EXPECT_EQ(line, before);
        EXPECT_TRUE(record.atEnd());
        EXPECT_FALSE(record.readLine(line));
        record.close();
        // The same bytes are read once more through readRestOfLine, so that both ways of finding
        // the line's end meet byte 26 at each of the 80 places.
        reading(bytes);
        EXPECT_EQ(record.readRestOfLine(), before);
        EXPECT_TRUE(record.atEnd());
        record.close();
    }
}

TEST_F(text_record_test, atEnd_is_false_while_a_line_end_is_left)
{
    // Reading the rest of a line does not take its end, so two bytes remain and atEnd must be
    // false. A loop that trusted it to be true here would lose track of the line end.
    reading("x\r\n");
    record.readRestOfLine();
    EXPECT_FALSE(record.atEnd());
    record.skipLine();
    EXPECT_TRUE(record.atEnd());
    record.skipLine();  // nothing left: does nothing
    EXPECT_TRUE(record.atEnd());
}

TEST_F(text_record_test, reads_fields_and_numbers_of_a_point_line)
{
    // The name field is eight bytes wide and keeps its leading blanks, while the number readers
    // skip the blanks before a number. The values are compared exactly, so reading must give the
    // same double the compiler gives for the literal.
    reading("    pp11 -3861.314  116392.604 218.761\r\n");
    EXPECT_EQ(record.readField(8), "    pp11");
    EXPECT_EQ(record.readNumber(), -3861.314);
    EXPECT_EQ(record.readNumber(), 116392.604);
    EXPECT_EQ(record.readNumber(), 218.761);
    EXPECT_EQ(record.readRestOfLine(), "");
}

TEST_F(text_record_test, cuts_fields_at_their_length_and_at_line_ends)
{
    // Twelve letters read eight at a time give 8, then 4, then nothing. A field never runs on into
    // the next line; only skipLine moves there. A length of 255 is just an upper bound and returns
    // the one byte left.
    reading("abcdefghijkl\r\nxy");
    EXPECT_EQ(record.readField(8), "abcdefgh");
    EXPECT_EQ(record.readField(8), "ijkl");
    EXPECT_EQ(record.readField(8), "");  // at the line end, and stays there
    EXPECT_EQ(record.readField(8), "");
    record.skipLine();
    EXPECT_EQ(record.readField(1), "x");
    EXPECT_EQ(record.readField(255), "y");
    EXPECT_TRUE(record.atEnd());
}

TEST_F(text_record_test, finds_numbers_across_line_ends)
{
    // For the number readers CR and LF are blanks like space and tab, so two empty lines are
    // passed over to reach the 7. This differs from readField, which stays at a line end.
    reading("\r\n\r\n 7\t8");
    EXPECT_EQ(record.readInteger(), 7);
    EXPECT_EQ(record.readInteger(), 8);
    EXPECT_TRUE(record.atEnd());
}

TEST_F(text_record_test, reads_zero_or_fails_at_the_end_of_the_input)
{
    struct Case {
        std::string bytes;
        bool numberFails;  // read a number; read an integer always gives 0
    };
    // Blanks up to the real end of a file count as the number 0, but an entirely empty input, or
    // one ended by byte 26, makes readNumber fail, blanks before it or not. The integer reader
    // gives 0 in all five cases.
    const std::vector<Case> cases = {
        {"", true},
        {"  \r\n\t\r\n ", false},
        {" \x1a", true},
        {"\x1a"
         "5",
         true},
        {"\r\n\x1a 5", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.bytes));
        reading(c.bytes);
        if (c.numberFails)
            EXPECT_THAT([&] { record.readNumber(); }, ioError(106, "Invalid input"));
        else
            EXPECT_EQ(record.readNumber(), 0.0);
        // Opened afresh, since the number read before has already used up the blanks.
        reading(c.bytes);
        EXPECT_EQ(record.readInteger(), 0);
    }
}

TEST_F(text_record_test, reads_number_texts_by_the_number_syntax)
{
    // A point without decimals is allowed, an exponent without digits counts as none (1e+ is 1),
    // and $ starts a hexadecimal integer: 1F is 16 + 15 = 31.
    reading("5. -0 1e+ $1F");
    EXPECT_EQ(record.readNumber(), 5.0);
    const double negativeZero = record.readNumber();
    // Compared by bits because -0.0 == 0.0 is true, so an ordinary comparison would not notice a
    // lost sign. The sign matters for output, which shows it as -0.000.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(negativeZero), std::bit_cast<std::uint64_t>(-0.0));
    EXPECT_EQ(formatNumber(negativeZero, 0, 3), "-0.000");
    EXPECT_EQ(record.readNumber(), 1.0);
    EXPECT_EQ(record.readInteger(), 31);
}

TEST_F(text_record_test, fails_on_a_bad_number_text_and_goes_on_behind_it)
{
    // Numbers past the largest double are no numbers either: a drawing
    // cannot hold them.
    reading("1.5abc 12,5 - + 1E999 -2e400 7\r\n1.5 8");
    // One pass for each of the six bad texts, from 1.5abc to -2e400. Each failure must take its
    // whole text up to the next blank; if it left "abc" behind, say, the count would be off and 7
    // would not come next.
    for (int bad = 0; bad < 6; ++bad)
        EXPECT_THAT([&] { record.readNumber(); }, ioError(106, "Invalid input"));
    EXPECT_EQ(record.readNumber(), 7.0);
    // A fraction is a bad integer, not one to be rounded. The text 1.5 is used up by the failure,
    // so the next read finds 8.
    EXPECT_THAT([&] { record.readInteger(); }, ioError(106, "Invalid input"));
    EXPECT_EQ(record.readInteger(), 8);
}

TEST_F(text_record_test, cuts_a_number_text_after_255_bytes)
{
    // 300 digits without a blank. The first 255, a 1 and 254 zeros, make 1e254; the remaining 45,
    // a 2 and 44 zeros, are read as the next number, 2e44.
    reading("1" + std::string(254, '0') + "2" + std::string(44, '0') + " 3");
    EXPECT_EQ(record.readNumber(), 1e254);
    EXPECT_EQ(record.readNumber(), 2e44);
    EXPECT_EQ(record.readNumber(), 3.0);
}

TEST_F(text_record_test, reads_across_the_end_of_its_buffer)
{
    // Each case puts its interesting bytes around the first refill.
    const std::size_t edge = TextRecord::BufferSize;
    {
        SCOPED_TRACE("CR LF split by the refill");
        // Puts CR in the buffer's last byte and LF behind the refill. Taken as two ends, they
        // would add an empty line between the two expected ones.
        const std::string first(edge - 1, 'a');
        EXPECT_EQ(lines(first + "\r\nb"), (Lines{first, "b"}));
    }
    {
        SCOPED_TRACE("a line longer than the buffer");
        const std::string longLine(edge * 2 + 17, 'q');
        EXPECT_EQ(lines(longLine + "\r\nb\r\n"), (Lines{longLine, "b"}));
    }
    {
        SCOPED_TRACE("a number text split by the refill");
        // Four bytes are left before the edge, so "1163" lies in front of the refill and "92.604"
        // behind it.
        reading(std::string(edge - 4, ' ') + "116392.604 -3861.314");
        EXPECT_EQ(record.readNumber(), 116392.604);
        EXPECT_EQ(record.readNumber(), -3861.314);
    }
    {
        SCOPED_TRACE("a run of 300 digits split by the refill");
        // The first 100 digits lie before the edge and 200 behind it. The limit of 255 must count
        // over the refill and not start again there.
        reading(std::string(edge - 100, '\n') + "1" + std::string(254, '0') + "2" + std::string(44, '0'));
        EXPECT_EQ(record.readNumber(), 1e254);
        EXPECT_EQ(record.readNumber(), 2e44);
        EXPECT_TRUE(record.atEnd());
    }
    {
        SCOPED_TRACE("a field split by the refill");
        // The line and its CR LF take edge - 3 bytes, leaving "012" of the field before the refill
        // and "34567" behind it.
        const std::string first(edge - 5, 'a');
        reading(first + "\r\n0123456789");
        EXPECT_EQ(record.readRestOfLine(), first);
        record.skipLine();
        EXPECT_EQ(record.readField(8), "01234567");
        EXPECT_EQ(record.readField(8), "89");
    }
    {
        SCOPED_TRACE("byte 26 right behind the refill");
        // The line ends exactly with the buffer, so the reader has to refill to learn that byte 26
        // comes next. Nothing from behind it may appear, nor an extra empty line.
        EXPECT_EQ(lines(std::string(edge, 'z')
                        + "\x1a"
                          "more"),
                  (Lines{std::string(edge, 'z')}));
    }
}

TEST_F(text_record_test, reads_many_numbers_as_written)
{
    const std::string name = dir.file("points.txt");
    TextRecord writer(name);
    writer.createForWriting();
    for (int i = 0; i < 30000; ++i) {
        writer.writeText("p" + std::to_string(i), 8);
        // The widths leave at least one blank before every number even for the last line, where
        // the values print as 30028.970 (9 of 11 bytes), -14999.500 (10 of 12) and 29999 (5 of 8).
        // The blanks are needed: columns that touched could not be told apart when read.
        writer.writeNumber(i * 1.001, 11, 3);
        writer.writeNumber(-i * 0.5, 12, 3);
        writer.writeInteger(i, 8);
        writer.endLine();
    }
    // Must come before the reader opens the file, as output may still wait in the writer's buffer.
    writer.close();

    TextRecord reader(name);
    reader.openForReading();
    for (int i = 0; i < 30000; ++i) {
        const std::string name = "p" + std::to_string(i);
        ASSERT_EQ(reader.readField(8), std::string(8 - name.size(), ' ') + name);
        // The file holds just three decimals, which need not give the same double as i * 1.001, so
        // both are compared as text. Halves are written without loss and can be compared directly
        // on the next line.
        ASSERT_EQ(formatNumber(reader.readNumber(), 0, 3), formatNumber(i * 1.001, 0, 3));
        ASSERT_EQ(reader.readNumber(), -i * 0.5);
        ASSERT_EQ(reader.readInteger(), i);
        reader.skipLine();
    }
    EXPECT_TRUE(reader.atEnd());
}

TEST_F(text_record_test, writes_right_aligned_and_never_cuts)
{
    // A width is a minimum: "pp1" in 8 gets five blanks in front, while ten digits in 8 are
    // written whole. Callers that need separate columns must choose widths that are large enough.
    const std::string name = dir.file("out.txt");
    TextRecord writer(name);
    writer.createForWriting();
    writer.writeText("pp1", 8);
    writer.writeText("0123456789", 8);
    writer.writeText("", 0);
    writer.writeText("|");
    writer.writeChar('x', 3);
    writer.writeChar('y');
    writer.writeInteger(-42, 5);
    writer.writeInteger(7);
    // The lowest 64-bit integer has no positive counterpart, so code that negated the value before
    // turning it into digits would overflow.
    writer.writeInteger(INT64_MIN, 3);
    writer.writeNumber(116392.604, 12, 3);
    writer.writeNumber(-0.0, 0, 3);
    writer.endLine();
    // The length is given because of the zero byte. On writing, byte 26 is a byte like the others
    // and ends nothing.
    writer.writeText(std::string("\0\xff\x1a", 3));
    writer.close();
    const char expected[] = "     pp10123456789|  xy  -427-9223372036854775808  116392.604-0.000\r\n"
                            "\0\xff\x1a";
    // sizeof counts the literal's closing zero, which the - 1 takes off, and keeps the zero byte
    // inside, where a plain conversion from a C string would stop.
    EXPECT_EQ(dir.read("out.txt"), std::string(expected, sizeof expected - 1));
}

TEST_F(text_record_test, holds_exactly_the_bytes_written)
{
    const std::string name = dir.file("out.txt");
    TextRecord writer(name);
    writer.createForWriting();
    // Creating and closing alone must leave an empty file, with no line end or end mark added.
    writer.close();
    EXPECT_EQ(dir.read("out.txt"), "");

    std::string expected;
    writer.createForWriting();
    for (int i = 0; i < 20000; ++i) {
        writer.writeText("line " + std::to_string(i), 12);
        writer.endLine();
        std::string text = "line " + std::to_string(i);
        expected += std::string(12 - text.size(), ' ') + text + "\r\n";
    }
    // One write of three buffers' length, starting wherever the lines have left the buffer, so it
    // has to be split over several hand-overs.
    writer.writeText(std::string(3 * TextRecord::BufferSize, 'w'));
    expected += std::string(3 * TextRecord::BufferSize, 'w');
    writer.close();
    EXPECT_EQ(dir.read("out.txt"), expected);
}

// A writer may put bytes straight into the buffer; they go out in order with
// the written ones, and the buffer is handed over as soon as it is full.
TEST_F(text_record_test, hands_bytes_put_straight_into_its_buffer_over_in_order)
{
    TextRecord writer(dir.file("out.txt"));
    writer.createForWriting();
    std::string expected;
    std::size_t held = 0;  // bytes in the buffer, as the test counts them
    for (int i = 0; held < 3 * TextRecord::BufferSize; ++i) {
        const std::string text = "entity " + std::to_string(i) + "\r\n";
        // Every third text goes through writeText and the others straight into the buffer, so an
        // error in the position the two ways share would show as bytes out of order.
        if (i % 3 == 0) {
            writer.writeText(text);
        } else if (char* room = writer.outputRoom(text.size())) {
            std::memcpy(room, text.data(), text.size());
            // The record learns how much was put in from the pointer behind the last byte; until
            // then the bytes do not count as output.
            writer.commitOutput(room + text.size());
        } else {
            // Null only when the buffer has less left than asked for.
            EXPECT_GT(held % TextRecord::BufferSize + text.size(), TextRecord::BufferSize) << i;
            // A text that does not fit in the room left is written the ordinary way, which carries
            // it over the buffer's end.
            writer.writeText(text);
        }
        expected += text;
        held += text.size();
    }
    // Filling the buffer exactly hands it over: the room is whole again.
    const std::size_t left = TextRecord::BufferSize - held % TextRecord::BufferSize;
    // The room asked for is between 1 byte and the whole buffer, the latter when the bytes so far
    // are an exact multiple of its size.
    char* room = writer.outputRoom(left);
    ASSERT_NE(room, nullptr);
    std::memset(room, 'x', left);
    writer.commitOutput(room + left);
    expected += std::string(left, 'x');
    // Read before close on purpose: the bytes can be in the file only if the commit that filled
    // the buffer handed them over itself.
    EXPECT_EQ(dir.read("out.txt"), expected);
    EXPECT_NE(writer.outputRoom(TextRecord::BufferSize), nullptr);
    // One byte more than the buffer holds can never be given, even when it is empty, so callers
    // need another way for long pieces.
    EXPECT_EQ(writer.outputRoom(TextRecord::BufferSize + 1), nullptr);
    writer.close();
    EXPECT_EQ(dir.read("out.txt"), expected);
}

// A reader may look at the bytes ahead and take some; the other readers go
// on behind them, across refills of the buffer.
TEST_F(text_record_test, shows_the_bytes_ahead_and_goes_on_behind_those_taken)
{
    std::string bytes;
    for (int i = 0; i < 20000; ++i)
        bytes += "line " + std::to_string(i) + "\r\n";
    reading(bytes);
    std::size_t at = 0;
    for (int i = 0; i < 20000; ++i) {
        // At the start of each line there must be something to see, even when the last line used
        // up the buffer, so buffered has to refill an empty one. How much it shows is not fixed,
        // and the check compares just that length.
        const std::string_view ahead = record.buffered();
        ASSERT_FALSE(ahead.empty());
        ASSERT_EQ(ahead, std::string_view(bytes).substr(at, ahead.size()));
        // Every other line: take its first three bytes here, the rest with
        // the line readers.
        const std::size_t taken = i % 2 == 0 ? std::min<std::size_t>(3, ahead.size()) : 0;
        record.consume(taken);
        const std::string line = "line " + std::to_string(i);
        ASSERT_EQ(std::string(bytes.substr(at, taken)) + record.readRestOfLine(), line);
        record.skipLine();
        at += line.size() + 2;
    }
    EXPECT_TRUE(record.buffered().empty());
    EXPECT_TRUE(record.atEnd());
}

TEST_F(text_record_test, refuses_operations_that_its_state_forbids)
{
    struct Operation {
        const char* name;
        std::function<void(TextRecord&)> run;
        bool reads;
    };
    // The reads flag selects which open record must refuse the call: a writer refuses those that
    // read (104), a reader those that write (105). A closed record refuses both kinds with 103.
    // Looking at buffered bytes and asking for room count as reading and writing too.
    const std::vector<Operation> operations = {
        {"atEnd", [](TextRecord& r) { r.atEnd(); }, true},
        {"readRestOfLine", [](TextRecord& r) { r.readRestOfLine(); }, true},
        {"readField", [](TextRecord& r) { r.readField(8); }, true},
        {"skipLine", [](TextRecord& r) { r.skipLine(); }, true},
        {"readInteger", [](TextRecord& r) { r.readInteger(); }, true},
        {"readNumber", [](TextRecord& r) { r.readNumber(); }, true},
        {"writeText", [](TextRecord& r) { r.writeText("a", 3); }, false},
        {"writeChar", [](TextRecord& r) { r.writeChar('a'); }, false},
        {"writeInteger", [](TextRecord& r) { r.writeInteger(1); }, false},
        {"writeNumber", [](TextRecord& r) { r.writeNumber(1, 5, 3); }, false},
        {"endLine", [](TextRecord& r) { r.endLine(); }, false},
        {"buffered", [](TextRecord& r) { r.buffered(); }, true},
        {"outputRoom", [](TextRecord& r) { r.outputRoom(1); }, false},
    };
    const std::string name = dir.write("file.txt", "12 34\r\n");
    TextRecord closed(name);
    TextRecord reader(name);
    reader.openForReading();
    TextRecord writer(dir.file("other.txt"));
    writer.createForWriting();
    for (const auto& op : operations) {
        SCOPED_TRACE(op.name);
        EXPECT_THAT([&] { op.run(closed); }, ioError(103, "File not open"));
        if (op.reads)
            EXPECT_THAT([&] { op.run(writer); }, ioError(104, "File not open for input"));
        else
            EXPECT_THAT([&] { op.run(reader); }, ioError(105, "File not open for output"));
    }
    // Closing twice is an error, not a silent success. Erasing needs a closed record, and an open
    // one of either kind answers with 102.
    EXPECT_THAT([&] { closed.close(); }, ioError(103, "File not open"));
    EXPECT_THAT([&] { reader.erase(); }, ioError(102, "File not assigned"));
    EXPECT_THAT([&] { writer.erase(); }, ioError(102, "File not assigned"));
    // The refused operations changed nothing.
    EXPECT_EQ(reader.state(), TextRecord::State::Reading);
    // Getting 12 shows that the refused calls took no byte from the reader; the other file's
    // content shows likewise that nothing reached the writer.
    EXPECT_EQ(reader.readInteger(), 12);
    writer.writeText("ok");
    writer.close();
    EXPECT_EQ(dir.read("other.txt"), "ok");
    EXPECT_EQ(closed.state(), TextRecord::State::Closed);
}

TEST_F(text_record_test, reopening_hands_pending_output_over_first)
{
    const std::string name = dir.file("again.txt");
    TextRecord r(name);
    r.createForWriting();
    r.writeText("first");
    r.endLine();
    // No close before this: opening for reading must first put the waiting line into the file, or
    // there would be nothing to read back.
    r.openForReading();
    EXPECT_EQ(r.state(), TextRecord::State::Reading);
    EXPECT_EQ(r.readRestOfLine(), "first");
    r.createForWriting();  // empties the file again
    r.writeText("second");
    // Creating again hands "second" over and then empties the file, so only "third" is left at the
    // end.
    r.createForWriting();
    r.writeText("third");
    r.close();
    EXPECT_EQ(dir.read("again.txt"), "third");
    r.openForReading();
    r.openForReading();  // starts again at the first byte
    EXPECT_EQ(r.readRestOfLine(), "third");
}

TEST_F(text_record_test, destructor_hands_pending_output_over)
{
    {
        // The inner block ends the record's life without a close, before the file is looked at.
        TextRecord r(dir.file("left.txt"));
        r.createForWriting();
        r.writeText("pending");
    }
    EXPECT_EQ(dir.read("left.txt"), "pending");
}

TEST_F(text_record_test, assign_closes_an_open_record_first)
{
    TextRecord r(dir.file("a.txt"));
    r.createForWriting();
    r.writeText("a");
    r.assign(dir.file("b.txt"));
    EXPECT_EQ(r.state(), TextRecord::State::Closed);
    EXPECT_EQ(r.fileName(), dir.file("b.txt"));
    // The waiting byte went to the file that was open, not to the newly assigned name.
    EXPECT_EQ(dir.read("a.txt"), "a");
}

TEST_F(text_record_test, erases_a_closed_file)
{
    const std::string name = dir.write("gone.txt", "x");
    TextRecord r(name);
    r.erase();
    // The record keeps its name after erasing, so opening and erasing again both look for the same
    // file and report it missing.
    EXPECT_THAT([&] { r.openForReading(); }, ioError(2, "File not found"));
    EXPECT_THAT([&] { r.erase(); }, ioError(2, "File not found"));
}

TEST_F(text_record_test, failed_open_leaves_the_record_closed)
{
    TextRecord r(dir.file("missing.txt"));
    EXPECT_THAT([&] { r.openForReading(); }, ioError(2, "File not found"));
    EXPECT_EQ(r.state(), TextRecord::State::Closed);
    EXPECT_THAT([&] { r.close(); }, ioError(103, "File not open"));

    // Open on an open record: the old file gets its output, the new open
    // fails because its folder has gone, and the record is closed.
    std::filesystem::create_directory(dir.path() / "sub");
    // The rename takes away the path the record would reopen. Its old file is still written, under
    // the new folder name, because the output is handed over before the new open is tried. The
    // code is 3 and not 2 since the folder is missing, not just the file.
    TextRecord w(dir.file("sub/w.txt"));
    w.createForWriting();
    w.writeText("kept");
    std::filesystem::rename(dir.path() / "sub", dir.path() / "moved");
    EXPECT_THAT([&] { w.openForReading(); }, ioError(3, "Invalid filename"));
    EXPECT_EQ(w.state(), TextRecord::State::Closed);
    EXPECT_EQ(dir.read("moved/w.txt"), "kept");
}

TEST_F(text_record_test, maps_file_system_failures_to_codes)
{
    std::filesystem::create_directory(dir.path() / "folder");
    const std::string folder = dir.file("folder");
    const std::string missingFolder = dir.file("nowhere/x.txt");
    // 300 bytes is beyond the 255 that common file systems allow for one name.
    const std::string tooLong = dir.file(std::string(300, 'n'));
    struct Case {
        const char* what;
        std::function<void()> run;
        int code;
        const char* message;
    };
    // A missing folder gives 3 for all three operations. A directory in place of a file gives 5
    // when opened or created but 2 when erased, as if no such file existed.
    const std::vector<Case> cases = {
        {"open in a missing folder", [&] { TextRecord(missingFolder).openForReading(); }, 3, "Invalid filename"},
        {"create in a missing folder", [&] { TextRecord(missingFolder).createForWriting(); }, 3, "Invalid filename"},
        {"erase in a missing folder", [&] { TextRecord(missingFolder).erase(); }, 3, "Invalid filename"},
#ifndef _WIN32  // Wine and Windows disagree on a name too long
        {"open a too long name", [&] { TextRecord(tooLong).openForReading(); }, 3, "Invalid filename"},
        {"create a too long name", [&] { TextRecord(tooLong).createForWriting(); }, 3, "Invalid filename"},
#endif
        {"open a directory", [&] { TextRecord(folder).openForReading(); }, 5, "Access denied"},
        {"create a directory", [&] { TextRecord(folder).createForWriting(); }, 5, "Access denied"},
        {"erase a directory", [&] { TextRecord(folder).erase(); }, 2, "File not found"},
#ifdef _WIN32
        {"open on a missing drive", [&] { TextRecord("Q:\\Съёмка\\Пункты.txt").openForReading(); }, 15,
         "Invalid drive specified"},
        {"create on a missing drive", [&] { TextRecord("q:/x.txt").createForWriting(); }, 15,
         "Invalid drive specified"},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THAT(c.run, ioError(c.code, c.message));
    }
    // The refused erase must have left the directory in place.
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

#ifndef _WIN32
TEST_F(text_record_test, denies_access_by_permissions)
{
    const std::string readOnly = dir.write("read-only.txt", "x");
    ::chmod(readOnly.c_str(), 0444);
    const std::string secret = dir.write("secret.txt", "x");
    ::chmod(secret.c_str(), 0);
    std::filesystem::create_directory(dir.path() / "locked");
    // Written while the folder still allows new entries; its mode is changed only afterwards.
    const std::string inLocked = dir.write("locked/file.txt", "x");
    ::chmod(dir.file("locked").c_str(), 0555);

    const std::string denied = ioErrorText(5, "Access denied");
    // Permission bits do not hold root back, so these runs keep to the default child user instead
    // of asking for ChildUser::Same as the limit tests do.
    EXPECT_EQ(testing::runInChild([&] { TextRecord(readOnly).createForWriting(); }).describe(), denied);
    EXPECT_EQ(testing::runInChild([&] { TextRecord(secret).openForReading(); }).describe(), denied);
    // Removing a file is a matter of its folder's permissions, not its own, which is why the
    // folder is the one locked here.
    EXPECT_EQ(testing::runInChild([&] { TextRecord(inLocked).erase(); }).describe(), denied);
    EXPECT_EQ(testing::runInChild([&] { TextRecord(dir.file("locked/new.txt")).createForWriting(); }).describe(),
              denied);
    // The same child may read what it may read.
    EXPECT_EQ(testing::runInChild([&] {
                  // Shows that the child can reach the scratch folder at all, so the refusals
                  // above come from the modes that were set.
                  TextRecord r(readOnly);
                  r.openForReading();
                  return r.readRestOfLine();
              }).describe(),
              "returned \"x\"");
    EXPECT_EQ(dir.read("read-only.txt"), "x");
    EXPECT_TRUE(std::filesystem::exists(inLocked));
}

TEST_F(text_record_test, reports_too_many_open_files)
{
    const std::string existing = dir.write("some.txt", "x");
    const std::pair<const char*, std::function<void()>> opens[] = {
        {"open for reading", [&] { TextRecord(existing).openForReading(); }},
        {"create for writing", [&] { TextRecord(dir.file("new.txt")).createForWriting(); }},
    };
    for (const auto& [what, open] : opens) {
        SCOPED_TRACE(what);
        // The limit is lowered in a child because it holds for the whole process and would stop
        // later tests from opening files.
        const auto result = testing::runInChild(
            [&] {
                // UBSan checks a dynamic type through a pipe the first time it
                // meets it; let that happen while descriptors are still there.
                try {
                    throw EInOutError(RunTimeCode::TooManyOpenFiles);
                } catch (const EInOutError& e) {
                    (void)e.message();
                }
                // With a limit of 0 no new descriptor can be had, while those already open go on
                // working. It has to be set directly before the open under test.
                const rlimit none{0, 0};
                ::setrlimit(RLIMIT_NOFILE, &none);
                open();
            },
            testing::ChildUser::Same);
        EXPECT_EQ(result.describe(), ioErrorText(4, "Too many open files"));
    }
}

TEST_F(text_record_test, reports_a_full_disk)
{
    const std::string diskFull = ioErrorText(101, "Disk Full");
    const std::string name = dir.file("big.txt");
    // The file may grow to 1000 bytes: the first full buffer fails.
    const auto atWrite = testing::runInChild(
        [&] {
            // By default this signal ends a process that writes past its file size limit. Ignored,
            // it lets the write fail with an error the record can report.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit small{1000, 1000};
            ::setrlimit(RLIMIT_FSIZE, &small);
            TextRecord r(name);
            r.createForWriting();
            r.writeText(std::string(TextRecord::BufferSize + 10, 'b'));
        },
        testing::ChildUser::Same);
    EXPECT_EQ(atWrite.describe(), diskFull);

    // Output that only close hands over fails there; the record is closed
    // all the same.
    const auto atClose = testing::runInChild(
        [&] {
            std::signal(SIGXFSZ, SIG_IGN);
            // An empty file may still be created under a limit of 0, but not one byte written to
            // it. The three bytes fit in the buffer, so writeText succeeds and close is the first
            // to fail.
            const rlimit none{0, 0};
            ::setrlimit(RLIMIT_FSIZE, &none);
            TextRecord r(name);
            r.createForWriting();
            r.writeText("abc");
            try {
                r.close();
            } catch (const EInOutError&) {
                // A wrong outcome is returned as a string, which cannot equal the expected error
                // text; the right one is thrown on so that its code and message are compared as
                // well.
                if (r.state() != TextRecord::State::Closed)
                    return std::string("still open");
                throw;
            }
            return std::string("closed without error");
        },
        testing::ChildUser::Same);
    EXPECT_EQ(atClose.describe(), diskFull);

    // A Linux device that opens normally and fails each write for lack of space, so this part
    // needs neither a limit nor a child.
    TextRecord full("/dev/full");
    full.createForWriting();
    full.writeText("abc");
    full.endLine();
    EXPECT_THAT([&] { full.close(); }, ioError(101, "Disk Full"));
    EXPECT_EQ(full.state(), TextRecord::State::Closed);

    // Reopening hands the output over first, and fails the same way.
    full.createForWriting();
    // The failed close left the record closed but usable: it opens again, and the new output fails
    // in its turn when creating hands it over.
    full.writeText("abc");
    EXPECT_THAT([&] { full.createForWriting(); }, ioError(101, "Disk Full"));
    EXPECT_EQ(full.state(), TextRecord::State::Closed);
}

#endif

}  // namespace
}  // namespace korvala
