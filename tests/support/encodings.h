#pragma once

#include <string>
#include <string_view>

// Bytes of point files in the encodings the program reads.
namespace korvala::testing {

inline const std::string Utf8Mark = "\xEF\xBB\xBF";
inline const std::string Utf16LEMark = "\xFF\xFE";
inline const std::string Utf16BEMark = "\xFE\xFF";

// The UTF-16 units of `text` in the given byte order, without a mark.
inline std::string utf16(std::u16string_view text, bool bigEndian)
{
    std::string bytes;
    for (const char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

// A UTF-16 file: the mark, then the units.
inline std::string utf16File(std::u16string_view text, bool bigEndian)
{
    return (bigEndian ? Utf16BEMark : Utf16LEMark) + utf16(text, bigEndian);
}

}  // namespace korvala::testing
