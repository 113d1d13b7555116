#include "textio/line_list.h"

#include "platform/files.h"
#include "platform/memory.h"
#include "textio/errors.h"
#include "textio/file_replace.h"
#include "textio/line_scanner.h"
#include "textio/utf16.h"
#include "textio/utf8.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>

namespace korvala {

namespace {

// Raw bytes per read(); each piece is scanned for line breaks right after it
// arrived, while it is still in the cache.
constexpr std::size_t ReadChunk = 512 * 1024;
// Input bytes per pass of the UTF-16 writer; each may become 4 output bytes,
// which must fit the output buffer.
constexpr std::size_t EncodeChunk = 128 * 1024;
static_assert(4 * EncodeChunk + 16 <= OutputBuffer::DefaultCapacity);

constexpr unsigned char Utf8Mark[] = {0xEF, 0xBB, 0xBF};
constexpr unsigned char Utf16LEMark[] = {0xFF, 0xFE};
constexpr unsigned char Utf16BEMark[] = {0xFE, 0xFF};

// The byte-order mark the first `size` bytes of a file start with: its
// encoding and length; UTF-8 and 0 for none.
struct Mark {
    TextEncoding encoding;
    std::size_t length;
};
Mark markOf(const unsigned char* head, std::size_t size)
{
    const auto starts = [&](const unsigned char* mark, std::size_t length) {
        return size >= length && std::memcmp(head, mark, length) == 0;
    };
    if (starts(Utf16LEMark, sizeof Utf16LEMark))
        return {TextEncoding::Utf16LE, sizeof Utf16LEMark};
    if (starts(Utf16BEMark, sizeof Utf16BEMark))
        return {TextEncoding::Utf16BE, sizeof Utf16BEMark};
    if (starts(Utf8Mark, sizeof Utf8Mark))
        return {TextEncoding::Utf8WithMark, sizeof Utf8Mark};
    return {TextEncoding::Utf8, 0};
}

[[noreturn]] void throwOpenError(const std::string& fileName, platform::SystemError error)
{
    throw EFOpenError("Unable to open file \"" + fileName + "\": " + platform::describeError(error));
}

// Reads up to `size` bytes; fewer only at the end of the file.
std::size_t readSome(platform::File& file, char* buffer, std::size_t size, const std::string& fileName)
{
    std::size_t got = 0;
    if (const platform::SystemError error = file.read(buffer, size, got))
        throwOpenError(fileName, error);
    return got;
}

// Lines whose breaks are not all CR LF: each line, then CR LF.
void writeUtf8Lines(OutputBuffer& out, const char* p, const char* end)
{
    while (p != end) {
        const char* const lineEnd = findLineBreak(p, end);
        out.write(std::string_view(p, static_cast<std::size_t>(lineEnd - p)));
        out.write(CrLf);
        p = pastLineBreak(lineEnd, end);
    }
}

void writeUtf16Lines(OutputBuffer& out, const char* text, const char* textEnd, bool bigEndian)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const auto* const end = reinterpret_cast<const unsigned char*>(textEnd);
    while (p != end) {
        const auto* const stop = p + std::min<std::size_t>(end - p, EncodeChunk);
        // Per input byte at most 4 output bytes (a lone CR or LF becomes two
        // units); a chunk may end one byte into a CR LF.
        char* const begin = out.reserve(4 * EncodeChunk + 8);
        char* o = begin;
        while (p < stop) {
            if (*p == '\r' || *p == '\n') {
                p = reinterpret_cast<const unsigned char*>(pastLineBreak(reinterpret_cast<const char*>(p), textEnd));
                o = putUtf16(o, '\r', bigEndian);
                o = putUtf16(o, '\n', bigEndian);
                continue;
            }
            // Generalized UTF-8: surrogates kept in their 3-byte form go
            // back as the units they were; a byte that starts no sequence
            // becomes U+FFFD.
            char32_t cp;
            const std::size_t length =
                decodeUtf8({reinterpret_cast<const char*>(p), static_cast<std::size_t>(end - p)}, cp, true);
            if (length == 0)
                cp = ReplacementCharacter;
            p += length == 0 ? 1 : length;
            o = putUtf16(o, cp, bigEndian);
        }
        out.commit(o - begin);
    }
}

}  // namespace

