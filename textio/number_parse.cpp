#include "textio/number_parse.h"

#include "textio/errors.h"
#include "textio/number_parse_fast.h"
#include "textio/powers_of_ten.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <limits>

namespace korvala {

namespace {

using detail::ExactPow10;

bool equalsIgnoringCase(std::string_view text, std::string_view lower)
{
    return text.size() == lower.size() && std::equal(text.begin(), text.end(), lower.begin(), [](char a, char b) {
               return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b;
           });
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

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

// Significant digits and the power of ten of the first of them: the value
// is 0.D1D2... * 10^point. Beyond MaxKept digits only whether any is
// non-zero matters for the rounding, so one 1 stands for them.
struct DecimalDigits {
    static constexpr std::size_t MaxKept = 800;
    char digits[MaxKept + 1 + 24];
    std::size_t count = 0;
    bool droppedNonZero = false;
    long long point = 0;
};

// Digits with at most one "." from text[i]; stops at the first other byte.
// False for a second ".".
bool readDigits(std::string_view text, std::size_t& i, DecimalDigits& d)
{
    bool seenPoint = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.') {
            if (seenPoint)
                return false;
            seenPoint = true;
        } else if (isDigit(c)) {
            if (d.count == 0 && c == '0') {
                if (seenPoint)
                    --d.point;
            } else {
                if (d.count < DecimalDigits::MaxKept)
                    d.digits[d.count++] = c;
                else
                    d.droppedNonZero = d.droppedNonZero || c != '0';
                if (!seenPoint)
                    ++d.point;
            }
        } else {
            break;
        }
    }
    return true;
}

// "e" or "E", an optional sign and digits up to the end of the text, which
// move the point; true too when the text ended before.
bool readExponent(std::string_view text, std::size_t i, DecimalDigits& d)
{
    if (i == text.size())
        return true;
    if (text[i] != 'e' && text[i] != 'E')
        return false;
    ++i;
    if (i == text.size())
        return false;  // "1e"
    bool negative = false;
    if (text[i] == '+' || text[i] == '-') {
        negative = text[i] == '-';
        ++i;
    }
    long long exponent = 0;
    for (; i < text.size(); ++i) {
        if (!isDigit(text[i]))
            return false;
        // Saturates far beyond any double; the value is then 0 or inf.
        exponent = std::min(exponent * 10 + (text[i] - '0'), 1'000'000'000LL);
    }
    d.point += negative ? -exponent : exponent;
    return true;
}

// The double nearest to the digits' value.
double magnitudeOf(DecimalDigits& d)
{
    if (d.droppedNonZero)
        d.digits[d.count++] = '1';
    if (d.count == 0)
        return 0;
    const long long scale = d.point - static_cast<long long>(d.count);
    if (d.count <= 15 && scale >= -22 && scale <= 22) {
        // Integers below 10^15 and the powers 10^0 to 10^22 are exact
        // doubles, so one IEEE multiplication or division rounds correctly.
        std::uint64_t integer = 0;
        for (std::size_t j = 0; j < d.count; ++j)
            integer = integer * 10 + static_cast<std::uint64_t>(d.digits[j] - '0');
        const double factor = ExactPow10[scale < 0 ? -scale : scale];
        return scale < 0 ? static_cast<double>(integer) / factor : static_cast<double>(integer) * factor;
    }
    if (d.point > 400)
        return std::numeric_limits<double>::infinity();
    if (d.point < -400)
        return 0;
    char* end = d.digits + d.count;
    *end++ = 'e';
    end = std::to_chars(end, d.digits + sizeof d.digits, scale).ptr;
    double magnitude = 0;
    const auto r = std::from_chars(d.digits, end, magnitude);
    if (r.ec == std::errc::result_out_of_range)
        return d.point > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return magnitude;
}

}  // namespace

bool tryParseNumber(std::string_view text, double& value)
{
    // Coordinates, the bulk of every point file, are short decimals.
    if (detail::tryParseShortDecimal(text, value))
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
        value = negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        return true;
    }
    if (equalsIgnoringCase(body, "nan")) {
        value = std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    DecimalDigits digits;
    if (!readDigits(text, i, digits) || !readExponent(text, i, digits))
        return false;
    const double magnitude = magnitudeOf(digits);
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
        throw EInOutError(RunTimeCode::InvalidInput);
    return value;
}

std::int64_t parseInteger(std::string_view text)
{
    std::int64_t value;
    if (!tryParseInteger(text, value))
        throw EInOutError(RunTimeCode::InvalidInput);
    return value;
}

}  // namespace korvala
