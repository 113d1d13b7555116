#include "points/normalisation.h"

#include <cmath>
#include <exception>

#include "points/commands.h"
#include "points/file_names.h"
#include "points/reverse_words.h"
#include "points/window_model.h"
#include "points/working_file.h"
#include "points/working_folder.h"
#include "textio/errors.h"
#include "textio/file_ops.h"
#include "textio/number_text.h"
#include "textio/separators.h"
#include "textio/text_record.h"
#include "textio/windows1251.h"

namespace korvala {
namespace {

constexpr std::size_t MaxNumberText = 255;

double takeCoordinate(std::string_view line, std::size_t& pos)
{
    while (pos < line.size() && isSeparatorByte(line[pos]))
        ++pos;
    const std::size_t start = pos;
    double value = 0;
    // Mostly a short decimal, read with its end found in one go; it counts
    // only if the text ends there.
    const std::size_t read = parseShortDecimalPrefix(line.substr(start), value);
    if (read != 0 && (start + read == line.size() || isSeparatorByte(line[start + read]))) {
        pos = start + read;
        return value;
    }
    while (pos < line.size() && !isSeparatorByte(line[pos]) && pos - start < MaxNumberText)
        ++pos;
    // A line that ends before its third number would otherwise borrow the
    // next point's coordinates; inf and nan would reach the drawing.
    if (pos == start || !tryParseNumber(line.substr(start, pos - start), value) || !std::isfinite(value))
        throw EInOutError(io_code::InvalidInput);
    return value;
}

// The working point file starts as the source's content. A UTF-16 source is
// written from its decoded lines in UTF-8, so the passes see the same bytes as
// for its UTF-8 twin; any other source is copied byte for byte.
void copySourceToWorkingFile(const WindowModel& window, const std::string& source, const std::string& workingName)
{
    const LineList& lines = window.logLines();
    const TextEncoding encoding = lines.encoding();
    if (encoding != TextEncoding::Utf16LE && encoding != TextEncoding::Utf16BE) {
        copyFileBytes(source, workingName);
        return;
    }
    TextRecord working(workingName);
    working.createForWriting();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        working.writeText(lines.line(i));
        working.endLine();
    }
    working.close();
}

}  // namespace

std::string cutPointName(std::string_view name, bool utf8Names)
{
    name = stripSeparators(name);
    const std::size_t max = working_file::NameWidth;
    if (name.size() <= max)
        return std::string(name);
    const std::size_t keep = utf8Names ? utf8PrefixLength(name, max) : max;
    return std::string(name.substr(0, keep));
}

void parseReversedLine(std::string_view line, bool utf8Names, ReversedPoint& point)
{
    std::size_t pos = 0;
    point.z = takeCoordinate(line, pos);
    point.y = takeCoordinate(line, pos);
    point.x = takeCoordinate(line, pos);
    // The rest holds the name's words in reverse; turn them back so a name of
    // several words keeps its source order.
    std::string name;
    ReverseWords(stripSeparators(line.substr(pos)), name);
    point.name = cutPointName(name, utf8Names);
}

void Button2Click(WindowModel& window)
{
    window.clickButton1();

    const std::string folder = window.workingFolder();
    const std::string workingName = workingPath(folder, file_names::WorkingPoints);
    TextRecord working(workingName);
    TextRecord reversed(workingPath(folder, file_names::ReversedWords));
    TextRecord lineCopy(workingPath(folder, file_names::LineCopy));

    const std::string source = window.sourceFileName();
    if (source.empty()) {
        window.showMessage("Необходимо выбрать файл MCK742");
        window.focusSourceFileName();
        return;
    }
    refuseWorkingFile(folder, source);
    // A failed copy ends the command here: the passes must never run on a
    // truncated or an earlier list and save it over the user's file.
    copySourceToWorkingFile(window, source, workingName);
    // The log holds the source as loaded: its text as a whole tells how the
    // names are cut, the same way the log shows them.
    const bool utf8Names = !window.logLines().textIsWindows1251();
    std::int64_t count = 0;
    if (!isExistingFile(workingName)) {
        window.showMessage("В каталоге нет файла MCK742");
        return;
    }

    std::string line;
    working.openForReading();
    lineCopy.createForWriting();
    while (working.readLine(line)) {
        lineCopy.writeText(line);
        lineCopy.endLine();
    }
    working.close();
    lineCopy.close();

    lineCopy.openForReading();
    reversed.createForWriting();
    lineCopy.readRestOfLine(line);
    lineCopy.skipLine();
    reversed.writeText("     ");
    reversed.writeText(line);
    reversed.endLine();
    std::string words;
    while (lineCopy.readLine(line)) {
        if (stripSeparators(line).empty())
            continue;
        ReverseWords(line, words);
        reversed.writeText(words);
        reversed.endLine();
        ++count;
    }
    lineCopy.close();
    reversed.close();

    reversed.openForReading();
    working.createForWriting();
    window.clearLog();
    reversed.readRestOfLine(line);
    reversed.skipLine();
    writeCountLine(working, count);

    // From here on the closing steps run, also when a point fails.
    std::exception_ptr failure;
    try {
        ReversedPoint point;
        std::int64_t pointNumber = 0;
        while (reversed.readLine(line)) {
            ++pointNumber;
            try {
                parseReversedLine(line, utf8Names, point);
            } catch (const EInOutError&) {
                throw EPointInputError(pointNumber);
            }
            writePointLine(working, point.name, point.x, point.y, point.z);
        }
    } catch (...) {
        failure = std::current_exception();
    }

    reversed.close();
    working.close();
    reversed.erase();
    lineCopy.erase();
    working.openForReading();
    while (working.readLine(line)) {
        window.appendLog(line);
    }
    working.close();
    // Only a complete list may replace the user's file.
    if (!failure)
        window.saveLog(window.sourceFileName());
    window.appendLog("");
    window.appendLogMessage("- Всего пунктов: " + std::to_string(count));
    window.setButtonEnabled(ButtonId::Button3, true);
    window.setButtonEnabled(ButtonId::Button5, true);
    if (failure)
        std::rethrow_exception(failure);
}

}  // namespace korvala
