#include "console/cli.h"

#include "commands/commands.h"
#include "commands/front_end_texts.h"
#include "commands/parameter_defaults.h"
#include "commands/point_file_check.h"
#include "console/console_window.h"
#include "korvala_version.h"
#include "platform/files.h"
#include "platform/folder_lock.h"
#include "platform/stop_request.h"
#include "points/normalisation.h"
#include "textio/errors.h"
#include "textio/file_ops.h"
#include "textio/line_list.h"
#include "textio/number_format.h"
#include "textio/separators.h"
#include "textio/windows1251.h"

#include <cctype>
#include <optional>

namespace korvala {
namespace {

constexpr const char* UsageStart =
    "Usage: korvala-cli [OPTION]... FILE...\n"
    "Turn point files (a header line, then \"PointName X Y Z\" per line) into DXF drawings,\n"
    "as the window does with \"Упорядочить\" and \"Сохранить в *.dxf\": for each FILE a backup\n"
    "FILE.bak, the normalised list saved over FILE, and the drawing FILE.dxf beside it.\n"
    "The working files go into a private folder beside FILE, removed afterwards, so\n"
    "several runs may work in one folder at once.\n"
    "\n"
    "Options (values from 0 to 99.99, at most two decimals):\n";
constexpr const char* UsageEnd =
    "\n"
    "A point file of another shape (other separators, decimal commas, a code column,\n"
    "no header, a preamble) is read as detected; these options say what the file\n"
    "cannot (axes are never swapped unless --order says so):\n"
    "  --order ORDER          the columns, a letter each: P name, N northing (X),\n"
    "                         E easting (Y), Z elevation, D code, - ignored\n"
    "  --separator SEP        space, tab, semicolon, comma or pipe\n"
    "  --decimal-comma        numbers have a decimal comma\n"
    "  --decimal-point        numbers have a decimal point\n"
    "  --first-line-is-point  the first line is a point, not a header\n"
    "  --format gsi           the file is Leica GSI (GSI-8 or GSI-16), as found anyway\n"
    "  --skip-bad-lines       leave out lines that are no points (they are listed);\n"
    "                         without it a file with bad lines is not converted\n"
    "  --check                only read each file and report what was found;\n"
    "                         nothing is written\n"
    "\n"
    "  --help                 show this help and exit\n"
    "  --version              show the version and exit\n"
    "\n"
    "Output: one line per converted file, \"FILE: N points -> FILE.dxf\".\n"
    "Errors go to standard error as \"FILE: message\" or \"FILE:LINE: message: \\\"line\\\"\",\n"
    "every bad line of a file; warnings as \"FILE: warning: ...\" (they stop nothing).\n"
    "\n"
    "Ctrl-C, SIGTERM or SIGHUP stop the run at its next step, which cleans up as\n"
    "after a failure: FILE is as it was or the complete list, and the files after\n"
    "it are not started. The working folders of runs killed outright are removed\n"
    "by the next run beside them.\n"
    "\n"
    "Exit status: 0 all files converted (with --check: would convert), 1 a file\n"
    "failed, 2 usage error, 128 + the signal's number when interrupted (130 for\n"
    "Ctrl-C).\n";

struct Option {
    const char* name;
    DrawingParameter parameter;
    const char* help;
};
constexpr Option Options[] = {
    {"--name-height", DrawingParameter::NameHeight, "  --name-height H        height of the point name texts"},
    {"--elevation-height", DrawingParameter::ElevationHeight, "  --elevation-height H   height of the elevation texts"},
    {"--marker-radius", DrawingParameter::MarkerRadius, "  --marker-radius R      radius of the point marker circle"},
};

// "00.98" as a user writes it: "0.98".
std::string_view shortParameterText(std::string_view fieldText)
{
    return fieldText.size() > 4 && fieldText[0] == '0' ? fieldText.substr(1) : fieldText;
}

std::string usage()
{
    std::string text = UsageStart;
    for (const Option& o : Options)
        text += std::string(o.help) + " (default " + std::string(shortParameterText(defaultParameterText(o.parameter)))
                + ")\n";
    return text + UsageEnd;
}

// More than 100,000 points, judged by size before the lines are counted: a
// point line of a survey list rarely takes fewer than 20 bytes.
bool isLargeFile(const std::string& file)
{
    return fileSizeOf(file) > 100000 * 20;
}

// Line number (1-based) and text (UTF-8) of the `pointNumber`-th point line
// of the source: the header and blank lines are not point lines.
bool findPointLine(const std::string& source, std::int64_t pointNumber, std::size_t& lineNumber, std::string& text)
{
    LineList lines;
    try {
        lines.loadFromFile(source);
    } catch (const Exception&) {
        return false;
    }
    std::int64_t seen = 0;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (stripSeparators(lines.line(i)).empty())
            continue;
        if (++seen == pointNumber) {
            lineNumber = i + 1;
            // The terminal takes UTF-8 (so does the Windows console, set up
            // for it): a Windows-1251 file's line would print as garbage.
            text = lines.textIsWindows1251() ? windows1251ToUtf8(lines.line(i)) : std::string(lines.line(i));
            return true;
        }
    }
    return false;
}

constexpr const char* PrivateFolderPrefix = ".korvala-";

// A folder of the run's own for the working files, removed with all in it.
// Its lock tells other runs that it is in use; should the run be killed
// outright, the next run beside it takes the lock and removes the folder.
class PrivateFolder {
public:
    explicit PrivateFolder(const std::string& parent) : path_(makePrivateFolder(parent, PrivateFolderPrefix))
    {
        if (const platform::SystemError error = lock_.hold(path_)) {
            platform::removeFolderTree(path_);
            throwInOutError(error, path_ + "/" + platform::FolderLock::FileName);
        }
    }
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
    ~PrivateFolder()
    {
        // Windows erases no file that is open.
        lock_.release();
        platform::removeFolderTree(path_);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    platform::FolderLock lock_;
};

const char* stageName(Stage stage)
{
    switch (stage) {
    case Stage::Reading: return "reading";
    case Stage::Normalising: return "normalising";
    case Stage::WritingDrawing: return "writing the drawing";
    }
    return "";
}

enum class Outcome { Converted, Failed, Stopped };

// "--name VALUE" or "--name=VALUE"; `i` moves past the value. A missing
// value gives an empty one.
bool takesValue(const std::vector<std::string>& args, std::size_t& i, const std::string& name, std::string& value)
{
    const std::string& arg = args[i];
    if (arg.rfind(name + "=", 0) == 0) {
        value = arg.substr(name.size() + 1);
        return true;
    }
    if (arg != name)
        return false;
    value = i + 1 < args.size() ? args[++i] : std::string();
    return true;
}

// The user's choices for every file of the run.
struct RunOptions {
    ParameterTexts fields = defaultParameterTexts();
    PointFormatStatement statement;
    bool check = false;
    bool showProgress = false;
};

void printWarnings(const std::string& file, const ConsoleWindow* window, std::ostream& err)
{
    if (window)
        for (const std::string& warning : window->warnings())
            err << file << warning << '\n';
}

// The bad lines of a file the program has always read are told as they
// always were; those of a file of another shape with why.
void printBadLines(const std::string& file, const EPointInputError& e, std::ostream& err)
{
    const bool otherShape = e.pointNumber() == 0;
    for (const std::string& text : badLineTexts(e.badLines(), e.message(), otherShape))
        err << file << text << '\n';
    if (otherShape)
        err << file << ": not converted; --skip-bad-lines leaves the bad lines out\n";
}

Outcome convert(const std::string& file, const RunOptions& options, std::ostream& out, std::ostream& err)
{
    bool progressShown = false;
    ConsoleWindow::ProgressListener onProgress;
    // Worth a line only for large files; the source's size tells before its
    // lines are counted.
    if (options.showProgress && isLargeFile(file)) {
        onProgress = [&](Stage stage, std::int64_t done, std::int64_t total) {
            progressShown = true;
            err << "\r\x1b[K" << file << ": " << stageName(stage);
            if (total > 0)
                err << ' ' << done * 100 / total << '%';
            err << "..." << std::flush;
        };
    }
    const auto endProgress = [&] {
        if (progressShown)
            err << "\r\x1b[K" << std::flush;
    };
    std::optional<ConsoleWindow> window;
    try {
        // Working files of their own for every file: a point file named like
        // one of them converts like any other, and runs side by side in one
        // folder never meet. Beside the point file, where its backup and
        // drawing go anyway: a folder that takes those takes the working
        // files too. What runs killed there outright left goes first.
        platform::removeAbandonedFolders(platform::folderOf(file), PrivateFolderPrefix);
        const PrivateFolder folder(platform::folderOf(file));
        window.emplace(file, folder.path(), options.fields, onProgress, options.statement);
        sourceNameChanged(*window);
        const CommandResult normalised = normalise(*window);
        if (!normalised.done()) {
            endProgress();
            printWarnings(file, &*window, err);
            for (const auto& message : window->messages())
                err << file << ": " << messageWithFinalPoint(message) << '\n';
            return Outcome::Failed;
        }
        const CommandResult exported = exportDrawing(*window);
        endProgress();
        printWarnings(file, &*window, err);
        out << file << ": " << normalised.pointCount << " points -> " << exported.drawing << '\n';
        return Outcome::Converted;
    } catch (const StopRequested&) {
        endProgress();
        err << file << ": interrupted\n";
        return Outcome::Stopped;
    } catch (const EPointInputError& e) {
        endProgress();
        printWarnings(file, window ? &*window : nullptr, err);
        std::size_t lineNumber = 0;
        std::string text;
        if (!e.badLines().empty())
            printBadLines(file, e, err);
        else if (findPointLine(file, e.pointNumber(), lineNumber, text))
            err << file << ':' << lineNumber << ": " << e.message() << ": \"" << text << "\"\n";
        else
            err << file << ": " << messageWithFinalPoint(e.message()) << '\n';
    } catch (const Exception& e) {
        endProgress();
        printWarnings(file, window ? &*window : nullptr, err);
        err << file << ": " << messageWithFinalPoint(e.message()) << '\n';
    } catch (const std::exception& e) {
        endProgress();
        printWarnings(file, window ? &*window : nullptr, err);
        err << file << ": " << messageWithFinalPoint(e.what()) << '\n';
    }
    return Outcome::Failed;
}

std::string rangeText(const char* axis, const ValueRange& range)
{
    return std::string(axis) + " " + formatNumber(range.low, 0, 3) + " to " + formatNumber(range.high, 0, 3);
}

std::string countText(std::size_t count, const char* what)
{
    return std::to_string(count) + " " + what + (count == 1 ? "" : "s");
}

// --check: how the file would be read and what it holds; nothing written.
Outcome check(const std::string& file, const RunOptions& options, std::ostream& out, std::ostream& err)
{
    std::optional<ConsoleWindow> window;
    try {
        window.emplace(file, std::string(), options.fields, ConsoleWindow::ProgressListener{}, options.statement);
        const PointFileCheck found = checkPointFile(*window);
        printWarnings(file, &*window, err);
        if (found.way == ReadingPlan::Way::ByFormat)
            out << file << ": " << formatDescription(found.format) << '\n';
        else
            out << file << ": read as ever: " << (found.firstLineIsPoint ? "" : "a header line, then ")
                << "name X Y Z\n";
        out << file << ": " << countText(static_cast<std::size_t>(found.points), "point") << ", "
            << countText(found.preambleLines, "preamble line") << ", " << countText(found.commentLines, "comment line")
            << ", " << countText(found.blankLines, "blank line") << ", "
            << countText(found.badLines.size(), "bad line");
        if (found.otherLines > 0)
            out << ", " << countText(found.otherLines, "line") << " without coordinates";
        out << '\n';
        if (found.points > 0)
            out << file << ": " << rangeText("X", found.x) << ", " << rangeText("Y", found.y) << ", "
                << rangeText("Z", found.z) << '\n';
        for (const std::string& text : duplicateNameTexts(found.duplicateNames))
            err << file << text << '\n';
        for (const std::string& text :
             badLineTexts(found.badLines, found.skipBadLines ? "would skip" : "bad line", true))
            out << file << text << '\n';
        if (found.wouldConvert()) {
            out << file << ": would convert\n";
            return Outcome::Converted;
        }
        out << file << ": would not convert; --skip-bad-lines leaves the bad lines out\n";
    } catch (const StopRequested&) {
        err << file << ": interrupted\n";
        return Outcome::Stopped;
    } catch (const Exception& e) {
        printWarnings(file, window ? &*window : nullptr, err);
        err << file << ": " << messageWithFinalPoint(e.message()) << '\n';
    } catch (const std::exception& e) {
        err << file << ": " << messageWithFinalPoint(e.what()) << '\n';
    }
    return Outcome::Failed;
}

}  // namespace

std::string parameterFieldText(const std::string& value)
{
    std::size_t point = value.find('.');
    const std::string whole = value.substr(0, point);
    const std::string decimals = point == std::string::npos ? "" : value.substr(point + 1);
    const auto digitsOnly = [](const std::string& s) {
        for (const char c : s)
            if (!std::isdigit(static_cast<unsigned char>(c)))
                return false;
        return true;
    };
    if (whole.size() > 2 || decimals.size() > 2 || (whole.empty() && decimals.empty()) || !digitsOnly(whole)
        || !digitsOnly(decimals))
        return {};
    return std::string(2 - whole.size(), '0') + whole + "." + decimals + std::string(2 - decimals.size(), '0');
}

int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool showProgress)
{
    RunOptions options;
    options.showProgress = showProgress;
    ParameterTexts& fields = options.fields;
    PointFormatStatement& statement = options.statement;
    std::vector<std::string> files;
    const auto usageError = [&](const std::string& text) {
        err << "korvala-cli: " << text << "\nTry 'korvala-cli --help'.\n";
        return status(ExitCode::Usage);
    };
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            files.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "--help") {
            out << usage();
            return status(ExitCode::Converted);
        }
        if (arg == "--version") {
            out << version::Caption << '\n';
            return status(ExitCode::Converted);
        }
        // The point file's format.
        if (arg == "--check") {
            options.check = true;
            continue;
        }
        if (arg == "--decimal-comma" || arg == "--decimal-point") {
            const DecimalMark mark = arg == "--decimal-comma" ? DecimalMark::Comma : DecimalMark::Point;
            if (statement.hints.decimalMark && *statement.hints.decimalMark != mark)
                return usageError("--decimal-comma and --decimal-point exclude each other");
            statement.hints.decimalMark = mark;
            continue;
        }
        if (arg == "--first-line-is-point") {
            statement.hints.firstLineIsPoint = true;
            continue;
        }
        if (arg == "--skip-bad-lines") {
            statement.skipBadLines = true;
            continue;
        }
        std::string formatValue;
        if (takesValue(args, i, "--order", formatValue)) {
            std::optional<std::vector<ColumnRole>> columns = parseColumnOrder(formatValue);
            if (!columns)
                return usageError("--order: '" + formatValue
                                  + "' is no column order: letters P N E Z D and -, each of N, E, Z once");
            statement.hints.columns = std::move(columns);
            continue;
        }
        if (takesValue(args, i, "--format", formatValue)) {
            if (formatValue != "gsi")
                return usageError("--format: '" + formatValue + "' is no format this program names; gsi is");
            statement.hints.gsi = true;
            continue;
        }
        if (takesValue(args, i, "--separator", formatValue)) {
            const std::optional<FieldSeparator> separator = separatorNamed(formatValue);
            if (!separator)
                return usageError("--separator: '" + formatValue + "' is none of space, tab, semicolon, comma, pipe");
            statement.hints.separator = separator;
            continue;
        }
        const Option* option = nullptr;
        std::string value;
        bool hasValue = false;
        for (const Option& o : Options) {
            const std::string name = o.name;
            if (arg == name) {
                option = &o;
            } else if (arg.rfind(name + "=", 0) == 0) {
                option = &o;
                value = arg.substr(name.size() + 1);
                hasValue = true;
            }
        }
        if (!option)
            return usageError("unknown option '" + arg + "'");
        if (!hasValue) {
            if (i + 1 == args.size())
                return usageError(std::string(option->name) + " needs a value");
            value = args[++i];
        }
        const std::string text = parameterFieldText(value);
        if (text.empty())
            return usageError(std::string(option->name) + ": '" + value
                              + "' is not a number from 0 to 99.99 with at most two decimals");
        fields[static_cast<std::size_t>(option->parameter)] = text;
    }
    if (files.empty())
        return usageError("no point file given");

    bool allConverted = true;
    for (const auto& file : files) {
        // A stop that came between two files, or before the first.
        if (const int signal = platform::stopRequest()) {
            err << "korvala-cli: interrupted\n";
            return interruptedStatus(signal);
        }
        const Outcome outcome = options.check ? check(file, options, out, err) : convert(file, options, out, err);
        if (outcome == Outcome::Stopped)
            return interruptedStatus(platform::stopRequest());
        allConverted = outcome == Outcome::Converted && allConverted;
    }
    return status(allConverted ? ExitCode::Converted : ExitCode::Failed);
}

}  // namespace korvala
