#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The one UTF-8 encoder and decoder of every file the program reads and
// writes.
namespace korvala {

inline constexpr char32_t ReplacementCharacter = 0xFFFD;

// Writes `cp` (below 0x110000) as 1 to 4 bytes at `out`; returns the end. A
// surrogate gets its 3-byte form, so that an unpaired one read from UTF-16
// is written back as the same unit.
char* putUtf8(char* out, char32_t cp);
void appendUtf8(std::string& out, char32_t cp);

// Length (1 to 4) of the UTF-8 sequence that starts `bytes` and its code
// point; 0 when there is none: a cut or malformed sequence, an overlong form,
// beyond U+10FFFF, or a surrogate unless `surrogates`.
std::size_t decodeUtf8(std::string_view bytes, char32_t& cp, bool surrogates = false);

// How many bytes at the start of `bytes` are ASCII; many bytes a step, as
// most of every file the program reads is.
std::size_t asciiPrefixLength(std::string_view bytes) noexcept;

// Calls `visit(cp)` for each non-ASCII character of strict UTF-8 in `bytes`;
// false, at once, for a byte that starts no valid sequence.
template <class Visit> bool forEachNonAsciiCharacter(std::string_view bytes, Visit&& visit)
{
    for (std::size_t i = asciiPrefixLength(bytes); i < bytes.size(); i += asciiPrefixLength(bytes.substr(i))) {
        char32_t cp;
        const std::size_t length = decodeUtf8(bytes.substr(i), cp);
        if (length == 0)
            return false;
        visit(cp);
        i += length;
    }
    return true;
}

// Strict UTF-8 (no surrogates).
bool isValidUtf8(std::string_view bytes);
bool isAscii(std::string_view bytes);

// Length of the longest prefix of whole characters of valid UTF-8 that is not
// longer than maxBytes.
std::size_t utf8PrefixLength(std::string_view utf8, std::size_t maxBytes);

}  // namespace korvala
