#pragma once

#include "codes/code_warnings.h"
#include "points/format_detection.h"
#include "points/name_census.h"
#include "points/point_format.h"
#include "points/point_reading.h"
#include "points/working_file.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvala {

// What a point file's reading may not mean as the file does: the lines, and
// a reading that would take them otherwise. Facts only; each front end words
// them in its own language and lists a measure of the lines.
struct ReadingWarning {
    enum class Kind {
        // `lines` stand before the points and are no header: not read.
        Preamble,
        // The header (`text`) names the columns `columns`; the file was read
        // as name X Y Z.
        HeaderNamesColumns,
        // `lines` have more words than the header (`text`) names; the last
        // three were read as X Y Z.
        MoreWordsThanHeader,
        // The names of `lines` end in a number (`text` the first), which may
        // be a column more than name X Y Z.
        NumberEndsName,
        // `lines` hold three numbers alone, read as X Y Z of a point without
        // a name, while other lines have names.
        NoName,
        // `lines` hold control bytes, read as blanks between words.
        ControlBytes,
        // No header names the columns: they were taken for `columns`.
        ColumnsAssumed,
        // Column `column` (the header's `text`, if any) holds text that no
        // role took, while the points are numbered 1, 2, 3, ...
        TextColumnUnread,
        // `lines` read as no text in the file's code page (`text` names
        // it), nor better in another: mojibake, binary data.
        UnreadableText,
        // The text was read as Windows-1251, yet reads nearly as well in
        // the code page `text` names.
        CodePageUncertain,
        // No header names the points' names: column `column` (the header's
        // `text`) was taken for them, its values differing on every line.
        NameAssumed,
        // No column can be the points' names: they are numbered 1, 2, 3, ...
        PointsNumbered,
        // A header inside the file (`text`, on `lines`): the points after
        // it were read by the columns it names, `columns`.
        InnerHeader,
        // `lines` part between the name and the last column in more than
        // one way: read as the file's other lines read.
        PartedTwoWays,
        // The points of `lines` are not found in their lines' text as read:
        // a fault of the reading, which the user must know of.
        Untraced,
        // The header (`text`) names the coordinates in other columns,
        // `columns`, than the file was read by.
        OrderAgainstHeader,
        // A field of `lines` holds a quote but does not start with one: an
        // inch mark, or bytes run into the line (its name may hold them).
        StrayQuotes,
        // `lines` end before their last columns of text, read as empty: a
        // code left out, or a coordinate missing and the code in its place.
        ShortRows,
    };
    Kind kind = Kind::Preamble;
    std::vector<std::size_t> lines;  // 0-based, every one, or the first of `lineCount`
    std::size_t lineCount = 0;       // where more than `lines` holds
    std::string text;                // UTF-8
    std::vector<ColumnRole> columns;
    std::size_t column = 0;  // 0-based
    // A reading that takes the file otherwise, to offer the user.
    std::optional<PointFileFormat> otherReading;
};

// A name the name field cuts: the whole and what reaches the drawing, UTF-8.
struct CutName {
    std::size_t line = 0;  // 0-based
    std::string name;
    // The cut is where the name begins: kept as its length.
    std::size_t cutBytes = 0;

    std::string_view cut() const { return std::string_view(name).substr(0, cutBytes); }
};

// The names a list's field cuts, every one, and the field's width.
struct NameCuts {
    std::vector<CutName> names;
    int width = 8;
    // Characters of the longest name of the file.
    std::size_t longest = 0;
};

// What the normalisation found worth a word, each front end in its words.
struct PointFileWarnings {
    // Names given to more than one point, with their lines.
    std::vector<DuplicateName> duplicateNames;
    // Lines left out as the user chose, every one of them.
    std::vector<BadLine> skippedLines;
    std::vector<ReadingWarning> reading;
    // Names as the drawing has them, where they are not what the file has.
    NameCuts cuts;
    // What the code table makes of the points' codes, where the user named
    // one.
    CodeWarnings codes;

    bool empty() const
    {
        return duplicateNames.empty() && skippedLines.empty() && reading.empty() && cuts.names.empty()
               && codes.empty();
    }
};

// What a reading by `format` may not mean as the file does: its preamble,
// columns assumed, a text column no role took, control bytes. `detection`
// tells what was assumed; where the user `seen` the reading, only what it
// did not show.
std::vector<ReadingWarning> warningsOfReading(std::span<const std::string_view> lines, const PointFileFormat& format,
                                              const PointFileReading& reading, const FormatDetection& detection,
                                              bool seen);

// The names of points read by a format cut to `field`, and the names the
// points then share, as the drawing has them.
struct CutReading {
    NameCuts cuts;
    std::vector<DuplicateName> duplicateNames;
};
CutReading cutNamesOf(const std::vector<PointRow>& points, const NameField& field);

// Front ends list this many lines of a warning, then count the rest.
inline constexpr std::size_t ListedLines = 50;

// What a file's text may not be as it was read: lines that read as no
// text in its code page; another code page it reads nearly as well in.
std::vector<ReadingWarning> textWarningsOf(const TextJudgement& text);

}  // namespace korvala
