#pragma once

#include "points/point_format.h"

#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvala {

// The fields of a point line and the numbers in them, by a file's
// separator and decimal mark. Lines are UTF-8.

// A blank or a tab.
bool isBlank(char c);
// `text` without blanks and tabs at both ends.
std::string_view trimmedBlanks(std::string_view text);

// The fields of a line: runs of blanks and tabs separate for Whitespace,
// each separator byte for the others. A field in double quotes may hold the
// separator; "" inside it stands for one quote. Blanks around a field of a
// byte-separated line are no part of it.
std::vector<std::string> splitFields(std::string_view line, FieldSeparator separator);

// Fields as views: into the line where no field is quoted (most lines, and
// no copy), else into the splitter's own copies of the unquoted fields.
// The views hold until the next split.
class FieldSplitter {
public:
    const std::vector<std::string_view>& split(std::string_view line, FieldSeparator separator);

private:
    std::vector<std::string> owned_;
    std::vector<std::string_view> fields_;
};

// A coordinate text with the given decimal mark; only finite numbers. The
// minus may be U+2212, U+2013 or U+2012, as spreadsheets write it. Digits of
// the whole part may stand in groups of three after the other mark
// ("6.172.345,12", "412,345.5") where a decimal mark follows or it groups
// twice, and with `grouping` after a blank, a no-break space or a narrow
// no-break space ("6 172 345,12").
bool readCoordinate(std::string_view text, DecimalMark mark, bool grouping, double& value);

// Digit grouping is read only where a blank cannot be a separator.
inline bool allowsGrouping(FieldSeparator separator)
{
    return separator != FieldSeparator::Whitespace;
}

// Which of the fields read as coordinates.
std::vector<bool> numericFields(const std::vector<std::string_view>& fields, DecimalMark mark,
                                FieldSeparator separator);

// The decimal mark of a plain decimal text (one '.' or ',' with digits on
// both sides, nothing else but a sign): '.', ',' or 0.
char decimalMarkOf(std::string_view text);

// Bytes below 32 other than a tab inside the line: the old shape reads
// them as blanks, a field keeps them.
bool hasControlBytes(std::string_view line);

// Lines joined where a quoted field runs on past a line's end, as
// spreadsheets write a cell of several lines (RFC 4180): the record stands
// in the place of the line it starts on, its line breaks as blanks; the
// lines it took after that stand empty, their indexes in `continued`. A
// quote that does not close within MaxRecordLines lines joins nothing.
struct JoinedRecords {
    std::deque<std::string> texts;
    std::vector<std::string_view> lines;
    std::vector<std::size_t> continued;  // ascending
};
inline constexpr std::size_t MaxRecordLines = 20;
// Nothing where no quoted field runs on (most files), or where blanks
// separate.
std::optional<JoinedRecords> joinQuotedRecords(std::span<const std::string_view> lines, FieldSeparator separator);

// A field that holds a quote but does not start with one, which no
// spreadsheet writes (it quotes the field and doubles the quote): a typed
// inch mark, or bytes of something else run into the line. Never where
// blanks separate.
bool hasStrayQuote(std::string_view line, FieldSeparator separator);

// A first line "sep=X", as spreadsheets write it to set the separator.
bool isSeparatorLine(std::string_view line);

// Lines skipped wherever they stand: blank or separators only, and comments
// (#, //, and ; where ; does not separate).
enum class LineKind { Blank, Comment, Content };
LineKind kindOfLine(std::string_view line, FieldSeparator separator);

}  // namespace korvala
