#pragma once

#include "points/point_reading.h"
#include "reading/point_format_choice.h"
#include "reading/reading_plan.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace korvala {

class WindowModel;

// Lowest and highest value of a coordinate.
struct ValueRange {
    double low = 0;
    double high = 0;
    void add(double value, bool first)
    {
        low = first || value < low ? value : low;
        high = first || value > high ? value : high;
    }
};

// What the normalisation would make of the point file, found without
// writing anything.
struct PointFileCheck : LineCounts {
    ReadingWay way = ReadingWay::AsEver;
    // The file's text: its encoding as loaded (a mark), and as judged.
    TextEncoding encoding = TextEncoding::Utf8;
    TextJudgement text;
    // ByFormat: the format; AsEver: whether the first line is a point.
    PointFileFormat format;
    bool firstLineIsPoint = false;
    std::int64_t points = 0;
    std::size_t headerLines = 0;
    std::size_t preambleLines = 0;
    std::vector<BadLine> badLines;
    // The preamble's lines with their texts (UTF-8).
    std::vector<BadLine> preamble;
    bool skipBadLines = false;
    PointFileWarnings warnings;
    ValueRange x, y, z;  // when there are points

    bool wouldConvert() const
    {
        return way != ReadingWay::Cancelled && (badLines.empty() || skipBadLines)
               && (way != ReadingWay::ByFormat || points > 0);
    }
};

// Loads the point file into the log (no backup) and reads it as the
// normalisation would, asking the window the same questions.
PointFileCheck checkPointFile(WindowModel& window);

}  // namespace korvala
