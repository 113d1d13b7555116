/*
 * Moves text between a file and one heap buffer, in one direction at a time. Reading refills the
 * buffer through fill() once its last byte is used, so a line or a number may be split over two
 * blocks, and the loops here join the pieces. Writing gathers bytes in the buffer; flush() sends
 * it out when full, and close() or the destructor sends the rest. A record must be opened or
 * created first: requireReading() and requireWriting() turn a wrong state into a run-time code,
 * which fail() throws.
 */
#include "textio/text_record.h"

#include "textio/errors.h"
#include "textio/line_breaks.h"
#include "textio/number_format.h"
#include "textio/number_parse.h"
#include "textio/separators.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

namespace korvala {

namespace {

[[noreturn]] void fail(RunTimeCode code)
{
    throw EInOutError(code);
}

}  // namespace

TextRecord::TextRecord() = default;

TextRecord::TextRecord(std::string fileName) : fileName_(std::move(fileName)) {}

TextRecord::~TextRecord()
{
    closeQuietly();
}

void TextRecord::assign(std::string fileName)
{
    // A record is only ever bound while closed; an open one is closed first
    // so that no output is lost.
    if (state_ != State::Closed)
        close();
    fileName_ = std::move(fileName);
}

void TextRecord::openForReading()
{
    if (state_ != State::Closed)
        close();
    if (const platform::SystemError error = file_.open(fileName_, platform::Access::Read))
        throwInOutError(error, fileName_);
    // Linux opens a directory for reading; a text record may not.
    platform::FileStatus status;
    // status() gives an error that tests false on success, so a file whose status cannot be had is
    // still read.
    if (!file_.status(status) && status.isFolder) {
        (void)file_.close();
        fail(RunTimeCode::AccessDenied);
    }
    // The buffer is kept from one opening to the next. Its bytes start out unset, which does no
    // harm because pos_ and end_ bound what is read from it.
    if (!buffer_)
        buffer_ = std::make_unique_for_overwrite<char[]>(BufferSize);
    pos_ = 0;
    end_ = 0;
    eofSeen_ = false;
    // The state changes last, so an open that throws leaves the record closed.
    state_ = State::Reading;
}

void TextRecord::createForWriting()
{
    if (state_ != State::Closed)
        close();
    if (const platform::SystemError error = file_.open(fileName_, platform::Access::Create))
        throwInOutError(error, fileName_);
    if (!buffer_)
        buffer_ = std::make_unique_for_overwrite<char[]>(BufferSize);
    pos_ = 0;
    end_ = 0;
    state_ = State::Writing;
}

void TextRecord::createForWriting(platform::File& file)
{
    if (state_ != State::Closed)
        close();
    if (!buffer_)
        buffer_ = std::make_unique_for_overwrite<char[]>(BufferSize);
    // Set only after the close() above: handOver() writes to borrowed_ when it is set, so an
    // earlier change would send the old file's pending output into the new one.
    borrowed_ = &file;
    pos_ = 0;
    end_ = 0;
    state_ = State::Writing;
}

void TextRecord::close()
{
    if (state_ == State::Closed)
        fail(RunTimeCode::FileNotOpen);
    // This must come before release(), which zeroes pos_, the count of bytes still to be written.
    // A failure is kept rather than thrown, so that the file is still closed.
    std::optional<RunTimeCode> code = state_ == State::Writing ? handOver() : std::nullopt;
    release();
    // The pointer is dropped before a failure is thrown, so the record no longer refers to the
    // caller's file either way.
    if (borrowed_) {
        borrowed_ = nullptr;
        if (code)
            fail(*code);
        return;
    }
    // The first failure wins: an error from closing is reported only where the last write gave
    // none.
    if (const platform::SystemError error = file_.close(); error && !code)
        code = platform::runTimeCodeOf(error, fileName_);
    if (code)
        fail(*code);
}

void TextRecord::erase()
{
    if (state_ != State::Closed)
        fail(RunTimeCode::FileNotAssigned);
    const platform::SystemError error = platform::eraseFile(fileName_);
    if (!error)
        return;
    // A folder is reported as not found, whatever error the system gave for it.
    platform::FileStatus status;
    if (!platform::statusOf(fileName_, status) && status.isFolder)
        fail(RunTimeCode::FileNotFound);
    throwInOutError(error, fileName_);
}

bool TextRecord::atEnd()
{
    requireReading();
    // fill() has to run first, since it may replace the block and move pos_, and buffer_[pos_]
    // holds input only when it returned true.
    return !fill() || buffer_[pos_] == EndOfInput;
}

std::string TextRecord::readRestOfLine()
{
    std::string text;
    readRestOfLine(text);
    return text;
}

// Each pass appends what the current block holds of the line; reaching the block's end without a
// stop byte means the line goes on in the next. The line end stays unread, so a second call
// without skipLine() gives an empty text.
void TextRecord::readRestOfLine(std::string& text)
{
    requireReading();
    text.clear();
    while (fill()) {
        const char* begin = buffer_.get() + pos_;
        const char* end = buffer_.get() + end_;
        const char* stop = findLineEnd(begin, end);
        text.append(begin, stop);
        pos_ += static_cast<std::size_t>(stop - begin);
        if (stop != end)
            return;
    }
}

std::string TextRecord::readField(int maxBytes)
{
    requireReading();
    std::string text;
    // Zero or a negative count reads nothing. With maxBytes 10 and 4 bytes left in the block, the
    // first pass takes 4 and the next, after a refill, at most 6.
    auto left = static_cast<std::size_t>(std::clamp(maxBytes, 0, static_cast<int>(MaxShortText)));
    while (left > 0 && fill()) {
        const char* begin = buffer_.get() + pos_;
        const char* end = begin + std::min(left, end_ - pos_);
        const char* stop = findLineEnd(begin, end);
        const auto taken = static_cast<std::size_t>(stop - begin);
        text.append(begin, taken);
        pos_ += taken;
        left -= taken;
        if (stop != end)
            break;
    }
    return text;
}

void TextRecord::skipLine()
{
    requireReading();
    while (fill()) {
        const char* begin = buffer_.get() + pos_;
        const char* end = buffer_.get() + end_;
        const char* stop = findLineEnd(begin, end);
        pos_ += static_cast<std::size_t>(stop - begin);
        if (stop == end)
            continue;
        // Byte 26 is not stepped over, so atEnd() stays true from here on.
        if (*stop == EndOfInput)
            return;
        ++pos_;
        // The CR may be the last byte of its block, so the LF after it may need a refill. *stop is
        // tested before fill() because the refill overwrites the byte it points to.
        if (*stop == '\r' && fill() && buffer_[pos_] == '\n')
            ++pos_;
        return;
    }
}

bool TextRecord::readLine(std::string& text)
{
    // A record in the wrong state fails this test and gets its error from atEnd() below.
    if (state_ == State::Reading && pos_ < end_) {
        const char* const begin = buffer_.get() + pos_;
        const char* const end = buffer_.get() + end_;
        const char* const stop = findLineEnd(begin, end);
        // The line and its whole line end are here (a CR needs the byte
        // after it); a line at byte 26 stays there for atEnd.
        if (stop != end && (*stop != '\r' || stop + 1 != end)) {
            if (stop == begin && *stop == EndOfInput)
                return false;
            text.assign(begin, stop);
            // For "abc" CR LF this comes to 3 + 2 = 5. For "abc" before byte 26 it stays 3, so the
            // line is returned now and the next call finds the mark first and returns false.
            std::size_t taken = static_cast<std::size_t>(stop - begin);
            if (*stop == '\n')
                taken += 1;
            else if (*stop == '\r')
                taken += stop[1] == '\n' ? 2 : 1;
            pos_ += taken;
            return true;
        }
    }
    // The slow way, for a line that runs past the block, a CR at its very end, or an empty buffer.
    if (atEnd())
        return false;
    readRestOfLine(text);
    skipLine();
    return true;
}

std::string_view TextRecord::refillBuffered()
{
    requireReading();
    if (!fill())
        return {};
    return {buffer_.get() + pos_, end_ - pos_};
}

std::string_view TextRecord::takeNumberText(char* spare, bool& skipped)
{
    skipped = false;
    for (;;) {
        if (!fill())
            return {};
        const char* begin = buffer_.get() + pos_;
        const char* end = buffer_.get() + end_;
        // Byte 26 is tested apart because it lies among the separator bytes 0 to 32, and the skip
        // must not run over the end mark.
        const char* stop = std::find_if(begin, end, [](char c) { return !isSeparatorByte(c) || c == EndOfInput; });
        if (stop != begin)
            skipped = true;
        pos_ += static_cast<std::size_t>(stop - begin);
        if (stop != end)
            break;
    }
    if (buffer_[pos_] == EndOfInput)
        return {};

    // Usually the whole text lies in the buffer and is parsed in place.
    char* begin = buffer_.get() + pos_;
    const std::size_t reach = std::min(MaxShortText, end_ - pos_);
    const char* const stop = findSeparator(begin, begin + reach);
    const auto taken = static_cast<std::size_t>(stop - begin);
    pos_ += taken;
    // Fewer than reach means a separator was found; exactly MaxShortText means the text is cut
    // there and its rest is left for the next read. Otherwise the text touches the block's end and
    // may go on in the next.
    if (taken < reach || taken == MaxShortText)
        return {begin, taken};

    // The piece is saved before fill() overwrites it. With "12" ending one block and "34 "
    // starting the next, spare ends up holding "1234" and the blank stays unread.
    std::memcpy(spare, begin, taken);
    std::size_t length = taken;
    while (length < MaxShortText && fill() && !isSeparatorByte(buffer_[pos_]))
        spare[length++] = buffer_[pos_++];
    return {spare, length};
}

std::int64_t TextRecord::readInteger()
{
    requireReading();
    char spare[MaxShortText];
    bool skipped;
    const std::string_view text = takeNumberText(spare, skipped);
    // The end of the input, or a byte 26, reads as 0 here, with or without blanks before it;
    // readNumber() is stricter.
    if (text.empty())
        return 0;
    std::int64_t value;
    // The text is already consumed, so after a failure the next read starts behind it.
    if (!tryParseInteger(text, value))
        fail(RunTimeCode::InvalidInput);
    return value;
}

double TextRecord::readNumber()
{
    requireReading();
    char spare[MaxShortText];
    bool skipped;
    const std::string_view text = takeNumberText(spare, skipped);
    if (text.empty()) {
        // Blanks up to the true end read as 0; nothing at all, or a byte 26,
        // is an error.
        const bool atEndOfFile = pos_ >= end_;
        // A byte 26 is left unread by takeNumberText(), so pos_ < end_ tells it from the true end.
        if (skipped && atEndOfFile)
            return 0.0;
        fail(RunTimeCode::InvalidInput);
    }
    // A number past the largest double is none: no list or drawing can hold
    // an infinite coordinate.
    double value;
    if (!tryParseNumber(text, value) || !std::isfinite(value))
        fail(RunTimeCode::InvalidInput);
    return value;
}

void TextRecord::writeText(std::string_view text, int width)
{
    requireWriting();
    // Pads on the left: "abc" in width 8 gets 5 blanks. A longer text is written whole, not cut.
    if (width > 0 && static_cast<std::size_t>(width) > text.size())
        putBlanks(static_cast<std::size_t>(width) - text.size());
    put(text.data(), text.size());
}

void TextRecord::writeChar(char c, int width)
{
    writeText(std::string_view(&c, 1), width);
}

void TextRecord::writeInteger(std::int64_t value, int width)
{
    // The longest value, -9223372036854775808, takes 20 characters, so to_chars cannot run out of
    // room and its error needs no check.
    char digits[24];
    const auto r = std::to_chars(digits, digits + sizeof digits, value);
    writeText(std::string_view(digits, static_cast<std::size_t>(r.ptr - digits)), width);
}

void TextRecord::writeNumber(double value, int width, int decimals)
{
    requireWriting();
    numberText_.clear();
    appendNumber(numberText_, value, width, decimals);
    put(numberText_.data(), numberText_.size());
}

void TextRecord::endLine()
{
    requireWriting();
    put("\r\n", 2);
}

bool TextRecord::fill()
{
    if (pos_ < end_)
        return true;
    if (eofSeen_)
        return false;
    std::size_t got = 0;
    if (const platform::SystemError error = file_.read(buffer_.get(), BufferSize, got))
        throwInOutError(error, fileName_);
    // Reached only after a successful read. Pointers and views into the old block are stale from
    // here on.
    pos_ = 0;
    end_ = got;
    // A short read is just a smaller block; only a read of no bytes marks the end, and the file is
    // not asked again after it.
    eofSeen_ = got == 0;
    return got != 0;
}

// Bytes are handed over as soon as the buffer is full, so a full disk shows
// at the write that filled it.
void TextRecord::put(const char* bytes, std::size_t count)
{
    while (count > 0) {
        // With an empty buffer, 300000 bytes go as 262144, a flush, then 37856. Flushing at once
        // when full keeps n above zero on the next pass, without which the loop would not end.
        const std::size_t n = std::min(count, BufferSize - pos_);
        std::memcpy(buffer_.get() + pos_, bytes, n);
        pos_ += n;
        bytes += n;
        count -= n;
        if (pos_ == BufferSize)
            flush();
    }
}

void TextRecord::putBlanks(std::size_t count)
{
    while (count > 0) {
        const std::size_t n = std::min(count, BufferSize - pos_);
        std::memset(buffer_.get() + pos_, ' ', n);
        pos_ += n;
        count -= n;
        if (pos_ == BufferSize)
            flush();
    }
}

void TextRecord::flush()
{
    if (const std::optional<RunTimeCode> code = handOver())
        fail(*code);
}

std::optional<RunTimeCode> TextRecord::handOver() noexcept
{
    const std::size_t wanted = pos_;
    // Cleared before the write, so that after a failure close() or the destructor does not send
    // the same bytes again.
    pos_ = 0;
    if (wanted == 0)
        return std::nullopt;
    std::size_t put = 0;
    platform::File& file = borrowed_ ? *borrowed_ : file_;
    if (const platform::SystemError error = file.write(buffer_.get(), wanted, put))
        return platform::runTimeCodeOf(error, fileName_);
    // The file took fewer bytes than given: the disk is full or the file may
    // grow no further.
    if (put < wanted)
        return RunTimeCode::DiskFull;
    return std::nullopt;
}

void TextRecord::requireReading()
{
    if (state_ == State::Reading)
        return;
    fail(state_ == State::Closed ? RunTimeCode::FileNotOpen : RunTimeCode::FileNotOpenForInput);
}

void TextRecord::requireWriting()
{
    if (state_ == State::Writing)
        return;
    fail(state_ == State::Closed ? RunTimeCode::FileNotOpen : RunTimeCode::FileNotOpenForOutput);
}

// Leaves file_ and borrowed_ alone: the callers still need them to decide which file to close.
void TextRecord::release() noexcept
{
    state_ = State::Closed;
    pos_ = 0;
    end_ = 0;
    eofSeen_ = false;
}

// Drops the codes of a failed write or close, because an exception leaving the destructor would
// end the program.
void TextRecord::closeQuietly() noexcept
{
    if (state_ == State::Closed)
        return;
    if (state_ == State::Writing)
        handOver();
    release();
    if (std::exchange(borrowed_, nullptr))
        return;
    (void)file_.close();
}

}  // namespace korvala
