/*
 * Gives the cells of a table header their column roles and finds which line before the points is
 * the header. A cell is trimmed, lowered, stripped of its metre unit and reduced to a key, which
 * is compared with the keys of the table's names. What one cell names then goes to the functions
 * for a whole header, which settle clashes between cells, and to the search for the header line.
 * Lowering has to come before the unit and the key, because the unit suffixes and the table are in
 * lower case.
 */
#include "points/header_names.h"

#include "points/point_fields.h"

#include <algorithm>
#include <utility>

namespace korvala {

namespace {

using R = ColumnRole;
// An entry must be in lower case and without a unit, since only the cell goes through lowerCase
// and withoutUnit: "H" here would match no cell, and "h, m" would miss the very cell written so.
// Look-alikes of the two alphabets are separate keys with roles of their own: Latin "n" is the
// northing, Cyrillic "н" the elevation.
constexpr HeaderName Names[] = {
    // The point's name.
    {"name", R::Name},
    {"point", R::Name},
    {"point name", R::Name},
    {"pt", R::Name},
    {"имя", R::Name},
    {"имя точки", R::Name},
    {"точка", R::Name},
    {"пункт", R::Name},
    {"название", R::Name},
    {"наименование", R::Name},
    {"обозначение", R::Name},
    {"номер точки", R::Name},
    {"№ точки", R::Name},
    // As survey software heads the point's column.
    {"point id", R::Name},
    {"pointid", R::Name},
    {"point no", R::Name},
    {"point number", R::Name},
    {"point #", R::Name},
    {"pt id", R::Name},
    {"pt no", R::Name},
    {"pt #", R::Name},
    {"pnt", R::Name},
    {"station", R::Name},
    {"stn", R::Name},
    {"имя пункта", R::Name},
    {"номер пункта", R::Name},
    {"№ пункта", R::Name},
    {"название точки", R::Name},
    // Numbers of the point, or of the row.
    {"№", R::Name, true},
    {"номер", R::Name, true},
    {"id", R::Name, true},
    {"№ п/п", R::Name, true},
    {"№п/п", R::Name, true},
    {"п/п", R::Name, true},
    {"nn", R::Name, true},
    {"no", R::Name, true},
    {"nr", R::Name, true},
    {"number", R::Name, true},
    {"#", R::Name, true},
    // Northing: X, also as the Cyrillic letter that looks like it.
    {"x", R::Northing},
    {"х", R::Northing},
    {"n", R::Northing},
    {"north", R::Northing},
    {"northing", R::Northing},
    {"север", R::Northing},
    // Easting: Y, also as the Cyrillic У.
    {"y", R::Easting},
    {"у", R::Easting},
    {"e", R::Easting},
    {"east", R::Easting},
    {"easting", R::Easting},
    {"восток", R::Easting},
    // Elevation: H, also as the Cyrillic Н.
    {"z", R::Elevation},
    {"h", R::Elevation},
    {"н", R::Elevation},
    {"elev", R::Elevation},
    {"elev.", R::Elevation},
    {"elevation", R::Elevation},
    {"height", R::Elevation},
    {"отметка", R::Elevation},
    {"отм", R::Elevation},
    {"отм.", R::Elevation},
    {"высота", R::Elevation},
    {"ht", R::Elevation},
    {"rl", R::Elevation},
    {"alt", R::Elevation},
    {"altitude", R::Elevation},
    {"абс отм", R::Elevation},
    {"абсолютная отметка", R::Elevation},
    // A code or a description.
    {"code", R::Code},
    {"desc", R::Code},
    {"description", R::Code},
    {"код", R::Code},
    {"описание", R::Code},
    {"примечание", R::Code},
    {"feature code", R::Code},
    {"feature", R::Code},
    {"descriptor", R::Code},
    {"remark", R::Code},
    {"remarks", R::Code},
    {"note", R::Code},
    {"comment", R::Code},
    {"код точки", R::Code},
    {"тип", R::Code},
    {"комментарий", R::Code},
};

// A name as it is compared: words apart by one blank whatever stands
// between them ("Point_ID", "Pt. No.", "№п/п"), "#" and "№" words of their
// own. The table's names and the cells alike.
std::string nameKey(std::string_view name)
{
    std::string key;
    // A separator only sets this flag; the blank is written with the next piece. So separators in
    // a row give one blank and those at either end give none: "pt. no." becomes "pt no".
    bool gap = false;
    const auto word = [&](std::string_view piece) {
        if (gap && !key.empty())
            key += ' ';
        gap = false;
        key += piece;
    };
    for (std::size_t i = 0; i < name.size();) {
        const char c = name[i];
        if (c == ' ' || c == '\t' || c == '_' || c == '.' || c == '-' || c == '/') {
            gap = true;
            ++i;
        } else if (c == '#' || name.substr(i, 3) == "№") {
            // "№" takes three bytes in UTF-8. With a gap on both sides of it, "№п/п" and "№ п/п"
            // get the same key, "№ п п".
            const std::size_t length = c == '#' ? 1 : 3;
            gap = true;
            word(name.substr(i, length));
            gap = true;
            i += length;
        } else {
            // Other text is copied byte by byte with no gap between, so a Cyrillic letter of two
            // bytes comes through whole.
            word(name.substr(i, 1));
            ++i;
        }
    }
    return key;
}

// A name without the metre after it: "x, м", "h (m)", "z[m]".
std::string_view withoutUnit(std::string_view name)
{
    for (const std::string_view unit : {"м", "m"}) {
        for (const auto& [open, close] : {std::pair{"(", ")"}, std::pair{"[", "]"}, std::pair{"", ""}}) {
            const std::string suffix = std::string(open) + std::string(unit) + close;
            if (!name.ends_with(suffix))
                continue;
            std::string_view rest = trimmedBlanks(name.substr(0, name.size() - suffix.size()));
            // A bare unit needs a comma before it: "x, м", not "xm".
            if (*open == 0 && (rest.empty() || rest.back() != ','))
                continue;
            // For "x, м" the cut leaves "x,", and without its comma "x" is returned; "h, (m)" ends
            // as "h" the same way.
            if (!rest.empty() && rest.back() == ',')
                rest = trimmedBlanks(rest.substr(0, rest.size() - 1));
            // A cell that is nothing but a unit, such as "(m)", keeps its text rather than
            // becoming an empty name.
            if (!rest.empty())
                return rest;
        }
    }
    return name;
}

}  // namespace

std::span<const HeaderName> headerNames()
{
    return Names;
}

std::string lowerCase(std::string_view text)
{
    std::string out(text);
    for (std::size_t i = 0; i < out.size(); ++i) {
        // Where char is signed, a byte such as 0xD0 would be negative and match none of the
        // comparisons below.
        auto& c = reinterpret_cast<unsigned char&>(out[i]);
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<unsigned char>(c - 'A' + 'a');
        } else if (c == 0xD0 && i + 1 < out.size()) {
            auto& next = reinterpret_cast<unsigned char&>(out[i + 1]);
            if (next >= 0x90 && next <= 0x9F) {  // А to П
                next = static_cast<unsigned char>(next + 0x20);
            } else if (next >= 0xA0 && next <= 0xAF) {  // Р to Я
                // Small letters from р on have the lead byte D1: "Х", D0 A5, becomes D1 85. Both
                // cases take two bytes, so the text is changed in place and keeps its length.
                c = 0xD1;
                next = static_cast<unsigned char>(next - 0x20);
            } else if (next == 0x81) {  // Ё
                c = 0xD1;
                next = 0x91;
            }
            ++i;
        }
    }
    return out;
}

