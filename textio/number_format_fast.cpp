#include "textio/number_format_fast.h"

#include "textio/powers_of_ten.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

// The shortcut of the number writer for up to three decimals, the form of
// every coordinate: straight from the binary form of the double to the text,
// checked against the plain path through the 17 digits by the tests.
namespace korvala {

namespace {

using u128 = unsigned __int128;
using detail::Pow10u64;

// The least 64-bit fraction (of 2^64) not below n / d.
constexpr std::uint64_t FractionOf(unsigned n, unsigned d)
{
    const u128 scaled = u128(n) << 64;
    return static_cast<std::uint64_t>(scaled / d + (scaled % d != 0 ? 1 : 0));
}

// |value| * 10^d rounded to an integer exactly as the fixed text with d <= 3
// decimals rounds it, straight from the binary form of a finite, non-zero
// value with |value| * 10^d below 2^53. Such a scaled value has at most 16
// integer digits, so the first rounding (to 17 digits) moves it by at most
// 0.05: a fraction below 0.35 or from 0.55 on rounds the same way through
// the digits. Nearer a half (where the rule for a dropped 4 lives) it returns
// false and the digits decide.
bool scaledFast(double value, int d, std::uint64_t& result)
{
    static constexpr std::uint64_t Scale[] = {1, 10, 100, 1000};
    constexpr std::uint64_t Limit = std::uint64_t(1) << 53;
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const int field = static_cast<int>(bits >> 52) & 0x7ff;
    if (field == 0 || field == 0x7ff || d < 0 || d > 3)
        return false;
    const std::uint64_t m = (bits & ((std::uint64_t(1) << 52) - 1)) | (std::uint64_t(1) << 52);
    const int q = field - 1075;              // |value| = m * 2^q
    const u128 scaled = u128(m) * Scale[d];  // below 2^63
    u128 whole;
    bool up = false;
    if (q >= 0) {
        if (q > 10)
            return false;
        whole = scaled << q;
    } else if (q >= -63) {
        // Most values: the fraction fits 64 bits, shifted to their top it
        // compares with 0.55 and 0.35 scaled alike.
        const int shift = -q;
        const auto scaled64 = static_cast<std::uint64_t>(scaled);
        whole = scaled64 >> shift;
        // Values typed with d decimals lie just below or above a whole
        // number, either way at random: no branch on that.
        const std::uint64_t fraction = scaled64 << (64 - shift);
        if (fraction - FractionOf(7, 20) < FractionOf(11, 20) - FractionOf(7, 20))
            return false;
        up = fraction >= FractionOf(11, 20);
    } else {
        const int shift = -q;
        if (shift > 120)
            return false;
        whole = scaled >> shift;
        const u128 fraction = scaled & ((u128(1) << shift) - 1);
        const u128 one = u128(1) << shift;
        if (fraction * 20 >= one * 11)
            up = true;
        else if (fraction * 20 >= one * 7)
            return false;
    }
    if (whole >= Limit)
        return false;
    result = static_cast<std::uint64_t>(whole) + (up ? 1 : 0);
    return true;
}

// The number of digits of x; 0 has one.
int decimalLength(std::uint64_t x)
{
    x |= 1;
    // bits * log10(2) is the length or one less.
    const int guess = ((64 - std::countl_zero(x)) * 1233) >> 12;
    return guess + 1 - (x < Pow10u64[static_cast<std::size_t>(guess)] ? 1 : 0);
}

// The eight digits of x < 10^8, zeros in front, as characters with the
// first in the lowest byte: the halves, quarters and digits are split in
// lanes of one word at once.
[[gnu::always_inline]] inline std::uint64_t eightDigits(std::uint32_t x)
{
    const std::uint64_t halves = x / 10000 | std::uint64_t(x % 10000) << 32;
    // n * 10486 >> 20 is n / 100 for n below 10^4, n * 103 >> 10 is n / 10
    // below 100; no lane overflows into the next.
    const std::uint64_t hundreds = (halves * 10486 >> 20) & 0x0000'007F'0000'007FULL;
    const std::uint64_t quarters = hundreds | (halves - hundreds * 100) << 16;
    const std::uint64_t tens = (quarters * 103 >> 10) & 0x000F'000F'000F'000FULL;
    return (tens | (quarters - tens * 10) << 8) | 0x3030'3030'3030'3030ULL;
}

// ".d", ".dd", ".ddd" for every value of D decimals, four bytes each.
template <int D>
constexpr auto DecimalsText = [] {
    constexpr auto Unit = static_cast<int>(Pow10u64[D]);
    std::array<char, 4 * Unit> t{};
    for (int v = 0; v < Unit; ++v) {
        t[4 * v] = '.';
        for (int i = D, rest = v; i > 0; --i, rest /= 10)
            t[4 * v + i] = static_cast<char>('0' + rest % 10);
    }
    return t;
}();

constexpr char Blanks[] = "                                ";  // 32
constexpr int BlanksSize = sizeof Blanks - 1;

// The text of `scaled` (below 2^53) / 10^D with D decimals and a minus when
// `negative`, right-aligned in `width`, written at `out`; returns its end.
// Writes up to 32 bytes past the start of the blanks or the text, within
// the room putNumber has. The text is built in registers and stored at
// once: no byte is read back.
template <int D> char* putScaled(char* out, std::uint64_t scaled, bool negative, int width)
{
    int count = std::max(decimalLength(scaled), D + 1);
    const int length = count + (D > 0 ? 1 : 0);
    const int pad = width - length - (negative ? 1 : 0);
    if (pad > 0) {
        if (pad <= BlanksSize)
            std::memcpy(out, Blanks, BlanksSize);
        else
            std::memset(out, ' ', static_cast<std::size_t>(pad));
        out += pad;
    }
    *out = '-';  // a digit goes there when not negative
    out += negative ? 1 : 0;
    constexpr std::uint64_t Unit = Pow10u64[D];
    if (scaled < 100'000'000 * Unit) {
        // Most numbers: the whole digits from one word, the point and the
        // decimals from a table.
        const std::uint64_t whole = scaled / Unit;
        const int wholeLength = count - D;
        const std::uint64_t word = eightDigits(static_cast<std::uint32_t>(whole)) >> (8 * (8 - wholeLength));
        std::memcpy(out, &word, 8);
        if constexpr (D > 0)
            std::memcpy(out + wholeLength, DecimalsText<D>.data() + 4 * (scaled % Unit), 4);
        return out + length;
    }
    if (D > 0 && count == 16) {
        // Sixteen digits and a point: the first digit goes ahead of the
        // sixteen bytes built below.
        constexpr std::uint64_t Rest = 1'000'000'000'000'000;
        *out++ = static_cast<char>('0' + scaled / Rest);
        scaled %= Rest;
        count = 15;
    }
    // All sixteen digits, zeros in front, the first in the lowest byte.
    constexpr std::uint64_t Zeros = 0x3030'3030'3030'3030ULL;
    constexpr std::uint64_t Half = 100'000'000;
    const std::uint64_t high = scaled < Half ? Zeros : eightDigits(static_cast<std::uint32_t>(scaled / Half));
    const u128 digits = high | u128(eightDigits(static_cast<std::uint32_t>(scaled % Half))) << 64;
    // The text ends in the highest byte: the decimals stay, the point goes
    // before them, the whole digits move down one byte.
    u128 text = digits;
    if constexpr (D > 0) {
        constexpr int Point = 15 - D;
        constexpr u128 Whole = (u128(1) << (8 * Point)) - 1;
        constexpr u128 Decimals = ~((u128(1) << (8 * (Point + 1))) - 1);
        text = ((digits >> 8) & Whole) | u128('.') << (8 * Point) | (digits & Decimals);
    }
    const int stored = count + (D > 0 ? 1 : 0);
    text >>= 8 * (16 - stored);
    std::memcpy(out, &text, 16);
    return out + stored;
}

// The fast form of putNumber for d <= 3 decimals; null when the value needs
// the digits.
}  // namespace

char* detail::putFixedFast(char* out, double value, int width, int d)
{
    std::uint64_t scaled;
    if (!scaledFast(value, d, scaled))
        return nullptr;
    return putDecimal(out, scaled, std::signbit(value), d, width);
}

char* putDecimal(char* out, std::uint64_t magnitude, bool negative, int decimals, int width)
{
    switch (decimals) {
    case 0: return putScaled<0>(out, magnitude, negative, width);
    case 1: return putScaled<1>(out, magnitude, negative, width);
    case 2: return putScaled<2>(out, magnitude, negative, width);
    default: return putScaled<3>(out, magnitude, negative, width);
    }
}

}  // namespace korvala
