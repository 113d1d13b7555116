#include "textio/line_list.h"

#include "textio/errors.h"
#include "textio/file_replace.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

constexpr char32_t ReplacementCharacter = 0xFFFD;
constexpr std::string_view CrLf = "\r\n";

// Bytes looked at per step of the scans: one bit per byte in a word.
constexpr std::size_t Block = 64;

// Bit i set where byte i of the block is CR, or LF.
struct BlockBreaks {
    std::uint64_t cr;
    std::uint64_t lf;
};

[[gnu::always_inline]] inline BlockBreaks breaksOf(const char* block)
{
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    BlockBreaks marks{0, 0};
    for (int part = 0; part < 4; ++part) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * part));
        const auto shift = static_cast<unsigned>(16 * part);
        marks.cr |= std::uint64_t(static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, cr)))) << shift;
        marks.lf |= std::uint64_t(static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lf)))) << shift;
    }
    return marks;
#else
    BlockBreaks marks{0, 0};
    for (std::size_t i = 0; i < Block; ++i) {
        marks.cr |= std::uint64_t(block[i] == '\r') << i;
        marks.lf |= std::uint64_t(block[i] == '\n') << i;
    }
    return marks;
#endif
}

[[noreturn]] void throwOpenError(const std::string& fileName, int err)
{
    throw EFOpenError("Unable to open file \"" + fileName + "\": " + describeErrno(err));
}

struct FileCloser {
    int fd;
    ~FileCloser() { ::close(fd); }
};

// Reads up to `size` bytes; fewer only at the end of the file.
std::size_t readSome(int fd, char* buffer, std::size_t size, const std::string& fileName)
{
    for (;;) {
        const ssize_t got = ::read(fd, buffer, size);
        if (got >= 0)
            return static_cast<std::size_t>(got);
        if (errno != EINTR)
            throwOpenError(fileName, errno);
    }
}

// Code points up to 0xFFFF, surrogates included (kept as their 3-byte form so
// that an unpaired one is written back as the same unit).
char* putUtf8(char* out, char32_t cp)
{
    if (cp < 0x80) {
        *out++ = static_cast<char>(cp);
    } else if (cp < 0x800) {
        *out++ = static_cast<char>(0xC0 | (cp >> 6));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (cp >> 12));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (cp >> 18));
        *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

bool isHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// UTF-16 units to UTF-8, across chunk boundaries.
class Utf16Decoder {
public:
    explicit Utf16Decoder(bool bigEndian) : bigEndian_(bigEndian) {}

    // At most 3 output bytes per unit, plus 3 for a surrogate held back.
    static constexpr std::size_t MaxBytesPerUnit = 3;
    static constexpr std::size_t MaxPendingBytes = 3;

    // `size` is even.
    char* decode(const unsigned char* in, std::size_t size, char* out)
    {
        for (const unsigned char* end = in + size; in != end; in += 2) {
            const char32_t unit = bigEndian_ ? (char32_t{in[0]} << 8 | in[1])
                                             : (char32_t{in[1]} << 8 | in[0]);
            if (high_ != 0) {
                if (isLowSurrogate(unit)) {
                    out = putUtf8(out, 0x10000 + ((high_ - 0xD800) << 10) + (unit - 0xDC00));
                    high_ = 0;
                    continue;
                }
                out = putUtf8(out, high_);
                high_ = 0;
            }
            if (isHighSurrogate(unit))
                high_ = unit;
            else
                out = putUtf8(out, unit);
        }
        return out;
    }

    // A lone last byte is half a unit: it shows as U+FFFD, which is what it
    // stands for, rather than vanishing unseen.
    char* finish(char* out, bool oddByteLeft)
    {
        if (high_ != 0)
            out = putUtf8(out, high_);
        high_ = 0;
        if (oddByteLeft)
            out = putUtf8(out, ReplacementCharacter);
        return out;
    }

private:
    bool bigEndian_;
    char32_t high_ = 0;
};

