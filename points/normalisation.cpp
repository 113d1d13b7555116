#include "points/normalisation.h"

#include "points/reverse_words.h"
#include "points/working_file.h"
#include "textio/errors.h"
#include "textio/number_parse.h"
#include "textio/separators.h"
#include "textio/text_record.h"
#include "textio/windows1251.h"

#include <algorithm>
#include <cmath>

namespace korvala {
namespace {

constexpr char EndOfText = '\x1a';

double takeCoordinate(std::string_view line, std::size_t& pos)
{
    const char* const end = line.data() + line.size();
    pos = static_cast<std::size_t>(skipSeparators(line.data() + pos, end) - line.data());
    const std::size_t start = pos;
    double value = 0;
    // Mostly a short decimal, read with its end found in one go; it counts
    // only if the text ends there.
    const std::size_t read = parseShortDecimalPrefix(line.substr(start), value);
    if (read != 0 && (start + read == line.size() || isSeparatorByte(line[start + read]))) {
        pos = start + read;
        return value;
    }
    const char* const limit = line.data() + std::min(line.size(), start + MaxShortText);
    pos = static_cast<std::size_t>(findSeparator(line.data() + start, limit) - line.data());
    // A line that ends before its third number would otherwise borrow the
    // next point's coordinates; inf and nan would reach the drawing.
    if (pos == start || !tryParseNumber(line.substr(start, pos - start), value) || !std::isfinite(value))
        throw EInOutError(RunTimeCode::InvalidInput);
    return value;
}

// The word that ends where `end` is, separators before `end` skipped.
std::string_view lastWord(std::string_view line, std::size_t& end)
{
    while (end > 0 && isSeparatorByte(line[end - 1]))
        --end;
    std::size_t start = end;
    while (start > 0 && !isSeparatorByte(line[start - 1]))
        --start;
    const std::string_view word = line.substr(start, end - start);
    end = start;
    return word;
}

// A number as takeCoordinate takes it.
bool isCoordinateWord(std::string_view word, double& value)
{
    if (word.empty() || word.size() >= MaxShortText)
        return false;
    if (parseShortDecimalPrefix(word, value) == word.size())
        return true;
    return tryParseNumber(word, value) && std::isfinite(value);
}

}  // namespace

bool endsInThreeNumbers(std::string_view line, std::string_view& name, double& x, double& y, double& z)
{
    std::size_t end = line.size();
    for (double* value : {&z, &y, &x})
        if (!isCoordinateWord(lastWord(line, end), *value))
            return false;
    name = stripSeparators(line.substr(0, end));
    return true;
}

NotThreeNumbers whyNotThreeNumbers(std::string_view line)
{
    std::size_t end = line.size();
    for (const ColumnRole role : {ColumnRole::Elevation, ColumnRole::Easting, ColumnRole::Northing}) {
        const std::string_view word = lastWord(line, end);
        if (!isCoordinateWord(word))
            return {role, word};
    }
    return {};
}

bool isCoordinateWord(std::string_view word)
{
    double value;
    return isCoordinateWord(word, value);
}

bool endsInThreeNumbers(std::string_view line, std::string_view* name)
{
    std::string_view ignored;
    double x, y, z;
    return endsInThreeNumbers(line, name ? *name : ignored, x, y, z);
}

void parseReversedLine(std::string_view line, const NameField& field, ReversedPoint& point)
{
    std::size_t pos = 0;
    point.z = takeCoordinate(line, pos);
    point.y = takeCoordinate(line, pos);
    point.x = takeCoordinate(line, pos);
    // The rest holds the name's words in reverse; turn them back so a name of
    // several words keeps its source order.
    std::string name;
    ReverseWords(stripSeparators(line.substr(pos)), name);
    point.name = cutToField(name, field);
}

NormalisationResult writeListAsEver(const AsEverSource& source, const NameField& field, TextRecord& list,
                                    const PointProgress& progress)
{
    NormalisationResult result;
    // Calls `visit(line)` for every point line, blank ones included. A byte
    // 26 in a line that is kept ends the text, as it always did.
    const auto forEachPointLine = [&](auto&& visit) {
        std::size_t index = 0;
        auto leftOut = source.leftOut.begin();
        bool ended = false;
        source.lines.forEachLine([&](std::string_view line) {
            const std::size_t at = index++;
            if (ended)
                return;
            if (leftOut != source.leftOut.end() && leftOut->line == at) {
                ++leftOut;
                return;
            }
            if (const std::size_t mark = line.find(EndOfText); mark != std::string_view::npos) {
                line = line.substr(0, mark);
                ended = true;
            }
            if (at != 0 || source.firstLineIsPoint)
                visit(line);
        });
    };
    forEachPointLine([&](std::string_view line) {
        if (!stripSeparators(line).empty())
            ++result.count;
    });
    writeCountLine(list, result.count);

    try {
        std::int64_t pointNumber = 0;
        std::string words, name;
        ReversedPoint reversed;
        forEachPointLine([&](std::string_view line) {
            if (stripSeparators(line).empty())
                return;
            ++pointNumber;
            std::string_view lineName;
            double x, y, z;
            // The words of a line without quotes come back in their order,
            // one blank apart: only quotes make the reversal matter.
            if (line.find('"') == std::string_view::npos && endsInThreeNumbers(line, lineName, x, y, z)) {
                name.clear();
                forEachWord(lineName, [&](std::string_view word) {
                    if (!name.empty())
                        name += ' ';
                    name += word;
                });
                writePointLine(list, cutToField(name, field), x, y, z, {}, field);
            } else {
                ReverseWords(line, words);
                try {
                    parseReversedLine(words, field, reversed);
                } catch (const EInOutError&) {
                    throw EPointInputError(pointNumber);
                }
                writePointLine(list, reversed.name, reversed.x, reversed.y, reversed.z, {}, field);
            }
            if (pointNumber % working_file::ProgressStep == 0 && progress)
                progress(pointNumber, result.count);
        });
    } catch (...) {
        result.failure = std::current_exception();
    }
    return result;
}

}  // namespace korvala