bool startsWithByteOrderMark(const std::string& fileName) noexcept
{
    platform::File file;
    if (file.open(fileName, platform::Access::Read))
        return false;
    unsigned char head[3];
    std::size_t got = 0;
    for (std::size_t n = 1; n != 0 && got < sizeof head; got += n)
        if (file.read(reinterpret_cast<char*>(head) + got, sizeof head - got, n))
            return false;
    (void)file.close();
    return markOf(head, got).length != 0;
}

LineList::LineList() : starts_{0} {}

LineList::LineList(const LineList& other)
    : starts_(other.starts_),
      count_(other.count_),
      longest_(other.longest_),
      longestKnown_(other.longestKnown_),
      crLfOnly_(other.crLfOnly_),
      encoding_(other.encoding_),
      mark_(other.mark_),
      judgement_(other.judgement_),
      statedText_(other.statedText_),
      ownBytes_(other.ownBytes_)
{
    if (other.used_ != 0) {
        reserveBytes(other.used_);
        std::memcpy(data_, other.data_, other.used_);
        used_ = other.used_;
    }
}

LineList::LineList(LineList&& other) noexcept : LineList()
{
    swap(other);
}

LineList& LineList::operator=(const LineList& other)
{
    if (this != &other) {
        LineList copy(other);
        swap(copy);
    }
    return *this;
}

LineList& LineList::operator=(LineList&& other) noexcept
{
    swap(other);
    return *this;
}

LineList::~LineList()
{
    releaseBytes();
}

void LineList::swap(LineList& other) noexcept
{
    std::swap(data_, other.data_);
    std::swap(used_, other.used_);
    std::swap(capacity_, other.capacity_);
    starts_.swap(other.starts_);
    std::swap(count_, other.count_);
    std::swap(longest_, other.longest_);
    std::swap(longestKnown_, other.longestKnown_);
    std::swap(crLfOnly_, other.crLfOnly_);
    std::swap(cursorIndex_, other.cursorIndex_);
    std::swap(cursorOffset_, other.cursorOffset_);
    std::swap(encoding_, other.encoding_);
    std::swap(mark_, other.mark_);
    std::swap(judgement_, other.judgement_);
    std::swap(statedText_, other.statedText_);
    ownBytes_.swap(other.ownBytes_);
}

void LineList::reserveBytes(std::size_t total)
{
    if (total <= capacity_)
        return;
    std::size_t grown = std::max(total, capacity_ + capacity_ / 2);
    data_ = platform::resizeBytes(data_, capacity_, grown);
    capacity_ = grown;
}

void LineList::releaseBytes() noexcept
{
    platform::freeBytes(data_, capacity_);
    data_ = nullptr;
    used_ = 0;
    capacity_ = 0;
}

void LineList::clear()
{
    // The buffer stays: a cleared log is refilled right away, often with as
    // many lines, and touching fresh pages costs as much as copying into
    // them. A load gives back what it leaves unused.
    used_ = 0;
    starts_.assign(1, 0);
    count_ = 0;
    longest_ = 0;
    longestKnown_ = true;
    crLfOnly_ = true;
    cursorIndex_ = 0;
    cursorOffset_ = 0;
    judgement_.reset();
    ownBytes_.clear();
}

void LineList::append(std::string_view line)
{
    judgement_.reset();
    appendLines(line);
}

void LineList::appendOwnText(std::string_view line)
{
    const std::size_t start = used_;
    appendLines(line);
    ownBytes_.emplace_back(start, used_);
}

