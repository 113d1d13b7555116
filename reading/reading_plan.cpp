#include "reading/reading_plan.h"

#include "points/normalisation.h"
#include "points/own_list.h"
#include "textio/separators.h"
#include "textio/windows1251.h"

#include <algorithm>

namespace korvala {

namespace {

Utf8Lines withFaults(Utf8Lines out, const LineList& lines)
{
    out.faults = textFaultsOf(lines);
    for (const BadLine& fault : out.faults)
        out.lines[fault.line] = {};
    return out;
}

}  // namespace

Utf8Lines utf8LinesOf(const LineList& lines)
{
    Utf8Lines out;
    out.lines.reserve(lines.size());
    const TextCode code = lines.textCode();
    if (code.utf8()) {
        lines.forEachLine([&](std::string_view line) { out.lines.push_back(line); });
        return withFaults(std::move(out), lines);
    }
    // All lines in one text, then the views into it, which no longer moves.
    out.converted = std::make_unique<std::string>();
    std::vector<std::size_t> ends;
    ends.reserve(lines.size());
    lines.forEachLine([&](std::string_view line) {
        if (isAscii(line))
            out.converted->append(line);
        else
            out.converted->append(textToUtf8(line, code));
        ends.push_back(out.converted->size());
    });
    std::size_t start = 0;
    for (const std::size_t end : ends) {
        out.lines.emplace_back(out.converted->data() + start, end - start);
        start = end;
    }
    return withFaults(std::move(out), lines);
}

namespace {

// A file of the old shape whose bad lines the format would not read either:
// it fails as it always did, naming them all. Where nothing else fits, most
// of its lines must read as ever.
bool failsAsEver(const LineList& lines, const ReadingDecision& decision)
{
    std::size_t points = 0;
    std::size_t refused = 0;
    forEachPointLineAsEver(
        lines, false, decision.text.faults,
        [&](std::size_t, std::string_view, std::string_view, double, double, double) { ++points; },
        [&](const BadLine&) { return ++refused, true; });
    const FormatDetection& detection = decision.detection;
    if (!detection.format)
        return points > 0 && refused <= points;
    // A line the format reads (a minus sign as spreadsheets write it) is
    // read, by the format; so is a file with a header inside, which the old
    // shape would refuse, or with its bad lines left out read points after it
    // in the first header's order.
    const PointFileReading reading = readPointFile(decision.text.lines, *detection.format, decision.text.faults);
    return reading.innerHeaders.empty() && reading.points.size() <= points;
}

// Three words of a line are coordinates.
bool holdsThreeNumbers(std::string_view line)
{
    int numbers = 0;
    forEachWord(line, [&](std::string_view word) { numbers += isCoordinateWord(word) ? 1 : 0; });
    return numbers >= 3;
}

// The format found reads the first line as a point.
bool readsFirstLineAsPoint(const ReadingDecision& decision)
{
    if (!decision.detection.format)
        return false;
    const PointFileReading reading =
        readPointFile(decision.text.lines, *decision.detection.format, decision.text.faults);
    return !reading.points.empty() && reading.points.front().line == 0;
}

}  // namespace

ReadingDecision decideReading(const LineList& lines, const PointFormatStatement& stated, bool readsOtherShapes,
                              int nameWidth)
{
    ReadingDecision decision;
    decision.nameWidth = nameWidth;
    const NameField field{nameWidth, lines.textCode().utf8()};
    // Reading the program's own list again gives it back; as ever, a list
    // with codes would lose points and its names' blanks.
    if (readsOtherShapes && !stated.statesFormat() && isOwnList(lines)) {
        decision.way = ReadingWay::OwnList;
        return decision;
    }
    // A file of the shape the program has always read is read as ever, and
    // so is every file where the front end reads no other shapes. The walk
    // stops at a refused line where another shape may be read instead.
    // A first line taken for the header may be a point of another shape
    // (a code after its numbers): where it is the file's one line of text,
    // or holds three numbers, no point is lost unasked.
    bool headerMayBePoint = false;
    if (!readsOtherShapes || !stated.statesFormat()) {
        decision.walk = walkAsEver(lines, field, false, readsOtherShapes ? OnRefusal::Stop : OnRefusal::GoOn);
        headerMayBePoint = decision.walk.refused.empty() && !lines.empty() && !firstLineReadsAsPoint(lines)
                           && !stripSeparators(lines.line(0)).empty()
                           && (decision.walk.points == 0 || holdsThreeNumbers(lines.line(0)));
        if (!readsOtherShapes || (decision.walk.refused.empty() && !headerMayBePoint))
            return decision;
    }
    decision.way = ReadingWay::ByFormat;
    decision.text = utf8LinesOf(lines);
    decision.detection = detectPointFileFormat(decision.text.lines, stated.hints);
    const FormatDetection& detection = decision.detection;
    if (headerMayBePoint && !readsFirstLineAsPoint(decision)) {
        decision.way = ReadingWay::AsEver;
        decision.text = {};
        return decision;
    }
    if (stated.statesFormat()
        || (detection.format && (detection.ambiguous() || !isFormatAsEver(*detection.format, decision.text.lines))))
        return decision;
    if (failsAsEver(lines, decision)) {
        decision.way = ReadingWay::AsEver;
        decision.walk = walkAsEver(lines, field, false, OnRefusal::GoOn);
        decision.text = {};
    }
    return decision;
}

NameField nameFieldFor(const PointFileFormat& format, const std::vector<std::string_view>& lines,
                       const std::vector<PointRow>& points, int setting, bool utf8)
{
    if (isFormatAsEver(format, lines))
        return {setting, utf8};
    const NameField characters{working_file::WidestName, true};
    std::size_t longest = 0;
    for (const PointRow& point : points)
        longest = std::max(longest, charactersOf(stripSeparators(point.name), characters));
    const auto width = static_cast<int>(std::min<std::size_t>(longest, working_file::WidestName));
    return {std::max(width, setting), utf8};
}

}  // namespace korvala
