#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace korvala {

// The longest layer name a drawing of this version holds.
inline constexpr std::size_t LayerNameCharacters = 31;

// A layer name every CAD program takes (UTF-8 in and out): trimmed, each run
// of characters other than Latin and Russian letters, digits, "_", "-" and
// "$" (blanks included) one "_", at most 31 characters. A blank, a comma or a
// "?" left by a code page in a layer name makes AutoCAD refuse the whole
// drawing.
std::string legalLayerName(std::string_view utf8);

}  // namespace korvala
