#include "textio/number_text.h"

#include "textio/errors.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace korvala {

namespace {

using u128 = unsigned __int128;

constexpr int MaxDecimals = 216;
constexpr int MaxFixedText = 255;
constexpr int SignificantDigits = 17;

constexpr std::uint64_t Pow10_16 = 10'000'000'000'000'000ULL;
constexpr std::uint64_t Pow10_17 = 100'000'000'000'000'000ULL;

// 10^0 .. 10^22; 10^22 times a 53-bit mantissa still fits in 128 bits.
constexpr int MaxFastShift = 22;
constexpr auto Pow10 = [] {
    std::array<u128, MaxFastShift + 1> t{};
    u128 p = 1;
    for (int i = 0; i <= MaxFastShift; ++i, p *= 10)
        t[i] = p;
    return t;
}();

constexpr auto ExactPow10 = [] {
    std::array<double, 23> t{};
    double p = 1;
    for (auto& v : t) {
        v = p;
        p *= 10;
    }
    return t;
}();

// The magnitude as 0.D1...Dn * 10^e, digits held as the characters '0'..'9'.
struct Digits {
    char d[SignificantDigits];
    int n = 0;
    int e = 0;
};

constexpr auto DigitPairs = [] {
    std::array<char, 200> t{};
    for (int i = 0; i < 100; ++i) {
        t[2 * i] = static_cast<char>('0' + i / 10);
        t[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return t;
}();

// Two independent 32-bit halves, two digits a step, keep the chain of
// divisions short.
void putDigits(Digits& g, std::uint64_t q)
{
    auto high = static_cast<std::uint32_t>(q / 1'000'000'000);  // 8 digits
    auto low = static_cast<std::uint32_t>(q % 1'000'000'000);   // 9 digits
    for (int i = 6; i >= 0; i -= 2) {
        std::memcpy(g.d + i, DigitPairs.data() + 2 * (high % 100), 2);
        std::memcpy(g.d + i + 9, DigitPairs.data() + 2 * (low % 100), 2);
        high /= 100;
        low /= 100;
    }
    g.d[8] = static_cast<char>('0' + low);
}

void stripZeros(Digits& g)
{
    while (g.n > 0 && g.d[g.n - 1] == '0')
        --g.n;
}

// Exact 128-bit arithmetic for magnitudes from about 1e-6 to 1e17, which
// covers every coordinate: scale the value by 10^s so that its integer part
// has 17 or 18 digits, and the remainder tells exactness and the tie.
bool seventeenDigitsFast(double a, Digits& g)
{
    const auto bits = std::bit_cast<std::uint64_t>(a);
    const int field = static_cast<int>(bits >> 52) & 0x7ff;
    if (field == 0)
        return false;  // subnormal
    const std::uint64_t m = (bits & ((std::uint64_t(1) << 52) - 1)) | (std::uint64_t(1) << 52);
    const int q = field - 1075;  // a = m * 2^q
    const int b = q + 52;        // 2^b <= a < 2^(b+1)
    // floor(b * log10(2)) + 1: the digit count of the integer part, or one
    // less than it.
    const int estimate = ((b * 78913) >> 18) + 1;
    const int s = SignificantDigits - estimate;
    if (s < 0 || s > MaxFastShift)
        return false;

    u128 x = u128(m) * Pow10[s];
    u128 rem = 0;
    u128 half = 0;
    if (q < 0) {
        const int shift = -q;
        if (shift >= 127)
            return false;
        rem = x & ((u128(1) << shift) - 1);
        half = u128(1) << (shift - 1);
        x >>= shift;
    } else {
        x <<= q;  // below 10^18 by the choice of s
    }

    if (x >= u128(Pow10_17) * 10)
        return false;
    auto digits = static_cast<std::uint64_t>(x);  // below 10^18
    bool up;
    bool inexact;
    int e = estimate;
    if (digits >= Pow10_17) {
        const auto last = static_cast<unsigned>(digits % 10);
        digits /= 10;
        ++e;
        inexact = last != 0 || rem != 0;
        up = last > 5 || (last == 5 && (rem != 0 || (digits & 1)));
    } else if (digits >= Pow10_16) {
        inexact = rem != 0;
        up = rem > half || (rem == half && rem != 0 && (digits & 1));
    } else {
        return false;
    }

    if (up && ++digits == Pow10_17) {
        digits = Pow10_16;
        ++e;
    }
    putDigits(g, digits);
    g.n = SignificantDigits;
    g.e = e;
    // Zeros at the end stay significant only when the rounding dropped
    // something without carrying.
    if (up || !inexact)
        stripZeros(g);
    return true;
}

// Any finite positive magnitude: to_chars gives the 17 digits rounded with
// ties to even; when they end in 0 the exact expansion tells whether those
// zeros came from a carry or an exact value (dropped) or not (kept).
void seventeenDigitsSlow(double a, Digits& g)
{
    char text[40];
    const auto r = std::to_chars(text, text + sizeof text, a, std::chars_format::scientific,
                                 SignificantDigits - 1);
    int exponent = 0;
    std::from_chars(text + SignificantDigits + 2 + (text[SignificantDigits + 2] == '+'), r.ptr,
                    exponent);
    g.d[0] = text[0];
    std::memcpy(g.d + 1, text + 2, SignificantDigits - 1);
    g.n = SignificantDigits;
    g.e = exponent + 1;
    if (g.d[SignificantDigits - 1] != '0')
        return;

    // A double has at most 767 significant decimal digits.
    char exact[800];
    const auto x = std::to_chars(exact, exact + sizeof exact, a, std::chars_format::scientific,
                                 770);
    int exactExponent = 0;
    char* ePos = std::find(exact, x.ptr, 'e');
    std::from_chars(ePos + 1 + (ePos[1] == '+'), x.ptr, exactExponent);
    bool truncation = exactExponent == exponent && exact[0] == text[0]
                      && std::memcmp(exact + 2, text + 2, SignificantDigits - 1) == 0;
    if (truncation) {
        const bool rest = std::any_of(exact + SignificantDigits + 1, ePos,
                                      [](char c) { return c != '0'; });
        if (rest)
            return;  // rounded down: every one of the 17 digits counts
    }
    stripZeros(g);
}

void seventeenDigits(double a, Digits& g)
{
    if (!seventeenDigitsFast(a, g))
        seventeenDigitsSlow(a, g);
}

// Keeps D1..Dk. A first dropped 4 followed by nines and a final 8 or 9 counts
// as a half, so a value stored just below a decimal tie (1.005) rounds as
// the tie it was typed as.
void keepDigits(Digits& g, int k)
{
    if (k >= g.n)
        return;
    if (k < 0) {
        g.n = 0;
        return;
    }
    bool up = g.d[k] >= '5';
    if (!up && g.d[k] == '4' && k + 1 <= g.n - 3 && g.d[g.n - 2] >= '8') {
        up = true;
        for (int i = k + 1; i <= g.n - 3 && up; ++i)
            up = g.d[i] == '9';
    }
    g.n = k;
    if (!up)
        return;
    int i = k - 1;
    while (i >= 0 && g.d[i] == '9')
        --i;
    if (i >= 0) {
        ++g.d[i];
        g.n = i + 1;
    } else {
        g.d[0] = '1';
        g.n = 1;
        ++g.e;
    }
}

char* putExponent(char* p, int exponent)
{
    *p++ = exponent < 0 ? '-' : '+';
    const unsigned magnitude = exponent < 0 ? -exponent : exponent;
    char digits[12];
    const auto r = std::to_chars(digits, digits + sizeof digits, magnitude);
    for (auto len = r.ptr - digits; len < 3; ++len)
        *p++ = '0';
    return std::copy(digits, r.ptr, p);
}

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
    const int q = field - 1075;  // |value| = m * 2^q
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

constexpr auto Pow10u64 = [] {
    std::array<std::uint64_t, 20> t{};
    std::uint64_t p = 1;
    for (auto& v : t) {
        v = p;
        p *= 10;
    }
    return t;
}();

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
template <int D>
char* putScaled(char* out, std::uint64_t scaled, bool negative, int width)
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
char* putFixedFast(char* out, double value, int width, int d)
{
    std::uint64_t scaled;
    if (!scaledFast(value, d, scaled))
        return nullptr;
    return putDecimal(out, scaled, std::signbit(value), d, width);
}

// Writes the number text without padding; returns its length. `out` holds
// at least 256 bytes.
std::size_t numberText(char* out, double value, int width, int decimals)
{
    char* p = out;
    if (std::isnan(value)) {
        std::memcpy(p, "Nan", 3);
        return 3;
    }
    const bool negative = std::signbit(value);
    if (std::isinf(value)) {
        std::memcpy(p, negative ? "-Inf" : "+Inf", 4);
        return 4;
    }
    const int d = std::clamp(decimals, 0, MaxDecimals);

    Digits g;
    if (value != 0)
        seventeenDigits(std::fabs(value), g);
    keepDigits(g, g.e + d);

    const int intLen = g.n > 0 && g.e > 0 ? g.e : 1;
    const int fixedLen = (negative ? 1 : 0) + intLen + (d > 0 ? d + 1 : 0);
    if (fixedLen <= MaxFixedText) {
        if (negative)
            *p++ = '-';
        if (g.n == 0 || g.e <= 0) {
            *p++ = '0';
        } else {
            const int copied = std::min(g.e, g.n);
            p = std::copy_n(g.d, copied, p);
            p = std::fill_n(p, g.e - copied, '0');
        }
        if (d > 0) {
            *p++ = '.';
            // Zeros after the point, the digits that fall there, zeros.
            const int first = g.n > 0 ? g.e : 0;  // index of the first decimal
            const int zeros = std::clamp(-first, 0, d);
            p = std::fill_n(p, zeros, '0');
            const int from = first + zeros;
            const int copied = std::clamp(g.n - from, 0, d - zeros);
            if (copied > 0)
                p = std::copy_n(g.d + from, copied, p);
            p = std::fill_n(p, d - zeros - copied, '0');
        }
        return static_cast<std::size_t>(p - out);
    }

    // Too long for fixed notation (never zero here): d.ddddE+xxx with the
    // width deciding the digits, rounded from the 17 digits again.
    seventeenDigits(std::fabs(value), g);
    const int significant = std::clamp(width - 7, 2, SignificantDigits);
    keepDigits(g, significant);
    *p++ = negative ? '-' : ' ';
    *p++ = g.d[0];
    *p++ = '.';
    for (int i = 1; i < significant; ++i)
        *p++ = i < g.n ? g.d[i] : '0';
    *p++ = 'E';
    p = putExponent(p, g.e - 1);
    return static_cast<std::size_t>(p - out);
}

bool equalsIgnoringCase(std::string_view text, std::string_view lower)
{
    return text.size() == lower.size()
           && std::equal(text.begin(), text.end(), lower.begin(), [](char a, char b) {
                  return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b;
              });
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int digitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 99;
}

}  // namespace

std::string formatNumber(double value, int width, int decimals)
{
    std::string text;
    appendNumber(text, value, width, decimals);
    return text;
}

namespace {

// putNumber always through the 17 digits.
char* putNumberByDigits(char* out, double value, int width, int decimals)
{
    char text[MaxFixedText + 1];
    const std::size_t len = numberText(text, value, width, decimals);
    if (width > 0 && static_cast<std::size_t>(width) > len) {
        const std::size_t pad = static_cast<std::size_t>(width) - len;
        std::memset(out, ' ', pad);
        out += pad;
    }
    std::memcpy(out, text, len);
    return out + len;
}

void appendNumberText(std::string& out, double value, int width, int decimals, bool shortcut)
{
    // Blanks and number go in with one append, except for widths beyond any
    // text's length.
    char buffer[2 * NumberTextRoom];
    std::size_t pad = 0;
    if (width > NumberTextRoom) {
        pad = static_cast<std::size_t>(width - NumberTextRoom);
        width = NumberTextRoom;
        out.append(pad, ' ');
    }
    char* const end = shortcut ? putNumber(buffer, value, width, decimals)
                               : putNumberByDigits(buffer, value, width, decimals);
    out.append(buffer, end);
}

}  // namespace

char* putNumber(char* out, double value, int width, int decimals)
{
    if (char* end = putFixedFast(out, value, width, decimals))
        return end;
    return putNumberByDigits(out, value, width, decimals);
}

char* putDecimal(char* out, std::uint64_t magnitude, bool negative, int decimals, int width)
{
    switch (decimals) {
    case 0:
        return putScaled<0>(out, magnitude, negative, width);
    case 1:
        return putScaled<1>(out, magnitude, negative, width);
    case 2:
        return putScaled<2>(out, magnitude, negative, width);
    default:
        return putScaled<3>(out, magnitude, negative, width);
    }
}

std::int64_t fixedTextThousandths(std::string_view text)
{
    // [-] whole digits, the point, three decimals.
    const bool negative = text.front() == '-';
    const char* p = text.data() + (negative ? 1 : 0);
    const char* const point = text.data() + text.size() - 4;
    std::int64_t magnitude = 0;
    for (; p != point; ++p)
        magnitude = magnitude * 10 + (*p - '0');
    magnitude = magnitude * 1000 + (point[1] - '0') * 100 + (point[2] - '0') * 10 + (point[3] - '0');
    return negative ? -magnitude : magnitude;
}

// The double lies within 2^-53 * 10^15 (about 0.011) hundredths of the
// text's value, which takes a last decimal 0 to 3 down and 6 to 9 up in the
// first step of the rounding, and a 4 down in the second (no nines follow
// it, as the rule for a dropped 4 would want).
bool fixedTextHundredths(std::string_view text, std::uint64_t& magnitude)
{
    const std::int64_t thousandths = fixedTextThousandths(text);
    const auto whole = static_cast<std::uint64_t>(thousandths < 0 ? -thousandths : thousandths);
    const auto last = whole % 10;
    if (last == 5)
        return false;
    magnitude = whole / 10 + (last > 5 ? 1 : 0);
    return true;
}

void appendNumber(std::string& out, double value, int width, int decimals)
{
    appendNumberText(out, value, width, decimals, true);
}

std::string formatNumberByDigits(double value, int width, int decimals)
{
    std::string text;
    appendNumberText(text, value, width, decimals, false);
    return text;
}

namespace {

// True when the text is [+-] digits [. digits] with at most 15 digits, read
// by parseShortDecimalPrefix.
bool tryParseShortDecimal(std::string_view text, double& value)
{
    double read;
    if (text.empty() || parseShortDecimalPrefix(text, read) != text.size())
        return false;
    value = read;
    return true;
}

constexpr std::uint64_t EveryByte(std::uint8_t b) { return 0x0101'0101'0101'0101ULL * b; }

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
//
// The text is the value's fixed text with three decimals when it has no
// plus and no zero in front but the one before the point: the value then
// lies within 2^-53 * 10^15 (about 0.11) thousandths of the text's, and the
// fixed text rounds it back to the text (a zero keeps its sign).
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
        const double magnitude = static_cast<double>(static_cast<std::int64_t>(integer))
                                 / ExactPow10[static_cast<std::size_t>(decimals)];
        *value = negative ? -magnitude : magnitude;
    }
    fixedText3 = decimals == 3 && *begin != '+' && (whole == 1 || (whole > 1 && *wholeStart != '0'));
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

bool tryParseNumber(std::string_view text, double& value)
{
    // Coordinates, the bulk of every point file, are short decimals.
    if (tryParseShortDecimal(text, value))
        return true;
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
        // A dash for a missing elevation is common in survey exports; it
        // must not become -0.
        if (i == text.size())
            return false;
    }
    const std::string_view body = text.substr(i);
    if (equalsIgnoringCase(body, "inf")) {
        value = negative ? -std::numeric_limits<double>::infinity()
                         : std::numeric_limits<double>::infinity();
        return true;
    }
    if (equalsIgnoringCase(body, "nan")) {
        value = std::numeric_limits<double>::quiet_NaN();
        return true;
    }

    // Significant digits and the power of ten of the first of them:
    // the value is 0.D1D2... * 10^point. Beyond MaxKept digits only whether
    // any is non-zero matters for the rounding, so one 1 stands for them.
    constexpr std::size_t MaxKept = 800;
    char digits[MaxKept + 1 + 24];
    std::size_t count = 0;
    bool droppedNonZero = false;
    long long point = 0;
    bool seenPoint = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.') {
            if (seenPoint)
                return false;
            seenPoint = true;
        } else if (isDigit(c)) {
            if (count == 0 && c == '0') {
                if (seenPoint)
                    --point;
            } else {
                if (count < MaxKept)
                    digits[count++] = c;
                else
                    droppedNonZero = droppedNonZero || c != '0';
                if (!seenPoint)
                    ++point;
            }
        } else {
            break;
        }
    }

    if (i < text.size()) {
        if (text[i] != 'e' && text[i] != 'E')
            return false;
        ++i;
        if (i == text.size())
            return false;  // "1e"
        bool negativeExponent = false;
        if (text[i] == '+' || text[i] == '-') {
            negativeExponent = text[i] == '-';
            ++i;
        }
        long long exponent = 0;
        for (; i < text.size(); ++i) {
            if (!isDigit(text[i]))
                return false;
            // Saturates far beyond any double; the value is then 0 or inf.
            exponent = std::min(exponent * 10 + (text[i] - '0'), 1'000'000'000LL);
        }
        point += negativeExponent ? -exponent : exponent;
    }

    if (droppedNonZero)
        digits[count++] = '1';
    double magnitude = 0;
    const long long scale = point - static_cast<long long>(count);
    if (count > 0 && count <= 15 && scale >= -22 && scale <= 22) {
        // Integers below 10^15 and the powers 10^0 to 10^22 are exact
        // doubles, so one IEEE multiplication or division rounds correctly.
        std::uint64_t integer = 0;
        for (std::size_t j = 0; j < count; ++j)
            integer = integer * 10 + static_cast<std::uint64_t>(digits[j] - '0');
        const double factor = ExactPow10[scale < 0 ? -scale : scale];
        magnitude = scale < 0 ? static_cast<double>(integer) / factor
                              : static_cast<double>(integer) * factor;
    } else if (count > 0) {
        if (point > 400) {
            magnitude = std::numeric_limits<double>::infinity();
        } else if (point >= -400) {
            char* end = digits + count;
            *end++ = 'e';
            end = std::to_chars(end, digits + sizeof digits, scale).ptr;
            const auto r = std::from_chars(digits, end, magnitude);
            if (r.ec == std::errc::result_out_of_range)
                magnitude = point > 0 ? std::numeric_limits<double>::infinity() : 0.0;
        }
    }
    value = negative ? -magnitude : magnitude;
    return true;
}

bool tryParseInteger(std::string_view text, std::int64_t& value)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    unsigned base = 10;
    if (i < text.size()) {
        const char c = text[i];
        if (c == '$' || c == 'x' || c == 'X') {
            base = 16;
            ++i;
        } else if (c == '0' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
            base = 16;
            i += 2;
        } else if (c == '%') {
            base = 2;
            ++i;
        } else if (c == '&') {
            base = 8;
            ++i;
        }
    }
    if (i == text.size())
        return false;
    const std::uint64_t limit = negative ? std::uint64_t(1) << 63 : (std::uint64_t(1) << 63) - 1;
    std::uint64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const auto digit = static_cast<unsigned>(digitValue(text[i]));
        if (digit >= base)
            return false;
        if (magnitude > (limit - digit) / base)
            return false;
        magnitude = magnitude * base + digit;
    }
    value = negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
    return true;
}

double parseNumber(std::string_view text)
{
    double value;
    if (!tryParseNumber(text, value))
        throw EInOutError(io_code::InvalidInput);
    return value;
}

std::int64_t parseInteger(std::string_view text)
{
    std::int64_t value;
    if (!tryParseInteger(text, value))
        throw EInOutError(io_code::InvalidInput);
    return value;
}

}  // namespace korvala
