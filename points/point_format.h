#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvala {

// Point files as offices bring them: Excel CSV with semicolons and decimal
// commas, controller and GIS exports, files with codes or without names.
// Everything here reads UTF-8 lines; a Windows-1251 file is converted first.

enum class FieldSeparator { Whitespace, Tab, Semicolon, Comma, Pipe };
enum class DecimalMark { Point, Comma };
// What a column holds. The northing is X and the easting Y, as this program
// has always named them.
enum class ColumnRole { Name, Northing, Easting, Elevation, Code, Ignored };

// How a point file is read: what detection decides, shown to the user, who
// may change any of it. The reader takes nothing else.
// Fields of text, or the words of an instrument's GSI file.
enum class PointFileKind { Delimited, LeicaGsi };

struct PointFileFormat {
    FieldSeparator separator = FieldSeparator::Whitespace;
    DecimalMark decimalMark = DecimalMark::Point;
    // Index of the first point line; the lines before it are the preamble.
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

// Column roles as letters, one a column: P name, N northing (X), E easting
// (Y), Z elevation, D code or description, - ignored ("PNEZD", "P-NEZ").
// Refused: another letter, a role twice, no northing, easting or elevation.
std::optional<std::vector<ColumnRole>> parseColumnOrder(std::string_view letters);
std::string columnOrderText(const std::vector<ColumnRole>& columns);

// The fields of a line: runs of blanks and tabs separate for Whitespace,
// each separator byte for the others. A field in double quotes may hold the
// separator; "" inside it stands for one quote. Blanks around a field of a
// byte-separated line are no part of it.
std::vector<std::string> splitFields(std::string_view line, FieldSeparator separator);

// A coordinate text with the given decimal mark; with `grouping`, digits of
// the whole part may stand in groups of three after a blank, a no-break
// space or a narrow no-break space ("6 172 345,12"). Only finite numbers.
bool readCoordinate(std::string_view text, DecimalMark mark, bool grouping, double& value);

// Digit grouping is read only where a blank cannot be a separator.
inline bool allowsGrouping(FieldSeparator separator)
{
    return separator != FieldSeparator::Whitespace;
}

// The role a header cell names, in Russian or English, in any case; none for
// a name this program does not know.
std::optional<ColumnRole> roleNamedBy(std::string_view headerCell);

// Lines skipped wherever they stand: blank or separators only, and comments
// (#, //, and ; where ; does not separate).
enum class LineKind { Blank, Comment, Content };
LineKind kindOfLine(std::string_view line, FieldSeparator separator);

// What detection found: a format, or why there is none. Where two readings
// fit the same lines with different points (a comma as separator or as
// decimal mark), both are given and the user must choose.
// Why nothing fits, for a front end that words it in its own language.
struct DetectionProblem {
    enum class Kind {
        None,
        SeparatorLine,   // line 1 is "sep=" with a separator not read: `text`
        MixedMarks,      // `text` on `line` has a point, `otherText` on `otherLine` a comma
        NoElevation,     // two coordinates a point
        HeaderOverText,  // the header names `column` `role`, `line` has no number there
        ColumnsUnknown,  // `line` does not tell its columns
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

    // In English, as the console and the error messages say it.
    std::string english() const;
};

struct FormatDetection {
    std::optional<PointFileFormat> format;
    std::vector<PointFileFormat> alternatives;  // besides `format`, when it is ambiguous
    std::string problem;                        // when nothing fits, in English
    DetectionProblem why;                       // the same, for other words
    bool ambiguous() const { return !alternatives.empty(); }
};

// Rules, no statistics: a first line "sep=X" sets the separator; otherwise
// the separator and decimal mark are those that give the same number of
// fields, at least three of them numbers, on nearly all content lines from
// the first that holds three numbers. Columns come from a header line just
// before that (names of either language), else from the fields: name X Y Z,
// with a code after them; three numbers alone are X Y Z. No reading swaps
// axes on its own.
// What the user already said of the format; detection keeps to it.
struct DetectionHints {
    std::optional<FieldSeparator> separator;
    std::optional<DecimalMark> decimalMark;
    std::optional<std::vector<ColumnRole>> columns;
    // The first line (after a "sep=" line) is a point, not a header.
    bool firstLineIsPoint = false;
    // The file is an instrument's GSI file.
    bool gsi = false;
};

// Detection looks at the lines up to this many from the start: enough for
// any preamble and to see the shape; the reading then judges every line.
inline constexpr std::size_t DetectionSample = 2000;

FormatDetection detectPointFileFormat(std::span<const std::string_view> lines, const DetectionHints& hints = {});
FormatDetection detectPointFileFormat(const std::vector<std::string>& lines, const DetectionHints& hints = {});

struct PointRow {
    std::size_t line;  // 0-based
    std::string name;
    double x;
    double y;
    double z;
    std::string code;
};

struct BadLine {
    // What is wrong, for a front end that words it in its own language.
    enum class Fault {
        NotAsEver,   // the line does not end in three numbers
        Fields,      // `fields` fields, `expected` expected
        NoNumber,    // `field`, in the column of `role`, is no number
        GsiWord,     // `field` is no GSI word
        GsiMissing,  // a GSI line with coordinates lacks that of `role`
    };

    std::size_t line;  // 0-based
    std::string text;
    std::string reason;  // in English
    Fault fault = Fault::NotAsEver;
    std::size_t fields = 0;
    std::size_t expected = 0;
    std::string field;
    ColumnRole role = ColumnRole::Ignored;
};

struct DuplicateName {
    std::string name;
    std::vector<std::size_t> lines;  // 0-based
};

struct PointFileReading {
    std::vector<PointRow> points;
    std::vector<BadLine> badLines;
    std::size_t preambleLines = 0;
    std::size_t commentLines = 0;
    std::size_t blankLines = 0;
    // Lines of an instrument file without coordinates: station set-ups,
    // angles, remarks.
    std::size_t otherLines = 0;
    std::vector<DuplicateName> duplicateNames;
};

// Every line by `format`: points, and every line that is no point with why.
// Points without a name column are named 1, 2, 3, ... in file order.
PointFileReading readPointFile(std::span<const std::string_view> lines, const PointFileFormat& format);
PointFileReading readPointFile(const std::vector<std::string>& lines, const PointFileFormat& format);

// The names the points of a reading share, each with its lines.
std::vector<DuplicateName> duplicateNamesOf(const std::vector<PointRow>& points);

// Names more than one point has, each with the lines of its points. Names
// are kept as views: their text must outlive the census.
class NameCensus {
public:
    void reserve(std::size_t points) { names_.reserve(points); }
    void add(std::string_view name, std::size_t line);
    // Names in the order of their first point; `windows1251` names are
    // given as UTF-8.
    std::vector<DuplicateName> duplicates(bool windows1251 = false) const;

private:
    struct Entry {
        std::uint64_t hash;
        std::string_view name;
        std::size_t line;
    };
    std::vector<Entry> names_;
};

}  // namespace korvala
