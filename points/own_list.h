#pragma once

#include "points/line_fates.h"
#include "points/working_file.h"
#include "textio/text_judgement.h"

#include <optional>
#include <string_view>
#include <vector>

namespace korvala {

class LineList;

// A point line of a list this program wrote, read back by position: the
// name field, then X, Y and Z, then the code.
struct OwnListPoint {
    std::string_view name;  // without the blanks before it
    double x = 0;
    double y = 0;
    double z = 0;
    std::string_view code;
};
// Nothing where the line is not exactly as the program writes it with that
// name field.
std::optional<OwnListPoint> ownListPoint(std::string_view line, const NameField& field = {});

// The name field of a list this program wrote: characters of UTF-8 or bytes
// of a code page as `text` says, or where none is given its text as a whole,
// and the width with which its lines are exactly as the program writes them.
// The width read as ever where none is.
NameField listNameField(const LineList& lines, std::optional<TextCode> text = {});
// The same from the list's file, whose text is known: only its first lines
// are read.
NameField listNameField(const std::string& fileName, const TextCode& text);

// Whether the lines are a list this program wrote: a count line of five
// blanks and the number of the lines after it, then point lines each
// exactly as the program writes them (a code after Z included), with one
// name field. Such a file is no user's original: normalising it again must
// give it back as it is.
bool isOwnList(const LineList& lines);

// The points of such a list, names and codes UTF-8, each with its line.
std::vector<PointRow> ownListPoints(const LineList& lines);

}  // namespace korvala
