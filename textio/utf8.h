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

// Strict UTF-8 (no surrogates).
bool isValidUtf8(std::string_view bytes);
bool isAscii(std::string_view bytes);

// Length of the longest prefix of whole characters of valid UTF-8 that is not
// longer than maxBytes.
std::size_t utf8PrefixLength(std::string_view utf8, std::size_t maxBytes);

}  // namespace korvala
