#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace korvala {

// Point files come as UTF-8 or as Windows-1251, the legacy code page of
// Russian offices; a file that is not valid UTF-8 is taken as Windows-1251.
bool isValidUtf8(std::string_view bytes);
bool isAscii(std::string_view bytes);

// For showing a Windows-1251 line as text.
std::string windows1251ToUtf8(std::string_view bytes);

// For texts in a drawing whose code page is ANSI_1251: valid UTF-8 in,
// Windows-1251 out; a character the code page lacks becomes the DXF escape
// \U+XXXX, which CAD readers decode.
std::string utf8ToWindows1251(std::string_view utf8);

// Length of the longest prefix of whole characters of valid UTF-8 that is not
// longer than maxBytes.
std::size_t utf8PrefixLength(std::string_view utf8, std::size_t maxBytes);

}  // namespace korvala