const TextJudgement& LineList::textJudgement() const
{
    if (judgement_)
        return *judgement_;
    // A mark says UTF-8 (UTF-16 is held as UTF-8); so does the user.
    TextJudge judge = encoding_ != TextEncoding::Utf8 ? TextJudge(TextCode{})
                      : statedText_                  ? TextJudge(*statedText_)
                                                     : TextJudge();
    // The program's own lines count as empty ones.
    const auto walk = [&](auto add) {
        auto own = ownBytes_.begin();
        forEachLine([&](std::string_view line) {
            const auto offset = static_cast<std::size_t>(line.data() - data_);
            while (own != ownBytes_.end() && own->second <= offset)
                ++own;
            add(own != ownBytes_.end() && own->first <= offset ? std::string_view() : line);
        });
    };
    walk([&](std::string_view line) { judge.addLine(line); });
    if (judge.needsSecondWalk())
        walk([&](std::string_view line) { judge.addLineAgain(line); });
    judgement_ = judge.judgement();
    return *judgement_;
}

void LineList::stateTextCode(std::optional<TextCode> code)
{
    statedText_ = code;
    judgement_.reset();
}

bool LineList::isOwnLine(std::size_t index) const noexcept
{
    if (ownBytes_.empty() || index >= count_)
        return false;
    const auto offset = static_cast<std::size_t>(line(index).data() - data_);
    // The last range that starts at or before the line.
    const auto after = std::upper_bound(ownBytes_.begin(), ownBytes_.end(), offset,
                                        [](std::size_t at, const auto& range) { return at < range.first; });
    return after != ownBytes_.begin() && offset < std::prev(after)->second;
}

void LineList::appendLines(std::string_view line)
{
    // A line of this very list would move with the buffer.
    const auto address = reinterpret_cast<std::uintptr_t>(line.data());
    const auto begin = reinterpret_cast<std::uintptr_t>(data_);
    if (data_ != nullptr && address >= begin && address < begin + capacity_) {
        const std::string copy(line);
        appendLines(copy);
        return;
    }
    const char* p = line.data();
    const char* const end = p + line.size();
    for (;;) {
        const char* const pieceEnd = findLineBreak(p, end);
        appendPiece(std::string_view(p, static_cast<std::size_t>(pieceEnd - p)));
        if (pieceEnd == end)
            break;
        p = pastLineBreak(pieceEnd, end);
    }
}

void LineList::appendPiece(std::string_view piece)
{
    reserveBytes(used_ + piece.size() + CrLf.size());
    if (!piece.empty())  // an empty piece's data may be null
        std::memcpy(data_ + used_, piece.data(), piece.size());
    used_ += piece.size();
    std::memcpy(data_ + used_, CrLf.data(), CrLf.size());
    used_ += CrLf.size();
    if (++count_ % IndexStride == 0)
        starts_.push_back(used_);
    if (longestKnown_)
        longest_ = std::max(longest_, piece.size());
}

std::size_t LineList::longestLine() const noexcept
{
    if (longestKnown_)
        return longest_;
    // ScanBlock by block as the loader scans, one step per line break found.
    std::size_t longest = 0;
    std::size_t lineStart = 0;
    std::uint64_t crCarry = 0;
    const char* const end = data_ + used_;
    const auto take = [&](const char* block, std::size_t pos) {
        const BlockBreaks marks = breaksOf(block);
        std::uint64_t breaks = marks.cr | (marks.lf & ~(marks.cr << 1 | crCarry));
        crCarry = marks.cr >> (ScanBlock - 1);
        for (; breaks != 0; breaks &= breaks - 1) {
            const std::size_t at = pos + static_cast<std::size_t>(std::countr_zero(breaks));
            longest = std::max(longest, at - lineStart);
            lineStart = static_cast<std::size_t>(pastLineBreak(data_ + at, end) - data_);
        }
    };
    std::size_t pos = 0;
    for (; used_ - pos >= ScanBlock; pos += ScanBlock)
        take(data_ + pos, pos);
    if (pos != used_) {
        char padded[ScanBlock] = {};
        std::memcpy(padded, data_ + pos, used_ - pos);
        take(padded, pos);
    }
    longest_ = longest;
    longestKnown_ = true;
    return longest_;
}

