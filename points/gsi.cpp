#include "points/gsi.h"

#include "points/gsi_words.h"
#include "points/point_fields.h"
#include "textio/separators.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace korvala {
namespace {

constexpr std::size_t Gsi8Word = 15;
constexpr std::size_t Gsi16Word = 23;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The word's parts, its shape checked: two digits, four information
// characters, a sign, then the data.
struct GsiWord {
    int index = 0;
    char unit = 0;
    bool negative = false;
    std::string_view data;
};

bool parseWord(std::string_view word, GsiWord& out)
{
    if ((word.size() != Gsi8Word && word.size() != Gsi16Word) || !isDigit(word[0]) || !isDigit(word[1])
        || (word[6] != '+' && word[6] != '-'))
        return false;
    out.index = (word[0] - '0') * 10 + (word[1] - '0');
    out.unit = word[5];
    out.negative = word[6] == '-';
    out.data = word.substr(7);
    return true;
}

// The words of a line, after a '*' of GSI-16.
template <typename Visit> void forEachGsiWord(std::string_view line, Visit visit)
{
    line = stripSeparators(line);
    if (!line.empty() && line[0] == '*')
        line.remove_prefix(1);
    forEachWord(line, visit);
}

bool isCoordinateWord(int index)
{
    return isCoordinateRole(gsiRoleOf(index));
}

bool isMetric(char unit)
{
    return gsiUnitOf(unit).kind == GsiUnit::Kind::Metric;
}

// Leica writes a value not measured as dashes in place of its digits, after
// zeros in GSI-16: "83..10+--------", "83..10+00000000000-----". Dashes
// before or among other digits leave the word malformed.
bool isNotMeasured(std::string_view data)
{
    const std::size_t dashes = data.find('-');
    return dashes != std::string_view::npos && data.find_first_not_of('0') == dashes
           && data.find_first_not_of('-', dashes) == std::string_view::npos;
}

// A number or a name without its leading zeros; all zeros give "0".
std::string_view withoutLeadingZeros(std::string_view data)
{
    const std::size_t first = data.find_first_not_of('0');
    return first == std::string_view::npos ? data.substr(data.size() - 1) : data.substr(first);
}

}  // namespace

bool isGsiLine(std::string_view line)
{
    // A '*' alone does not make a line GSI-16: its first word must be one.
    line = stripSeparators(line);
    if (!line.empty() && line[0] == '*')
        line.remove_prefix(1);
    const std::string_view first =
        line.substr(0, static_cast<std::size_t>(findSeparator(line.data(), line.data() + line.size()) - line.data()));
    GsiWord word;
    return parseWord(first, word);
}

GsiDetection detectGsi(std::span<const std::string_view> lines)
{
    GsiDetection found;
    std::optional<std::size_t> gsi;
    std::optional<std::size_t> other;
    std::size_t gsiLines = 0;
    std::size_t otherLines = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (stripSeparators(lines[i]).empty())
            continue;
        if (!isGsiLine(lines[i])) {
            if (!other)
                other = i;
            // Binary data pasted into a job says nothing of its kind.
            if (!hasControlBytes(lines[i]))
                ++otherLines;
            continue;
        }
        if (!gsi)
            gsi = i;
        ++gsiLines;
        // Units are those of the job: one in feet is refused whole.
        bool refused = false;
        forEachGsiWord(lines[i], [&](std::string_view text) {
            GsiWord word;
            if (refused || !parseWord(text, word) || !isCoordinateWord(word.index) || isMetric(word.unit))
                return;
            refused = true;
            found.problem.kind = DetectionProblem::Kind::GsiUnit;
            found.problem.line = i;
            found.problem.text = std::string(1, word.unit);
            found.problem.otherText = std::string(text);
        });
        if (refused)
            return found;
    }
    if (!gsi)
        return found;
    // A job with a few lines of something else (a damaged download, a line
    // typed in) is a job: those are its bad lines.
    if (other && gsiLines <= otherLines) {
        found.problem.kind = DetectionProblem::Kind::GsiMixed;
        found.problem.line = *gsi;
        found.problem.otherLine = *other;
        return found;
    }
    found.gsi = true;
    return found;
}

