#pragma once

// The number writer's shortcut, shared by its two files; not for use outside
// textio.
namespace korvala::detail {

// putNumber for `d` <= 3 decimals straight from the double; null when the
// value needs the digits (too large, too near a tie, not finite).
char* putFixedFast(char* out, double value, int width, int d);

}  // namespace korvala::detail
