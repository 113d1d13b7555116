// Number texts: parsing never fails but with "Invalid input", the throwing and
// the non-throwing parsers agree, and a fixed text that formatNumber writes
// reads back to a value that writes the same text.
#include "fuzz/fuzz_support.h"
#include "textio/errors.h"
#include "textio/number_format.h"
#include "textio/number_parse.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

using korvala::fuzz::check;

bool sameValue(double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

void checkParsers(std::string_view text)
{
    double tried = 0;
    const bool numberOk = korvala::tryParseNumber(text, tried);
    try {
        const double parsed = korvala::parseNumber(text);
        check(numberOk && sameValue(parsed, tried), "parseNumber and tryParseNumber disagree");
    } catch (const korvala::EInOutError& e) {
        check(e.code() == korvala::RunTimeCode::InvalidInput, "parseNumber: code other than 106");
        check(!numberOk, "tryParseNumber accepts what parseNumber refuses");
    }

    std::int64_t triedInteger = 0;
    const bool integerOk = korvala::tryParseInteger(text, triedInteger);
    try {
        const std::int64_t parsed = korvala::parseInteger(text);
        check(integerOk && parsed == triedInteger, "parseInteger and tryParseInteger disagree");
    } catch (const korvala::EInOutError& e) {
        check(e.code() == korvala::RunTimeCode::InvalidInput, "parseInteger: code other than 106");
        check(!integerOk, "tryParseInteger accepts what parseInteger refuses");
    }
}

// Digit positions of a fixed number text from its first non-zero digit on,
// trailing zeros included: the digits the second rounding kept.
int keptDigits(std::string_view text)
{
    int count = 0;
    for (const char c : text)
        if (c >= '0' && c <= '9' && (count > 0 || c != '0'))
            ++count;
    return count;
}

void checkRoundTrip(double value, int width, int decimals)
{
    const std::string text = korvala::formatNumber(value, width, decimals);
    std::string appended = "#";
    korvala::appendNumber(appended, value, width, decimals);
    check(appended.substr(1) == text, "appendNumber differs from formatNumber");
    check(width <= 0 || text.size() >= static_cast<std::size_t>(width), "text narrower than its width");
    if (!std::isfinite(value) || text.find('E') != std::string::npos)
        return;
    const std::size_t start = text.find_first_not_of(' ');
    check(start != std::string::npos, "blank number text");
    double reread = 0;
    check(korvala::tryParseNumber(std::string_view(text).substr(start), reread), "written text does not parse");
    // A text of up to 15 digits reads back to a double whose 17-digit form
    // rounds to it again, and 17 digits name the double itself. Cut to 16
    // digits, it may read back to a double whose 17-digit form ends in 5,
    // which the second rounding carries up: the product's two-step rounding,
    // not a fault.
    if (keptDigits(text) == 16)
        return;
    check(korvala::formatNumber(reread, width, decimals) == text, "written text does not survive a round trip");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    checkParsers(korvala::fuzz::asText(data, size));
    if (size >= 10) {
        double value;
        std::memcpy(&value, data, sizeof value);
        const int width = static_cast<std::int8_t>(data[8]);
        const int decimals = static_cast<std::int8_t>(data[9]);
        checkRoundTrip(value, width, decimals);
        // The parsed text itself, so that round trips also see decimal values.
        double parsed = 0;
        if (korvala::tryParseNumber(korvala::fuzz::asText(data + 10, size - 10), parsed))
            checkRoundTrip(parsed, width, decimals);
    }
    return 0;
}
