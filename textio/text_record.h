#pragma once

#include "platform/files.h"
#include "platform/run_time_codes.h"
#include "textio/short_text.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace korvala {

// A sequential reader or writer of one 8-bit text file, field by field and
// line by line. Bytes pass unchanged in both directions. Every failure throws
// EInOutError with its code.
class TextRecord {
public:
    enum class State { Closed, Reading, Writing };

    // Bytes held ahead of the reader or behind the writer.
    static constexpr std::size_t BufferSize = 256 * 1024;

    TextRecord();
    explicit TextRecord(std::string fileName);
    TextRecord(const TextRecord&) = delete;
    TextRecord& operator=(const TextRecord&) = delete;
    // Closes an open record, handing pending output to the file; never throws.
    ~TextRecord();

    // Binds a closed record to a name; the file is not touched.
    void assign(std::string fileName);
    const std::string& fileName() const noexcept { return fileName_; }
    State state() const noexcept { return state_; }

    void openForReading();    // the file must exist
    void createForWriting();  // creates or empties the file
    // Writes into `file`, which the caller opened and keeps: close() hands
    // the output over and leaves the file open (a replacement's temporary
    // file, which the caller then puts in place).
    void createForWriting(platform::File& file);
    void close();
    void erase();  // the record must be closed

    // True when nothing is left or the next byte is 26; consumes nothing.
    bool atEnd();

    // Bytes up to (not including) the next CR, LF or 26, or the end.
    std::string readRestOfLine();
    void readRestOfLine(std::string& text);
    // As readRestOfLine but stops after `maxBytes` bytes (1 to MaxShortText).
    std::string readField(int maxBytes);
    // Consumes up to and including the next line end (CR LF counts as one).
    void skipLine();
    // The next line, as `if (atEnd()) return false; readRestOfLine(text);
    // skipLine(); return true;` does, in one step for a line the buffer
    // holds whole.
    bool readLine(std::string& text);
    // Skip bytes 0 to 32 (across lines), then read one number text.
    std::int64_t readInteger();
    // Likewise; a number past the largest double fails as any bad text.
    double readNumber();

    // The bytes held ahead of the reader, refilling the buffer when it is
    // empty; empty at the end of the input. Consumes nothing: a reader that
    // finds what it wants there takes it with consume(), otherwise it reads
    // with the functions above.
    std::string_view buffered()
    {
        if (state_ == State::Reading && pos_ < end_)
            return {buffer_.get() + pos_, end_ - pos_};
        return refillBuffered();
    }
    void consume(std::size_t count) noexcept { pos_ += count; }

    void writeText(std::string_view text, int width = 0);
    void writeChar(char c, int width = 0);
    void writeInteger(std::int64_t value, int width = 0);
    void writeNumber(double value, int width, int decimals);
    void endLine();  // CR LF

    // Room for `count` bytes straight in the output buffer, or null when
    // less is left; what is written there counts once commitOutput is given
    // its end. Saves a copy for writers that know a bound of what they write.
    char* outputRoom(std::size_t count)
    {
        if (state_ == State::Writing && BufferSize - pos_ >= count)
            return buffer_.get() + pos_;
        requireWriting();
        return nullptr;
    }
    void commitOutput(const char* end)
    {
        pos_ = static_cast<std::size_t>(end - buffer_.get());
        if (pos_ == BufferSize)
            flush();
    }

private:
    // Bytes that might be available: refills the buffer when empty. Returns
    // false at the end of the file.
    bool fill();
    std::string_view refillBuffered();
    void flush();
    // Hands pending output to the file; the code of its failure, if any. The
    // pending bytes are gone either way.
    std::optional<RunTimeCode> handOver() noexcept;
    void put(const char* bytes, std::size_t count);
    void putBlanks(std::size_t count);
    // Skips bytes 0 to 32 and takes the next number text, empty at the end
    // of the input. It points into the buffer or into `spare` (MaxShortText bytes).
    std::string_view takeNumberText(char* spare, bool& skipped);
    void requireReading();
    void requireWriting();
    void release() noexcept;
    void closeQuietly() noexcept;

    std::string fileName_;
    State state_ = State::Closed;
    platform::File file_;
    platform::File* borrowed_ = nullptr;  // written instead of file_
    std::unique_ptr<char[]> buffer_;
    std::size_t pos_ = 0;     // reading: next byte; writing: bytes pending
    std::size_t end_ = 0;     // reading: bytes in buffer
    bool eofSeen_ = false;    // reading: the file has no more bytes
    std::string numberText_;  // writeNumber's text, reused
};

}  // namespace korvala
