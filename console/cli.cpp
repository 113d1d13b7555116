#include "console/cli.h"

#include "commands/commands.h"
#include "commands/front_end_texts.h"
#include "commands/point_file_check.h"
#include "commands/settings.h"
#include "console/console_options.h"
#include "console/console_window.h"
#include "console/english_reasons.h"
#include "korvala_version.h"
#include "platform/files.h"
#include "platform/folder_lock.h"
#include "platform/stop_request.h"
#include "points/normalisation.h"
#include "textio/errors.h"
#include "textio/file_ops.h"
#include "textio/line_list.h"
#include "textio/message_text.h"
#include "textio/number_format.h"
#include "textio/separators.h"
#include "textio/windows1251.h"

#include <memory>
#include <optional>

namespace korvala {
namespace {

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
            text = textToUtf8(lines.line(i), lines.textCode());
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

void printWarnings(const std::string& file, const ConsoleWindow* window, std::ostream& err)
{
    if (window)
        for (const std::string& warning : window->warnings())
            err << file << warning << '\n';
}

// Every bad line with why; a line of the old shape, as UTF-8, gets its why
// here.
void printBadLines(const std::string& file, const std::string& label, std::vector<BadLine> badLines,
                   std::ostream& err)
{
    for (BadLine& bad : badLines) {
        if (bad.fault == BadLine::Fault::NotAsEver && bad.role == ColumnRole::Ignored) {
            const NotThreeNumbers why = whyNotThreeNumbers(bad.text);
            bad.role = why.role;
            bad.field = why.word;
        }
    }
    for (const std::string& text : badLineTexts(badLines, label, true))
        err << file << text << '\n';
}

void printBadLines(const std::string& file, const EPointInputError& e, std::ostream& err)
{
    printBadLines(file, e.message(), e.badLines(), err);
    if (e.pointNumber() == 0)
        err << file << ": not converted; " << SkipBadLinesOption << " leaves the bad lines out\n";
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
        window.emplace(file, folder.path(), options, onProgress);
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
            printBadLines(file, e.message(), {{lineNumber - 1, text}}, err);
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

// The options that read the file as it was read, to be given with the
// conversion: its format, or for the old shape only what differs from it.
std::string optionsText(const PointFileCheck& found)
{
    std::vector<std::string> words;
    if (found.way == ReadingWay::ByFormat)
        words = consoleOptionsFor(found.format);
    else if (found.firstLineIsPoint)
        words.push_back(FirstLineIsPointOption);
    // A code page told by the letters alone is stated.
    if (found.text.byLetters() || (found.text.stated && found.encoding == TextEncoding::Utf8))
        words.insert(words.begin(), {EncodingOption, encodingWord(found.text.code)});
    // The report says which bad lines would be skipped.
    if (found.skipBadLines)
        words.push_back(SkipBadLinesOption);
    return words.empty() ? "(none)" : optionsLine(words);
}

// What the file's text was read as, and why.
std::string textDescription(const PointFileCheck& found)
{
    switch (found.encoding) {
    case TextEncoding::Utf8WithMark: return "UTF-8, by its byte-order mark";
    case TextEncoding::Utf16LE: return "UTF-16 LE, by its byte-order mark";
    case TextEncoding::Utf16BE: return "UTF-16 BE, by its byte-order mark";
    case TextEncoding::Utf8: break;
    }
    const std::string name(textCodeName(found.text.code));
    return found.text.stated ? name + ", as stated" : found.text.byLetters() ? name + ", by its letters" : name;
}

// --check: how the file would be read and what it holds; nothing written.
Outcome check(const std::string& file, const RunOptions& options, std::ostream& out, std::ostream& err)
{
    std::optional<ConsoleWindow> window;
    try {
        window.emplace(file, std::string(), options);
        const PointFileCheck found = checkPointFile(*window);
        printWarnings(file, &*window, err);
        if (found.way == ReadingWay::ByFormat)
            out << file << ": " << formatDescription(found.format) << '\n';
        else if (found.way == ReadingWay::OwnList)
            out << file << ": a list this program wrote, taken as it is\n";
        else
            out << file << ": read as ever: " << (found.firstLineIsPoint ? "" : "a header line, then ")
                << "name X Y Z\n";
        if (!found.text.ascii || found.encoding != TextEncoding::Utf8)
            out << file << ": text " << textDescription(found) << '\n';
        out << file << ": options: " << optionsText(found) << '\n';
        out << file << ": " << countText(static_cast<std::size_t>(found.points), "point") << ", "
            << countText(found.headerLines, "header line") << ", " << countText(found.preambleLines, "preamble line")
            << ", " << countText(found.commentLines, "comment line") << ", "
            << countText(found.blankLines, "blank line") << ", " << countText(found.badLines.size(), "bad line");
        if (found.otherLines > 0)
            out << ", " << countText(found.otherLines, "line") << " without coordinates";
        if (found.continuedLines > 0)
            out << ", " << countText(found.continuedLines, "line") << " within quoted fields";
        out << '\n';
        if (found.points > 0) {
            out << file << ": " << rangeText("X", found.x) << ", " << rangeText("Y", found.y) << ", "
                << rangeText("Z", found.z) << '\n';
            const NameCuts& cuts = found.warnings.cuts;
            out << file << ": names of up to " << countText(cuts.longest, "character") << ", " << cuts.names.size()
                << " cut to " << cuts.width << '\n';
        }
        if (options.settings.codes) {
            const CodeWarnings& codes = found.warnings.codes;
            std::string known;
            for (const auto& [code, count] : codes.found)
                known += (known.empty() ? "" : ", ") + inQuotes(code) + " " + std::to_string(count);
            std::size_t unknown = 0;
            for (const CodeWarnings::Unknown& code : codes.unknown)
                unknown += code.count;
            out << file << ": codes of the table: " << (known.empty() ? "none" : known) << "; "
                << countText(unknown, "point") << " of unknown codes; "
                << countText(codes.lines, "line") << " to draw, " << codes.closedLines << " closed\n";
        }
        for (const std::string& text : badLineTexts(found.preamble, "preamble", false))
            out << file << text << '\n';
        for (const std::string& text : warningTexts(found.warnings))
            err << file << text << '\n';
        for (const std::string& text :
             badLineTexts(found.badLines, found.skipBadLines ? "would skip" : "bad line", true))
            out << file << text << '\n';
        if (found.wouldConvert()) {
            out << file << ": would convert\n";
            return Outcome::Converted;
        }
        if (found.badLines.empty() || found.skipBadLines)
            out << file << ": would not convert: " << NoPointRead << '\n';
        else
            out << file << ": would not convert; " << SkipBadLinesOption << " leaves the bad lines out\n";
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

int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool showProgress)
{
    CommandLine line = parseCommandLine(args);
    if (!line.error.empty()) {
        err << "korvala-cli: " << line.error << "\nTry 'korvala-cli --help'.\n";
        return status(ExitCode::Usage);
    }
    RunOptions& options = line.options;
    if (options.show == RunOptions::Show::Help) {
        out << usage();
        return status(ExitCode::Converted);
    }
    if (options.show == RunOptions::Show::Version) {
        out << version::Caption << '\n';
        return status(ExitCode::Converted);
    }
    options.showProgress = showProgress;
    const std::vector<std::string>& files = line.files;
    // A table that cannot be read refuses the run before any file is
    // touched, each of its bad lines named.
    if (!options.codeTable.empty()) {
        try {
            options.settings.codes = std::make_shared<const CodeTable>(loadCodeTable(options.codeTable));
        } catch (const ECodeTableError& e) {
            for (const CodeTableProblem& problem : e.problems())
                err << options.codeTable << ':' << problem.line << ": " << codeTableReason(problem) << '\n';
            err << "korvala-cli: " << e.message() << '\n';
            return status(ExitCode::Failed);
        } catch (const Exception& e) {
            err << "korvala-cli: " << options.codeTable << ": " << e.message() << '\n';
            return status(ExitCode::Failed);
        }
    }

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
