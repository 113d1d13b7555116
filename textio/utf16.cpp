/*
 * Writes a code point as UTF-16 bytes in either byte order; a surrogate value passes through as a
 * single unit.
 */
#include "textio/utf16.h"

namespace korvala {
namespace {

char* putUnit(char* out, char32_t unit, bool bigEndian)
{
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    *out++ = bigEndian ? high : low;
    *out++ = bigEndian ? low : high;
    return out;
}

}  // namespace

char* putUtf16(char* out, char32_t cp, bool bigEndian)
{
    if (cp < 0x10000)
        return putUnit(out, cp, bigEndian);
    // U+1F600 less 0x10000 is 0xF600, which gives 0xD83D and 0xDE00.
    out = putUnit(out, 0xD800 + ((cp - 0x10000) >> 10), bigEndian);
    return putUnit(out, 0xDC00 + ((cp - 0x10000) & 0x3FF), bigEndian);
}

}  // namespace korvala
