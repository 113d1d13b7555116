/*
 * Lets a command run without a window: the command asks ConsoleWindow for its files, log and
 * choices, and the answers a user would give come from the run's options. Warnings are worded by
 * the free functions here and collect in warnings_ as lines meant to follow the file's name, while
 * a file that cannot be read is refused with EPointFormatError. Line and column indexes count from
 * 0 in the data and from 1 in the texts. Clearing, loading or saving the log and reporting
 * progress look for a stop request first, so StopRequested leaves before they change anything.
 */
#include "console/console_window.h"

#include "commands/commands.h"
#include "console/console_options.h"
#include "platform/stop_request.h"
#include "console/english_reasons.h"
#include "dxf/drawing_format.h"
#include "reading/reading_plan.h"
#include "textio/message_text.h"

namespace korvala {

namespace {

// The request is polled, so a command ends at its next call that comes through here, not at once.
// A catch (...) on the way up that does not rethrow would lose the stop.
void stopIfRequested()
{
    if (platform::stopRequest() != 0)
        throw StopRequested{};
}

}  // namespace

// The arguments are taken by value and moved into the members, so the body has to read options_:
// the parameter of the same meaning is already moved from by then.
ConsoleWindow::ConsoleWindow(std::string sourceFileName, std::string workingFolder, RunOptions options,
                             ProgressListener onProgress)
    : source_(std::move(sourceFileName)),
      folder_(std::move(workingFolder)),
      options_(std::move(options)),
      onProgress_(std::move(onProgress))
{
    // What the user says of the point file's text holds for every load.
    lines_.stateTextCode(options_.statement.text);
}

namespace {

// "line 7", "lines 2, 3, 5": up to ListedLines, then how many more of
// `count` (the lines given, unless more).
std::string linesText(const std::vector<std::size_t>& lines, std::size_t count = 0)
{
    // A count below the number of lines given is raised to it, so the default 0 means just these
    // lines. It also keeps count - listed below from wrapping round, as listed is at most
    // lines.size().
    count = std::max(count, lines.size());
    std::string text = count == 1 ? "line " : "lines ";
    const std::size_t listed = std::min(lines.size(), ListedLines);
    for (std::size_t i = 0; i < listed; ++i)
        text += (i == 0 ? "" : ", ") + std::to_string(lines[i] + 1);
    if (count > listed)
        text += " and " + std::to_string(count - listed) + " more";
    return text;
}

std::string columnsText(const std::vector<ColumnRole>& columns)
{
    // Indexed by the value of ColumnRole, so the words must stay in the order of its enumerators,
    // and a new role needs its word here.
    static constexpr const char* Words[] = {"name", "X", "Y", "Z", "code", "ignored"};
    std::string text;
    for (const ColumnRole role : columns)
        text += (text.empty() ? "" : ", ") + std::string(Words[static_cast<std::size_t>(role)]);
    return text;
}

// "; --order PNEZD reads the last as a code": the options, then what they
// do.
std::string offerText(const ReadingWarning& warning, const std::string& what)
{
    // Without another reading the text is empty, so callers append the result unconditionally and
    // the warning simply ends earlier.
    if (!warning.otherReading)
        return {};
    return "; " + optionsLine(consoleOptionsFor(*warning.otherReading)) + " " + what;
}

// Words one warning without the file's name or the "warning:" before it; warningTexts adds that.
// What warning.text holds depends on the kind, a header for some and a code page for others, so
// each case must read it in its own sense.
std::string readingWarningText(const ReadingWarning& warning)
{
    using Kind = ReadingWarning::Kind;
    // The list may hold fewer lines than the warning is about; lineCount carries the full number
    // for the "and N more" at its end.
    const std::string lines = linesText(warning.lines, warning.lineCount);
    // The lines as the subject: "line 4 holds", "lines 2, 3 hold".
    const bool one = std::max(warning.lines.size(), warning.lineCount) == 1;
    const auto linesDo = [&](const char* singular, const char* plural) {
        return lines + " " + (one ? singular : plural);
    };
    switch (warning.kind) {
    case Kind::Preamble:
        return linesDo("stands", "stand") + " before the points and " + (one ? "is" : "are") + " no header; not read"
               + offerText(warning, "reads from the first of them");
    case Kind::HeaderNamesColumns:
        return "the header " + inQuotes(warning.text) + " names the columns " + columnOrderText(warning.columns)
               + ", the file was read as name X Y Z" + offerText(warning, "reads it by its header");
    case Kind::MoreWordsThanHeader:
        return linesDo("has", "have") + " more words than the header " + inQuotes(warning.text)
               + " names; the last three were read as X Y Z, the rest as the name"
               + offerText(warning, "reads the last as a code");
    case Kind::NumberEndsName:
        return "the names of " + lines + " end in a number (" + inQuotes(warning.text) + "): a column more than name X Y Z?"
               + offerText(warning, "reads the last as a code");
    case Kind::NoName:
        return linesDo("holds", "hold")
               + " three numbers alone, read as X Y Z of a point without a name, while other lines have names";
    case Kind::ControlBytes:
        return linesDo("holds", "hold") + " control bytes (below 32, not a tab), read as blanks or kept in a field";
    // The columns are given twice: in the short form for comparing with the order option, and in
    // words for a reader who does not know the letters.
    case Kind::ColumnsAssumed:
        return "no header names the columns; they were taken for " + columnOrderText(warning.columns) + " ("
               + columnsText(warning.columns) + "), from " + lines + "; " + OrderOption + " reads them otherwise";
    case Kind::TextColumnUnread:
        return "column " + std::to_string(warning.column + 1) + " (" + inQuotes(warning.text)
               + ") holds text that no column role reads, while the points are numbered 1, 2, 3, ..."
               + offerText(warning, "reads it as the name");
    // The column's text can be empty; the brackets are then left out and the number alone
    // identifies it.
    case Kind::NameAssumed:
        return "no header names the points' names; column " + std::to_string(warning.column + 1)
               + (warning.text.empty() ? "" : " (" + inQuotes(warning.text) + ")")
               + ", whose values differ on every line, was taken for them"
               + offerText(warning, "numbers the points instead");
    case Kind::PointsNumbered:
        return "no column names the points: they are numbered 1, 2, 3, ... from " + lines + "; " + OrderOption
               + " with a P reads a column as their names";
    case Kind::InnerHeader:
        return lines + " is a header inside the file, " + inQuotes(warning.text)
               + ": the points after it were read by its columns, " + columnOrderText(warning.columns) + " ("
               + columnsText(warning.columns) + ")";
    case Kind::PartedTwoWays:
        return "the words of " + lines
               + " part between the name and the last column in more than one way; they were read as the "
                 "file's other lines are";
    case Kind::Untraced:
        return "the points of " + lines
               + " were not found in their lines as read: please report this file; check these points";
    case Kind::OrderAgainstHeader:
        return "the header " + inQuotes(warning.text) + " names the columns " + columnOrderText(warning.columns)
               + ", the file was read otherwise" + offerText(warning, "reads it by its header");
    case Kind::StrayQuotes:
        return linesDo("holds", "hold") + " a field with a quote inside that does not start with one: an inch mark, "
               "or bytes of something else run into the line?";
    case Kind::ShortRows:
        return linesDo("ends", "end") + " before the last columns, read as empty; a coordinate missing would put "
               + (one ? "its" : "their") + " code in its place";
    // The code page's name is turned into the word the encoding option takes, so that the advice
    // can be typed as it stands.
    case Kind::CodePageUncertain:
        return "the names read nearly as well in " + warning.text + " as in Windows-1251, which they were read in; "
               + EncodingOption + " " + encodingWord(TextCode{codePageNamed(warning.text)}) + " reads them in "
               + warning.text;
    case Kind::UnreadableText:
        return linesDo("reads", "read") + " as no text in " + warning.text
               + ", nor in another code page; " + EncodingOption + " states the file's encoding";
    }
    // The switch has no default label, which lets a compiler point out a Kind left without a case;
    // such a value would give an empty text here.
    return {};
}

}  // namespace

// Up to ListedLines names get a line of their own, then comes the number of those left out, and
// last a summary with the option to use. The summary counts all the names, listed or not.
std::vector<std::string> cutNameTexts(const NameCuts& cuts)
{
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < cuts.names.size() && i < ListedLines; ++i) {
        const CutName& cut = cuts.names[i];
        texts.push_back(":" + std::to_string(cut.line + 1) + ": warning: " + inQuotes(cut.name) + " cut to " + inQuotes(cut.cut()));
    }
    // Without this an empty list would still produce the summary, "0 names cut".
    if (cuts.names.empty())
        return texts;
    if (cuts.names.size() > ListedLines)
        texts.push_back(": warning: " + std::to_string(cuts.names.size() - ListedLines) + " more names cut");
    // The width offered never exceeds WidestName. If the longest name is wider than that, even the
    // widest field cuts it, and the text promises only to keep the most of the names instead of
    // keeping them whole.
    const std::size_t whole = std::min<std::size_t>(cuts.longest, working_file::WidestName);
    texts.push_back(": warning: " + std::to_string(cuts.names.size()) + (cuts.names.size() == 1 ? " name" : " names")
                    + " cut to " + std::to_string(cuts.width) + " characters; " + NameWidthOption + " "
                    + std::to_string(whole)
                    + (cuts.longest > working_file::WidestName ? " keeps the most of them" : " keeps them whole"));
    return texts;
}