// One code point of generalized UTF-8 from `p` (which the caller guarantees
// is followed by a CR or LF somewhere, so no sequence runs past the buffer),
// or U+FFFD for one byte that starts no valid sequence.
char32_t takeUtf8(const unsigned char*& p)
{
    const unsigned char b0 = p[0];
    if (b0 < 0x80) {
        ++p;
        return b0;
    }
    const auto continuation = [](unsigned char b) { return (b & 0xC0) == 0x80; };
    if (b0 >= 0xC2 && b0 <= 0xDF && continuation(p[1])) {
        p += 2;
        return char32_t(b0 & 0x1F) << 6 | (p[-1] & 0x3F);
    }
    if (b0 >= 0xE0 && b0 <= 0xEF && continuation(p[1]) && (b0 != 0xE0 || p[1] >= 0xA0) &&
        continuation(p[2])) {
        const char32_t cp = char32_t(b0 & 0x0F) << 12 | char32_t(p[1] & 0x3F) << 6 | (p[2] & 0x3F);
        p += 3;
        return cp;
    }
    if (b0 >= 0xF0 && b0 <= 0xF4 && continuation(p[1]) && (b0 != 0xF0 || p[1] >= 0x90) &&
        (b0 != 0xF4 || p[1] <= 0x8F) && continuation(p[2]) && continuation(p[3])) {
        const char32_t cp = char32_t(b0 & 0x07) << 18 | char32_t(p[1] & 0x3F) << 12 |
                            char32_t(p[2] & 0x3F) << 6 | (p[3] & 0x3F);
        p += 4;
        return cp;
    }
    ++p;
    return ReplacementCharacter;
}

char* putUnit(char* out, char32_t unit, bool bigEndian)
{
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    *out++ = bigEndian ? high : low;
    *out++ = bigEndian ? low : high;
    return out;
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
                p = reinterpret_cast<const unsigned char*>(
                    pastLineBreak(reinterpret_cast<const char*>(p), textEnd));
                o = putUnit(o, '\r', bigEndian);
                o = putUnit(o, '\n', bigEndian);
                continue;
            }
            const char32_t cp = takeUtf8(p);
            if (cp < 0x10000) {
                o = putUnit(o, cp, bigEndian);
            } else {
                o = putUnit(o, 0xD800 + ((cp - 0x10000) >> 10), bigEndian);
                o = putUnit(o, 0xDC00 + ((cp - 0x10000) & 0x3FF), bigEndian);
            }
        }
        out.commit(o - begin);
    }
}

// A big load touches every page of its buffer once. With 4 KiB pages that
// costs more than the reading itself (on virtual machines several times
// more), so big buffers are mappings of their own, aligned to and advised for
// huge pages as a whole: advising a part of a block from malloc splits its
// mapping, and a split mapping no longer grows in place.
constexpr std::size_t MappedFrom = 4 * 1024 * 1024;
constexpr std::size_t PageSize = 4096;
constexpr std::size_t HugePageSize = 2 * 1024 * 1024;

bool isMapped(std::size_t capacity) { return capacity >= MappedFrom; }

