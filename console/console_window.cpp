#include "console/console_window.h"

#include "commands/commands.h"
#include "commands/point_file_shape.h"
#include "console/console_options.h"
#include "platform/stop_request.h"
#include "points/english_reasons.h"

namespace korvala {

namespace {

void stopIfRequested()
{
    if (platform::stopRequest() != 0)
        throw StopRequested{};
}

}  // namespace

ConsoleWindow::ConsoleWindow(std::string sourceFileName, std::string workingFolder, ParameterTexts parameterTexts,
                             ProgressListener onProgress, PointFormatStatement statement)
    : source_(std::move(sourceFileName)),
      folder_(std::move(workingFolder)),
      parameters_(std::move(parameterTexts)),
      onProgress_(std::move(onProgress)),
      statement_(std::move(statement))
{
}

namespace {

// Up to this many bad or skipped lines are listed; the rest are counted.
constexpr std::size_t ListedLines = 50;

}  // namespace

std::string formatDescription(const PointFileFormat& format)
{
    if (format.kind == PointFileKind::LeicaGsi)
        return "Leica GSI";
    return "separator " + std::string(separatorName(format.separator)) + ", decimal "
           + (format.decimalMark == DecimalMark::Comma ? "comma" : "point") + ", columns "
           + columnOrderText(format.columns) + ", points from line " + std::to_string(format.firstDataLine + 1);
}

std::vector<std::string> badLineTexts(const std::vector<BadLine>& badLines, std::string_view label, bool withReasons)
{
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < badLines.size() && i < ListedLines; ++i) {
        const BadLine& bad = badLines[i];
        std::string text = ":" + std::to_string(bad.line + 1) + ": " + std::string(label) + ": \"" + bad.text + "\"";
        if (withReasons)
            text += " (" + englishReason(bad) + ")";
        texts.push_back(std::move(text));
    }
    if (badLines.size() > ListedLines)
        texts.push_back(": " + std::to_string(badLines.size() - ListedLines) + " more lines");
    return texts;
}

std::optional<PointFormatChoice> ConsoleWindow::choosePointFormat(const PointFormatQuestion& question)
{
    const FormatDetection& detection = question.detection;
    if (question.reason == FormatQuestionReason::HeaderNamesOtherOrder) {
        const std::string order = columnOrderText(detection.format->columns);
        warnings_.push_back(": warning: the header \"" + std::string((*question.lines)[0]) + "\" names the columns "
                            + order + ", the file was read as name X Y Z; " + OrderOption + " " + order
                            + " reads it by its header");
        return std::nullopt;
    }
    if (!detection.format)
        throw EPointFormatError(source_, englishProblem(detection.why));
    if (detection.ambiguous()) {
        std::string readings;
        for (const PointFileFormat* format : {&*detection.format, &detection.alternatives.front()})
            readings += std::string(readings.empty() ? "" : "; or ") + formatDescription(*format) + " ("
                        + optionsLine(separatorAndMarkOptions(*format)) + ")";
        throw EPointFormatError(source_, "two readings fit: " + readings);
    }
    return PointFormatChoice{*detection.format, statement_.skipBadLines};
}

bool ConsoleWindow::firstLineIsPoint(std::string_view firstLine)
{
    if (!statement_.hints.firstLineIsPoint)
        warnings_.push_back(": warning: line 1 \"" + std::string(firstLine)
                            + "\" reads as a point but was taken for the header; " + FirstLineIsPointOption
                            + " reads it as a point");
    return statement_.hints.firstLineIsPoint;
}

std::vector<std::string> duplicateNameTexts(const std::vector<DuplicateName>& duplicates)
{
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < duplicates.size() && i < ListedLines; ++i) {
        std::string lines;
        for (const std::size_t line : duplicates[i].lines)
            lines += (lines.empty() ? "" : ", ") + std::to_string(line + 1);
        texts.push_back(": warning: point name \"" + duplicates[i].name + "\" is on lines " + lines);
    }
    if (duplicates.size() > ListedLines)
        texts.push_back(": warning: " + std::to_string(duplicates.size() - ListedLines) + " more names repeat");
    return texts;
}

void ConsoleWindow::showWarnings(const PointFileWarnings& warnings)
{
    for (std::string& text : duplicateNameTexts(warnings.duplicateNames))
        warnings_.push_back(std::move(text));
    for (std::string& text : badLineTexts(warnings.skippedLines, "skipped", true))
        warnings_.push_back(std::move(text));
}

std::string ConsoleWindow::parameterText(DrawingParameter parameter) const
{
    return parameters_[static_cast<int>(parameter)];
}

void ConsoleWindow::runReadSource()
{
    readSource(*this);
}

// Loads and saves of the log are checked too: a whole file each, they fill
// the long stretches between progress reports (the backup, the list saved
// over the point file, the drawing).
void ConsoleWindow::clearLog()
{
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
    stopIfRequested();
    lines_.saveToFile(fileName);
}

void ConsoleWindow::reportStage(Stage stage)
{
    stopIfRequested();
    stage_ = stage;
    if (onProgress_)
        onProgress_(stage, 0, 0);
}

void ConsoleWindow::reportProgress(std::int64_t done, std::int64_t total)
{
    stopIfRequested();
    if (onProgress_)
        onProgress_(stage_, done, total);
}

}  // namespace korvala
