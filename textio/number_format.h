#pragma once

#include "textio/number_format_fast.h"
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

}  // namespace korvala
