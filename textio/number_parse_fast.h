#pragma once

#include <string_view>

// The number reader's shortcut, shared by its two files; not for use outside
// textio.
namespace korvala::detail {

// True when the whole text is [+-] digits [. digits] with at most 15 digits,
// read as parseShortDecimalPrefix reads it.
bool tryParseShortDecimal(std::string_view text, double& value);

}  // namespace korvala::detail
