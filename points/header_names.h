#pragma once

#include "points/point_format.h"

#include <optional>
#include <string>
#include <string_view>

namespace korvala {

// The names header cells give columns, in Russian or English.

// The role a header cell names, in any case; none for a name this program
// does not know.
std::optional<ColumnRole> roleNamedBy(std::string_view headerCell);

// ASCII and Cyrillic letters of UTF-8 text in lower case.
std::string lowerCase(std::string_view text);

}  // namespace korvala
