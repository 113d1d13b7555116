#pragma once

#include <cstddef>

namespace korvala {

// The longest text the records take as one field or number text, and the
// longest fixed number text they write: the short strings of the run-time
// whose files these are.
inline constexpr std::size_t MaxShortText = 255;

}  // namespace korvala