std::optional<HeaderName> headerNameOf(std::string_view headerCell)
{
    const std::string lower = lowerCase(trimmedBlanks(headerCell));
    const std::string key = nameKey(withoutUnit(lower));
    for (const HeaderName& known : Names)
        if (nameKey(known.name) == key)
            return known;
    return std::nullopt;
}

std::optional<ColumnRole> roleNamedBy(std::string_view headerCell)
{
    const std::optional<HeaderName> known = headerNameOf(headerCell);
    return known ? std::optional(known->role) : std::nullopt;
}

std::optional<std::vector<ColumnRole>> columnsOfHeader(const std::vector<std::string>& cells)
{
    std::vector<ColumnRole> roles;
    // Every cell keeps its place, known or not, so that an index here is the index of the field in
    // the lines.
    for (const std::optional<ColumnRole>& role : rolesOfHeader(cells))
        roles.push_back(role.value_or(ColumnRole::Ignored));
    const auto has = [&](ColumnRole role) { return std::find(roles.begin(), roles.end(), role) != roles.end(); };
    if (has(ColumnRole::Northing) && has(ColumnRole::Easting) && has(ColumnRole::Elevation))
        return roles;
    return std::nullopt;
}

std::vector<std::optional<ColumnRole>> rolesOfHeader(const std::vector<std::string>& cells)
{
    std::vector<std::optional<HeaderName>> names;
    for (const std::string& cell : cells)
        names.push_back(headerNameOf(cell));
    // All cells are searched before any role is given, since the strong name may stand after the
    // weak one: in "№, X, Y, H, Имя" the first cell is ignored and the last is the name. In "№,
    // id, X" neither is strong, so "№" is the name and "id" is dropped as a repeat.
    const bool named = std::any_of(names.begin(), names.end(), [](const std::optional<HeaderName>& name) {
        return name && name->role == ColumnRole::Name && !name->weak;
    });
    std::vector<std::optional<ColumnRole>> roles(cells.size());
    // Indexed by the role's numeric value, so it must have room for the largest one.
    bool taken[6] = {};
    for (std::size_t i = 0; i < names.size(); ++i) {
        // An unknown cell stays empty, which callers can tell from Ignored, a known name that is
        // not used.
        if (!names[i])
            continue;
        ColumnRole role = names[i]->role;
        if (names[i]->weak && named)
            role = ColumnRole::Ignored;
        // The exchange marks the role and tells whether it was taken before. Ignored is tested
        // first and never marked, as many columns may have it.
        if (role != ColumnRole::Ignored && std::exchange(taken[static_cast<std::size_t>(role)], true))
            role = ColumnRole::Ignored;
        roles[i] = role;
    }
    return roles;
}

