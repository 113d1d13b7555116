#include "commands/point_file_shape.h"

#include "points/normalisation.h"
#include "textio/line_list.h"
#include "textio/separators.h"
#include "textio/windows1251.h"

#include <algorithm>
#include <cstring>

namespace korvala {

std::vector<std::string> utf8LinesOf(const LineList& lines)
{
    std::vector<std::string> out;
    out.reserve(lines.size());
    const bool windows1251 = lines.textIsWindows1251();
    lines.forEachLine([&](std::string_view line) {
        if (windows1251 && !isAscii(line))
            out.push_back(windows1251ToUtf8(line));
        else
            out.emplace_back(line);
    });
    return out;
}

std::vector<BadLine> linesRefusedAsEver(const LineList& lines, std::size_t limit)
{
    std::vector<BadLine> refused;
    const bool windows1251 = lines.textIsWindows1251();
    std::size_t index = 0;
    lines.forEachLine([&](std::string_view line) {
        if (index++ == 0 || refused.size() >= limit || stripSeparators(line).empty() || endsInThreeNumbers(line))
            return;
        refused.push_back({index - 1, windows1251 ? windows1251ToUtf8(line) : std::string(line),
                           "the line does not end in three numbers"});
    });
    return refused;
}

bool firstLineReadsAsPoint(const LineList& lines)
{
    return !lines.empty() && endsInThreeNumbers(lines.line(0));
}

std::optional<PointFileFormat> otherOrderNamedByHeader(std::string_view header)
{
    const std::vector<std::string> cells = splitFields(header, FieldSeparator::Whitespace);
    std::vector<ColumnRole> roles;
    bool doubtless = true;
    for (const std::string& cell : cells) {
        const std::optional<ColumnRole> role = roleNamedBy(cell);
        if (!role)
            return std::nullopt;
        if (std::find(roles.begin(), roles.end(), *role) != roles.end())
            return std::nullopt;
        std::string lower = cell;
        for (char& c : lower)
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        if (lower == "x" || lower == "y")
            doubtless = false;
        roles.push_back(*role);
    }
    const std::vector<ColumnRole> asEver = {ColumnRole::Name, ColumnRole::Northing, ColumnRole::Easting,
                                            ColumnRole::Elevation};
    const auto has = [&](ColumnRole role) { return std::find(roles.begin(), roles.end(), role) != roles.end(); };
    if (!doubtless || roles == asEver || !has(ColumnRole::Northing) || !has(ColumnRole::Easting)
        || !has(ColumnRole::Elevation))
        return std::nullopt;
    PointFileFormat format;
    format.separator = FieldSeparator::Whitespace;
    format.decimalMark = DecimalMark::Point;
    format.firstDataLine = 1;
    format.columns = std::move(roles);
    return format;
}

bool isFormatAsEver(const PointFileFormat& format, const std::vector<std::string>& lines)
{
    if (format.firstDataLine < 1 || format.firstDataLine > lines.size())
        return false;
    for (std::size_t i = 1; i < format.firstDataLine; ++i)
        if (!stripSeparators(lines[i]).empty())
            return false;
    return format.separator == FieldSeparator::Whitespace && format.decimalMark == DecimalMark::Point
           && format.columns
                  == std::vector<ColumnRole>{ColumnRole::Name, ColumnRole::Northing, ColumnRole::Easting,
                                             ColumnRole::Elevation};
}

std::vector<std::size_t> pointLinesAsEver(const LineList& lines, bool firstLineIsPoint)
{
    std::vector<std::size_t> points;
    std::size_t index = 0;
    lines.forEachLine([&](std::string_view line) {
        if ((index > 0 || firstLineIsPoint) && !stripSeparators(line).empty())
            points.push_back(index);
        ++index;
    });
    return points;
}

namespace {

// Up to eight bytes in one number, in order: keys compare as the names.
std::uint64_t keyOf(std::string_view name)
{
    unsigned char bytes[8] = {};
    std::memcpy(bytes, name.data(), std::min<std::size_t>(name.size(), 8));
    std::uint64_t key = 0;
    for (unsigned char b : bytes)
        key = key << 8 | b;
    return key;
}

std::string nameOf(std::uint64_t key)
{
    std::string name;
    for (int shift = 56; shift >= 0; shift -= 8)
        if (const char c = static_cast<char>(key >> shift & 0xFF))
            name.push_back(c);
    return name;
}

}  // namespace

void NameCensus::add(std::string_view listName, std::size_t line)
{
    // An unnamed point is no name to repeat.
    if (!listName.empty())
        names_.push_back({keyOf(listName), line});
}

std::vector<DuplicateName> NameCensus::duplicates(bool windows1251) const
{
    std::vector<Entry> sorted = names_;
    std::sort(sorted.begin(), sorted.end(),
              [](const Entry& a, const Entry& b) { return a.key != b.key ? a.key < b.key : a.line < b.line; });
    std::vector<DuplicateName> found;
    for (std::size_t i = 0; i < sorted.size();) {
        std::size_t j = i + 1;
        while (j < sorted.size() && sorted[j].key == sorted[i].key)
            ++j;
        if (j - i > 1) {
            const std::string name = nameOf(sorted[i].key);
            DuplicateName duplicate{windows1251 ? windows1251ToUtf8(name) : name, {}};
            for (std::size_t k = i; k < j; ++k)
                duplicate.lines.push_back(sorted[k].line);
            found.push_back(std::move(duplicate));
        }
        i = j;
    }
    std::sort(found.begin(), found.end(),
              [](const DuplicateName& a, const DuplicateName& b) { return a.lines.front() < b.lines.front(); });
    return found;
}

}  // namespace korvala
