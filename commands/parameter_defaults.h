#pragma once

#include "commands/window_model.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace korvala {

// The drawing parameters every front end starts with, as the five
// characters of a parameter field: name and elevation heights and the
// marker radius of a 1:500 drawing.
inline constexpr std::array<std::string_view, 3> DefaultParameterTexts{"00.98", "00.98", "00.30"};

constexpr std::string_view defaultParameterText(DrawingParameter parameter)
{
    return DefaultParameterTexts[static_cast<std::size_t>(parameter)];
}

// The three parameter texts a front end holds, in DrawingParameter's order.
using ParameterTexts = std::array<std::string, 3>;

inline ParameterTexts defaultParameterTexts()
{
    return {std::string(DefaultParameterTexts[0]), std::string(DefaultParameterTexts[1]),
            std::string(DefaultParameterTexts[2])};
}

}  // namespace korvala
