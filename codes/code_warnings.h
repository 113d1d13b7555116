#pragma once

#include "codes/coded_lines.h"
#include "points/line_fates.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace korvala {

// What the user is told of a file's codes by a table: nothing is drawn
// otherwise than the table says without a word. Lines are 0-based lines of
// the file; texts UTF-8.
struct CodeWarnings {
    // A code the table does not know: its points stay on the points'
    // layer. Each once, in the order first met, with how many points and
    // the lines of the first few.
    struct Unknown {
        std::string code;
        std::size_t count = 0;
        std::vector<std::size_t> lines;
    };
    // A word after a code that steers nothing.
    struct Ignored {
        std::size_t line = 0;
        std::string name;
        std::string code;
        std::string word;
    };
    // A line that draws less than its code asks for: its points.
    struct Short {
        ShortLine::Kind kind = ShortLine::Kind::OnePoint;
        std::string code;
        std::vector<std::size_t> lines;
        std::vector<std::string> names;
    };
    // How many lines of an unknown code are kept.
    static constexpr std::size_t ListedLines = 5;

    std::vector<Unknown> unknown;
    std::vector<Ignored> ignored;
    std::vector<Short> shortLines;

    // What the drawing would hold, for a check: each code of the table the
    // file has, with its points, in the table's order; the lines drawn.
    std::vector<std::pair<std::string, std::size_t>> found;
    std::size_t lines = 0;
    std::size_t closedLines = 0;

    bool empty() const { return unknown.empty() && ignored.empty() && shortLines.empty(); }
};

// The file's points read by the table, as the drawing will draw them.
CodeWarnings checkCodes(const CodeTable& table, const std::vector<PointRow>& points);

}  // namespace korvala