std::string_view LineList::line(std::size_t index) const
{
    if (index >= count_)
        throw std::out_of_range("LineList::line: index out of range");
    std::size_t from = index & ~(IndexStride - 1);
    const char* p = data_ + starts_[index >> IndexShift];
    if (cursorIndex_ <= index && cursorIndex_ > from) {
        from = cursorIndex_;
        p = data_ + cursorOffset_;
    }
    const char* const end = data_ + used_;
    for (std::size_t skip = index - from; skip != 0; --skip)
        p = pastLineBreak(findLineBreak(p, end), end);
    const char* const lineEnd = findLineBreak(p, end);
    cursorIndex_ = index;
    cursorOffset_ = static_cast<std::size_t>(p - data_);
    return {p, static_cast<std::size_t>(lineEnd - p)};
}

// One load of a file into a fresh list: the first bytes for the mark, then
// the text as it stands (UTF-8) or decoded (UTF-16), scanned for lines piece
// by piece as it arrives.
class LineList::Loader {
public:
    // For UTF-8 the whole file goes into one allocation, as it stands. The
    // spare bytes take the padding of the last scanned block, then the CR LF
    // of an unterminated last line.
    static constexpr std::size_t Spare = ScanBlock;

    Loader(LineList& loaded, platform::File& file, const std::string& fileName, std::size_t fileSize)
        : loaded_(loaded),
          file_(file),
          fileName_(fileName),
          scanner_(loaded.starts_)
    {
        loaded_.reserveBytes(fileSize + Spare);
        // Room for the most index entries the file can need (lines of a
        // break alone): pages of it that stay unused are never touched,
        // while growing would copy the entries into fresh pages again and
        // again.
        loaded_.starts_.reserve(fileSize / IndexStride + 2);
    }

    // Reads the first bytes, enough to see a mark, to the buffer's start;
    // returns how many.
    std::size_t readHead()
    {
        std::size_t got = 0;
        for (std::size_t n = 1; n != 0 && got < 3;) {
            n = readInto(got, ReadChunk - got);
            got += n;
        }
        return got;
    }

    // The rest of a UTF-8 file; the `got` bytes of the head are read, a
    // mark of `markLength` bytes among them.
    void readUtf8(std::size_t markLength, std::size_t got)
    {
        // The mark goes; only the first piece read moves for it.
        std::memmove(loaded_.data_, loaded_.data_ + markLength, got - markLength);
        loaded_.used_ = got - markLength;
        scanner_.scan(loaded_.data_, loaded_.used_);
        for (;;) {
            const std::size_t n = readInto(loaded_.used_, ReadChunk);
            if (n == 0)
                break;
            loaded_.used_ += n;
            scanner_.scan(loaded_.data_, loaded_.used_);
        }
    }

    // The rest of a UTF-16 file: units are decoded into the buffer and
    // scanned there.
    void readUtf16(std::size_t markLength, std::size_t got, bool bigEndian)
    {
        Utf16Decoder decoder(bigEndian);
        std::unique_ptr<unsigned char[]> raw(new unsigned char[ReadChunk + 1]);
        std::size_t pending = got - markLength;
        std::memcpy(raw.get(), loaded_.data_ + markLength, pending);
        for (;;) {
            const std::size_t units = pending / 2;
            loaded_.reserveBytes(loaded_.used_ + units * Utf16Decoder::MaxBytesPerUnit + Utf16Decoder::MaxPendingBytes
                                 + Spare);
            char* const begin = loaded_.data_ + loaded_.used_;
            loaded_.used_ += static_cast<std::size_t>(decoder.decode(raw.get(), units * 2, begin) - begin);
            scanner_.scan(loaded_.data_, loaded_.used_);
            if (pending % 2 != 0)
                raw[0] = raw[pending - 1];
            pending %= 2;
            const std::size_t n =
                readSome(file_, reinterpret_cast<char*>(raw.get()) + pending, ReadChunk + 1 - pending, fileName_);
            if (n == 0)
                break;
            pending += n;
        }
        loaded_.reserveBytes(loaded_.used_ + Utf16Decoder::MaxPendingBytes * 2 + Spare);
        char* const begin = loaded_.data_ + loaded_.used_;
        loaded_.used_ += static_cast<std::size_t>(decoder.finish(begin, pending != 0) - begin);
    }

