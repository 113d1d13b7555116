#include "textio/errors.h"
#include "textio/number_parse_fast.h"
#include "textio/number_parse.h"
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
        magnitude = scale < 0 ? static_cast<double>(integer) / factor : static_cast<double>(integer) * factor;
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
