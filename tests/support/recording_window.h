#pragma once

#include "commands/commands.h"
#include "commands/window_model.h"
#include "textio/line_list.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvala::testing {

// A window model that keeps the state the commands share and records every
// operation, in order, as one line of text ("message: ...", "save: ...").
class RecordingWindow : public WindowModel {
public:
    std::string sourceName;
    std::string folder;  // empty: the current directory
    std::string drawingName;
    std::array<std::string, 3> parameters{"00.98", "00.98", "00.30"};
    std::array<bool, 5> enabled{false, false, false, true, true};
    LineList lines;
    std::vector<std::string> events;
    // Stages and progress apart from the events: they say nothing the
    // user sees in the window.
    std::vector<Stage> stages;
    std::vector<std::pair<std::int64_t, std::int64_t>> progress;
    bool ended = false;

    std::string sourceFileName() const override { return sourceName; }
    std::string workingFolder() const override { return folder; }
    void showDrawingFileName(const std::string& fileName) override
    {
        drawingName = fileName;
        events.push_back("drawing: " + fileName);
    }
    std::string parameterText(ParameterField field) const override { return parameters[static_cast<int>(field)]; }
    void clearLog() override
    {
        lines.clear();
        events.push_back("clear");
    }
    void appendLog(std::string_view line) override
    {
        lines.append(line);
        events.push_back("append: " + std::string(line));
    }
    void appendLogMessage(std::string_view line) override
    {
        lines.appendOwnText(line);
        events.push_back("append: " + std::string(line));
    }
    void loadLog(const std::string& fileName) override
    {
        events.push_back("load: " + fileName);
        lines.loadFromFile(fileName);
    }
    void saveLog(const std::string& fileName) override
    {
        events.push_back("save: " + fileName);
        lines.saveToFile(fileName);
    }
    const LineList& logLines() const override { return lines; }
    void setButtonEnabled(ButtonId button, bool on) override
    {
        enabled[static_cast<int>(button)] = on;
        events.push_back("Button" + std::to_string(static_cast<int>(button) + 1) + (on ? ": on" : ": off"));
    }
    void showMessage(const std::string& text) override { events.push_back("message: " + text); }
    void focusSourceFileName() override { events.push_back("focus"); }
    void clickButton1() override { Button1Click(*this); }
    void endProcess() override
    {
        ended = true;
        events.push_back("end");
    }
    void reportStage(Stage stage) override { stages.push_back(stage); }
    void reportProgress(std::int64_t done, std::int64_t total) override { progress.emplace_back(done, total); }

    // The log lines as a vector, for comparisons.
    std::vector<std::string> logText() const
    {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < lines.size(); ++i)
            out.emplace_back(lines.line(i));
        return out;
    }
    // Only the events that start with `prefix`.
    std::vector<std::string> eventsStartingWith(std::string_view prefix) const
    {
        std::vector<std::string> out;
        for (const auto& e : events)
            if (e.rfind(prefix, 0) == 0)
                out.push_back(e);
        return out;
    }
    bool isEnabled(ButtonId b) const { return enabled[static_cast<int>(b)]; }
};

}  // namespace korvala::testing
