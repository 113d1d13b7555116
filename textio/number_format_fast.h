#pragma once

#include <cstdint>

// The number writer's shortcut for texts of up to 3 decimals, which nearly
// every list and drawing holds.
namespace korvala {

// The fixed text with `decimals` (0 to 3) decimals of magnitude /
// 10^decimals (magnitude below 2^53), a minus in front when `negative`, as
// putNumber writes it: for writers that work on a fixed text in its last
// decimals instead of on its double.
char* putDecimal(char* out, std::uint64_t magnitude, bool negative, int decimals, int width);

// Shared by the writer's two files; not for use outside textio.
namespace detail {

// putNumber for `d` <= 3 decimals straight from the double; null when the
// value needs the digits (too large, too near a tie, not finite).
char* putFixedFast(char* out, double value, int width, int d);

}  // namespace detail
}  // namespace korvala
