#pragma once

#include "points/point_format.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvala {

// The names header cells give columns, in Russian or English, as people
// write them: in any case, with a unit after them ("X, м", "H (m)").

struct HeaderName {
    std::string_view name;  // lower case
    ColumnRole role;
    // A number of the point or of the row ("№", "№ п/п", "id"): the
    // point's name only where no other column names it.
    bool weak = false;
};

// Every name this program knows.
std::span<const HeaderName> headerNames();

// The name a header cell gives its column; none for one this program does
// not know.
std::optional<HeaderName> headerNameOf(std::string_view headerCell);

// The role a header cell names, taken alone: a weak name is the name.
std::optional<ColumnRole> roleNamedBy(std::string_view headerCell);

// The roles of a whole header, by position: a weak name is the name where
// no other cell names it, and ignored (a row number) where one does; a
// role named twice counts once, the first time. Unknown cells: none.
std::vector<std::optional<ColumnRole>> rolesOfHeader(const std::vector<std::string>& cells);

// The columns a header names, by position, where it names all three
// coordinates: its unknown cells are ignored columns. None otherwise.
std::optional<std::vector<ColumnRole>> columnsOfHeader(const std::vector<std::string>& cells);

// ASCII and Cyrillic letters of UTF-8 text in lower case.
std::string lowerCase(std::string_view text);

// The header among `before` (the lines before the first point line), from
// `start` on: the last line that is no blank or comment, where it names a
// column, or splits into as many fields as `format` has columns with no
// number among them.
std::optional<std::size_t> headerLineOf(std::span<const std::string_view> before, std::size_t start,
                                        const PointFileFormat& format);

}  // namespace korvala