// Unlike the lists of names and bad lines, these have no limit here: each unknown code, ignored
// word and short line gets its own text.
std::vector<std::string> codeWarningTexts(const CodeWarnings& codes)
{
    std::vector<std::string> texts;
    for (const CodeWarnings::Unknown& code : codes.unknown) {
        std::string lines;
        for (const std::size_t line : code.lines)
            lines += (lines.empty() ? "" : ", ") + std::to_string(line + 1);
        if (code.count > code.lines.size())
            lines += ", ...";
        // The text is placed at the first line of the code, so code.lines must not be empty:
        // front() of an empty vector is undefined.
        texts.push_back(":" + std::to_string(code.lines.front() + 1) + ": warning: code " + inQuotes(code.code)
                        + " is not in the code table; its points stay on " + std::string(drawing_format::PointLayer)
                        + ": " + std::to_string(code.count) + (code.count == 1 ? " point, line " : " points, lines ")
                        + lines);
    }
    for (const CodeWarnings::Ignored& word : codes.ignored)
        texts.push_back(":" + std::to_string(word.line + 1) + ": warning: point " + inQuotes(word.name) + ": "
                        + inQuotes(word.word) + " after code " + inQuotes(word.code) + " steers nothing; ignored");
    // The lines and names of a short line must hold at least one entry each, as the first of both
    // says where it is. Any kind other than OnePoint is worded as a closed line with two points.
    for (const CodeWarnings::Short& line : codes.shortLines) {
        if (line.kind == ShortLine::Kind::OnePoint)
            texts.push_back(":" + std::to_string(line.lines.front() + 1) + ": warning: point "
                            + inQuotes(line.names.front()) + " is the only point of its line of " + inQuotes(line.code)
                            + "; no line drawn");
        else
            texts.push_back(":" + std::to_string(line.lines.front() + 1) + ": warning: the closed line of "
                            + inQuotes(line.code) + " from point " + inQuotes(line.names.front())
                            + " has two points; drawn open");
    }
    return texts;
}

