#include "textio/windows1251.h"

#include "textio/utf8.h"

#include <array>
#include <cstdint>

namespace korvala {
namespace {

// Code points of the bytes 0x80 to 0xFF; 0x98 is unassigned.
// clang-format off
constexpr std::array<char32_t, 128> HighHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};
// clang-format on

int windows1251Byte(char32_t cp)
{
    if (cp < 0x80)
        return static_cast<int>(cp);
    if (cp >= 0x0410 && cp <= 0x044F)  // А..я, most of any Russian name
        return static_cast<int>(0xC0 + (cp - 0x0410));
    for (std::size_t k = 0; k < HighHalf.size(); ++k)
        if (HighHalf[k] == cp && cp != 0xFFFD)
            return static_cast<int>(0x80 + k);
    return -1;
}

}  // namespace

void PointTextEncoding::add(std::string_view bytes) noexcept
{
    // The minus signs spreadsheets write before numbers speak for UTF-8 too:
    // as Windows-1251 their bytes are nonsense ("в€’" for U+2212).
    valid_ = valid_ && forEachNonAsciiCharacter(bytes, [this](char32_t cp) {
                 held_ = held_ || windows1251Byte(cp) >= 0 || cp == U'\u2212' || cp == U'\u2012';
             });
}

std::string windows1251ToUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        appendUtf8(out, b < 0x80 ? char32_t(b) : HighHalf[b - 0x80]);
    }
    return out;
}

std::string utf8ToWindows1251(std::string_view utf8)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(utf8.size());
    char32_t cp;
    for (std::size_t i = 0; i < utf8.size();) {
        std::size_t len = decodeUtf8(utf8.substr(i), cp);
        if (len == 0) {  // not expected: callers pass valid UTF-8; keep the byte
            out += utf8[i++];
            continue;
        }
        i += len;
        const int b = windows1251Byte(cp);
        if (b >= 0) {
            out += static_cast<char>(b);
            continue;
        }
        out += "\\U+";
        int digits = 4;
        while (digits < 8 && (cp >> (4 * digits)) != 0)
            ++digits;
        for (int d = digits - 1; d >= 0; --d)
            out += Hex[(cp >> (4 * d)) & 0xF];
    }
    return out;
}

}  // namespace korvala
