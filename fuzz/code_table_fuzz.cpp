// Code tables and code fields of any bytes: the table's rows are what the
// drawing can take (legal layers, colours 1 to 255, each code found by its
// key), every problem names a line of the table, and the lines joined from
// the fields have two points or more, in file order, a closed one three.
#include "codes/code_field.h"
#include "codes/coded_lines.h"
#include "codes/layer_names.h"
#include "fuzz/fuzz_support.h"
#include "textio/utf8.h"

#include <algorithm>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using korvala::fuzz::check;
    const std::string_view input = korvala::fuzz::asText(data, size);
    // The table, then after a NUL byte the points' code fields, a line each.
    const std::size_t split = std::min(input.find('\0'), input.size());
    const std::string_view tableText = input.substr(0, split);
    const std::string_view fields = input.substr(std::min(split + 1, input.size()));

    std::vector<korvala::CodeTableProblem> problems;
    const korvala::CodeTable table = korvala::readCodeTable(tableText, problems);
    const std::size_t tableLines = static_cast<std::size_t>(std::count(tableText.begin(), tableText.end(), '\n')
                                                            + std::count(tableText.begin(), tableText.end(), '\r'))
                                   + 1;
    for (const korvala::CodeTableProblem& problem : problems)
        check(problem.line <= tableLines, "a problem names a line past the table");
    for (const korvala::CodeRow& row : table.codes()) {
        check(!row.layer.empty() && korvala::legalLayerName(row.layer) == row.layer, "a layer name is not legal");
        check(korvala::isValidUtf8(row.layer), "a layer name is no UTF-8");
        check(row.colour >= 1 && row.colour <= 255, "a colour out of range");
        check(table.codeOf(korvala::codeKey(row.code)) == &row, "a code is not found by its key");
    }

    korvala::LineBuilder builder;
    std::size_t point = 0;
    for (std::size_t at = 0; at <= fields.size();) {
        const std::size_t end = std::min(fields.find('\n', at), fields.size());
        const korvala::CodeReading reading = korvala::readCodeField(fields.substr(at, end - at), table);
        check(reading.unknown.empty() || !reading.code, "a code both known and unknown");
        check(reading.markers.empty() || (reading.code && reading.code->line != korvala::CodeLine::Point),
              "markers on no line's code");
        builder.add(point++, reading);
        at = end + 1;
    }
    for (const korvala::CodedLine& line : builder.finish()) {
        check(line.points.size() >= 2, "a line of fewer than two points");
        check(!line.closed || line.points.size() >= 3, "a closed line of fewer than three points");
        check(std::is_sorted(line.points.begin(), line.points.end()), "a line out of file order");
        check(line.code && line.code->line != korvala::CodeLine::Point, "a line of a point code");
    }
    return 0;
}