// Gathers the texts in a fixed order: reading, cut names, repeated names, skipped lines, codes.
// The console's output follows this order and not that of the lines in the file.
std::vector<std::string> warningTexts(const PointFileWarnings& warnings)
{
    std::vector<std::string> texts;
    // Only these texts get their prefix here; the other functions return theirs complete, some
    // with a line number before "warning:".
    for (const ReadingWarning& warning : warnings.reading)
        texts.push_back(": warning: " + readingWarningText(warning));
    for (std::string& text : cutNameTexts(warnings.cuts))
        texts.push_back(std::move(text));
    for (std::string& text : duplicateNameTexts(warnings.duplicateNames))
        texts.push_back(std::move(text));
    // The label takes the place of "warning:", as in ":5: skipped: ..." with the reason in
    // brackets.
    for (std::string& text : badLineTexts(warnings.skippedLines, "skipped", true))
        texts.push_back(std::move(text));
    for (std::string& text : codeWarningTexts(warnings.codes))
        texts.push_back(std::move(text));
    return texts;
}

std::string formatDescription(const PointFileFormat& format)
{
    // A GSI file is described by its kind alone; separator, decimal mark and columns are left out
    // for it.
    if (format.kind == PointFileKind::LeicaGsi)
        return "Leica GSI";
    return "separator " + std::string(separatorName(format.separator)) + ", decimal "
           + (format.decimalMark == DecimalMark::Comma ? "comma" : "point") + ", columns "
           + columnOrderText(format.columns) + ", points from line " + std::to_string(format.firstDataLine + 1);
}

// The caller's label tells what became of the lines: "skipped" when reading went on, "bad line"
// when the file is refused. The closing count has neither label nor line number.
std::vector<std::string> badLineTexts(const std::vector<BadLine>& badLines, std::string_view label, bool withReasons)
{
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < badLines.size() && i < ListedLines; ++i) {
        const BadLine& bad = badLines[i];
        std::string text = ":" + std::to_string(bad.line + 1) + ": " + std::string(label) + ": " + inQuotes(bad.text);
        if (withReasons)
            text += " (" + englishReason(bad) + ")";
        texts.push_back(std::move(text));
    }
    if (badLines.size() > ListedLines)
        texts.push_back(": " + std::to_string(badLines.size() - ListedLines) + " more lines");
    return texts;
}

