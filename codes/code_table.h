#pragma once

#include "textio/errors.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace korvala {

// The marker a point's code draws with; each is one block.
enum class CodeSymbol { Circle, Cross, Square, Triangle };
// What a code makes of its points: markers alone, or also the line through
// them, open or closed.
enum class CodeLine { Point, Line, Area };
// A word after a code that steers its line.
enum class LineMarker { Begin, End, Close, Continue };

// A code of the table, its texts UTF-8.
struct CodeRow {
    std::string code;   // as the table spells it
    std::string layer;  // made legal for the drawing
    int colour = 7;     // AutoCAD colour index
    CodeSymbol symbol = CodeSymbol::Circle;
    CodeLine line = CodeLine::Point;
    std::size_t tableLine = 0;  // 1-based
};

// A code or marker word as codes are compared: case ignored (Cyrillic
// included), blank runs taken as one blank, blanks at the ends dropped.
std::string codeKey(std::string_view utf8);

class CodeTable {
public:
    // The table that knows no code: the default markers alone.
    CodeTable();

    const std::vector<CodeRow>& codes() const noexcept { return codes_; }
    // The code row whose key is `key` (codeKey), if any.
    const CodeRow* codeOf(std::string_view key) const;
    // The marker a word is, if any (its key).
    std::optional<LineMarker> marker(std::string_view key) const;

    // Building the table; false where the key is taken.
    bool addCode(CodeRow row);
    void addMarker(std::string_view word, LineMarker marker);

private:
    std::vector<CodeRow> codes_;
    std::unordered_map<std::string, std::size_t> byKey_;
    std::unordered_map<std::string, LineMarker> markers_;
};

// A line of a code table that cannot be read, and why; each front end
// words it.
struct CodeTableProblem {
    enum class Kind {
        NoHeader,        // no line but blanks and comments
        UnknownColumn,   // the header names `text`, no column
        ColumnTwice,     // the header names `text` twice
        MissingColumn,   // the header lacks column `text`
        Fields,          // `fields` fields, `expected` expected
        EmptyCode,       //
        EmptyLayer,      // a code row without a layer
        BadColour,       // `text` is no colour 1 to 255
        UnknownSymbol,   // `text`
        UnknownLine,     // `text` is no line kind nor marker
        CodeTwice,       // code `text` is on `otherLine` too
        MarkerWithLook,  // marker row `text` has a layer, colour or symbol
        MarkerIsCode,    // `text` is a code (on `otherLine`) and a marker
        LayerColours,    // layer `text` has another colour on `otherLine`
    };
    std::size_t line = 0;  // 1-based
    Kind kind = Kind::NoHeader;
    std::string text;  // UTF-8
    std::size_t otherLine = 0;
    std::size_t fields = 0;
    std::size_t expected = 0;
};

// Reads a code table's bytes (UTF-8 with or without its mark, or
// Windows-1251): every problem is collected, none stops the reading.
CodeTable readCodeTable(std::string_view bytes, std::vector<CodeTableProblem>& problems);

// "Unable to read code table \"FILE\"", with every problem of the table.
class ECodeTableError : public Exception {
public:
    ECodeTableError(const std::string& fileName, std::vector<CodeTableProblem> problems);
    const std::string& fileName() const noexcept { return fileName_; }
    const std::vector<CodeTableProblem>& problems() const noexcept { return problems_; }

private:
    std::string fileName_;
    std::vector<CodeTableProblem> problems_;
};

// The table in the file, or ECodeTableError naming all its problems; the
// file's own errors as EInOutError.
CodeTable loadCodeTable(const std::string& fileName);

}  // namespace korvala