// `size` bytes of address space at a huge-page boundary, inaccessible; the
// caller maps over it.
char* reserveAligned(std::size_t size)
{
    void* p = ::mmap(nullptr, size + HugePageSize, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                     -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t aligned = (start + HugePageSize - 1) & ~std::uintptr_t(HugePageSize - 1);
    if (aligned != start)
        ::munmap(p, aligned - start);
    if (const std::size_t tail = start + HugePageSize - aligned; tail != 0)
        ::munmap(reinterpret_cast<void*>(aligned + size), tail);
    return reinterpret_cast<char*>(aligned);
}

void adviseHugePages(char* p, std::size_t size)
{
#ifdef MADV_HUGEPAGE
    (void)::madvise(p, size, MADV_HUGEPAGE);
#else
    (void)p;
    (void)size;
#endif
}

char* mapBytes(std::size_t size)
{
    char* const where = reserveAligned(size);
    void* p = ::mmap(where, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    if (p == MAP_FAILED) {
        ::munmap(where, size);
        throw std::bad_alloc();
    }
    adviseHugePages(where, size);
    return where;
}

void freeBytes(char* data, std::size_t capacity) noexcept
{
    if (data == nullptr)
        return;
    if (isMapped(capacity))
        ::munmap(data, capacity);
    else
        std::free(data);
}

// Gives `data` (of `oldCapacity` bytes) the new `capacity`, page-rounded when
// mapped, keeping the bytes both sizes hold. A mapping grows and shrinks by
// remapping, without copying: in place where the address space allows, else
// to a fresh huge-page boundary, where its huge pages stay whole.
char* resizeBytes(char* data, std::size_t oldCapacity, std::size_t& capacity)
{
    if (isMapped(capacity))
        capacity = (capacity + PageSize - 1) & ~(PageSize - 1);
    if (data != nullptr && isMapped(oldCapacity) && isMapped(capacity)) {
        void* p = ::mremap(data, oldCapacity, capacity, 0);
        if (p == MAP_FAILED) {
            char* const where = reserveAligned(capacity);
            p = ::mremap(data, oldCapacity, capacity, MREMAP_MAYMOVE | MREMAP_FIXED, where);
            if (p == MAP_FAILED) {
                ::munmap(where, capacity);
                throw std::bad_alloc();
            }
        }
        adviseHugePages(static_cast<char*>(p), capacity);
        return static_cast<char*>(p);
    }
    if (!isMapped(oldCapacity) && !isMapped(capacity)) {
        char* p = static_cast<char*>(std::realloc(data, capacity));
        if (p == nullptr)
            throw std::bad_alloc();
        return p;
    }
    char* p = isMapped(capacity) ? mapBytes(capacity) : static_cast<char*>(std::malloc(capacity));
    if (p == nullptr)
        throw std::bad_alloc();
    if (data != nullptr)
        std::memcpy(p, data, std::min(oldCapacity, capacity));
    freeBytes(data, oldCapacity);
    return p;
}

}  // namespace

const char* findLineBreak(const char* p, const char* end) noexcept
{
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    while (end - p >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int found = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf)));
        if (found != 0)
            return p + std::countr_zero(static_cast<unsigned>(found));
        p += 16;
    }
#endif
    while (p != end && *p != '\r' && *p != '\n')
        ++p;
    return p;
}

// Finds the line breaks of freshly loaded text, 64 bytes a step: counts the
// lines, indexes every IndexStride-th one and notes whether every break is
// CR LF. Text arrives in pieces and is scanned as it comes, always from the
// start of the list's buffer.
class LineList::Scanner {
public:
    explicit Scanner(LineList& list) : list_(list) {}

    // Scans what arrived up to `end`, except its last block: a CR at the end
    // of a block needs the byte after it.
    void scan(std::size_t end)
    {
        state_ = scanBlocks(state_, list_.data_, end, end, list_.starts_);
    }

