#include "points/working_file.h"

#include "textio/fixed_text.h"
#include "textio/number_format.h"
#include "textio/number_parse.h"
#include "textio/separators.h"
#include "textio/text_record.h"
#include "textio/utf8.h"

#include <algorithm>
#include <cmath>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace korvala {

namespace {

// Room for a number field: a blank or the padding, and the longest text.
constexpr std::size_t FieldRoom = 16 + NumberTextRoom;
// Names up to this long are put together with their line in one piece.
constexpr std::size_t InlineName = 64;

// A text that would fill its field gets a blank of its own: without it the
// number would touch the field before and the line could not be read back.
char* putNumberField(char* out, double value, int width)
{
    char text[NumberTextRoom];
    const auto length = static_cast<std::size_t>(putNumber(text, value, 0, working_file::Decimals) - text);
    const std::size_t pad = length >= static_cast<std::size_t>(width) ? 1 : static_cast<std::size_t>(width) - length;
    std::memset(out, ' ', pad);
    std::memcpy(out + pad, text, length);
    return out + pad + length;
}

}  // namespace

void writeCountLine(TextRecord& out, long long count)
{
    out.writeText("     ");
    out.writeInteger(count);
    out.endLine();
}

std::size_t charactersOf(std::string_view text, const NameField& field)
{
    if (!field.utf8)
        return text.size();
    // Every byte but the continuation bytes starts a character.
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::size_t bytesOfCharacters(std::string_view text, std::size_t count, const NameField& field)
{
    if (!field.utf8)
        return std::min(text.size(), count);
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && characters++ == count)
            return i;
    return text.size();
}

std::string cutToField(std::string_view name, const NameField& field)
{
    name = stripSeparators(name);
    return std::string(name.substr(0, bytesOfCharacters(name, static_cast<std::size_t>(field.width), field)));
}

void writePointLine(TextRecord& out, std::string_view name, double x, double y, double z, std::string_view code,
                    const NameField& field)
{
    // The name is read back by position, so a full name field needs no blank.
    // The line goes to the record in one piece.
    char line[InlineName + 3 * FieldRoom + 2];
    char* p = line;
    const std::size_t characters = charactersOf(name, field);
    const std::size_t pad =
        characters < static_cast<std::size_t>(field.width) ? static_cast<std::size_t>(field.width) - characters : 0;
    if (pad + name.size() <= InlineName) {
        std::memset(p, ' ', pad);
        std::memcpy(p + pad, name.data(), name.size());
        p += pad + name.size();
    } else {
        out.writeText(name, static_cast<int>(pad + name.size()));
    }
    p = putNumberField(p, x, working_file::XWidth);
    p = putNumberField(p, y, working_file::YWidth);
    p = putNumberField(p, z, working_file::ZWidth);
    if (!code.empty()) {
        *p++ = ' ';
        out.writeText(std::string_view(line, static_cast<std::size_t>(p - line)));
        out.writeText(code);
        p = line;
    }
    *p++ = '\r';
    *p++ = '\n';
    out.writeText(std::string_view(line, static_cast<std::size_t>(p - line)));
}

std::string pointLineText(std::string_view name, double x, double y, double z, std::string_view code,
                          const NameField& field)
{
    std::string line;
    const std::size_t characters = charactersOf(name, field);
    if (characters < static_cast<std::size_t>(field.width))
        line.assign(static_cast<std::size_t>(field.width) - characters, ' ');
    line += name;
    char fields[3 * FieldRoom];
    char* p = putNumberField(fields, x, working_file::XWidth);
    p = putNumberField(p, y, working_file::YWidth);
    p = putNumberField(p, z, working_file::ZWidth);
    line.append(fields, p);
    if (!code.empty()) {
        line += ' ';
        line += code;
    }
    return line;
}

long long readCountLine(TextRecord& in)
{
    const long long count = in.readInteger();
    in.skipLine();
    return count;
}

