// Point files of any shape: detection either finds a format or says why
// not, and reading by it accounts for every line: preamble, blank, comment,
// point or bad line, each once.
#include "fuzz/fuzz_support.h"
#include "points/format_detection.h"
#include "points/point_reading.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using korvala::fuzz::check;
    std::vector<std::string> lines;
    std::string line;
    for (const char c : korvala::fuzz::asText(data, size)) {
        if (c == '\n') {
            lines.push_back(std::move(line));
            line.clear();
        } else {
            line += c;
        }
    }
    lines.push_back(line);

    const korvala::FormatDetection detection = korvala::detectPointFileFormat(lines);
    check(detection.format.has_value() != (detection.why.kind != korvala::DetectionProblem::Kind::None),
          "a format and a problem, or neither");
    if (!detection.format)
        return 0;
    const korvala::PointFileFormat& format = *detection.format;
    check(format.firstDataLine < lines.size(), "the first point line lies past the file");
    const korvala::PointFileReading reading = korvala::readPointFile(lines, format);
    check((reading.header ? 1 : 0) + reading.innerHeaders.size() + reading.preamble.size() + reading.blankLines
              + reading.commentLines + reading.continuedLines
                  + reading.otherLines + reading.points.size() + reading.badLines.size()
              == lines.size(),
          "a line is counted twice or not at all");
    // A GSI file is told by its words, points or none.
    check(format.kind == korvala::PointFileKind::LeicaGsi || !reading.points.empty(),
          "a detected format reads no point");
    for (const korvala::PointRow& point : reading.points)
        check(point.line >= format.firstDataLine && point.line < lines.size(), "a point from outside the file");
    // The header and the preamble stand before the points, each line once.
    check(!reading.header || *reading.header < format.firstDataLine, "a header among the points");
    for (const std::size_t line : reading.preamble)
        check(line < format.firstDataLine && line != reading.header, "a preamble line among the points");
    // Stated in full, the format reads the same.
    korvala::DetectionHints stated;
    stated.separator = format.separator;
    stated.decimalMark = format.decimalMark;
    stated.columns = format.columns;
    stated.firstDataLine = format.firstDataLine;
    if (format.kind == korvala::PointFileKind::Delimited) {
        const korvala::FormatDetection again = korvala::detectPointFileFormat(lines, stated);
        check(again.format && again.format->separator == format.separator
                  && again.format->decimalMark == format.decimalMark && again.format->columns == format.columns
                  && again.format->firstDataLine == format.firstDataLine,
              "the options of a reading read otherwise");
    }
    return 0;
}