    // Scans the rest, and gives an unterminated last line its CR LF.
    void finish()
    {
        // The last block runs into bytes that are no line break (the caller
        // leaves room for them).
        const std::size_t end = list_.used_;
        std::memset(list_.data_ + end, 0, Block);
        state_ = scanBlocks(state_, list_.data_, end + Block, end, list_.starts_);
        // A CR as the very last byte has no LF after it.
        state_.irregular |= state_.crCarry;
        std::size_t lastLineStart = 0;
        if (state_.lastBreaks != 0) {
            const std::size_t lastBreak =
                state_.lastBlock + Block - 1 - static_cast<std::size_t>(std::countl_zero(state_.lastBreaks));
            lastLineStart =
                static_cast<std::size_t>(pastLineBreak(list_.data_ + lastBreak, list_.data_ + end) - list_.data_);
        }
        list_.crLfOnly_ = state_.irregular == 0;
        list_.count_ = state_.count;
        if (lastLineStart != end) {
            std::memcpy(list_.data_ + end, CrLf.data(), CrLf.size());
            list_.used_ = end + CrLf.size();
            if (++list_.count_ % IndexStride == 0)
                list_.starts_.push_back(list_.used_);
        }
        list_.longestKnown_ = list_.count_ == 0;
        list_.longest_ = 0;
    }

private:
    struct ScanState {
        std::size_t pos = 0;
        std::uint64_t crCarry = 0;
        // Marks breaks other than CR LF.
        std::uint64_t irregular = 0;
        std::size_t count = 0;
        std::size_t nextIndexed = IndexStride;
        // The last block with a break, and its breaks.
        std::size_t lastBlock = 0;
        std::uint64_t lastBreaks = 0;
    };

    static constexpr std::uint64_t LastBit = std::uint64_t{1} << (Block - 1);

    // The hardware count needs an instruction the x86-64 baseline lacks; the
    // library call that replaces it would cost more than the rest of a step.
    static std::size_t bitCount(std::uint64_t x)
    {
        x -= (x >> 1) & 0x5555555555555555ULL;
        x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
        x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
        return static_cast<std::size_t>((x * 0x0101010101010101ULL) >> 56);
    }

    // The blocks of data from s.pos on while more than a block remains
    // before `limit`, with the state in registers; the text ends at `end`.
    static ScanState scanBlocks(ScanState s, const char* data, std::size_t limit, std::size_t end,
                                std::vector<std::uint64_t>& starts)
    {
        for (; limit - s.pos > Block; s.pos += Block) {
            const BlockBreaks marks = breaksOf(data + s.pos);
            // An LF right after a CR belongs to it, in this block or across.
            const std::uint64_t afterCr = marks.cr << 1 | s.crCarry;
            const std::uint64_t loneLf = marks.lf & ~afterCr;
            // Breaks other than CR LF: a lone LF, a CR with no LF after it
            // (for the last byte of the block the next block decides).
            s.irregular |= loneLf | (marks.cr & ~(marks.lf >> 1) & ~LastBit) | (s.crCarry & ~marks.lf);
            s.crCarry = marks.cr >> (Block - 1);
            const std::uint64_t breaks = marks.cr | loneLf;
            const std::size_t before = s.count;
            s.count += bitCount(breaks);
            // A block holds at most 64 breaks, so it passes at most one
            // indexed line.
            if (s.count >= s.nextIndexed) [[unlikely]] {
                std::uint64_t rest = breaks;
                for (std::size_t skip = s.nextIndexed - before - 1; skip != 0; --skip)
                    rest &= rest - 1;
                const char* const at = data + s.pos + static_cast<std::size_t>(std::countr_zero(rest));
                starts.push_back(static_cast<std::uint64_t>(pastLineBreak(at, data + end) - data));
                s.nextIndexed += IndexStride;
            }
            s.lastBlock = breaks != 0 ? s.pos : s.lastBlock;
            s.lastBreaks = breaks != 0 ? breaks : s.lastBreaks;
        }
        return s;
    }

    LineList& list_;
    ScanState state_;
};

LineList::LineList() : starts_{0} {}

LineList::LineList(const LineList& other)
    : starts_(other.starts_),
      count_(other.count_),
      longest_(other.longest_),
      longestKnown_(other.longestKnown_),
      crLfOnly_(other.crLfOnly_),
      encoding_(other.encoding_),
      mark_(other.mark_),
      text_(other.text_),
      textJudged_(other.textJudged_),
      ownLines_(other.ownLines_)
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
    std::swap(text_, other.text_);
    std::swap(textJudged_, other.textJudged_);
    ownLines_.swap(other.ownLines_);
}