std::optional<std::size_t> headerLineOf(std::span<const std::string_view> before, std::size_t start,
                                        const PointFileFormat& format)
{
    // Runs backwards from the line nearest the points, and the first line with content decides: if
    // it is no header, the lines above it are not tried. The index returned counts from the start
    // of `before`, not from `start`.
    for (std::size_t i = before.size(); i-- > start;) {
        if (kindOfLine(before[i], format.separator) != LineKind::Content)
            continue;
        const std::vector<std::string> cells = splitFields(before[i], format.separator);
        const bool names = std::any_of(cells.begin(), cells.end(),
                                       [](const std::string& cell) { return headerNameOf(cell).has_value(); });
        // Cells for the columns, none a number: a header of unknown names.
        const bool splits =
            format.columns.size() > 1 && cells.size() == format.columns.size()
            && std::none_of(cells.begin(), cells.end(), [&](const std::string& cell) {
                   double value;
                   return readCoordinate(cell, format.decimalMark, allowsGrouping(format.separator), value);
               });
        // One known name is enough, even beside numbers or with another count of cells. Without
        // one, "a,b,c,d" is a header for four comma-separated columns, while "a,b,c,4" is not. A
        // format of one column needs a known name, since a title of one cell would fit it as well.
        if (splits || names)
            return i;
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace korvala
