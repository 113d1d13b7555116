#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace korvala {

// The decimal number syntax of the text records: [+-] digits with at most one
// ".", optional exponent, or inf/nan in any case. The whole text must match;
// otherwise EInOutError 106.
double parseNumber(std::string_view text);

// [+-] then decimal digits, or $/x/X/0x/0X hex, % binary, & octal; must fit a
// signed 64-bit integer; otherwise EInOutError 106.
std::int64_t parseInteger(std::string_view text);

// Reads [+-] digits [. digits] with at most 15 digits from the start of
// `text`, up to the first byte that does not continue it; returns the bytes
// read, the value being what tryParseNumber gives for them. 0 when the text
// starts otherwise or has more digits. Lets a reader find the end of a
// number text and its value in one go.
std::size_t parseShortDecimalPrefix(std::string_view text, double& value);
// Tells besides whether the bytes read are exactly formatNumber(value, 0, 3)
// (isFixedText3), so that a writer may copy them instead; the value is only computed when
// `value` is given.
std::size_t parseShortDecimalPrefix(std::string_view text, double* value, bool& fixedText3);

// Non-throwing forms for callers that decide themselves what a bad text means.
bool tryParseNumber(std::string_view text, double& value);
bool tryParseInteger(std::string_view text, std::int64_t& value);

}  // namespace korvala
