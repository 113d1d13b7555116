#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace korvala {

class TextRecord;

// One point as the working point file holds it.
struct PointRecord {
    std::string name;  // the name field as read (NameField), leading blanks kept
    double x = 0;
    double y = 0;
    double z = 0;
};

// A number's text as a point line holds it, kept when it is exactly what
// formatNumber writes for the number with three decimals; empty otherwise.
struct FixedText {
    char bytes[24];
    unsigned size = 0;
    std::string_view view() const { return {bytes, size}; }
};

// A point line as the drawing reads it: the point, and the texts of its
// numbers where writing them again with three decimals would give them back.
struct PointLine {
    PointRecord point;
    FixedText xText;
    FixedText yText;
    FixedText zText;
    // What follows the elevation, stripped: the point's code, if any.
    bool hasCode = false;
    std::string code;
};

namespace working_file {
// Readers of a working list tell their progress every so many points: often
// enough for a person, rarely enough to cost nothing.
inline constexpr std::int64_t ProgressStep = 1 << 16;
inline constexpr int NameWidth = 8;
inline constexpr int XWidth = 11;
inline constexpr int YWidth = 12;
inline constexpr int ZWidth = 8;
inline constexpr int Decimals = 3;
// Lists of other shapes take names this long whole; a user may widen the
// field of any list up to it.
inline constexpr int WidestName = 32;
}  // namespace working_file

// The name field of a working list: `width` characters, as an editor shows
// them, of the list's text: bytes of a one-byte code page, characters of
// UTF-8. Eight characters of Windows-1251 are the eight bytes the field has
// always had.
struct NameField {
    int width = working_file::NameWidth;
    bool utf8 = false;
};

// The characters of `text` in the field's encoding.
std::size_t charactersOf(std::string_view text, const NameField& field);
// The bytes of the first `count` characters of `text` (all of it if it has
// fewer).
std::size_t bytesOfCharacters(std::string_view text, std::size_t count, const NameField& field);
// A name as the field holds it: separators at both ends stripped, then at
// most `width` characters, never cut inside one.
std::string cutToField(std::string_view name, const NameField& field);

// "     " followed by the count, then CR LF.
void writeCountLine(TextRecord& out, long long count);

// One fixed-column point line with its CR LF: the name right-aligned in its
// field, blanks before it filling the field's characters. A number text as
// long as its field or longer gets one blank before it, so fields never run
// together. A code goes last, after a blank, where readers of the three
// numbers never look.
void writePointLine(TextRecord& out, std::string_view name, double x, double y, double z, std::string_view code = {},
                    const NameField& field = {});

// The same line as text, without its CR LF.
std::string pointLineText(std::string_view name, double x, double y, double z, std::string_view code = {},
                          const NameField& field = {});

// Reads the count line (an integer, then the rest of the line).
long long readCountLine(TextRecord& in);

// Reads one point line: the name field by position (8 bytes), three
// numbers, then skips to the next line.
void readPointLine(TextRecord& in, PointRecord& point);

// What a reader of point lines needs of one of the numbers: its value; its
// text when that is its fixed text, else its value; or only that it is a
// number.
enum class NumberNeed { Value, TextOrValue, Check };

// What a reader of point lines needs of the name: nothing; the name only when
// it holds a byte above 127 (else an empty name), for telling the text's
// encoding at little cost; or the name.
enum class NameNeed { None, NonAscii, Always };

// What a reader needs of the code after the numbers: nothing, whether
// there is one, or the code.
enum class CodeNeed { None, Presence, Text };

struct PointLineNeeds {
    NameNeed name;
    NumberNeed x;
    NumberNeed y;
    NumberNeed z;
    CodeNeed code = CodeNeed::None;
    NameField field = {};
};

// As readPointLine above, failing alike, but giving only what is needed:
// the rest of `line` may be left as it was.
void readPointLine(TextRecord& in, PointLine& line, PointLineNeeds needs);

}  // namespace korvala
