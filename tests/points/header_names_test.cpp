// The names header cells give columns, as offices write them.
#include "points/header_names.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace korvala {
namespace {

using R = ColumnRole;

// A header cell as UTF-8 text and the role it must be read as. Latin and Cyrillic letters that
// look alike are separate entries, since their bytes differ: both forms of x are the northing.
// Latin n is the northing too, but Cyrillic н is an elevation, as its capital looks like a Latin
// H.
struct Named {
    const char* cell;
    R role;
};

// Every name the program knows, written here again on purpose: a name read
// as another role ("north" as the easting, "elev" as a code) must fail.
const Named EveryName[] = {
    {"name", R::Name},         {"point", R::Name},
    {"point name", R::Name},   {"pt", R::Name},
    {"имя", R::Name},          {"имя точки", R::Name},
    {"точка", R::Name},        {"пункт", R::Name},
    {"название", R::Name},     {"наименование", R::Name},
    {"обозначение", R::Name},  {"номер точки", R::Name},
    {"№ точки", R::Name},      {"№", R::Name},
    {"номер", R::Name},        {"id", R::Name},
    {"№ п/п", R::Name},        {"№п/п", R::Name},
    {"п/п", R::Name},          {"nn", R::Name},
    {"x", R::Northing},        {"х", R::Northing},
    {"n", R::Northing},        {"north", R::Northing},
    {"northing", R::Northing}, {"север", R::Northing},
    {"y", R::Easting},         {"у", R::Easting},
    {"e", R::Easting},         {"east", R::Easting},
    {"easting", R::Easting},   {"восток", R::Easting},
    {"z", R::Elevation},       {"h", R::Elevation},
    {"н", R::Elevation},       {"elev", R::Elevation},
    {"elev.", R::Elevation},   {"elevation", R::Elevation},
    {"height", R::Elevation},  {"отметка", R::Elevation},
    {"отм", R::Elevation},     {"отм.", R::Elevation},
    {"высота", R::Elevation},  {"code", R::Code},
    {"desc", R::Code},         {"description", R::Code},
    {"код", R::Code},          {"описание", R::Code},
    {"примечание", R::Code},
    {"point id", R::Name},     {"pointid", R::Name},
    {"point no", R::Name},     {"point number", R::Name},
    {"point #", R::Name},      {"pt id", R::Name},
    {"pt no", R::Name},        {"pt #", R::Name},
    {"pnt", R::Name},          {"station", R::Name},
    {"stn", R::Name},          {"имя пункта", R::Name},
    {"номер пункта", R::Name}, {"№ пункта", R::Name},
    {"название точки", R::Name}, {"no", R::Name},
    {"nr", R::Name},           {"number", R::Name},
    {"#", R::Name},            {"ht", R::Elevation},
    {"rl", R::Elevation},      {"alt", R::Elevation},
    {"altitude", R::Elevation}, {"абс отм", R::Elevation},
    {"абсолютная отметка", R::Elevation}, {"feature code", R::Code},
    {"feature", R::Code},      {"descriptor", R::Code},
    {"remark", R::Code},       {"remarks", R::Code},
    {"note", R::Code},         {"comment", R::Code},
    {"код точки", R::Code},    {"тип", R::Code},
    {"комментарий", R::Code},
};

// Works on the bytes of UTF-8 text and keeps its length. Characters outside the two ranges stay as
// they are, among them №, whose three bytes match no branch.
std::string upperCase(const std::string& text)
{
    // Only what the names hold: ASCII, and Cyrillic of two bytes.
    std::string out = text;
    for (std::size_t i = 0; i < out.size(); ++i) {
        // Seen as unsigned, because where char is signed a byte such as 0xD0 would be negative and
        // the comparisons below would fail.
        auto& c = reinterpret_cast<unsigned char&>(out[i]);
        if (c >= 'a' && c <= 'z') {
            c = static_cast<unsigned char>(c - 'a' + 'A');
        } else if ((c == 0xD0 || c == 0xD1) && i + 1 < out.size()) {
            auto& next = reinterpret_cast<unsigned char&>(out[i + 1]);
            if (c == 0xD0 && next >= 0xB0 && next <= 0xBF) {  // а to п
                // The capitals lie 0x20 lower under the same first byte: н is D0 BD and Н is D0
                // 9D.
                next = static_cast<unsigned char>(next - 0x20);
            } else if (c == 0xD1 && next >= 0x80 && next <= 0x8F) {  // р to я
                // From р on, the small letters have the first byte D1 but their capitals D0, so
                // both bytes change: р is D1 80 and Р is D0 A0.
                c = 0xD0;
                next = static_cast<unsigned char>(next + 0x20);
            }
            // Steps over the second byte, which belongs to the letter just handled.
            ++i;
        }
    }
    return out;
}

TEST(header_names_test, every_name_in_either_language_and_case_names_its_role)
{
    for (const Named& named : EveryName) {
        // Three spellings of each name: as listed, in capitals, and in capitals with a space
        // before and a tab after, which must not count.
        for (const std::string& cell :
             {std::string(named.cell), upperCase(named.cell), " " + upperCase(named.cell) + "\t"}) {
            SCOPED_TRACE(cell);
            EXPECT_EQ(roleNamedBy(cell), named.role);
        }
    }
    // And the program knows no name this list does not hold.
    std::set<std::string> listed;
    for (const Named& named : EveryName)
        listed.insert(named.cell);
    for (const HeaderName& known : headerNames())
        EXPECT_TRUE(listed.count(std::string(known.name))) << known.name;
    // The set above hides repeats; comparing the sizes also catches a name entered twice on one
    // side only.
    EXPECT_EQ(headerNames().size(), std::size(EveryName));
}

// Words apart by anything that parts them, as exports write them.
TEST(header_names_test, words_of_a_name_may_stand_apart_in_any_way)
{
    // Underscores, hyphens, dots and runs of spaces all part words alike, and # or № may touch its
    // neighbour: "Pt. No." reads as "pt no", and "№  п / п" as "№ п/п".
    const Named cases[] = {
        {"Point_ID", R::Name},     {"Point ID", R::Name},      {"POINT-ID", R::Name},   {"Pt. No.", R::Name},
        {"PT#", R::Name},          {"Pt #", R::Name},          {"Pt_No", R::Name},      {"Feature_Code", R::Code},
        {"Абс. отм.", R::Elevation}, {"Elev.", R::Elevation},  {"№п/п", R::Name},       {"№  п / п", R::Name},
        {"Номер_пункта", R::Name}, {"point  name", R::Name},
    };
    for (const Named& c : cases) {
        SCOPED_TRACE(c.cell);
        EXPECT_EQ(roleNamedBy(c.cell), c.role);
    }
    for (const char* cell : {"pointname x", "p", "point id 2", "#1", "no name"}) {
        SCOPED_TRACE(cell);
        // The whole cell has to be a name, not just a part of it. "no" and "name" are both names,
        // yet "no name" is none, and "point id 2" fails by its last word.
        EXPECT_EQ(roleNamedBy(cell), std::nullopt);
    }
}

TEST(header_names_test, a_unit_after_a_name_is_no_part_of_it)
{
    // Units are set off by a comma or by round or square brackets, with or without a space, in
    // Latin or Cyrillic letters.
    const Named cases[] = {
        {"X, м", R::Northing},        {"Y,м", R::Easting},    {"H (m)", R::Elevation}, {"Z[м]", R::Elevation},
        {"Отметка, м", R::Elevation}, {"Н, м", R::Elevation}, {"h [m]", R::Elevation},
    };
    for (const Named& c : cases) {
        SCOPED_TRACE(c.cell);
        EXPECT_EQ(roleNamedBy(c.cell), c.role);
    }
    // A unit needs its comma or brackets, and a name of its own.
    for (const char* cell : {"xm", "м", "(m)", "north m", "latitude", "Ёлка", ""}) {
        SCOPED_TRACE(cell);
        // "north m" has a name and a unit but nothing to set them apart, and "(m)" has no name
        // left once the unit is gone. An empty cell gives no role either.
        EXPECT_EQ(roleNamedBy(cell), std::nullopt);
    }
}

// A number of the row or the point is the name only where no column names
// it; a role named twice counts once.
TEST(header_names_test, a_row_number_gives_way_to_a_name)
{
    struct Case {
        std::vector<std::string> cells;
        // Ignored marks a name that was known but gave way; nullopt marks a cell that is no known
        // name, such as "Пикет".
        std::vector<std::optional<R>> roles;
    };
    // A number column gives way wherever it stands: "id" comes before "name" and is still the one
    // ignored. Alone, "№" or "п/п" becomes the name. Of two X columns the first keeps the role and
    // the second is ignored.
    const Case cases[] = {
        {{"№ п/п", "Название", "X", "Y", "H"}, {R::Ignored, R::Name, R::Northing, R::Easting, R::Elevation}},
        {{"№", "X", "Y", "H"}, {R::Name, R::Northing, R::Easting, R::Elevation}},
        {{"id", "name", "x", "y", "z"}, {R::Ignored, R::Name, R::Northing, R::Easting, R::Elevation}},
        {{"nn", "№ точки", "X", "Y", "Z"}, {R::Ignored, R::Name, R::Northing, R::Easting, R::Elevation}},
        {{"п/п", "X", "Y", "Z", "Код"}, {R::Name, R::Northing, R::Easting, R::Elevation, R::Code}},
        {{"Name", "X", "X", "Y", "Z", "Пикет"},
         {R::Name, R::Northing, R::Ignored, R::Easting, R::Elevation, std::nullopt}},
    };
    for (const Case& c : cases) {
        // Reads two cells without a check, so a new case needs at least two.
        SCOPED_TRACE(c.cells[0] + " " + c.cells[1]);
        // Compares the whole list, so there must be exactly one result for each cell, in the order
        // of the cells.
        EXPECT_EQ(rolesOfHeader(c.cells), c.roles);
    }
}

}  // namespace
}  // namespace korvala
