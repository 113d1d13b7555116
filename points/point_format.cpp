/*
 * Converts a point format's separator and column order to and from short text. Reading searches
 * the same names and letter table that writing uses, so the two directions agree, and text that
 * matches nothing gives an empty optional.
 */
#include "points/point_format.h"

#include <algorithm>
#include <array>
#include <utility>

namespace korvala {

namespace {

// Indexed by the value of ColumnRole, so the order must follow that enum: 'Z' at index 3 is
// Elevation.
constexpr std::array<char, 6> RoleLetters = {'P', 'N', 'E', 'Z', 'D', '-'};

}  // namespace

std::string_view separatorName(FieldSeparator separator)
{
    switch (separator) {
    case FieldSeparator::Whitespace: return "space";
    case FieldSeparator::Tab: return "tab";
    case FieldSeparator::Semicolon: return "semicolon";
    case FieldSeparator::Comma: return "comma";
    case FieldSeparator::Pipe: return "pipe";
    }
    return "";
}

std::optional<FieldSeparator> separatorNamed(std::string_view name)
{
    // A separator left out of this list would still have a name but could not be found by it.
    for (const FieldSeparator separator : {FieldSeparator::Whitespace, FieldSeparator::Tab, FieldSeparator::Semicolon,
                                           FieldSeparator::Comma, FieldSeparator::Pipe})
        if (separatorName(separator) == name)
            return separator;
    return std::nullopt;
}

char separatorByte(FieldSeparator separator)
{
    switch (separator) {
    case FieldSeparator::Tab: return '\t';
    case FieldSeparator::Semicolon: return ';';
    case FieldSeparator::Comma: return ',';
    case FieldSeparator::Pipe: return '|';
    case FieldSeparator::Whitespace: break;
    }
    return ' ';
}

std::optional<std::vector<ColumnRole>> parseColumnOrder(std::string_view letters)
{
    std::vector<ColumnRole> roles;
    bool seen[6] = {};
    for (const char letter : letters) {
        const char upper = letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 'a' + 'A') : letter;
        const auto found = std::find(RoleLetters.begin(), RoleLetters.end(), upper);
        if (found == RoleLetters.end())
            return std::nullopt;
        const auto role = static_cast<ColumnRole>(found - RoleLetters.begin());
        // Ignored is tested first, so '-' may repeat; for other roles the exchange marks the role
        // and tells whether it was already there, so "NEN" stops at its second N.
        if (role != ColumnRole::Ignored && std::exchange(seen[static_cast<std::size_t>(role)], true))
            return std::nullopt;
        roles.push_back(role);
    }
    // Name and code may be absent: "NEZ" passes, while "PNE" and empty text fail.
    for (const ColumnRole role : {ColumnRole::Northing, ColumnRole::Easting, ColumnRole::Elevation})
        if (!seen[static_cast<std::size_t>(role)])
            return std::nullopt;
    return roles;
}

std::string columnOrderText(const std::vector<ColumnRole>& columns)
{
    std::string text;
    for (const ColumnRole role : columns)
        text += RoleLetters[static_cast<std::size_t>(role)];
    return text;
}

std::size_t columnOf(const std::vector<ColumnRole>& columns, ColumnRole role)
{
    // For an absent role the end iterator makes this the size, 3 for Name in "NEZ", so compare
    // before indexing.
    return static_cast<std::size_t>(std::find(columns.begin(), columns.end(), role) - columns.begin());
}

}  // namespace korvala
