#pragma once

#include "commands/point_format_choice.h"
#include "points/point_format.h"
#include "textio/errors.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvala {

class LineList;

// What the normalisation needs to know of a point file before it writes
// anything: whether it has the shape the program has always read (a header
// line, then lines ending in three numbers), and if not, how else.

// The log's lines as UTF-8, whatever the file's encoding.
std::vector<std::string> utf8LinesOf(const LineList& lines);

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
bool isFormatAsEver(const PointFileFormat& format, const std::vector<std::string>& lines);

// The lines (0-based) the points of a file read as ever come from, in
// order: every line after the header that is not blank.
std::vector<std::size_t> pointLinesAsEver(const LineList& lines, bool firstLineIsPoint);

// Names more than one point has, as the list holds them (at most its
// field's 8 bytes), each with the lines of its points. Names are counted as
// eight-byte keys, so a million points cost a sort.
class NameCensus {
public:
    void reserve(std::size_t points) { names_.reserve(points); }
    void add(std::string_view listName, std::size_t line);
    // Names in the order of their first point, as UTF-8.
    std::vector<DuplicateName> duplicates(bool windows1251) const;

private:
    struct Entry {
        std::uint64_t key;
        std::size_t line;
    };
    std::vector<Entry> names_;
};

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
