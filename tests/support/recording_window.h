#pragma once

#include "commands/commands.h"
#include "commands/settings.h"
#include "commands/window_model.h"
#include "textio/line_list.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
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
    Settings settingsValue;
    // False: a front end without a log, as the console.
    bool showsLogValue = true;
    std::array<bool, 5> enabled{false, false, false, true, true};
    LineList lines;
    std::vector<std::string> events;
    // Stages and progress apart from the events: they say nothing the
    // user sees in the window.
    std::vector<Stage> stages;
    std::vector<std::pair<std::int64_t, std::int64_t>> progress;
    // Events, stages ("stage: normalising") and progress ("progress:
    // 10/20") in the one order they came in, so a stage reported after its
    // work shows.
    std::vector<std::string> timeline;
    bool ended = false;
    // What the user states and answers about the point file's format.
    PointFormatStatement statement;
    // The answer to a format question: a function of the question. Unset,
    // the window reads every file as ever, as it always did, and is never
    // asked. Every question is kept.
    std::function<std::optional<PointFormatChoice>(const PointFormatQuestion&)> formatAnswer;
    std::vector<PointFormatQuestion> formatQuestions;
    bool firstLineAnswer = false;
    std::vector<PointFileWarnings> warnings;

    std::string sourceFileName() const override { return sourceName; }
    std::string workingFolder() const override { return folder; }
    void showDrawingFileName(const std::string& fileName) override
    {
        drawingName = fileName;
        record("drawing: " + fileName);
    }
    Settings settings() const override { return settingsValue; }
    void clearLog() override
    {
        lines.clear();
        record("clear");
    }
    void appendLog(std::string_view line) override
    {
        lines.append(line);
        record("append: " + std::string(line));
    }
    void appendLogMessage(std::string_view line) override
    {
        lines.appendOwnText(line);
        record("append: " + std::string(line));
    }
    void loadLog(const std::string& fileName) override
    {
        record("load: " + fileName);
        lines.loadFromFile(fileName);
    }
    void saveLog(const std::string& fileName) override
    {
        record("save: " + fileName);
        lines.saveToFile(fileName);
    }
    const LineList& logLines() const override { return lines; }
    bool showsLog() const override { return showsLogValue; }
    void setCommandEnabled(Command command, bool on) override
    {
        static constexpr const char* Names[] = {"read", "normalise", "export", "sample", "exit"};
        enabled[static_cast<int>(command)] = on;
        record(std::string(Names[static_cast<int>(command)]) + (on ? ": on" : ": off"));
    }
    void showMessage(const std::string& text) override { record("message: " + text); }
    void focusSourceFileName() override { record("focus"); }
    void runReadSource() override { readSource(*this); }
    void endProcess() override
    {
        ended = true;
        record("end");
    }
    PointFormatStatement statedPointFormat() const override { return statement; }
    bool readsOtherShapes() const override { return static_cast<bool>(formatAnswer); }
    std::optional<PointFormatChoice> choosePointFormat(const PointFormatQuestion& question) override
    {
        record(question.reason == FormatQuestionReason::OtherShape ? "format: other shape" : "format: doubtful as ever");
        formatQuestions.push_back(question);
        formatQuestions.back().lines = nullptr;  // not kept beyond the command
        return formatAnswer(question);
    }
    bool firstLineIsPoint(std::string_view firstLine) override
    {
        record("first line: " + std::string(firstLine));
        return firstLineAnswer;
    }
    void showWarnings(const PointFileWarnings& shown) override
    {
        record("warnings");
        warnings.push_back(shown);
    }
    void reportStage(Stage stage) override
    {
        static constexpr const char* Names[] = {"reading", "normalising", "writing the drawing"};
        stages.push_back(stage);
        timeline.push_back(std::string("stage: ") + Names[static_cast<int>(stage)]);
    }
    void reportProgress(std::int64_t done, std::int64_t total) override
    {
        progress.emplace_back(done, total);
        timeline.push_back("progress: " + std::to_string(done) + "/" + std::to_string(total));
    }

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
    bool isEnabled(Command command) const { return enabled[static_cast<int>(command)]; }

private:
    void record(std::string event)
    {
        timeline.push_back(event);
        events.push_back(std::move(event));
    }
};

}  // namespace korvala::testing
