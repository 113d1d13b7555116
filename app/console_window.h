#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "points/window_model.h"
#include "textio/line_list.h"

namespace korvala {

// The window model of the console front end: the same state as the window,
// nothing shown. Messages are kept for the caller to print.
class ConsoleWindow : public WindowModel {
public:
    // Called with "reading", "normalising" or "writing the drawing" as a
    // command enters that stage.
    using StageListener = std::function<void(const char* stage)>;

    // The commands keep their working files in `workingFolder`.
    ConsoleWindow(std::string sourceFileName, std::string workingFolder, std::array<std::string, 3> parameterTexts,
                  StageListener onStage = {});

    std::string sourceFileName() const override { return source_; }
    std::string workingFolder() const override { return folder_; }
    void showDrawingFileName(const std::string& fileName) override { drawing_ = fileName; }
    std::string parameterText(ParameterField field) const override;
    void clearLog() override { lines_.clear(); }
    void appendLog(std::string_view line) override { lines_.append(line); }
    void appendLogMessage(std::string_view line) override { lines_.appendOwnText(line); }
    void loadLog(const std::string& fileName) override;
    void saveLog(const std::string& fileName) override { lines_.saveToFile(fileName); }
    const LineList& logLines() const override { return lines_; }
    void setButtonEnabled(ButtonId button, bool enabled) override;
    void showMessage(const std::string& text) override { messages_.push_back(text); }
    void focusSourceFileName() override {}
    void clickButton1() override;
    void endProcess() override {}

    const std::string& drawingFileName() const { return drawing_; }
    const std::vector<std::string>& messages() const { return messages_; }
    bool isEnabled(ButtonId button) const { return enabled_[static_cast<int>(button)]; }

private:
    std::string source_;
    std::string folder_;
    std::array<std::string, 3> parameters_;
    StageListener onStage_;
    std::string drawing_;
    LineList lines_;
    std::vector<std::string> messages_;
    std::array<bool, 5> enabled_{false, false, false, true, true};
    bool drawingStageShown_ = false;
};

}  // namespace korvala