// Has three outcomes: nullopt keeps the usual reading, a choice goes on with the detected format,
// and an exception refuses the file. Nothing is asked, so the same file and options give the same
// outcome.
std::optional<PointFormatChoice> ConsoleWindow::choosePointFormat(const PointFormatQuestion& question)
{
    const FormatDetection& detection = question.detection;
    // The options stand for the answer: without them the file is read as
    // ever, and the user told what they would change.
    if (question.reason == FormatQuestionReason::DoubtfulAsEver) {
        // The doubts are wrapped in an otherwise default PointFileWarnings so that they get the
        // same wording and prefix as warnings shown after reading.
        PointFileWarnings doubts;
        doubts.reading = question.warnings;
        for (std::string& text : warningTexts(doubts))
            warnings_.push_back(std::move(text));
        return std::nullopt;
    }
    if (!detection.format) {
        // Lines that are no text of the file are bad lines of every reading:
        // named with the refusal, they may be why nothing fits.
        if (question.unreadable)
            for (std::string& text : badLineTexts(*question.unreadable, "bad line", true))
                warnings_.push_back(std::move(text));
        // The bad lines were stored in warnings_ before this throw, so they are still there for
        // whoever catches it and prints them.
        throw EPointFormatError(source_, englishProblem(detection.why));
    }
    // Two readings that both fit are not decided here, since a wrong guess would give wrong
    // coordinates without any sign of it. The message names the options that select each.
    if (detection.ambiguous()) {
        std::string readings;
        // Shows the detected format and the first alternative; further ones are not listed. The
        // pointers refer into question.detection and copy nothing.
        for (const PointFileFormat* format : {&*detection.format, &detection.alternatives.front()})
            readings += std::string(readings.empty() ? "" : "; or ") + formatDescription(*format) + " ("
                        + optionsLine(separatorAndMarkOptions(*format)) + ")";
        throw EPointFormatError(source_, "two readings fit: " + readings);
    }
    // Whether bad lines may be skipped comes from the options, as there is nobody to ask once they
    // turn up.
    return PointFormatChoice{*detection.format, options_.statement.skipBadLines, false};
}

// The answer is the option's value, whatever the line holds. The warning is given only when the
// line is taken for the header, because a point is then missing from the result.
bool ConsoleWindow::firstLineIsPoint(std::string_view firstLine)
{
    if (!options_.statement.hints.firstLineIsPoint)
        warnings_.push_back(": warning: line 1 " + inQuotes(firstLine)
                            + " reads as a point but was taken for the header; " + FirstLineIsPointOption
                            + " reads it as a point");
    return options_.statement.hints.firstLineIsPoint;
}

// Each name takes one text with all its lines, and linesText shortens that list in turn. Both the
// names and the lines of a name are thus limited by ListedLines.
std::vector<std::string> duplicateNameTexts(const std::vector<DuplicateName>& duplicates)
{
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < duplicates.size() && i < ListedLines; ++i)
        texts.push_back(": warning: point name " + inQuotes(duplicates[i].name) + " is on " + linesText(duplicates[i].lines));
    if (duplicates.size() > ListedLines)
        texts.push_back(": warning: " + std::to_string(duplicates.size() - ListedLines) + " more names repeat");
    return texts;
}

// Appends to the warnings already kept, so those from choosing the format stay in front of those
// from reading.
void ConsoleWindow::showWarnings(const PointFileWarnings& warnings)
{
    for (std::string& text : warningTexts(warnings))
        warnings_.push_back(std::move(text));
}

// Calls the command directly with this object as its window, so it returns when reading is done,
// and an exception from it passes to the caller.
void ConsoleWindow::runReadSource()
{
    readSource(*this);
}

// Loads and saves of the log are checked too: a whole file each, they fill
// the long stretches between progress reports (the backup, the list saved
// over the point file, the drawing).
void ConsoleWindow::clearLog()
{
    // Checked before clearing, so that a stop leaves the log as it was.
    stopIfRequested();
    lines_.clear();
}

void ConsoleWindow::loadLog(const std::string& fileName)
{
    stopIfRequested();
    lines_.loadFromFile(fileName);
}

void ConsoleWindow::saveLog(const std::string& fileName)
{
    // Checked before the file is opened: a stop found here leaves a file of that name untouched.
    stopIfRequested();
    lines_.saveToFile(fileName);
}

// The stage is remembered because reportProgress is not told it and has to pass it on. On a stop
// neither stage_ nor the listener sees the new stage.
void ConsoleWindow::reportStage(Stage stage)
{
    stopIfRequested();
    stage_ = stage;
    // The listener is optional, and calling an empty std::function would throw
    // std::bad_function_call.
    if (onProgress_)
        onProgress_(stage, 0, 0);
}

void ConsoleWindow::reportProgress(std::int64_t done, std::int64_t total)
{
    // Checked even without a listener, so a silent run can be stopped as well.
    stopIfRequested();
    if (onProgress_)
        onProgress_(stage_, done, total);
}

}  // namespace korvala
