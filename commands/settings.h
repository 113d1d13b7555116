#pragma once

#include "dxf/dxf_document.h"
#include "points/working_file.h"

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace korvala {

// The drawing's three parameters.
enum class DrawingParameter { NameHeight, ElevationHeight, MarkerRadius };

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

// What the user set for the list and the drawing: one value each front end
// makes once a command, which travels whole to what the command writes.
struct Settings {
    // The drawing's parameters as typed, five characters each, a blank for
    // an unfilled position; the export converts them, refusing a bad one.
    ParameterTexts fields = defaultParameterTexts();
    // The name field's width in characters: 8 as the list always had it,
    // up to 32 as the user sets it.
    int nameWidth = working_file::NameWidth;
    // What the drawing holds beyond the flat drawing it always was.
    DrawingOptions drawing;
    // The code table the user named, as the front end read it: known codes
    // put their points on layers with symbols and join them into lines.
    std::shared_ptr<const CodeTable> codes;
};

}  // namespace korvala
