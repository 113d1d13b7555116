#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace korvala {

// Fixed notation with `decimals` decimals, right-aligned in `width`, rounded
// in two steps (17 significant digits, then the decimals); "Nan", "+Inf",
// "-Inf"; scientific form when the fixed text would exceed 255 bytes.
// Never uses the C locale.
std::string formatNumber(double value, int width, int decimals);

// Appends exactly what formatNumber returns; the hot path of the writers.
void appendNumber(std::string& out, double value, int width, int decimals);

// formatNumber always through the 17 digits, without the shortcut that
// appendNumber takes for short fixed texts; for checking that shortcut.
std::string formatNumberByDigits(double value, int width, int decimals);

// The decimal number syntax of the text records: [+-] digits with at most one
// ".", optional exponent, or inf/nan in any case. The whole text must match;
// otherwise EInOutError 106.
double parseNumber(std::string_view text);

// [+-] then decimal digits, or $/x/X/0x/0X hex, % binary, & octal; must fit a
// signed 64-bit integer; otherwise EInOutError 106.
std::int64_t parseInteger(std::string_view text);

// Non-throwing forms for callers that decide themselves what a bad text means.
bool tryParseNumber(std::string_view text, double& value);
bool tryParseInteger(std::string_view text, std::int64_t& value);

}  // namespace korvala