namespace {

// The next number text in the buffered bytes [p, end): separators skipped,
// then the bytes up to the next separator. Null for anything the number
// reader would treat otherwise: a line end before the text (it reads on in
// the next line), a text reaching the end of the buffer (it may go on in
// the next one), a text as long as the reader allows (it cuts it there), a
// text that is no number. A checked number's value is not computed.
const char* takeNumber(const char* p, const char* end, NumberNeed need, double& value, FixedText* text = nullptr)
{
    while (p != end && isSeparatorByte(*p)) {
        if (endsLine(*p))
            return nullptr;
        ++p;
    }
    const char* const begin = p;
    const std::string_view rest(p, static_cast<std::size_t>(end - p));
    const bool textOrValue = need == NumberNeed::TextOrValue && text;
    // Mostly a short decimal, read as its end is found.
    bool fixedText = false;
    p += parseShortDecimalPrefix(rest, need == NumberNeed::Value ? &value : nullptr, fixedText);
    if (p != begin && p != end && isSeparatorByte(*p)) {
        if (textOrValue) {
            // One fixed-size copy; near the buffer's end the number is
            // written again instead.
            const auto size = static_cast<std::size_t>(p - begin);
            if (fixedText && size <= sizeof text->bytes && rest.size() >= sizeof text->bytes) {
                std::memcpy(text->bytes, begin, sizeof text->bytes);
                text->size = static_cast<unsigned>(size);
                return p;
            }
            text->size = 0;
            parseShortDecimalPrefix(rest, &value, fixedText);
        }
        return p;
    }
    if (text)
        text->size = 0;
    p = findSeparator(p, end);
    const auto length = static_cast<std::size_t>(p - begin);
    if (p == end || length == 0 || length >= MaxShortText)
        return nullptr;
    // Past the largest double the number reader fails: it reads the line then.
    return tryParseNumber({begin, length}, value) && std::isfinite(value) ? p : nullptr;
}

#if defined(__SSE2__)

// The bytes looked at at once: a working file's lines, 41 bytes when the
// numbers fit their fields, end within them. The reading needs more bytes
// held (ClassifiedRoom) to copy or read a text whole words at a time.
constexpr int ClassifiedBytes = 48;
constexpr std::size_t ClassifiedRoom = 96;

// Which of the first ClassifiedBytes bytes (bit i for byte i) are
// separators, line ends, digits, points, signs.
struct ByteClasses {
    std::uint64_t separator = 0;
    std::uint64_t lineEnd = 0;
    std::uint64_t digit = 0;
    std::uint64_t point = 0;
    std::uint64_t sign = 0;
};

ByteClasses classify(const char* p)
{
    ByteClasses c;
    const auto mask = [](__m128i m, int block) {
        return std::uint64_t(static_cast<std::uint16_t>(_mm_movemask_epi8(m))) << (16 * block);
    };
    const auto is = [](__m128i x, char b) { return _mm_cmpeq_epi8(x, _mm_set1_epi8(b)); };
#pragma GCC unroll 4
    for (int block = 0; block < ClassifiedBytes / 16; ++block) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * block));
        // Unsigned: b <= 32 exactly when min(b, 32) is b.
        c.separator |= mask(_mm_cmpeq_epi8(_mm_min_epu8(x, _mm_set1_epi8(32)), x), block);
        c.lineEnd |= mask(_mm_or_si128(_mm_or_si128(is(x, '\r'), is(x, '\n')), is(x, EndOfInput)), block);
        const __m128i d = _mm_sub_epi8(x, _mm_set1_epi8('0'));
        c.digit |= mask(_mm_cmpeq_epi8(_mm_min_epu8(d, _mm_set1_epi8(9)), d), block);
        c.point |= mask(is(x, '.'), block);
        c.sign |= mask(_mm_or_si128(is(x, '-'), is(x, '+')), block);
    }
    return c;
}

// Bits below `n` (0 to 63).
constexpr std::uint64_t below(int n)
{
    return (std::uint64_t(1) << n) - 1;
}

