#include "textio/number_format.h"

#include "textio/number_format_detail.h"
#include "textio/number_format_fast.h"
#include "textio/powers_of_ten.h"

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
constexpr int SignificantDigits = 17;

constexpr std::uint64_t Pow10_16 = detail::Pow10u64[16];
constexpr std::uint64_t Pow10_17 = detail::Pow10u64[17];

// 10^0 .. 10^22; 10^22 times a 53-bit mantissa still fits in 128 bits.
constexpr int MaxFastShift = 22;
constexpr auto& Pow10 = detail::PowersOfTen<u128, MaxFastShift + 1>;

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
    const auto r = std::to_chars(text, text + sizeof text, a, std::chars_format::scientific, SignificantDigits - 1);
    int exponent = 0;
    std::from_chars(text + SignificantDigits + 2 + (text[SignificantDigits + 2] == '+'), r.ptr, exponent);
    g.d[0] = text[0];
    std::memcpy(g.d + 1, text + 2, SignificantDigits - 1);
    g.n = SignificantDigits;
    g.e = exponent + 1;
    if (g.d[SignificantDigits - 1] != '0')
        return;

    // A double has at most 767 significant decimal digits.
    char exact[800];
    const auto x = std::to_chars(exact, exact + sizeof exact, a, std::chars_format::scientific, 770);
    int exactExponent = 0;
    char* ePos = std::find(exact, x.ptr, 'e');
    std::from_chars(ePos + 1 + (ePos[1] == '+'), x.ptr, exactExponent);
    bool truncation = exactExponent == exponent && exact[0] == text[0]
                      && std::memcmp(exact + 2, text + 2, SignificantDigits - 1) == 0;
    if (truncation) {
        const bool rest = std::any_of(exact + SignificantDigits + 1, ePos, [](char c) { return c != '0'; });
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
    if (fixedLen <= static_cast<int>(MaxShortText)) {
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
    char text[MaxShortText + 1];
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
    char* const end =
        shortcut ? putNumber(buffer, value, width, decimals) : putNumberByDigits(buffer, value, width, decimals);
    out.append(buffer, end);
}

}  // namespace

char* putNumber(char* out, double value, int width, int decimals)
{
    if (char* end = detail::putFixedFast(out, value, width, decimals))
        return end;
    return putNumberByDigits(out, value, width, decimals);
}

void appendNumber(std::string& out, double value, int width, int decimals)
{
    appendNumberText(out, value, width, decimals, true);
}

std::string detail::formatNumberByDigits(double value, int width, int decimals)
{
    std::string text;
    appendNumberText(text, value, width, decimals, false);
    return text;
}

}  // namespace korvala
