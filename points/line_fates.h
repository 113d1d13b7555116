#pragma once

#include "points/point_format.h"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace korvala {

// A point file read: its points, and every line that is no point with why.

struct PointRow {
    std::size_t line;  // 0-based
    std::string name;
    double x;
    double y;
    double z;
    std::string code;
};

// A line that is no point. What is wrong is kept as facts; each front end
// words them in its own language.
struct BadLine {
    enum class Fault {
        // The line does not end in three numbers: `field`, read for `role`,
        // is no number (none where the line has no word left for it).
        NotAsEver,
        Fields,          // `fields` fields, `expected` expected
        NoNumber,        // `field`, in the column of `role`, is no number
        GsiWord,         // `field` is no GSI word
        GsiMissing,      // a GSI line with coordinates lacks those of `missing`
        GsiNotMeasured,  // `field`, the GSI word of `role`, has dashes: not measured
        // The line is not in the file's encoding (`field` names it): bytes
        // of no UTF-8 in a UTF-8 file, UTF-8 in a code page's.
        NotInEncoding,
        // The line is damaged: it holds NUL bytes (a disk sector of zeros,
        // binary data pasted), a DOS end-of-file mark before the last line,
        // or control bytes alone.
        Damaged,
    };

    BadLine() = default;
    BadLine(std::size_t line, std::string text, Fault fault = Fault::NotAsEver)
        : line(line),
          text(std::move(text)),
          fault(fault)
    {
    }

    std::size_t line = 0;  // 0-based
    std::string text;
    Fault fault = Fault::NotAsEver;
    std::size_t fields = 0;
    std::size_t expected = 0;
    std::string field;
    ColumnRole role = ColumnRole::Ignored;
    std::vector<ColumnRole> missing;
};

// A header inside a file (sheets joined): the columns it names, by which
// the lines after it are read.
struct InnerHeader {
    std::size_t line = 0;  // 0-based
    std::vector<ColumnRole> columns;
};

// How many lines had each fate that is counted, not listed.
struct LineCounts {
    std::size_t commentLines = 0;
    std::size_t blankLines = 0;
    // Lines of an instrument file without coordinates: station set-ups,
    // angles, remarks.
    std::size_t otherLines = 0;
    // Lines a quoted field runs on to from the line its record starts on.
    std::size_t continuedLines = 0;
};

// Every line has one fate: the header, a point, a blank or comment line, a
// preamble line, a bad line, or (in an instrument's file) a line without
// coordinates.
struct PointFileReading : LineCounts {
    std::vector<PointRow> points;
    std::vector<BadLine> badLines;
    std::optional<std::size_t> header;
    // Headers after the first point: header lines too.
    std::vector<InnerHeader> innerHeaders;
    // Points of a blank-separated file whose words part between the name
    // and the last column in more than one way: their lines.
    std::vector<std::size_t> partedTwoWays;
    // Points of rows that end before their last columns of text, read as
    // empty: their lines.
    std::vector<std::size_t> shortRows;
    // Lines before the points that are no header, blank or comment.
    std::vector<std::size_t> preamble;
};

}  // namespace korvala