// The most usual point line, told from the classes of its first bytes:
// the line end among them, three texts of the form [+-] digits [. digits]
// (1 to 15 digits) after the name. Such a text is a number as the reader
// takes it, and the separators between are no line ends, so the line reads
// as the field and number readers would read it; anything else is left to
// them (false, nothing consumed). `begin` has ClassifiedRoom bytes to read.
bool readClassifiedPointLine(TextRecord& in, const char* begin, PointRecord& point, FixedText* xText, FixedText* yText,
                             FixedText* zText, PointLineNeeds needs, PointLine* line)
{
    const ByteClasses c = classify(begin);
    const int lineEnd = std::countr_zero(c.lineEnd);
    if (lineEnd >= ClassifiedBytes)
        return false;
    const int nameLength = static_cast<int>(bytesOfCharacters(
        {begin, static_cast<std::size_t>(lineEnd)}, static_cast<std::size_t>(needs.field.width), needs.field));
    std::uint64_t texts = ~c.separator & below(lineEnd) & ~below(nameLength);
    const NumberNeed numberNeeds[3] = {needs.x, needs.y, needs.z};
    double* const values[3] = {&point.x, &point.y, &point.z};
    FixedText* const fixedTexts[3] = {xText, yText, zText};
    for (int i = 0; i < 3; ++i) {
        if (texts == 0)
            return false;
        const int start = std::countr_zero(texts);
        const int length = std::countr_zero(~(texts >> start));  // ends before the line end
        const std::uint64_t text = below(length) << start;
        texts &= ~text;
        const std::uint64_t first = std::uint64_t(1) << start;
        const std::uint64_t sign = c.sign & text;
        const std::uint64_t decimalPoint = c.point & text;
        const std::uint64_t digits = c.digit & text;
        // Digits, at most one point, a sign only in front; the rest of the
        // text is digits.
        const int digitCount = length - (sign != 0 ? 1 : 0) - (decimalPoint != 0 ? 1 : 0);
        if ((sign & ~first) != 0 || (decimalPoint & (decimalPoint - 1)) != 0 || (sign | decimalPoint | digits) != text
            || digitCount == 0 || digitCount > 15)
            return false;
        FixedText* const fixedText = fixedTexts[i];
        const bool textOrValue = numberNeeds[i] == NumberNeed::TextOrValue && fixedText;
        if (textOrValue) {
            const int pointAt = std::countr_zero(decimalPoint);
            const int whole = pointAt - start - (sign != 0 ? 1 : 0);
            const bool fixed = decimalPoint != 0
                               && isFixedText3(sign != 0 ? begin[start] : ' ', whole, begin[pointAt - whole],
                                               start + length - pointAt - 1);
            if (fixed) {
                std::memcpy(fixedText->bytes, begin + start, sizeof fixedText->bytes);
                fixedText->size = static_cast<unsigned>(length);
                continue;
            }
            fixedText->size = 0;
        }
        if (numberNeeds[i] != NumberNeed::Check) {
            bool fixed;
            // The rest of the buffer, so the reading goes eight bytes at a time.
            parseShortDecimalPrefix({begin + start, ClassifiedRoom - static_cast<std::size_t>(start)}, values[i],
                                    fixed);
        }
    }
    // What is left of the line's texts is the code.
    if (needs.code != CodeNeed::None) {
        line->hasCode = texts != 0;
        if (needs.code == CodeNeed::Text) {
            if (texts == 0) {
                line->code.clear();
            } else {
                const int from = std::countr_zero(texts);
                const int to = 64 - std::countl_zero(texts);
                line->code.assign(begin + from, static_cast<std::size_t>(to - from));
            }
        }
    }
    if (needs.name == NameNeed::Always)
        point.name.assign(begin, static_cast<std::size_t>(nameLength));
    else if (needs.name == NameNeed::NonAscii) {
        const auto high =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(begin))));
        if ((high & static_cast<unsigned>(below(nameLength))) != 0)
            point.name.assign(begin, static_cast<std::size_t>(nameLength));
        else
            point.name.clear();
    }
    // CR LF, the usual line end, is taken here; any other by skipLine.
    if (begin[lineEnd] == '\r' && begin[lineEnd + 1] == '\n') {
        in.consume(static_cast<std::size_t>(lineEnd + 2));
    } else {
        in.consume(static_cast<std::size_t>(lineEnd));
        in.skipLine();
    }
    return true;
}

#endif

void takeName(std::string& name, std::string_view field, NameNeed need)
{
    if (need == NameNeed::Always || (need == NameNeed::NonAscii && !isAscii(field)))
        name.assign(field);
    else if (need == NameNeed::NonAscii)
        name.clear();
}

