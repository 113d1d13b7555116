#pragma once

#include "points/point_format.h"

#include <array>
#include <string_view>

namespace korvala {

// The GSI words this program reads and the units of their data, in one
// place for the reader and for every text that names a word or a unit.

struct GsiWordRole {
    int index;
    ColumnRole role;
};

inline constexpr std::array<GsiWordRole, 5> GsiWords = {{
    {11, ColumnRole::Name},       // point number
    {71, ColumnRole::Code},       // remark 1, the point code
    {81, ColumnRole::Easting},    // target easting, Y
    {82, ColumnRole::Northing},   // target northing, X
    {83, ColumnRole::Elevation},  // target elevation
}};

// What word `index` holds; Ignored for the words this program passes over
// (angles, distances, station set-ups, remarks).
constexpr ColumnRole gsiRoleOf(int index)
{
    for (const GsiWordRole& word : GsiWords)
        if (word.index == index)
            return word.role;
    return ColumnRole::Ignored;
}

// The word that holds `role`; 0 for none.
constexpr int gsiWordOf(ColumnRole role)
{
    for (const GsiWordRole& word : GsiWords)
        if (word.role == role)
            return word.index;
    return 0;
}

// A word's unit, its sixth character: how many of it make a metre, or a
// foot for the feet this program does not read. Angle units and others
// are unknown here.
struct GsiUnit {
    enum class Kind { Metric, Feet, Unknown };
    char character;
    Kind kind;
    double perMetreOrFoot;  // 0 if unknown
};

inline constexpr std::array<GsiUnit, 5> GsiUnits = {{
    {'0', GsiUnit::Kind::Metric, 1e3},  // millimetres
    {'1', GsiUnit::Kind::Feet, 1e3},    // thousandths of a foot
    {'6', GsiUnit::Kind::Metric, 1e4},  // tenths of a millimetre
    {'7', GsiUnit::Kind::Feet, 1e4},    // ten-thousandths of a foot
    {'8', GsiUnit::Kind::Metric, 1e5},  // hundredths of a millimetre
}};

constexpr GsiUnit gsiUnitOf(char character)
{
    for (const GsiUnit& unit : GsiUnits)
        if (unit.character == character)
            return unit;
    return {character, GsiUnit::Kind::Unknown, 0};
}

// The unit a text of one character names, as a problem keeps it.
constexpr GsiUnit gsiUnitOf(std::string_view text)
{
    return text.size() == 1 ? gsiUnitOf(text[0]) : GsiUnit{0, GsiUnit::Kind::Unknown, 0};
}

}  // namespace korvala
