#pragma once

#include "codes/code_field.h"

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace korvala {

// A line through points of one code and string, in the order of the file.
struct CodedLine {
    const CodeRow* code = nullptr;
    std::optional<std::string> string;
    std::vector<std::size_t> points;  // 0-based, as the list has them
    bool closed = false;
};

// A line that draws less than its code asks for.
struct ShortLine {
    enum class Kind {
        OnePoint,      // no line at all: `points` holds its one point
        TwoPointArea,  // closed, yet drawn open through its two points
    };
    Kind kind = Kind::OnePoint;
    const CodeRow* code = nullptr;
    std::optional<std::string> string;
    std::vector<std::size_t> points;
};

// Joins the points of line and area codes into lines, point by point in the
// order of the file. Each code and string number has at most one line
// going: "begin" ends it and starts another at its point, a point without
// one starts one, any other joins it; then "close" ends it closed and "end"
// ends it. An area's line is closed however it ends.
class LineBuilder {
public:
    void add(std::size_t point, const CodeReading& reading);
    // Ends every line still going; the lines in the order of their first
    // points.
    std::vector<CodedLine> finish();
    const std::vector<ShortLine>& shortLines() const noexcept { return short_; }

private:
    using Key = std::pair<const CodeRow*, std::optional<std::string>>;
    void end(std::map<Key, CodedLine>::iterator going, bool closed);

    std::map<Key, CodedLine> going_;
    std::vector<CodedLine> done_;
    std::vector<ShortLine> short_;
};

}  // namespace korvala
