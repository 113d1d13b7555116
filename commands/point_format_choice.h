#pragma once

#include "points/format_detection.h"
#include "points/point_reading.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvala {

// Why the user is asked how the point file is to be read.
enum class FormatQuestionReason {
    // The file is in no shape the program reads without asking: another
    // separator, a decimal comma, a code column, no header, ...
    OtherShape,
    // The file reads as ever, but its header names the columns in another
    // order (`Name E N Z`); the answer may apply it.
    HeaderNamesOtherOrder,
};

// What a front end is shown to choose the format.
struct PointFormatQuestion {
    FormatQuestionReason reason = FormatQuestionReason::OtherShape;
    std::string fileName;
    // The point file's lines, UTF-8 whatever its encoding.
    const std::vector<std::string_view>* lines = nullptr;
    // What the rules found; for HeaderNamesOtherOrder the format the header
    // names.
    FormatDetection detection;
};

struct PointFormatChoice {
    PointFileFormat format;
    // Lines that are no points are left out (and listed) rather than
    // stopping the normalisation.
    bool skipBadLines = false;
};

// What the user stated before any question (the console's options); the
// window states nothing.
struct PointFormatStatement {
    // What detection is to keep to.
    DetectionHints hints;
    bool skipBadLines = false;

    // A statement of the format itself: the file is read by it, whatever
    // shape it has.
    bool statesFormat() const
    {
        return hints.separator || hints.decimalMark || hints.columns || hints.firstLineIsPoint || hints.firstDataLine
               || hints.gsi;
    }
};

// What the normalisation found worth a word, each front end in its words.
struct PointFileWarnings {
    // Names given to more than one point, with their lines.
    std::vector<DuplicateName> duplicateNames;
    // Lines left out as the user chose, every one of them.
    std::vector<BadLine> skippedLines;

    bool empty() const { return duplicateNames.empty() && skippedLines.empty(); }
};

}  // namespace korvala
