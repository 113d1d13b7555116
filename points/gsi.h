#pragma once

#include "points/line_fates.h"
#include "points/point_format.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace korvala {

// Leica GSI, the line format total stations write their jobs in: words of
// a two-digit index, four information characters, a sign and 8 data
// characters (GSI-8), or 16 in a line that starts with '*' (GSI-16). 11 is
// the point number, 71 a code, 81 the easting, 82 the northing, 83 the
// elevation; the last information character is the unit.

// Whether a line is one of GSI words: its first word, after the '*' of
// GSI-16, has the shape of one. Its other words may still be malformed.
bool isGsiLine(std::string_view line);

// Whether the file's lines are GSI (more of them than of other lines, which
// are then bad lines); a file where GSI lines are as few as others or
// fewer, or in units this program does not read, is a problem naming the
// lines.
struct GsiDetection {
    bool gsi = false;
    DetectionProblem problem;  // Kind::None unless refused
};
GsiDetection detectGsi(std::span<const std::string_view> lines);

// Every line: points from those with 81, 82 and 83; lines without any of
// them (station set-ups, angles, remarks) counted in `otherLines`; a line
// with a malformed word, only some coordinates or one not measured (dashes
// for its digits) is a bad line.
PointFileReading readGsiFile(std::span<const std::string_view> lines, std::span<const BadLine> unreadable = {});

}  // namespace korvala
