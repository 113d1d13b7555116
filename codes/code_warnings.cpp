/*
 * Reads every point's code field by the table and gathers what the user should hear: unknown
 * codes, ignored words and lines too short for their code, with counts of what would be drawn.
 * Each reading goes from a CodeFieldReader to a LineBuilder, which joins the points into lines by
 * their index in points. The lines are counted once the last point is in.
 */
#include "codes/code_warnings.h"

#include "codes/code_field.h"

#include <unordered_map>

namespace korvala {

CodeWarnings checkCodes(const CodeTable& table, const std::vector<PointRow>& points)
{
    CodeWarnings warnings;
    // From a code's key to its place in warnings.unknown, so that ep and EP share one entry.
    std::unordered_map<std::string, std::size_t> unknown;
    LineBuilder lines;
    CodeFieldReader reader(table);
    std::vector<std::size_t> pointsOfCode(table.codes().size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        const PointRow& point = points[i];
        const CodeReading& reading = reader.read(point.code);
        if (!reading.unknown.empty()) {
            // Told once whatever its case, as the first point spells it.
            const auto [at, added] = unknown.try_emplace(codeKey(reading.unknown), warnings.unknown.size());
            if (added)
                warnings.unknown.push_back({reading.unknown, 0, {}});
            CodeWarnings::Unknown& code = warnings.unknown[at->second];
            // The count goes on past ListedLines: a sixth point makes it 6 but adds no line.
            if (code.count++ < CodeWarnings::ListedLines)
                code.lines.push_back(point.line);
            continue;
        }
        // The code points into the table's own rows, so the difference is its row number.
        if (reading.code)
            ++pointsOfCode[static_cast<std::size_t>(reading.code - table.codes().data())];
        // Words are ignored only after a known code, so reading.code is set whenever this loop
        // runs.
        for (const std::string& word : reading.ignored)
            warnings.ignored.push_back({point.line, point.name, reading.code->code + reading.string.value_or(""), word});
        lines.add(i, reading);
    }
    // Has to come before shortLines, as finish ends the lines still open and may find short ones
    // among them.
    const std::vector<CodedLine> drawn = lines.finish();
    warnings.lines = drawn.size();
    for (const CodedLine& line : drawn)
        warnings.closedLines += line.closed ? 1 : 0;
    for (std::size_t i = 0; i < pointsOfCode.size(); ++i)
        if (pointsOfCode[i] != 0)
            warnings.found.emplace_back(table.codes()[i].code, pointsOfCode[i]);
    for (const ShortLine& line : lines.shortLines()) {
        CodeWarnings::Short& told = warnings.shortLines.emplace_back();
        told.kind = line.kind;
        told.code = line.code->code;
        if (line.string)
            told.code += *line.string;
        for (const std::size_t i : line.points) {
            told.lines.push_back(points[i].line);
            told.names.push_back(points[i].name);
        }
    }
    return warnings;
}

}  // namespace korvala
