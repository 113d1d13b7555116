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

namespace korvala {

namespace {

// Raw bytes handled per read() and per pass of the line splitter: small
// enough to stay in cache between the two.
constexpr std::size_t ReadChunk = 1024 * 1024;
// Input bytes per pass of the writers; each may become 2 (UTF-8) or 4
// (UTF-16) output bytes, which must fit the output buffer.
constexpr std::size_t EncodeChunk = 128 * 1024;
static_assert(4 * EncodeChunk + 16 <= OutputBuffer::DefaultCapacity);

constexpr unsigned char Utf8Mark[] = {0xEF, 0xBB, 0xBF};
constexpr unsigned char Utf16LEMark[] = {0xFF, 0xFE};
constexpr unsigned char Utf16BEMark[] = {0xFE, 0xFF};

constexpr char32_t ReplacementCharacter = 0xFFFD;

// Lines average a handful of bytes, so the scans for line ends look at 8
// bytes a word. Little-endian only: the first marked byte must be the lowest.
constexpr bool WordScan = std::endian::native == std::endian::little;
constexpr std::size_t Word = sizeof(std::uint64_t);

std::uint64_t loadWord(const char* p)
{
    std::uint64_t word;
    std::memcpy(&word, p, Word);
    return word;
}

void storeWord(char* p, std::uint64_t word)
{
    std::memcpy(p, &word, Word);
}

constexpr std::uint64_t repeatByte(unsigned char byte)
{
    return 0x0101010101010101ULL * byte;
}

// Marks (high bit) the bytes of `word` below `limit` (1 to 128). Exact for the
// lowest marked byte; bytes above it may be marked wrongly by the borrow.
constexpr std::uint64_t bytesBelow(std::uint64_t word, unsigned char limit)
{
    return (word - repeatByte(limit)) & ~word & repeatByte(0x80);
}

std::size_t firstMarked(std::uint64_t marks)
{
    return static_cast<std::size_t>(std::countr_zero(marks)) / 8;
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
// is followed by a '\n' somewhere, so no sequence runs past the buffer), or
// U+FFFD for one byte that starts no valid sequence.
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

void writeUtf8Lines(OutputBuffer& out, std::string_view text)
{
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p != end) {
        const char* const stop = p + std::min<std::size_t>(end - p, EncodeChunk);
        // Every byte may become two, and a word store may reach 8 bytes past
        // what it commits.
        char* const begin = out.reserve(2 * static_cast<std::size_t>(stop - p) + Word);
        char* o = begin;
        if constexpr (WordScan) {
            while (stop - p >= static_cast<std::ptrdiff_t>(Word)) {
                const std::uint64_t word = loadWord(p);
                storeWord(o, word);
                const std::uint64_t newlines = bytesBelow(word ^ repeatByte('\n'), 1);
                if (newlines == 0) {
                    o += Word;
                    p += Word;
                    continue;
                }
                const std::size_t before = firstMarked(newlines);
                o += before;
                *o++ = '\r';
                *o++ = '\n';
                p += before + 1;
            }
        }
        for (; p != stop; ++p) {
            const char c = *p;
            if (c == '\n')
                *o++ = '\r';
            *o++ = c;
        }
        out.commit(o - begin);
    }
}

void writeUtf16Lines(OutputBuffer& out, std::string_view text, bool bigEndian)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = p + text.size();
    while (p != end) {
        const auto* const stop = p + std::min<std::size_t>(end - p, EncodeChunk);
        // Per input byte at most 4 output bytes ('\n' becomes two units).
        char* const begin = out.reserve(4 * EncodeChunk + 8);
        char* o = begin;
        while (p < stop) {
            if (*p == '\n') {
                o = putUnit(o, '\r', bigEndian);
                o = putUnit(o, '\n', bigEndian);
                ++p;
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

// A big load touches every page of its buffer once; with 4 KiB pages the
// page faults cost as much as the reading. So big buffers are mappings of
// their own, advised for huge pages as a whole: advising a part of a block
// from malloc splits its mapping, and a split mapping no longer grows in
// place (mremap fails), so every growth would copy into fresh pages.
constexpr std::size_t MappedFrom = 4 * 1024 * 1024;
constexpr std::size_t PageSize = 4096;

bool isMapped(std::size_t capacity) { return capacity >= MappedFrom; }

char* mapBytes(std::size_t size)
{
    void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    (void)::madvise(p, size, MADV_HUGEPAGE);
#endif
    return static_cast<char*>(p);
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
// mapped, keeping the bytes both sizes hold; a mapping grows and shrinks by
// remapping, without copying.
char* resizeBytes(char* data, std::size_t oldCapacity, std::size_t& capacity)
{
    if (isMapped(capacity))
        capacity = (capacity + PageSize - 1) & ~(PageSize - 1);
    if (data != nullptr && isMapped(oldCapacity) && isMapped(capacity)) {
        void* p = ::mremap(data, oldCapacity, capacity, MREMAP_MAYMOVE);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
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

// Splits incoming text at its line breaks into the list's buffer, building the
// index and the longest length on the way. The input may lie in the buffer
// itself at or after the write position: output never overtakes input.
class LineList::Builder {
public:
    explicit Builder(LineList& list) : list_(list), lineStart_(list.used_) {}

    // Room for `more` bytes after the written ones (the input may sit there),
    // and for the overshoot of a word store.
    void reserve(std::size_t more) { list_.reserveBytes(list_.used_ + more + Word); }
    char* writePosition() const { return list_.data_ + list_.used_; }

    void feed(const char* in, std::size_t size)
    {
        const char* p = in;
        const char* const end = in + size;
        if (skipLf_ && p != end) {
            if (*p == '\n')
                ++p;
            skipLf_ = false;
        }
        char* const base = list_.data_;
        char* o = base + list_.used_;
        char* lineBegin = base + lineStart_;
        std::size_t count = list_.count_;
        std::size_t longest = list_.longest_;
        while (p != end) {
            if constexpr (WordScan) {
                // A word store writes 8 bytes at o: in place that is safe only
                // when they all lie behind p, or when o is p itself.
                const auto gap = reinterpret_cast<std::uintptr_t>(p) - reinterpret_cast<std::uintptr_t>(o);
                if (end - p >= static_cast<std::ptrdiff_t>(Word) && (gap == 0 || gap >= Word)) {
                    const std::uint64_t word = loadWord(p);
                    storeWord(o, word);
                    const std::uint64_t controls = bytesBelow(word, '\r' + 1);
                    if (controls == 0) {
                        o += Word;
                        p += Word;
                        continue;
                    }
                    const std::size_t before = firstMarked(controls);
                    o += before;
                    p += before;
                }
            }
            const char c = *p++;
            if (static_cast<unsigned char>(c) > '\r' || (c != '\n' && c != '\r')) {
                *o++ = c;
                continue;
            }
            *o++ = '\n';
            longest = std::max<std::size_t>(longest, o - 1 - lineBegin);
            lineBegin = o;
            if ((++count & (IndexStride - 1)) == 0)
                list_.starts_.push_back(static_cast<std::uint64_t>(o - base));
            if (c == '\r') {
                if (p == end)
                    skipLf_ = true;
                else if (*p == '\n')
                    ++p;
            }
        }
        list_.used_ = static_cast<std::size_t>(o - base);
        lineStart_ = static_cast<std::size_t>(lineBegin - base);
        list_.count_ = count;
        list_.longest_ = longest;
    }

    // Ends the piece after the last break; it is a line unless empty (or
    // always, when `keepEmpty`). Needs room for one byte.
    void finish(bool keepEmpty)
    {
        if (list_.used_ == lineStart_ && !keepEmpty)
            return;
        skipLf_ = false;
        const char newline = '\n';
        feed(&newline, 1);
    }

private:
    LineList& list_;
    std::size_t lineStart_;
    bool skipLf_ = false;
};

LineList::LineList() : starts_{0} {}

LineList::LineList(const LineList& other)
    : starts_(other.starts_),
      count_(other.count_),
      longest_(other.longest_),
      encoding_(other.encoding_),
      mark_(other.mark_)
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
    std::swap(cursorIndex_, other.cursorIndex_);
    std::swap(cursorOffset_, other.cursorOffset_);
    std::swap(encoding_, other.encoding_);
    std::swap(mark_, other.mark_);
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
    cursorIndex_ = 0;
    cursorOffset_ = 0;
}

void LineList::append(std::string_view line)
{
    // A line of this very list would move with the buffer.
    const auto address = reinterpret_cast<std::uintptr_t>(line.data());
    const auto begin = reinterpret_cast<std::uintptr_t>(data_);
    if (data_ != nullptr && address >= begin && address < begin + capacity_) {
        const std::string copy(line);
        append(copy);
        return;
    }
    Builder builder(*this);
    builder.reserve(line.size() + 1);
    builder.feed(line.data(), line.size());
    builder.finish(true);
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
        p = static_cast<const char*>(std::memchr(p, '\n', end - p)) + 1;
    const auto* lineEnd = static_cast<const char*>(std::memchr(p, '\n', end - p));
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
    // For UTF-8 the whole file goes into this one allocation and shrinks in
    // place; the spare byte takes the line end of an unterminated last line.
    loaded.reserveBytes(fileSize + 1 + Word);
    Builder builder(loaded);

    // Reads the next bytes into the buffer at `at` (keeping the spare byte),
    // growing it only when a file turns out longer than it said; 0 at the end.
    const auto readInto = [&](std::size_t at, std::size_t limit) -> std::size_t {
        const std::size_t room = loaded.capacity_ - 1 - at;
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
        // In place: the splitter writes behind the bytes it reads, and each
        // read goes right behind what it has written.
        builder.feed(loaded.data_ + markLength, got - markLength);
        for (;;) {
            const std::size_t n = readInto(loaded.used_, ReadChunk);
            if (n == 0)
                break;
            builder.feed(loaded.data_ + loaded.used_, n);
        }
    } else {
        // Units are decoded into the buffer, then split there in place.
        Utf16Decoder decoder(loaded.encoding_ == TextEncoding::Utf16BE);
        std::unique_ptr<unsigned char[]> raw(new unsigned char[ReadChunk + 1]);
        std::size_t pending = got - markLength;
        std::memcpy(raw.get(), loaded.data_ + markLength, pending);
        for (;;) {
            const std::size_t units = pending / 2;
            builder.reserve(units * Utf16Decoder::MaxBytesPerUnit + Utf16Decoder::MaxPendingBytes + 1);
            char* const begin = builder.writePosition();
            char* const end = decoder.decode(raw.get(), units * 2, begin);
            builder.feed(begin, static_cast<std::size_t>(end - begin));
            if (pending % 2 != 0)
                raw[0] = raw[pending - 1];
            pending %= 2;
            const std::size_t n = readSome(fd, reinterpret_cast<char*>(raw.get()) + pending,
                                           ReadChunk + 1 - pending, fileName);
            if (n == 0)
                break;
            pending += n;
        }
        builder.reserve(Utf16Decoder::MaxPendingBytes * 2 + 1);
        char* const begin = builder.writePosition();
        char* const end = decoder.finish(begin, pending != 0);
        builder.feed(begin, static_cast<std::size_t>(end - begin));
    }
    builder.reserve(1);
    builder.finish(false);

    // Give back what line-end normalisation (or a generous estimate) saved;
    // a mapping shrinks in place.
    if (loaded.used_ == 0) {
        loaded.releaseBytes();
    } else if (loaded.capacity_ - loaded.used_ > loaded.capacity_ / 64) {
        std::size_t capacity = loaded.used_;
        loaded.data_ = resizeBytes(loaded.data_, loaded.capacity_, capacity);
        loaded.capacity_ = capacity;
    }
    loaded.starts_.shrink_to_fit();
    swap(loaded);
}

void LineList::saveToFile(const std::string& fileName) const
{
    replaceFileContents(fileName, [this](OutputBuffer& out) {
        const bool utf16 = encoding_ == TextEncoding::Utf16LE || encoding_ == TextEncoding::Utf16BE;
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
        if (utf16)
            writeUtf16Lines(out, text(), encoding_ == TextEncoding::Utf16BE);
        else
            writeUtf8Lines(out, text());
    });
}

}  // namespace korvala
