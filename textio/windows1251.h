#pragma once

#include "textio/utf8.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace korvala {

// Point files come as UTF-8 or as Windows-1251, the legacy code page of
// Russian offices.

// Decides, for a point file as a whole, whether its bytes are UTF-8 or
// Windows-1251 text. Many pairs of Windows-1251 bytes happen to be valid UTF-8
// ("Т№" is D2 B9, U+04B9), so a name alone cannot tell; the file can: it is
// UTF-8 when all its bytes are valid UTF-8 and at least one of its non-ASCII
// characters is one Windows-1251 holds (or a minus sign U+2212 or U+2012,
// as spreadsheets write them), else Windows-1251. A file with a
// byte-order mark is UTF-8 without asking. Fed in pieces that each end
// between characters (lines, names).
class PointTextEncoding {
public:
    void add(std::string_view bytes) noexcept;
    bool isUtf8() const noexcept { return valid_ && held_; }

private:
    bool valid_ = true;
    bool held_ = false;
};

// For showing a Windows-1251 line as text.
std::string windows1251ToUtf8(std::string_view bytes);

// For texts in a drawing whose code page is ANSI_1251: valid UTF-8 in,
// Windows-1251 out; a character the code page lacks becomes the DXF escape
// \U+XXXX, which CAD readers decode.
std::string utf8ToWindows1251(std::string_view utf8);

}  // namespace korvala
