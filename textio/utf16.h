#pragma once

#include "textio/utf8.h"

#include <cstddef>

// UTF-16 files, either byte order, to and from the UTF-8 the program holds.
namespace korvala {

inline bool isHighSurrogate(char32_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}
inline bool isLowSurrogate(char32_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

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
            const char32_t unit = bigEndian_ ? (char32_t{in[0]} << 8 | in[1]) : (char32_t{in[1]} << 8 | in[0]);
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

// `cp` as one unit, or two for a code point beyond U+FFFF; returns the end.
char* putUtf16(char* out, char32_t cp, bool bigEndian);

}  // namespace korvala
