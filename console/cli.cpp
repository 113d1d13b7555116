#include "console/cli.h"

#include "commands/commands.h"
#include "commands/front_end_texts.h"
#include "commands/parameter_defaults.h"
#include "console/console_window.h"
#include "korvala_version.h"
#include "platform/files.h"
#include "platform/folder_lock.h"
#include "platform/stop_request.h"
#include "points/normalisation.h"
#include "textio/errors.h"
#include "textio/file_ops.h"
#include "textio/line_list.h"
#include "textio/separators.h"
#include "textio/windows1251.h"

#include <cctype>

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
    "  --help                 show this help and exit\n"
    "  --version              show the version and exit\n"
    "\n"
    "Output: one line per converted file, \"FILE: N points -> FILE.dxf\".\n"
    "Errors go to standard error as \"FILE: message\" or \"FILE:LINE: message: \\\"line\\\"\".\n"
    "\n"
    "Ctrl-C, SIGTERM or SIGHUP stop the run at its next step, which cleans up as\n"
    "after a failure: FILE is as it was or the complete list, and the files after\n"
    "it are not started. The working folders of runs killed outright are removed\n"
    "by the next run beside them.\n"
    "\n"
    "Exit status: 0 all files converted, 1 a file failed, 2 usage error,\n"
    "128 + the signal's number when interrupted (130 for Ctrl-C).\n";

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

Outcome convert(const std::string& file, const ParameterTexts& fields, std::ostream& out, std::ostream& err,
                bool showProgress)
{
    bool progressShown = false;
    ConsoleWindow::ProgressListener onProgress;
    // Worth a line only for large files; the source's size tells before its
    // lines are counted.
    if (showProgress && isLargeFile(file)) {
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
    try {
        // Working files of their own for every file: a point file named like
        // one of them converts like any other, and runs side by side in one
        // folder never meet. Beside the point file, where its backup and
        // drawing go anyway: a folder that takes those takes the working
        // files too. What runs killed there outright left goes first.
        platform::removeAbandonedFolders(platform::folderOf(file), PrivateFolderPrefix);
        const PrivateFolder folder(platform::folderOf(file));
        ConsoleWindow window(file, folder.path(), fields, onProgress);
        sourceNameChanged(window);
        const CommandResult normalised = normalise(window);
        if (!normalised.done()) {
            endProgress();
            for (const auto& message : window.messages())
                err << file << ": " << messageWithFinalPoint(message) << '\n';
            return Outcome::Failed;
        }
        const CommandResult exported = exportDrawing(window);
        endProgress();
        out << file << ": " << normalised.pointCount << " points -> " << exported.drawing << '\n';
        return Outcome::Converted;
    } catch (const StopRequested&) {
        endProgress();
        err << file << ": interrupted\n";
        return Outcome::Stopped;
    } catch (const EPointInputError& e) {
        endProgress();
        std::size_t lineNumber = 0;
        std::string text;
        if (findPointLine(file, e.pointNumber(), lineNumber, text))
            err << file << ':' << lineNumber << ": " << e.message() << ": \"" << text << "\"\n";
        else
            err << file << ": " << messageWithFinalPoint(e.message()) << '\n';
    } catch (const Exception& e) {
        endProgress();
        err << file << ": " << messageWithFinalPoint(e.message()) << '\n';
    } catch (const std::exception& e) {
        endProgress();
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
    ParameterTexts fields = defaultParameterTexts();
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
        const Outcome outcome = convert(file, fields, out, err, showProgress);
        if (outcome == Outcome::Stopped)
            return interruptedStatus(platform::stopRequest());
        allConverted = outcome == Outcome::Converted && allConverted;
    }
    return status(allConverted ? ExitCode::Converted : ExitCode::Failed);
}

}  // namespace korvala
