#pragma once

#include <optional>
#include <string_view>

namespace korvala {

class LineList;

// A point line of such a list read back by position: the name field, then
// X, Y and Z, then the code.
struct OwnListPoint {
    std::string_view name;
    double x = 0;
    double y = 0;
    double z = 0;
    std::string_view code;
};
// Nothing where the line is not exactly as the program writes it.
std::optional<OwnListPoint> ownListPoint(std::string_view line);

// Whether the lines are a list this program wrote: a count line of five
// blanks and the number of the lines after it, then point lines each
// exactly as the program writes it (a code after Z included). Such a file
// is no user's original: normalising it again must give it back as it is.
bool isOwnList(const LineList& lines);

}  // namespace korvala
