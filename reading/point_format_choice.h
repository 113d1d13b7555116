#pragma once

#include "points/format_detection.h"
#include "points/point_reading.h"
#include "reading/reading_warnings.h"
#include "textio/line_list.h"
#include "textio/text_judgement.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvala {

class CodeTable;

// Why the user is asked how the point file is to be read.
enum class FormatQuestionReason {
    // The file is in no shape the program reads without asking: another
    // separator, a decimal comma, a code column, no header, ...
    OtherShape,
    // The file reads as ever, but `warnings` say it may mean otherwise (its
    // header names the columns in another order, `Name E N Z`, or a code
    // column); the answer may read it by the format offered.
    DoubtfulAsEver,
};

// What a front end is shown to choose the format.
struct PointFormatQuestion {
    FormatQuestionReason reason = FormatQuestionReason::OtherShape;
    std::string fileName;
    // The point file's lines, UTF-8 whatever its encoding, and those that
    // are no text of it (bad lines of every reading, empty in `lines`).
    const std::vector<std::string_view>* lines = nullptr;
    const std::vector<BadLine>* unreadable = nullptr;
    // What the rules found; for DoubtfulAsEver the format offered.
    FormatDetection detection;
    // DoubtfulAsEver: what the reading as ever may not mean.
    std::vector<ReadingWarning> warnings;
    // The characters of a name the user set the list to keep.
    int nameWidth = working_file::NameWidth;
    // What the file's text was read as: a byte-order mark's encoding, or
    // how the text was judged.
    TextEncoding encoding = TextEncoding::Utf8;
    TextJudgement text;
    // The code table the drawing will be made by, if any: the dialog shows
    // what it makes of the codes.
    std::shared_ptr<const CodeTable> codes;
};

struct PointFormatChoice {
    PointFileFormat format;
    // Lines that are no points are left out (and listed) rather than
    // stopping the normalisation.
    bool skipBadLines = false;
    // The user saw the reading and took it: its columns, its preamble, its
    // first points. What was shown there needs no warning afterwards.
    bool seen = false;
};

// What the user stated before any question (the console's options); the
// window states nothing.
struct PointFormatStatement {
    // What detection is to keep to.
    DetectionHints hints;
    bool skipBadLines = false;
    // The text of a point file without byte-order mark, where the user
    // knows it better than the judgement of its letters.
    std::optional<TextCode> text;

    // A statement of the format itself: the file is read by it, whatever
    // shape it has.
    bool statesFormat() const
    {
        return hints.separator || hints.decimalMark || hints.columns || hints.firstLineIsPoint || hints.firstDataLine
               || hints.gsi;
    }
};

}  // namespace korvala
