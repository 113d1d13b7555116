#pragma once

#include "textio/line_list.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace korvala {

// What the user can start; a front end offers each while it is enabled.
enum class Command { ReadSource, Normalise, ExportDrawing, WriteSample, Exit };
// The drawing's three parameters, as the user types them.
enum class DrawingParameter { NameHeight, ElevationHeight, MarkerRadius };
// The long stretches of the commands, as a front end may show them.
enum class Stage { Reading, Normalising, WritingDrawing };

// What the commands may do with the main window. The Qt window, the console
// front end and the tests' recording fake each implement it, so every command
// runs the same way behind all of them.
class WindowModel {
public:
    virtual ~WindowModel() = default;

    // The point file the user chose, as typed, possibly empty (bytes of the
    // file name).
    virtual std::string sourceFileName() const = 0;
    // Folder of the working and intermediate files (file_names); empty for
    // the current directory, as the window has it.
    virtual std::string workingFolder() const = 0;
    // Shows the name of the drawing being written.
    virtual void showDrawingFileName(const std::string& fileName) = 0;
    // The five characters the user typed for a parameter, a blank for an
    // unfilled position.
    virtual std::string parameterText(DrawingParameter parameter) const = 0;

    // The log: the lines the user sees of the files the commands work on.
    virtual void clearLog() = 0;
    // A line of the file text the log shows (a point file's lines are
    // Windows-1251 or UTF-8, judged for the text as a whole).
    virtual void appendLog(std::string_view line) = 0;
    // A line in the program's own words (UTF-8), shown as such whatever the
    // text around it.
    virtual void appendLogMessage(std::string_view line) = 0;
    virtual void loadLog(const std::string& fileName) = 0;
    virtual void saveLog(const std::string& fileName) = 0;
    // Read access, e.g. to the encoding the last load found.
    virtual const LineList& logLines() const = 0;

    virtual void setCommandEnabled(Command command, bool enabled) = 0;
    // Modal; returns when the user has dismissed it.
    virtual void showMessage(const std::string& text) = 0;
    // Puts the user back at the choice of the point file.
    virtual void focusSourceFileName() = 0;
    // Reads the source at once, as the user's command would, whether or not
    // it is enabled; errors propagate.
    virtual void runReadSource() = 0;
    // Ends the process at once with exit code 0; no close event runs.
    virtual void endProcess() = 0;

    // A command enters a stage; then, now and then, how far it is in it.
    virtual void reportStage(Stage stage) = 0;
    virtual void reportProgress(std::int64_t done, std::int64_t total) = 0;
};

}  // namespace korvala
