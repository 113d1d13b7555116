/*
 * Joins points into lines as they come, one open line for each pair of code and string number. add
 * extends or starts a line, end closes it and sorts it into drawn or short ones, and finish ends
 * what is left.
 */
#include "codes/coded_lines.h"

#include <algorithm>

namespace korvala {

void LineBuilder::add(std::size_t point, const CodeReading& reading)
{
    if (!reading.code || reading.code->line == CodeLine::Point)
        return;
    const auto has = [&](LineMarker marker) {
        return std::find(reading.markers.begin(), reading.markers.end(), marker) != reading.markers.end();
    };
    Key key{reading.code, reading.string};
    auto going = going_.find(key);
    // Begin ends the open line of the same key, so this point starts a new one.
    if (going != going_.end() && has(LineMarker::Begin)) {
        end(going, false);
        going = going_.end();
    }
    if (going == going_.end()) {
        CodedLine line;
        line.code = reading.code;
        line.string = reading.string;
        going = going_.emplace(std::move(key), std::move(line)).first;
    }
    going->second.points.push_back(point);
    // Close wins where a point carries both Close and End.
    if (has(LineMarker::Close))
        end(going, true);
    else if (has(LineMarker::End))
        end(going, false);
}

void LineBuilder::end(std::map<Key, CodedLine>::iterator going, bool closed)
{
    CodedLine line = std::move(going->second);
    going_.erase(going);
    line.closed = closed || line.code->line == CodeLine::Area;
    if (line.points.size() < 2) {
        short_.push_back({ShortLine::Kind::OnePoint, line.code, line.string, std::move(line.points)});
        return;
    }
    // Two points enclose nothing: the line is reported as short and still drawn, but open.
    if (line.closed && line.points.size() == 2) {
        short_.push_back({ShortLine::Kind::TwoPointArea, line.code, line.string, line.points});
        line.closed = false;
    }
    done_.push_back(std::move(line));
}

std::vector<CodedLine> LineBuilder::finish()
{
    while (!going_.empty())
        end(going_.begin(), false);
    const auto byFirstPoint = [](const auto& a, const auto& b) { return a.points.front() < b.points.front(); };
    std::sort(done_.begin(), done_.end(), byFirstPoint);
    std::sort(short_.begin(), short_.end(), byFirstPoint);
    // Hands the lines over, so finish is to be called once, after the last add; the short ones
    // stay.
    return std::move(done_);
}

}  // namespace korvala
