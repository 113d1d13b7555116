#pragma once

#include "commands/settings.h"
#include "reading/point_format_choice.h"
#include "textio/line_list.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvala {

// Where the normalisation left the working list, and what it read the point
// file's text as, so that the export reads the list's names alike (a list's
// few names tell a code page less surely than the whole file did).
struct WorkingList {
    std::string file;
    TextCode text;
};

// What the user can start; a front end offers each while it is enabled.
enum class Command { ReadSource, Normalise, ExportDrawing, WriteSample, Exit };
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
    // What the user set for the list and the drawing, as it stands; a
    // command asks once.
    virtual Settings settings() const = 0;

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
    // Whether the user sees the log. A front end that shows none has the
    // drawing written straight to its file instead of through the log.
    virtual bool showsLog() const { return true; }
    // The working list, as the normalisation left it. None before one.
    std::optional<WorkingList> workingList;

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

    // How the point file is read, where it is no file of the shape the
    // program has always read.
    // What the user stated before the command (the console's options);
    // nothing, unless a front end takes such statements.
    virtual PointFormatStatement statedPointFormat() const { return {}; }
    // Whether the front end reads files of other shapes at all; one that
    // does not reads every file as ever, and is never asked.
    virtual bool readsOtherShapes() const { return true; }
    // Asked before anything is written. Nothing: the user cancelled; for
    // DoubtfulAsEver, the file is then read as ever.
    virtual std::optional<PointFormatChoice> choosePointFormat(const PointFormatQuestion& question) = 0;
    // The first line (UTF-8) reads as a point, yet is the header as ever
    // unless the user says it is a point: true.
    virtual bool firstLineIsPoint(std::string_view firstLine) = 0;
    // After the normalisation: what the user should know of the points,
    // which stops nothing.
    virtual void showWarnings(const PointFileWarnings& warnings) = 0;

    // A command enters a stage; then, now and then, how far it is in it.
    virtual void reportStage(Stage stage) = 0;
    virtual void reportProgress(std::int64_t done, std::int64_t total) = 0;
};

}  // namespace korvala
