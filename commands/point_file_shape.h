#pragma once

#include "commands/point_format_choice.h"
#include "points/point_format.h"
#include "textio/errors.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvala {

class LineList;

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

// The lines after the first that do not end in three numbers, blank lines
// aside, at most `limit` of them (text as UTF-8).
std::vector<BadLine> linesRefusedAsEver(const LineList& lines, std::size_t limit = SIZE_MAX);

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

// The lines (0-based) the points of a file read as ever come from, in
// order: every line after the header that is not blank.
std::vector<std::size_t> pointLinesAsEver(const LineList& lines, bool firstLineIsPoint);

// The names of a file read as ever (what comes before the three numbers),
// counted for the warning.
std::vector<DuplicateName> duplicateNamesAsEver(const LineList& lines, bool firstLineIsPoint);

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
    // passes fail.
    std::vector<BadLine> knownBadLines;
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
