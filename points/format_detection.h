#pragma once

#include "points/point_format.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvala {

// How a point file is to be read, found from its lines by plain rules, no
// statistics; never an axis swap of its own.

// What the user already said of the format; detection keeps to it.
struct DetectionHints {
    std::optional<FieldSeparator> separator;
    std::optional<DecimalMark> decimalMark;
    std::optional<std::vector<ColumnRole>> columns;
    // The first line (after a "sep=" line) is a point, not a header.
    bool firstLineIsPoint = false;
    // Index of the first point line: the lines before it are the header
    // and the preamble.
    std::optional<std::size_t> firstDataLine;
    // The file is an instrument's GSI file.
    bool gsi = false;
};

// Where the columns' roles came from.
enum class ColumnSource { Stated, Header, Assumed };

// What detection found: a format, or why there is none. Where two readings
// fit the same lines with different points (a comma as separator or as
// decimal mark), both are given and the user must choose.
struct FormatDetection {
    std::optional<PointFileFormat> format;
    std::vector<PointFileFormat> alternatives;  // besides `format`, when it is ambiguous
    DetectionProblem why;                       // when nothing fits
    ColumnSource columns = ColumnSource::Assumed;
    // The header line before the points, if any.
    std::optional<std::size_t> header;
    // The column no header names that was taken for the names, its values
    // differing on every line.
    std::optional<std::size_t> nameAssumed;
    bool ambiguous() const { return !alternatives.empty(); }
};

// Detection looks at the lines up to this many from the start: enough for
// any preamble and to see the shape; the reading then judges every line.
inline constexpr std::size_t DetectionSample = 2000;

// A first line "sep=X" sets the separator; otherwise the separator and
// decimal mark are those that give the most lines of one number of
// fields, at least three of them numbers; lines of other shapes are bad
// lines. A line before the first point that holds its numbers but for
// one is a bad point line too. Columns come from a header line just
// before the points (names of either language), else from the fields:
// name X Y Z, with a code after them; three numbers alone are X Y Z.
FormatDetection detectPointFileFormat(std::span<const std::string_view> lines, const DetectionHints& hints = {});
FormatDetection detectPointFileFormat(const std::vector<std::string>& lines, const DetectionHints& hints = {});

}  // namespace korvala
