#pragma once

#include "points/format_detection.h"
#include "points/point_reading.h"
#include "points/working_file.h"
#include "reading/as_ever_walk.h"
#include "reading/point_format_choice.h"
#include "reading/reading_warnings.h"
#include "textio/errors.h"
#include "textio/line_list.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvala {

// How the normalisation reads the point file the log holds: first decided
// by the rules alone, in one walk and without a question; then what only
// the user can say is asked, before anything is written.

// The log's lines as UTF-8, whatever the file's encoding: views into the
// log where it holds UTF-8 (valid while it is unchanged), else into text
// converted from its code page, held here. Lines that are no text of the
// file (textFaultsOf) are empty here and bad lines of every reading.
struct Utf8Lines {
    std::unique_ptr<std::string> converted;
    std::vector<std::string_view> lines;
    std::vector<BadLine> faults;
};
Utf8Lines utf8LinesOf(const LineList& lines);

enum class ReadingWay {
    AsEver,     // the three passes over the working copy
    OwnList,    // a list this program wrote: taken as it is
    ByFormat,   // the points read by a format
    Cancelled,  // the user cancelled the format question
};

// What the rules decide: the way, and what the user may be asked.
struct ReadingDecision {
    ReadingWay way = ReadingWay::AsEver;
    // AsEver: the file as it was always read.
    AsEverWalk walk;
    // ByFormat: the lines as UTF-8 and what detection found.
    Utf8Lines text;
    FormatDetection detection;
    // The name field's width as the user set it, for the plan.
    int nameWidth = working_file::NameWidth;
};
ReadingDecision decideReading(const LineList& lines, const PointFormatStatement& stated, bool readsOtherShapes,
                              int nameWidth);

// How the working copy differs from the point file, for a file read as
// ever: the first line read as a point, bad lines the user left out.
struct WorkingCopy {
    bool firstLineIsPoint = false;
    std::vector<BadLine> skipped;

    bool asSource() const { return !firstLineIsPoint && skipped.empty(); }
};

struct ReadingPlan {
    ReadingWay way = ReadingWay::AsEver;
    WorkingCopy copy;
    // AsEver: the lines the old shape refuses, for naming them all should the
    // passes fail; and what to tell the user afterwards.
    std::vector<BadLine> knownBadLines;
    PointFileWarnings warnings;
    // ByFormat: the lines as UTF-8, how to read them, and what detection
    // found (assumed columns are told).
    Utf8Lines text;
    PointFormatChoice choice;
    FormatDetection detection;
    // The name field's width as the user set it.
    int nameWidth = working_file::NameWidth;
};

// The name field of the list made by `format`: the program's own shape keeps
// the width the user set (8 as it always had); another shape, which no
// earlier version converted, keeps its names whole, the field as wide as
// the longest, up to the widest, and at least as set.
NameField nameFieldFor(const PointFileFormat& format, const std::vector<std::string_view>& lines,
                       const std::vector<PointRow>& points, int setting, bool utf8);

// Why a reading by a format that reads no point is refused.
inline constexpr char NoPointRead[] = "no line reads as a point by this reading";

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
