#pragma once

#include "commands/window_model.h"
#include "console/console_options.h"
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

    // The commands keep their working files in `workingFolder`; the run's
    // options stand for what the user set in the window.
    ConsoleWindow(std::string sourceFileName, std::string workingFolder, RunOptions options,
                  ProgressListener onProgress = {});

    std::string sourceFileName() const override { return source_; }
    std::string workingFolder() const override { return folder_; }
    void showDrawingFileName(const std::string&) override {}
    Settings settings() const override { return options_.settings; }
    void clearLog() override;
    void appendLog(std::string_view line) override { lines_.append(line); }
    void appendLogMessage(std::string_view line) override { lines_.appendOwnText(line); }
    void loadLog(const std::string& fileName) override;
    void saveLog(const std::string& fileName) override;
    const LineList& logLines() const override { return lines_; }
    bool showsLog() const override { return false; }
    void setCommandEnabled(Command, bool) override {}
    void showMessage(const std::string& text) override { messages_.push_back(text); }
    void focusSourceFileName() override {}
    void runReadSource() override;
    void endProcess() override {}
    // The options stand for the user's answers: a file of another shape is
    // read as detected, with what the options state; a choice between two
    // readings is left to them, and without them the file is refused.
    PointFormatStatement statedPointFormat() const override { return options_.statement; }
    std::optional<PointFormatChoice> choosePointFormat(const PointFormatQuestion& question) override;
    bool firstLineIsPoint(std::string_view firstLine) override;
    void showWarnings(const PointFileWarnings& warnings) override;
    void reportStage(Stage stage) override;
    void reportProgress(std::int64_t done, std::int64_t total) override;

    const std::vector<std::string>& messages() const { return messages_; }
    // Warnings for standard error, each a line after "FILE" (": warning:
    // ..." or ":LINE: skipped: ...").
    const std::vector<std::string>& warnings() const { return warnings_; }

private:
    std::string source_;
    std::string folder_;
    RunOptions options_;
    ProgressListener onProgress_;
    Stage stage_ = Stage::Reading;
    LineList lines_;
    std::vector<std::string> messages_;
    std::vector<std::string> warnings_;
};

// "separator semicolon, decimal comma, columns PNEZD, points from line 2".
std::string formatDescription(const PointFileFormat& format);

// Warnings of names more than one point has, up to a limit; and bad lines
// as the console lists them, up to a limit, then how many more:
// each after "FILE" (":LINE: <label>: \"text\" (reason)").
std::vector<std::string> duplicateNameTexts(const std::vector<DuplicateName>& duplicates);
// Names the list's field cuts, up to a limit, and the option that keeps them
// whole, each after "FILE".
std::vector<std::string> cutNameTexts(const NameCuts& cuts);
// Every warning as the console gives it, each after "FILE".
std::vector<std::string> warningTexts(const PointFileWarnings& warnings);
std::vector<std::string> badLineTexts(const std::vector<BadLine>& badLines, std::string_view label, bool withReasons);

}  // namespace korvala
