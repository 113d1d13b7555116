#include "textio/number_parse_fast.h"

#include "textio/fixed_text.h"
#include "textio/powers_of_ten.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

// The number reader's shortcut for short decimals, the form of every
// coordinate: eight bytes a step, and the value by one exact division;
// checked against the general path by the tests.
namespace korvala {

namespace {

using detail::ExactPow10;
using detail::Pow10u64;

constexpr std::uint64_t EveryByte(std::uint8_t b)
{
    return 0x0101'0101'0101'0101ULL * b;
}

// The number of digits at the start of the eight characters in `word`, the
// first in its lowest byte. A byte from 0xFA up may carry into the next one
// when 6 is added, but only a byte that is no digit, after which nothing
// counts.
int leadingDigits(std::uint64_t word)
{
    const std::uint64_t high = word & EveryByte(0xF0);
    const std::uint64_t highPlus6 = (word + EveryByte(0x06)) & EveryByte(0xF0);
    const std::uint64_t notDigit = (high ^ EveryByte(0x30)) | (highPlus6 ^ EveryByte(0x30));
    return std::countr_zero(notDigit) / 8;
}

// The value of the first `count` (1 to 7) digits in `word`: they move to its
// top, zeros in front of them, and pairs, fours and eights are combined in
// lanes.
std::uint64_t leadingValue(std::uint64_t word, int count)
{
    std::uint64_t v = (word & EveryByte(0x0F)) << (8 * (8 - count));
    v = v * 10 + (v >> 8);
    v = ((v & 0x0000'00FF'0000'00FFULL) * (100 + (1'000'000ULL << 32))
         + ((v >> 16) & 0x0000'00FF'0000'00FFULL) * (1 + (10'000ULL << 32)))
        >> 32;
    return v;
}

// Whole digits and decimals of fewer than eight each, eight bytes at a time;
// `p` has 16 bytes to read. Returns the end of the text or null when it has
// more digits or no digit. The integer of the digits is only computed when
// asked for.
const char* readShortDecimal(const char* p, std::uint64_t* integer, int& whole, int& decimals)
{
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    whole = leadingDigits(word);
    if (whole == 8)
        return nullptr;
    if (integer)
        *integer = whole > 0 ? leadingValue(word, whole) : 0;
    p += whole;
    decimals = 0;
    if (*p == '.') {
        ++p;
        std::memcpy(&word, p, 8);
        decimals = leadingDigits(word);
        if (decimals == 8)
            return nullptr;
        if (integer && decimals > 0)
            *integer = *integer * Pow10u64[static_cast<std::size_t>(decimals)] + leadingValue(word, decimals);
        p += decimals;
    }
    return whole + decimals > 0 ? p : nullptr;
}

// At most 15 digits in all: the integer of the digits and the power of ten
// are exact doubles, so one division rounds as the general path does.
std::size_t shortDecimalPrefix(std::string_view text, double* value, bool& fixedText3)
{
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* p = begin;
    const bool negative = p != end && *p == '-';
    if (p != end && (*p == '-' || *p == '+'))
        ++p;
    const char* const wholeStart = p;
    std::uint64_t integer = 0;
    int whole = 0;
    int decimals = 0;
    const char* stop = nullptr;
    // Reading from a buffer, a text mostly has many bytes after it.
    if (end - p >= 16)
        stop = readShortDecimal(p, value ? &integer : nullptr, whole, decimals);
    if (!stop) {
        // Longer texts may wrap the integer; they are refused below anyway.
        integer = 0;
        for (unsigned digit; p != end && (digit = static_cast<unsigned char>(*p) - '0') <= 9; ++p)
            integer = integer * 10 + digit;
        whole = static_cast<int>(std::min<std::ptrdiff_t>(p - wholeStart, 16));
        decimals = 0;
        if (p != end && *p == '.') {
            const char* const fractionStart = ++p;
            for (unsigned digit; p != end && (digit = static_cast<unsigned char>(*p) - '0') <= 9; ++p)
                integer = integer * 10 + digit;
            decimals = static_cast<int>(std::min<std::ptrdiff_t>(p - fractionStart, 16));
        }
        if (whole + decimals == 0 || whole + decimals > 15)
            return 0;
        stop = p;
    }
    if (value) {
        const double magnitude =
            static_cast<double>(static_cast<std::int64_t>(integer)) / ExactPow10[static_cast<std::size_t>(decimals)];
        *value = negative ? -magnitude : magnitude;
    }
    fixedText3 = isFixedText3(*begin, whole, *wholeStart, decimals);
    return static_cast<std::size_t>(stop - begin);
}

}  // namespace

std::size_t parseShortDecimalPrefix(std::string_view text, double& value)
{
    bool fixedText3;
    return shortDecimalPrefix(text, &value, fixedText3);
}

std::size_t parseShortDecimalPrefix(std::string_view text, double* value, bool& fixedText3)
{
    return shortDecimalPrefix(text, value, fixedText3);
}

bool detail::tryParseShortDecimal(std::string_view text, double& value)
{
    double read;
    if (text.empty() || parseShortDecimalPrefix(text, read) != text.size())
        return false;
    value = read;
    return true;
}

}  // namespace korvala
