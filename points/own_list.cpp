#include "points/own_list.h"

#include "points/working_file.h"
#include "textio/line_list.h"
#include "textio/number_parse.h"
#include "textio/separators.h"

#include <charconv>

namespace korvala {

namespace {

bool isCountLine(std::string_view line, std::size_t count)
{
    constexpr std::string_view Blanks = "     ";
    if (!line.starts_with(Blanks) || line.size() == Blanks.size())
        return false;
    const std::string_view digits = line.substr(Blanks.size());
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return error == std::errc() && end == digits.data() + digits.size() && digits[0] != '+'
           && (digits[0] != '0' || digits.size() == 1) && value == count;
}

}  // namespace

// The line read back by position and written again: the same bytes.
std::optional<OwnListPoint> ownListPoint(std::string_view line)
{
    const std::size_t nameEnd = std::min<std::size_t>(line.size(), working_file::NameWidth);
    OwnListPoint point;
    point.name = stripSeparators(line.substr(0, nameEnd));
    std::size_t at = nameEnd;
    for (double* value : {&point.x, &point.y, &point.z}) {
        const char* const start = skipSeparators(line.data() + at, line.data() + line.size());
        const char* const end = findSeparator(start, line.data() + line.size());
        if (start == end || !tryParseNumber({start, static_cast<std::size_t>(end - start)}, *value))
            return std::nullopt;
        at = static_cast<std::size_t>(end - line.data());
    }
    point.code = stripSeparators(line.substr(at));
    if (pointLineText(point.name, point.x, point.y, point.z, point.code) != line)
        return std::nullopt;
    return point;
}

bool isOwnList(const LineList& lines)
{
    if (lines.size() == 0 || !isCountLine(lines.line(0), lines.size() - 1))
        return false;
    bool own = true;
    std::size_t index = 0;
    lines.forEachLine([&](std::string_view line) {
        if (own && index++ != 0)
            own = ownListPoint(line).has_value();
    });
    return own;
}

}  // namespace korvala
