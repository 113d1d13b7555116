#pragma once

#include "points/normalisation.h"
#include "points/point_reading.h"
#include "reading/reading_warnings.h"
#include "textio/line_list.h"
#include "textio/separators.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvala {

// A point file read as the program has always read it (a header line, then
// lines whose last three words are X, Y and Z), walked once: its points,
// the lines it refuses, the names more than one point has, and what that
// reading may not mean as the file does.
struct AsEverWalk {
    std::int64_t points = 0;
    // Every line refused, or only the first where the walk stops there.
    std::vector<BadLine> refused;
    // The names as the drawing has them: views into the lines, or into
    // `drawnNames`; the lines must not change while it is used.
    NameCensus names;
    std::deque<std::string> drawnNames;
    NameCuts cuts;
    std::vector<ReadingWarning> warnings;
};

enum class OnRefusal { Stop, GoOn };
AsEverWalk walkAsEver(const LineList& lines, const NameField& field, bool firstLineIsPoint, OnRefusal onRefusal);

// Counts the point of `line` (0-based), whose name is `name` as the line
// has it, among the walk's names and cuts, as the passes will write it.
void countName(AsEverWalk& walk, const LineList& lines, const NameField& field, std::size_t line,
               std::string_view name);

// A line the old shape refuses, its text as UTF-8.
BadLine refusedAsEver(const LineList& lines, std::size_t index, std::string_view line);

// The lines that are no text of the file, whatever its shape: not in its
// encoding, or holding NUL bytes (the old shape would read those as
// blanks). Ascending.
std::vector<BadLine> textFaultsOf(const LineList& lines);

// The point lines of a file read as ever, in order: every line but the
// header (unless the first line is a point) and blank lines.
// `onPoint(index, line, name, x, y, z)` gets those that end in three
// numbers, `onRefused(BadLine)` the others and the lines of `faults`
// (textFaultsOf), and returns whether to go on.
template <typename OnPoint, typename OnRefused>
void forEachPointLineAsEver(const LineList& lines, bool firstLineIsPoint, const std::vector<BadLine>& faults,
                            OnPoint onPoint, OnRefused onRefused)
{
    bool goOn = true;
    std::size_t index = 0;
    auto fault = faults.begin();
    lines.forEachLine([&](std::string_view line) {
        const std::size_t at = index++;
        while (fault != faults.end() && fault->line < at)
            ++fault;
        if (!goOn || (at == 0 && !firstLineIsPoint))
            return;
        if (fault != faults.end() && fault->line == at) {
            goOn = onRefused(*fault);
            return;
        }
        if (stripSeparators(line).empty())
            return;
        std::string_view name;
        double x, y, z;
        if (endsInThreeNumbers(line, name, x, y, z))
            onPoint(at, line, name, x, y, z);
        else
            goOn = onRefused(refusedAsEver(lines, at, line));
    });
}

// The first line ends in three numbers, yet is taken for the header.
bool firstLineReadsAsPoint(const LineList& lines);

// The format the program has always read, once detection found it: the
// file is of that shape, and its failures are bad lines of it. Only blank
// lines may stand between the header and the first point.
bool isFormatAsEver(const PointFileFormat& format, const std::vector<std::string_view>& lines);

}  // namespace korvala
