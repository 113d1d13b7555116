#include "points/header_names.h"

namespace korvala {

namespace {

struct RoleName {
    std::string_view name;
    ColumnRole role;
};
constexpr RoleName RoleNames[] = {
    {"name", ColumnRole::Name},
    {"point", ColumnRole::Name},
    {"pt", ColumnRole::Name},
    {"id", ColumnRole::Name},
    {"№", ColumnRole::Name},
    {"номер", ColumnRole::Name},
    {"имя", ColumnRole::Name},
    {"точка", ColumnRole::Name},
    {"пункт", ColumnRole::Name},
    {"x", ColumnRole::Northing},
    {"n", ColumnRole::Northing},
    {"north", ColumnRole::Northing},
    {"northing", ColumnRole::Northing},
    {"север", ColumnRole::Northing},
    {"y", ColumnRole::Easting},
    {"e", ColumnRole::Easting},
    {"east", ColumnRole::Easting},
    {"easting", ColumnRole::Easting},
    {"восток", ColumnRole::Easting},
    {"z", ColumnRole::Elevation},
    {"h", ColumnRole::Elevation},
    {"elev", ColumnRole::Elevation},
    {"elevation", ColumnRole::Elevation},
    {"height", ColumnRole::Elevation},
    {"отметка", ColumnRole::Elevation},
    {"высота", ColumnRole::Elevation},
    {"code", ColumnRole::Code},
    {"desc", ColumnRole::Code},
    {"description", ColumnRole::Code},
    {"код", ColumnRole::Code},
    {"описание", ColumnRole::Code},
};

std::string_view trimmedBlanks(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

}  // namespace

std::string lowerCase(std::string_view text)
{
    std::string out(text);
    for (std::size_t i = 0; i < out.size(); ++i) {
        auto& c = reinterpret_cast<unsigned char&>(out[i]);
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<unsigned char>(c - 'A' + 'a');
        } else if (c == 0xD0 && i + 1 < out.size()) {
            auto& next = reinterpret_cast<unsigned char&>(out[i + 1]);
            if (next >= 0x90 && next <= 0x9F) {  // А to П
                next = static_cast<unsigned char>(next + 0x20);
            } else if (next >= 0xA0 && next <= 0xAF) {  // Р to Я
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

std::optional<ColumnRole> roleNamedBy(std::string_view headerCell)
{
    const std::string name = lowerCase(trimmedBlanks(headerCell));
    for (const RoleName& known : RoleNames)
        if (known.name == name)
            return known.role;
    return std::nullopt;
}

}  // namespace korvala
