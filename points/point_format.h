#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvala {

// How a point file is read: what detection decides, shown to the user, who
// may change any of it. The reader takes nothing else. Point files as
// offices bring them: Excel CSV with semicolons and decimal commas,
// controller and GIS exports, files with codes or without names, an
// instrument's GSI job.

enum class FieldSeparator { Whitespace, Tab, Semicolon, Comma, Pipe };
enum class DecimalMark { Point, Comma };
// What a column holds. The northing is X and the easting Y, as this program
// has always named them.
enum class ColumnRole { Name, Northing, Easting, Elevation, Code, Ignored };
// Fields of text, or the words of an instrument's GSI file.
enum class PointFileKind { Delimited, LeicaGsi };

struct PointFileFormat {
    FieldSeparator separator = FieldSeparator::Whitespace;
    DecimalMark decimalMark = DecimalMark::Point;
    // Index of the first point line; the lines before it are the header
    // and the preamble.
    std::size_t firstDataLine = 1;
    // Role of each field of a point line, by position.
    std::vector<ColumnRole> columns;
    // A GSI file has its words in place of all the above.
    PointFileKind kind = PointFileKind::Delimited;

    friend bool operator==(const PointFileFormat&, const PointFileFormat&) = default;
};

// "space", "tab", "semicolon", "comma", "pipe": the console's words.
std::string_view separatorName(FieldSeparator separator);
std::optional<FieldSeparator> separatorNamed(std::string_view name);
// The byte that separates fields; a blank for Whitespace, where any run of
// blanks and tabs does.
char separatorByte(FieldSeparator separator);

// Column roles as letters, one a column: P name, N northing (X), E easting
// (Y), Z elevation, D code or description, - ignored ("PNEZD", "P-NEZ").
// Refused: another letter, a role twice, no northing, easting or elevation.
std::optional<std::vector<ColumnRole>> parseColumnOrder(std::string_view letters);
std::string columnOrderText(const std::vector<ColumnRole>& columns);

inline bool isCoordinateRole(ColumnRole role)
{
    return role == ColumnRole::Northing || role == ColumnRole::Easting || role == ColumnRole::Elevation;
}

// The position of the first column of `role`, or the number of columns.
std::size_t columnOf(const std::vector<ColumnRole>& columns, ColumnRole role);

// Why nothing fits, as facts; each front end words them in its language.
struct DetectionProblem {
    enum class Kind {
        None,
        SeparatorLine,   // line 1 is "sep=" with a separator not read: `text`
        MixedMarks,      // `text` on `line` has a point, `otherText` on `otherLine` a comma
        NoElevation,     // two coordinates a point, from `line` on
        HeaderOverText,  // the header names `column` `role`, `line` has no number there
        ColumnsUnknown,  // `line` does not tell its columns
        // No line has three numbers; `separator` and `mark` came nearest,
        // `line` with `number` numbers, `text` in `column` no number.
        NothingFits,
        GsiMixed,  // `line` is GSI, `otherLine` is not
        GsiUnit,   // `line` has a coordinate in unit `text`, feet or unknown
        NoGsi,     // GSI was stated, but no line is
    };
    Kind kind = Kind::None;
    std::size_t line = 0;  // 0-based
    std::size_t otherLine = 0;
    std::string text;
    std::string otherText;
    std::size_t column = 0;  // 0-based
    ColumnRole role = ColumnRole::Ignored;
    FieldSeparator separator = FieldSeparator::Whitespace;
    DecimalMark mark = DecimalMark::Point;
    std::size_t number = 0;
};

}  // namespace korvala
