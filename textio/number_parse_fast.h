#pragma once

#include <cstddef>
#include <string_view>

// The number reader's shortcut for the short decimals nearly every point
// file holds.
namespace korvala {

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

// Shared by the reader's two files; not for use outside textio.
namespace detail {

// True when the whole text is [+-] digits [. digits] with at most 15 digits,
// read as parseShortDecimalPrefix reads it.
bool tryParseShortDecimal(std::string_view text, double& value);

}  // namespace detail
}  // namespace korvala
