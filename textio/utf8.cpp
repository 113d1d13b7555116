/*
 * Encodes and decodes UTF-8 one character at a time, and measures runs of ASCII many bytes a step.
 * The checks rest on both: isValidUtf8() jumps over ASCII and has decodeUtf8() judge each other
 * character. No state is kept between calls.
 */
#include "textio/utf8.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace korvala {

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

void appendUtf8(std::string& out, char32_t cp)
{
    char bytes[4];
    out.append(bytes, putUtf8(bytes, cp));
}

std::size_t decodeUtf8(std::string_view bytes, char32_t& cp, bool surrogates)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    // `bytes` must not be empty, as its first byte is read unchecked.
    const unsigned char b0 = byte(0);
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    std::size_t len;
    char32_t min;
    if ((b0 & 0xE0) == 0xC0) {
        // min is the least code point that needs this length. C0 80 decodes to 0, below 0x80, and
        // is refused as overlong.
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (len > bytes.size())
        return 0;
    for (std::size_t k = 1; k < len; ++k) {
        const unsigned char b = byte(k);
        if ((b & 0xC0) != 0x80)
            return 0;
        // E2 82 AC goes from 2 to 0x82 to 0x20AC. After a return of 0, cp may hold such a partial
        // value.
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (!surrogates && cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

std::size_t asciiPrefixLength(std::string_view bytes) noexcept
{
    const char* const data = bytes.data();
    const std::size_t size = bytes.size();
    std::size_t i = 0;
#if defined(__SSE2__)
    for (; size - i >= 16; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        // The mask has one bit for the top bit of each byte. A block with any set is left to the
        // finer steps below, which find the exact byte.
        if (_mm_movemask_epi8(block) != 0)
            break;
    }
#endif
    for (; size - i >= 8; i += 8) {
        std::uint64_t word;
        // Copied because the data may not be aligned for a 64-bit read.
        std::memcpy(&word, data + i, 8);
        if ((word & 0x8080'8080'8080'8080ULL) != 0)
            break;
    }
    while (i < size && static_cast<unsigned char>(data[i]) < 0x80)
        ++i;
    return i;
}

bool isValidUtf8(std::string_view bytes)
{
    return forEachNonAsciiCharacter(bytes, [](char32_t) {});
}

bool isAscii(std::string_view bytes)
{
    return asciiPrefixLength(bytes) == bytes.size();
}

std::size_t utf8PrefixLength(std::string_view utf8, std::size_t maxBytes)
{
    if (utf8.size() <= maxBytes)
        return utf8.size();
    // utf8[n] exists because the text is longer than maxBytes. For 61 C3 A9 and a limit of 2, A9
    // is a continuation byte, so n steps back to 1.
    std::size_t n = maxBytes;
    // Step back over continuation bytes to the start of the cut character.
    while (n > 0 && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80)
        --n;
    return n;
}

}  // namespace korvala
