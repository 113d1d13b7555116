#pragma once

#include "textio/number_parse_fast.h"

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

// Non-throwing forms for callers that decide themselves what a bad text means.
bool tryParseNumber(std::string_view text, double& value);
bool tryParseInteger(std::string_view text, std::int64_t& value);

}  // namespace korvala
