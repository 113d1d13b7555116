#include "points/gsi.h"

#include "textio/separators.h"

#include <cstdint>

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
    return index >= 81 && index <= 83;
}

// Units of the data in a metre: millimetres, tenths and hundredths of them;
// 0 for feet and units unknown.
double unitsPerMetre(char unit)
{
    switch (unit) {
    case '0': return 1e3;
    case '6': return 1e4;
    case '8': return 1e5;
    }
    return 0;
}

// A number or a name without its leading zeros; all zeros give "0".
std::string_view withoutLeadingZeros(std::string_view data)
{
    const std::size_t first = data.find_first_not_of('0');
    return first == std::string_view::npos ? data.substr(data.size() - 1) : data.substr(first);
}

ColumnRole roleOf(int index)
{
    return index == 81 ? ColumnRole::Easting : index == 82 ? ColumnRole::Northing : ColumnRole::Elevation;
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
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (stripSeparators(lines[i]).empty())
            continue;
        if (!isGsiLine(lines[i])) {
            if (!other)
                other = i;
            continue;
        }
        if (!gsi)
            gsi = i;
        // Units are those of the job: one in feet is refused whole.
        bool refused = false;
        forEachGsiWord(lines[i], [&](std::string_view text) {
            GsiWord word;
            if (refused || !parseWord(text, word) || !isCoordinateWord(word.index) || unitsPerMetre(word.unit) != 0)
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
    if (other) {
        found.problem.kind = DetectionProblem::Kind::GsiMixed;
        found.problem.line = *gsi;
        found.problem.otherLine = *other;
        return found;
    }
    found.gsi = true;
    return found;
}

PointFileReading readGsiFile(std::span<const std::string_view> lines)
{
    PointFileReading reading;
    reading.points.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (stripSeparators(lines[i]).empty()) {
            ++reading.blankLines;
            continue;
        }
        PointRow point{i, {}, 0, 0, 0, {}};
        bool seen[3] = {};
        std::string_view malformed;
        bool badUnit = false;
        forEachGsiWord(lines[i], [&](std::string_view text) {
            GsiWord word;
            if (!malformed.empty())
                return;
            if (!parseWord(text, word)) {
                malformed = text;
                return;
            }
            if (word.index == 11) {
                point.name.assign(withoutLeadingZeros(word.data));
            } else if (word.index == 71) {
                point.code.assign(withoutLeadingZeros(word.data));
            } else if (isCoordinateWord(word.index)) {
                std::uint64_t units = 0;
                for (const char c : word.data) {
                    if (!isDigit(c)) {
                        malformed = text;
                        return;
                    }
                    units = units * 10 + static_cast<std::uint64_t>(c - '0');
                }
                const double perMetre = unitsPerMetre(word.unit);
                badUnit = badUnit || perMetre == 0;
                // A division rounds once: the metres are those the data says.
                const double value = static_cast<double>(units) / perMetre * (word.negative ? -1 : 1);
                double& coordinate = word.index == 81 ? point.y : word.index == 82 ? point.x : point.z;
                coordinate = value;
                seen[word.index - 81] = true;
            }
        });
        if (!malformed.empty() || badUnit) {
            BadLine bad{i, std::string(lines[i])};
            bad.fault = BadLine::Fault::GsiWord;
            bad.field = malformed;
            reading.badLines.push_back(std::move(bad));
            continue;
        }
        if (!seen[0] && !seen[1] && !seen[2]) {
            ++reading.otherLines;
            continue;
        }
        if (!seen[0] || !seen[1] || !seen[2]) {
            const int missing = !seen[1] ? 82 : !seen[0] ? 81 : 83;
            BadLine bad{i, std::string(lines[i])};
            bad.fault = BadLine::Fault::GsiMissing;
            bad.role = roleOf(missing);
            reading.badLines.push_back(std::move(bad));
            continue;
        }
        if (point.name.empty())
            point.name = std::to_string(reading.points.size() + 1);
        reading.points.push_back(std::move(point));
    }
    reading.duplicateNames = duplicateNamesOf(reading.points);
    return reading;
}

}  // namespace korvala
