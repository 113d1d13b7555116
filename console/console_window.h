#pragma once

#include "commands/parameter_defaults.h"
#include "commands/window_model.h"
#include "textio/line_list.h"

#include <functional>
#include <string>
#include <vector>

namespace korvala {

// Thrown from the window's steps once a stop was asked for: it unwinds
// through the commands like a failure, so everything they made is cleaned
// up, but it is no error of the file. Not a std::exception, so that nothing
// takes it for one.
struct StopRequested {};

// The window model of the console front end: the same state as the window,
// nothing shown. Messages are kept for the caller to print; stages and
// progress go to a listener. A pending stop request (platform/stop_request.h)
// ends the command at its next stage, progress report, log load or save.
class ConsoleWindow : public WindowModel {
public:
    // `done` and `total` are 0 when a stage begins.
    using ProgressListener = std::function<void(Stage stage, std::int64_t done, std::int64_t total)>;

    // The commands keep their working files in `workingFolder`.
    ConsoleWindow(std::string sourceFileName, std::string workingFolder, ParameterTexts parameterTexts,
                  ProgressListener onProgress = {});

    std::string sourceFileName() const override { return source_; }
    std::string workingFolder() const override { return folder_; }
    void showDrawingFileName(const std::string&) override {}
    std::string parameterText(DrawingParameter parameter) const override;
    void clearLog() override;
    void appendLog(std::string_view line) override { lines_.append(line); }
    void appendLogMessage(std::string_view line) override { lines_.appendOwnText(line); }
    void loadLog(const std::string& fileName) override;
    void saveLog(const std::string& fileName) override;
    const LineList& logLines() const override { return lines_; }
    void setCommandEnabled(Command, bool) override {}
    void showMessage(const std::string& text) override { messages_.push_back(text); }
    void focusSourceFileName() override {}
    void runReadSource() override;
    void endProcess() override {}
    std::optional<PointFormatChoice> choosePointFormat(const PointFormatQuestion&) override { return std::nullopt; }
    bool firstLineIsPoint(std::string_view) override { return false; }
    void showWarnings(const PointFileWarnings&) override {}
    void reportStage(Stage stage) override;
    void reportProgress(std::int64_t done, std::int64_t total) override;

    const std::vector<std::string>& messages() const { return messages_; }

private:
    std::string source_;
    std::string folder_;
    ParameterTexts parameters_;
    ProgressListener onProgress_;
    Stage stage_ = Stage::Reading;
    LineList lines_;
    std::vector<std::string> messages_;
};

}  // namespace korvala
