#pragma once

#include "commands/point_format_choice.h"
#include "points/normalisation.h"
#include "points/format_detection.h"
#include "points/point_reading.h"
#include "textio/line_list.h"
#include "textio/separators.h"
#include "textio/errors.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvala {

// What the normalisation needs to know of a point file before it writes
// anything: whether it has the shape the program has always read (a header
// line, then lines ending in three numbers), and if not, how else.

// The log's lines as UTF-8, whatever the file's encoding: views into the
// log where it holds UTF-8 (valid while it is unchanged), else into text
// converted from Windows-1251, held here.
struct Utf8Lines {
    std::unique_ptr<std::string> converted;
    std::vector<std::string_view> lines;
};
Utf8Lines utf8LinesOf(const LineList& lines);

// The point lines of a file read as ever, in order: every line but the
// header (unless the first line is a point) and blank lines.
// `onPoint(index, name, x, y, z)` gets those that end in three numbers,
// `onRefused(index, line)` the others and returns whether to go on.
template <typename OnPoint, typename OnRefused>
void forEachPointLineAsEver(const LineList& lines, bool firstLineIsPoint, OnPoint onPoint, OnRefused onRefused)
{
    bool goOn = true;
    std::size_t index = 0;
    lines.forEachLine([&](std::string_view line) {
        const std::size_t at = index++;
        if (!goOn || (at == 0 && !firstLineIsPoint) || stripSeparators(line).empty())
            return;
        std::string_view name;
        double x, y, z;
        if (endsInThreeNumbers(line, name, x, y, z))
            onPoint(at, name, x, y, z);
        else
            goOn = onRefused(at, line);
    });
}

// A line the old shape refuses, its text as UTF-8.
BadLine refusedAsEver(const LineList& lines, std::size_t index, std::string_view line);

// The first line ends in three numbers, yet is taken for the header.
bool firstLineReadsAsPoint(const LineList& lines);

// The order a header line (UTF-8) names, where it differs from name X Y Z
// in words that leave no doubt (E, N, east, восток, ...): a bare X or Y
// keeps this program's meaning, so it never counts against the order.
std::optional<PointFileFormat> otherOrderNamedByHeader(std::string_view header);

// The format the program has always read, once detection found it: the
// file is of that shape, and its failures are bad lines of it. Only blank
// lines may stand between the header and the first point.
bool isFormatAsEver(const PointFileFormat& format, const std::vector<std::string_view>& lines);

class WindowModel;

// How the working copy differs from the point file, for a file read as
// ever: the first line read as a point, bad lines the user left out.
struct WorkingCopy {
    bool firstLineIsPoint = false;
    std::vector<BadLine> skipped;

    bool asSource() const { return !firstLineIsPoint && skipped.empty(); }
};

// How the normalisation will read the point file the log holds, decided,
// with the user's answers, before anything is written.
struct ReadingPlan {
    enum class Way {
        AsEver,     // the three passes over the working copy
        ByFormat,   // the points read by `choice`
        Cancelled,  // the user cancelled the format question
    };
    Way way = Way::AsEver;
    WorkingCopy copy;
    // AsEver: the lines the old shape refuses, for naming them all should the
    // passes fail, and the names more than one point has.
    std::vector<BadLine> knownBadLines;
    std::vector<DuplicateName> duplicateNames;
    // ByFormat: the lines as UTF-8 and how to read them.
    Utf8Lines text;
    PointFormatChoice choice;
};

// Asks the window what only the user can say: the format of a file of
// another shape, whether a header that names another order applies,
// whether a first line that reads as a point is one.
ReadingPlan planReading(WindowModel& window);

// Nothing to read a point file by: "Unable to read point file \"name\":
// <why>".
class EPointFormatError : public Exception {
public:
    EPointFormatError(const std::string& fileName, const std::string& problem)
        : Exception("Unable to read point file \"" + fileName + "\": " + problem)
    {
    }
};

}  // namespace korvala
