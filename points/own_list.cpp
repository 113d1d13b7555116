#include "points/own_list.h"

#include "textio/line_list.h"
#include "textio/number_parse.h"
#include "textio/separators.h"
#include "textio/text_record.h"

#include <charconv>

namespace korvala {

namespace {

bool isCountLine(std::string_view line, std::size_t count)
{
    constexpr std::string_view Blanks = "     ";
    // With nothing after the blanks digits[0] below would have no character to read.
    if (!line.starts_with(Blanks) || line.size() == Blanks.size())
        return false;
    const std::string_view digits = line.substr(Blanks.size());
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Only the plain spelling passes: for 12 points "12" after the blanks does, while "012", "12 "
    // or a sixth blank does not.
    return error == std::errc() && end == digits.data() + digits.size() && digits[0] != '+'
           && (digits[0] != '0' || digits.size() == 1) && value == count;
}

// The widths a line is written with, from the narrowest: none, one, or (a
// line no field tells) all.
constexpr int Narrowest = working_file::NameWidth;
// Has to stay below 64, since listNameField keeps each width as one bit of a 64-bit mask.
constexpr int Widest = working_file::WidestName;

// Lines read to find the width: enough to meet named points.
constexpr std::size_t WidthSample = 64;

}  // namespace

// The name and code returned are views into `line`, so they hold only as long as its text.
std::optional<OwnListPoint> ownListPoint(std::string_view line, const NameField& field)
{
    const std::size_t nameEnd = bytesOfCharacters(line, static_cast<std::size_t>(field.width), field);
    OwnListPoint point;
    // Blanks before the name are the field's; a name cut after a blank
    // keeps it, as the program wrote it.
    point.name = line.substr(0, nameEnd);
    while (!point.name.empty() && isSeparatorByte(point.name.front()))
        point.name.remove_prefix(1);
    std::size_t at = nameEnd;
    for (double* value : {&point.x, &point.y, &point.z}) {
        const char* const start = skipSeparators(line.data() + at, line.data() + line.size());
        const char* const end = findSeparator(start, line.data() + line.size());
        if (start == end || !tryParseNumber({start, static_cast<std::size_t>(end - start)}, *value))
            return std::nullopt;
        at = static_cast<std::size_t>(end - line.data());
    }
    point.code = stripSeparators(line.substr(at));
    // Written again, the same bytes.
    if (pointLineText(point.name, point.x, point.y, point.z, point.code, field) != line)
        return std::nullopt;
    return point;
}

NameField listNameField(const LineList& lines, std::optional<TextCode> text)
{
    NameField field{Narrowest, (text ? *text : lines.textCode()).utf8()};
    // The widths every line of the sample is written with.
    std::uint64_t widths = ~std::uint64_t(0);
    std::size_t index = 0;
    lines.forEachLine([&](std::string_view line) {
        if (index++ == 0 || index > WidthSample + 1 || widths == 0)
            return;
        std::uint64_t fits = 0;
        for (int width = Narrowest; width <= Widest; ++width)
            if (ownListPoint(line, {width, field.utf8}))
                fits |= std::uint64_t(1) << width;
        widths &= fits;
    });
    // The lowest bit left wins; with no bit left the width stays Narrowest.
    for (int width = Narrowest; width <= Widest; ++width) {
        if (widths & (std::uint64_t(1) << width)) {
            field.width = width;
            break;
        }
    }
    return field;
}

NameField listNameField(const std::string& fileName, const TextCode& text)
{
    TextRecord in(fileName);
    in.openForReading();
    LineList head;
    std::string line;
    // Stops at 65 lines, the count line and the 64 of the sample.
    while (head.size() <= WidthSample && in.readLine(line))
        head.append(line);
    in.close();
    return listNameField(head, text);
}

bool isOwnList(const LineList& lines)
{
    // The empty case goes first, as size() - 1 would wrap around. A lone count line of 0 passes as
    // a list without points.
    if (lines.size() == 0 || !isCountLine(lines.line(0), lines.size() - 1))
        return false;
    const NameField field = listNameField(lines);
    bool own = true;
    std::size_t index = 0;
    lines.forEachLine([&](std::string_view line) {
        if (own && index++ != 0)
            own = ownListPoint(line, field).has_value();
    });
    return own;
}

std::vector<PointRow> ownListPoints(const LineList& lines)
{
    const TextCode text = lines.textCode();
    const NameField field = listNameField(lines);
    std::vector<PointRow> points;
    std::size_t index = 0;
    lines.forEachLine([&](std::string_view line) {
        if (index > 0)
            if (const std::optional<OwnListPoint> point = ownListPoint(line, field))
                points.push_back({index, textToUtf8(point->name, text), point->x, point->y, point->z,
                                  textToUtf8(point->code, text)});
        // Counts lines that gave no point too, so each row keeps its 0-based line index.
        ++index;
    });
    return points;
}

}  // namespace korvala