void LineList::reserveBytes(std::size_t total)
{
    if (total <= capacity_)
        return;
    std::size_t grown = std::max(total, capacity_ + capacity_ / 2);
    data_ = resizeBytes(data_, capacity_, grown);
    capacity_ = grown;
}

void LineList::releaseBytes() noexcept
{
    freeBytes(data_, capacity_);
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
    text_ = PointTextEncoding();
    textJudged_ = true;
    ownLines_.clear();
}

void LineList::append(std::string_view line)
{
    if (textJudged_)
        text_.add(line);
    appendLines(line);
}

void LineList::appendOwnText(std::string_view line)
{
    // The text before it is judged now, without it.
    (void)textIsWindows1251();
    const std::size_t first = count_;
    appendLines(line);
    for (std::size_t i = first; i < count_; ++i)
        ownLines_.push_back(i);
}

bool LineList::textIsWindows1251() const noexcept
{
    if (encoding_ != TextEncoding::Utf8)
        return false;
    if (!textJudged_) {
        text_.add({data_, used_});
        textJudged_ = true;
    }
    return !text_.isUtf8();
}

bool LineList::isOwnLine(std::size_t index) const noexcept
{
    return std::binary_search(ownLines_.begin(), ownLines_.end(), index);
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
    // Block by block as the loader scans, one step per line break found.
    std::size_t longest = 0;
    std::size_t lineStart = 0;
    std::uint64_t crCarry = 0;
    const char* const end = data_ + used_;
    const auto take = [&](const char* block, std::size_t pos) {
        const BlockBreaks marks = breaksOf(block);
        std::uint64_t breaks = marks.cr | (marks.lf & ~(marks.cr << 1 | crCarry));
        crCarry = marks.cr >> (Block - 1);
        for (; breaks != 0; breaks &= breaks - 1) {
            const std::size_t at = pos + static_cast<std::size_t>(std::countr_zero(breaks));
            longest = std::max(longest, at - lineStart);
            lineStart = static_cast<std::size_t>(pastLineBreak(data_ + at, end) - data_);
        }
    };
    std::size_t pos = 0;
    for (; used_ - pos >= Block; pos += Block)
        take(data_ + pos, pos);
    if (pos != used_) {
        char padded[Block] = {};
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

void LineList::loadFromFile(const std::string& fileName)
{
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        throwOpenError(fileName, errno);
    const FileCloser closer{fd};
    struct stat st;
    if (::fstat(fd, &st) != 0)
        throwOpenError(fileName, errno);
    if (S_ISDIR(st.st_mode))
        throwOpenError(fileName, EISDIR);
    (void)::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);

    const std::size_t fileSize = S_ISREG(st.st_mode) ? static_cast<std::size_t>(st.st_size) : 0;
    LineList loaded;
    // An empty list lends its buffer: should the load fail, it stays empty.
    if (count_ == 0) {
        std::swap(loaded.data_, data_);
        std::swap(loaded.capacity_, capacity_);
        used_ = 0;
    }
    // For UTF-8 the whole file goes into this one allocation, as it stands.
    // The spare bytes take the padding of the last scanned block, then the
    // CR LF of an unterminated last line.
    constexpr std::size_t Spare = Block;
    loaded.reserveBytes(fileSize + Spare);
    // Room for the most index entries the file can need (lines of a break
    // alone): pages of it that stay unused are never touched, while growing
    // would copy the entries into fresh pages again and again.
    loaded.starts_.reserve(fileSize / IndexStride + 2);
    Scanner scanner(loaded);

    // Reads the next bytes into the buffer at `at` (keeping the spare bytes),
    // growing it only when a file turns out longer than it said; 0 at the end.
    const auto readInto = [&](std::size_t at, std::size_t limit) -> std::size_t {
        const std::size_t room = loaded.capacity_ - Spare - at;
        if (room != 0)
            return readSome(fd, loaded.data_ + at, std::min(room, limit), fileName);
        char probe[4096];
        const std::size_t n = readSome(fd, probe, std::min(sizeof probe, limit), fileName);
        if (n != 0) {
            loaded.reserveBytes(loaded.capacity_ + std::max(loaded.capacity_ / 2, ReadChunk));
            std::memcpy(loaded.data_ + at, probe, n);
        }
        return n;
    };

    // The first bytes, enough to see a mark.
    std::size_t got = 0;
    for (std::size_t n = 1; n != 0 && got < 3;) {
        n = readInto(got, ReadChunk - got);
        got += n;
    }

    const auto* head = reinterpret_cast<const unsigned char*>(loaded.data_);
    const auto starts = [&](const unsigned char* mark, std::size_t length) {
        return got >= length && std::memcmp(head, mark, length) == 0;
    };
    std::size_t markLength = 0;
    if (starts(Utf16LEMark, 2)) {
        loaded.encoding_ = TextEncoding::Utf16LE;
        markLength = 2;
    } else if (starts(Utf16BEMark, 2)) {
        loaded.encoding_ = TextEncoding::Utf16BE;
        markLength = 2;
    } else if (starts(Utf8Mark, 3)) {
        loaded.encoding_ = TextEncoding::Utf8WithMark;
        markLength = 3;
    }
    loaded.mark_ = markLength != 0;

    if (loaded.encoding_ == TextEncoding::Utf8 || loaded.encoding_ == TextEncoding::Utf8WithMark) {
        // The mark goes; only the first piece read moves for it.
        std::memmove(loaded.data_, loaded.data_ + markLength, got - markLength);
        loaded.used_ = got - markLength;
        scanner.scan(loaded.used_);
        for (;;) {
            const std::size_t n = readInto(loaded.used_, ReadChunk);
            if (n == 0)
                break;
            loaded.used_ += n;
            scanner.scan(loaded.used_);
        }
    } else {
        // Units are decoded into the buffer and scanned there.
        Utf16Decoder decoder(loaded.encoding_ == TextEncoding::Utf16BE);
        std::unique_ptr<unsigned char[]> raw(new unsigned char[ReadChunk + 1]);
        std::size_t pending = got - markLength;
        std::memcpy(raw.get(), loaded.data_ + markLength, pending);
        for (;;) {
            const std::size_t units = pending / 2;
            loaded.reserveBytes(loaded.used_ + units * Utf16Decoder::MaxBytesPerUnit +
                                Utf16Decoder::MaxPendingBytes + Spare);
            char* const begin = loaded.data_ + loaded.used_;
            loaded.used_ += static_cast<std::size_t>(decoder.decode(raw.get(), units * 2, begin) - begin);
            scanner.scan(loaded.used_);
            if (pending % 2 != 0)
                raw[0] = raw[pending - 1];
            pending %= 2;
            const std::size_t n = readSome(fd, reinterpret_cast<char*>(raw.get()) + pending,
                                           ReadChunk + 1 - pending, fileName);
            if (n == 0)
                break;
            pending += n;
        }
        loaded.reserveBytes(loaded.used_ + Utf16Decoder::MaxPendingBytes * 2 + Spare);
        char* const begin = loaded.data_ + loaded.used_;
        loaded.used_ += static_cast<std::size_t>(decoder.finish(begin, pending != 0) - begin);
    }
    scanner.finish();
    loaded.textJudged_ = false;

    // Give back what a generous estimate (or a file that shrank) left over;
    // a mapping shrinks in place.
    if (loaded.used_ == 0) {
        loaded.releaseBytes();
    } else if (loaded.capacity_ - loaded.used_ > loaded.capacity_ / 64) {
        std::size_t capacity = loaded.used_;
        loaded.data_ = resizeBytes(loaded.data_, loaded.capacity_, capacity);
        loaded.capacity_ = capacity;
    }
    swap(loaded);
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
            case TextEncoding::Utf8:
                break;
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