PointFileReading readGsiFile(std::span<const std::string_view> lines, std::span<const BadLine> unreadable)
{
    PointFileReading reading;
    reading.points.reserve(lines.size());
    auto next = unreadable.begin();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (next != unreadable.end() && next->line == i) {
            reading.badLines.push_back(*next++);
            continue;
        }
        if (stripSeparators(lines[i]).empty()) {
            ++reading.blankLines;
            continue;
        }
        PointRow point{i, {}, 0, 0, 0, {}};
        // Each coordinate's word, measured or not, by role.
        struct Coordinate {
            ColumnRole role;
            double& value;
            bool seen;
            std::string_view notMeasured;  // the word, when its value was not measured
        };
        // X, Y, Z: the order a line lacking some is named by.
        Coordinate coordinates[] = {{ColumnRole::Northing, point.x, false, {}},
                                    {ColumnRole::Easting, point.y, false, {}},
                                    {ColumnRole::Elevation, point.z, false, {}}};
        std::string_view malformed;
        forEachGsiWord(lines[i], [&](std::string_view text) {
            GsiWord word;
            if (!malformed.empty())
                return;
            if (!parseWord(text, word)) {
                malformed = text;
                return;
            }
            const ColumnRole role = gsiRoleOf(word.index);
            if (role == ColumnRole::Name) {
                point.name.assign(withoutLeadingZeros(word.data));
            } else if (role == ColumnRole::Code) {
                point.code.assign(withoutLeadingZeros(word.data));
            } else if (isCoordinateRole(role)) {
                const GsiUnit unit = gsiUnitOf(word.unit);
                if (unit.kind != GsiUnit::Kind::Metric) {
                    malformed = text;
                    return;
                }
                Coordinate& coordinate = *std::find_if(std::begin(coordinates), std::end(coordinates),
                                                       [&](const Coordinate& c) { return c.role == role; });
                coordinate.seen = true;
                coordinate.notMeasured = {};
                if (isNotMeasured(word.data)) {
                    coordinate.notMeasured = text;
                    return;
                }
                std::uint64_t units = 0;
                for (const char c : word.data) {
                    if (!isDigit(c)) {
                        malformed = text;
                        return;
                    }
                    units = units * 10 + static_cast<std::uint64_t>(c - '0');
                }
                // A division rounds once: the metres are those the data says.
                coordinate.value = static_cast<double>(units) / unit.perMetreOrFoot * (word.negative ? -1 : 1);
            }
        });
        if (!malformed.empty()) {
            BadLine bad{i, std::string(lines[i])};
            bad.fault = BadLine::Fault::GsiWord;
            bad.field = malformed;
            reading.badLines.push_back(std::move(bad));
            continue;
        }
        if (std::none_of(std::begin(coordinates), std::end(coordinates), [](const Coordinate& c) { return c.seen; })) {
            ++reading.otherLines;
            continue;
        }
        // A line with any coordinate word is a point or a bad line: one not
        // measured is no zero.
        const Coordinate* lacking = std::find_if(std::begin(coordinates), std::end(coordinates),
                                                 [](const Coordinate& c) { return !c.seen || !c.notMeasured.empty(); });
        if (lacking != std::end(coordinates)) {
            BadLine bad{i, std::string(lines[i])};
            bad.fault = lacking->seen ? BadLine::Fault::GsiNotMeasured : BadLine::Fault::GsiMissing;
            bad.field = lacking->notMeasured;
            bad.role = lacking->role;
            // Every word missing, in the order of their numbers.
            for (const ColumnRole role : {ColumnRole::Easting, ColumnRole::Northing, ColumnRole::Elevation})
                if (bad.fault == BadLine::Fault::GsiMissing
                    && std::any_of(std::begin(coordinates), std::end(coordinates),
                                   [&](const Coordinate& c) { return c.role == role && !c.seen; }))
                    bad.missing.push_back(role);
            reading.badLines.push_back(std::move(bad));
            continue;
        }
        if (point.name.empty())
            point.name = std::to_string(reading.points.size() + 1);
        reading.points.push_back(std::move(point));
    }
    return reading;
}

}  // namespace korvala
