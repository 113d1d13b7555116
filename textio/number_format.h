#pragma once

#include "textio/short_text.h"

#include <cstdint>
#include <string>

namespace korvala {

// Fixed notation with `decimals` decimals, right-aligned in `width`, rounded
// in two steps (17 significant digits, then the decimals); "Nan", "+Inf",
// "-Inf"; scientific form when the fixed text would exceed MaxShortText
// bytes.
// Never uses the C locale.
std::string formatNumber(double value, int width, int decimals);

// Appends exactly what formatNumber returns.
void appendNumber(std::string& out, double value, int width, int decimals);

// The room putNumber needs beyond the width.
inline constexpr int NumberTextRoom = static_cast<int>(MaxShortText) + 1;

// Writes exactly what formatNumber returns at `out`, which has room for
// max(width, 0) + NumberTextRoom bytes (it may write beyond the text within
// that room); returns the end of the text. The hot path of the writers.
char* putNumber(char* out, double value, int width, int decimals);

// The fixed text with `decimals` (0 to 3) decimals of magnitude /
// 10^decimals (magnitude below 2^53), a minus in front when `negative`, as
// putNumber writes it: for writers that work on a fixed text in its last
// decimals instead of on its double.
char* putDecimal(char* out, std::uint64_t magnitude, bool negative, int decimals, int width);

}  // namespace korvala