    void finish()
    {
        const auto lines = scanner_.finish(loaded_.data_, loaded_.used_);
        loaded_.crLfOnly_ = lines.crLfOnly;
        loaded_.count_ = lines.count;
        loaded_.longestKnown_ = lines.count == 0;
        loaded_.longest_ = 0;
        loaded_.judgement_.reset();
    }

private:
    // Reads the next bytes into the buffer at `at` (keeping the spare
    // bytes), growing it only when a file turns out longer than it said; 0
    // at the end.
    std::size_t readInto(std::size_t at, std::size_t limit)
    {
        const std::size_t room = loaded_.capacity_ - Spare - at;
        if (room != 0)
            return readSome(file_, loaded_.data_ + at, std::min(room, limit), fileName_);
        char probe[4096];
        const std::size_t n = readSome(file_, probe, std::min(sizeof probe, limit), fileName_);
        if (n != 0) {
            loaded_.reserveBytes(loaded_.capacity_ + std::max(loaded_.capacity_ / 2, ReadChunk));
            std::memcpy(loaded_.data_ + at, probe, n);
        }
        return n;
    }

    LineList& loaded_;
    platform::File& file_;
    const std::string& fileName_;
    LineBreakScanner<IndexStride> scanner_;
};

void LineList::loadFromFile(const std::string& fileName)
{
    platform::File file;
    if (const platform::SystemError error = file.open(fileName, platform::Access::ReadSequentially))
        throwOpenError(fileName, error);
    platform::FileStatus status;
    if (const platform::SystemError error = file.status(status))
        throwOpenError(fileName, error);
    if (status.isFolder)
        throwOpenError(fileName, platform::folderError());

    LineList loaded;
    // An empty list lends its buffer: should the load fail, it stays empty.
    if (count_ == 0) {
        std::swap(loaded.data_, data_);
        std::swap(loaded.capacity_, capacity_);
        used_ = 0;
    }
    Loader loader(loaded, file, fileName, status.isRegular ? static_cast<std::size_t>(status.size) : 0);
    const std::size_t got = loader.readHead();
    const Mark mark = markOf(reinterpret_cast<const unsigned char*>(loaded.data_), got);
    loaded.encoding_ = mark.encoding;
    loaded.mark_ = mark.length != 0;
    if (mark.encoding == TextEncoding::Utf16LE || mark.encoding == TextEncoding::Utf16BE)
        loader.readUtf16(mark.length, got, mark.encoding == TextEncoding::Utf16BE);
    else
        loader.readUtf8(mark.length, got);
    loader.finish();
    loaded.shrinkToFit();
    // The user's word holds for every load.
    loaded.statedText_ = statedText_;
    swap(loaded);
}

void LineList::shrinkToFit()
{
    // Gives back what a generous estimate (or a file that shrank) left over;
    // a mapping shrinks in place.
    if (used_ == 0) {
        releaseBytes();
    } else if (capacity_ - used_ > capacity_ / 64) {
        std::size_t capacity = used_;
        data_ = platform::resizeBytes(data_, capacity_, capacity);
        capacity_ = capacity;
    }
}

void LineList::saveToFile(const std::string& fileName) const
{
    replaceFileContents(fileName, [this](OutputBuffer& out) {
        if (mark_) {
            switch (encoding_) {
            case TextEncoding::Utf8WithMark:
                out.write({reinterpret_cast<const char*>(Utf8Mark), sizeof Utf8Mark});
                break;
            case TextEncoding::Utf16LE:
                out.write({reinterpret_cast<const char*>(Utf16LEMark), sizeof Utf16LEMark});
                break;
            case TextEncoding::Utf16BE:
                out.write({reinterpret_cast<const char*>(Utf16BEMark), sizeof Utf16BEMark});
                break;
            case TextEncoding::Utf8: break;
            }
        }
        const char* const end = data_ + used_;
        if (encoding_ == TextEncoding::Utf16LE || encoding_ == TextEncoding::Utf16BE)
            writeUtf16Lines(out, data_, end, encoding_ == TextEncoding::Utf16BE);
        else if (crLfOnly_)
            out.write(std::string_view(data_, used_));
        else
            writeUtf8Lines(out, data_, end);
    });
}

}  // namespace korvala