// A point line that lies whole in the buffer, read from there as the field
// and number readers would read it. False, with nothing consumed, for
// anything they would treat otherwise: they read the line then, and fail
// where they fail.
bool readBufferedPointLine(TextRecord& in, PointRecord& point, FixedText* xText, FixedText* yText, FixedText* zText,
                           PointLineNeeds needs, PointLine* line = nullptr)
{
    const std::string_view bytes = in.buffered();
    const char* const begin = bytes.data();
    const char* const end = begin + bytes.size();
#if defined(__SSE2__)
    if (bytes.size() >= ClassifiedRoom) {
        if (readClassifiedPointLine(in, begin, point, xText, yText, zText, needs, line))
            return true;
    }
#endif
    const char* p = begin;
    const char* lineEnd = begin;
    while (lineEnd != end && !endsLine(*lineEnd))
        ++lineEnd;
    p += bytesOfCharacters({begin, static_cast<std::size_t>(lineEnd - begin)},
                           static_cast<std::size_t>(needs.field.width), needs.field);
    const char* const name = begin;
    const auto nameLength = static_cast<std::size_t>(p - begin);
    if (!(p = takeNumber(p, end, needs.x, point.x, xText)) || !(p = takeNumber(p, end, needs.y, point.y, yText))
        || !(p = takeNumber(p, end, needs.z, point.z, zText)))
        return false;
    const char* codeBegin = nullptr;
    const char* codeEnd = nullptr;
    while (p != end && !endsLine(*p)) {
        if (!isSeparatorByte(*p)) {
            if (!codeBegin)
                codeBegin = p;
            codeEnd = p + 1;
        }
        ++p;
    }
    if (p == end)
        return false;
    if (needs.code != CodeNeed::None) {
        line->hasCode = codeBegin != nullptr;
        if (needs.code == CodeNeed::Text)
            line->code.assign(codeBegin ? codeBegin : p, static_cast<std::size_t>(codeEnd - codeBegin));
    }
    takeName(point.name, {name, nameLength}, needs.name);
    // CR LF, the usual line end, is taken here; any other by skipLine.
    if (end - p >= 2 && p[0] == '\r' && p[1] == '\n') {
        in.consume(static_cast<std::size_t>(p + 2 - begin));
    } else {
        in.consume(static_cast<std::size_t>(p - begin));
        in.skipLine();
    }
    return true;
}

}  // namespace

namespace {

// The name field by its characters, up to the line's end.
std::string readNameField(TextRecord& in, const NameField& field)
{
    if (!field.utf8)
        return in.readField(field.width);
    std::string name;
    int characters = 0;
    for (;;) {
        const std::string_view ahead = in.buffered();
        if (ahead.empty() || endsLine(ahead[0]))
            return name;
        const bool starts = (static_cast<unsigned char>(ahead[0]) & 0xC0) != 0x80;
        if (starts && characters++ == field.width)
            return name;
        name += ahead[0];
        in.consume(1);
    }
}

// The name field and the three numbers as the field and number readers
// read them, the rest of the line left.
void readPointFields(TextRecord& in, PointRecord& point, const NameField& field = {})
{
    point.name = readNameField(in, field);
    point.x = in.readNumber();
    point.y = in.readNumber();
    point.z = in.readNumber();
}

}  // namespace

void readPointLine(TextRecord& in, PointRecord& point)
{
    constexpr PointLineNeeds All{NameNeed::Always, NumberNeed::Value, NumberNeed::Value, NumberNeed::Value};
    if (readBufferedPointLine(in, point, nullptr, nullptr, nullptr, All))
        return;
    readPointFields(in, point);
    in.skipLine();
}

void readPointLine(TextRecord& in, PointLine& line, PointLineNeeds needs)
{
    if (readBufferedPointLine(in, line.point, &line.xText, &line.yText, &line.zText, needs, &line))
        return;
    line.xText.size = 0;
    line.yText.size = 0;
    line.zText.size = 0;
    readPointFields(in, line.point, needs.field);
    if (needs.code != CodeNeed::None) {
        in.readRestOfLine(line.code);
        line.code = std::string(stripSeparators(line.code));
        line.hasCode = !line.code.empty();
    }
    in.skipLine();
    if (needs.name == NameNeed::NonAscii && isAscii(line.point.name))
        line.point.name.clear();
}

}  // namespace korvala
