#include "console/cli.h"
#include "platform/stop_request.h"
#include "tests/support/files.h"
#include "tests/support/sample_points.h"
#include "tests/support/scratch_folder.h"

#include <cctype>
#include <filesystem>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <tuple>
#include <vector>
#ifndef _WIN32
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace korvala {
namespace {

namespace fs = std::filesystem;
using korvala::testing::fileExists;
using korvala::testing::listFolder;
using korvala::testing::readBytes;
using korvala::testing::SampleSource;
using korvala::testing::SampleWorking;
using korvala::testing::ScratchFolder;
using korvala::testing::surveyPointFile;
using korvala::testing::writeBytes;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Signal numbers as POSIX has them; Windows only reports 2.
constexpr int Hangup = 1;
constexpr int Interrupt = 2;
constexpr int Terminate = 15;

// How many progress reports of `stage` the progress text holds; -1 before
// the stage began.
int reportsOf(const std::string& shown, const std::string& stage)
{
    if (shown.find(": " + stage + "...") == std::string::npos)
        return -1;
    int reports = 0;
    const std::string head = ": " + stage + " ";
    for (auto at = shown.find(head); at != std::string::npos; at = shown.find(head, at + 1))
        reports += std::isdigit(static_cast<unsigned char>(shown[at + head.size()])) ? 1 : 0;
    return reports;
}

// What a conversion that nothing stops makes of a point file.
struct Converted {
    std::string source;
    std::string list;
    std::string drawing;
};

Converted convertedAlone(const std::string& source)
{
    ScratchFolder dir{ScratchFolder::Current};
    writeBytes(dir / "big.txt", source);
    std::ostringstream out, err;
    EXPECT_EQ(runCli({"big.txt"}, out, err, false), 0) << err.str();
    return {source, readBytes(dir / "big.txt"), readBytes(dir / "big.txt.dxf")};
}

// What a stopped run may leave beside its point file: the user's files as
// they were or complete, and nothing of its own.
void expectCleanStop(const ScratchFolder& dir, const Converted& expected)
{
    std::vector<std::string> names = listFolder(dir.path());
    std::erase_if(names, [](const std::string& name) {
        return name == "big.txt" || name == "big.txt.bak" || name == "big.txt.dxf" || name == "after.txt";
    });
    EXPECT_THAT(names, IsEmpty());
    const std::string list = readBytes(dir / "big.txt");
    EXPECT_TRUE(list == expected.source || list == expected.list) << "a point file neither original nor normalised";
    if (fileExists(dir / "big.txt.bak")) {
        EXPECT_TRUE(readBytes(dir / "big.txt.bak") == expected.source) << "an incomplete backup";
    }
    if (fileExists(dir / "big.txt.dxf")) {
        EXPECT_TRUE(readBytes(dir / "big.txt.dxf") == expected.drawing) << "an incomplete drawing";
    }
    // The file after it was not started.
    EXPECT_EQ(readBytes(dir / "after.txt"), SampleSource);
}

// An output stream that asks for a stop as soon as its text so far fits
// `when`: a stop that comes at a known moment of a run.
class StopWhen : public std::streambuf {
public:
    StopWhen(std::function<bool(const std::string&)> when, int signal) : when_(std::move(when)), signal_(signal) {}
    const std::string& text() const { return text_; }

protected:
    int_type overflow(int_type c) override
    {
        if (!traits_type::eq_int_type(c, traits_type::eof()))
            add(std::string(1, traits_type::to_char_type(c)));
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        add(std::string(s, static_cast<std::size_t>(n)));
        return n;
    }

private:
    void add(const std::string& bytes)
    {
        text_ += bytes;
        if (!asked_ && when_(text_)) {
            asked_ = true;
            platform::requestStop(signal_);
        }
    }

    std::function<bool(const std::string&)> when_;
    int signal_;
    std::string text_;
    bool asked_ = false;
};

class cli_interrupt_test : public ::testing::Test {
protected:
    void SetUp() override { platform::clearStopRequest(); }
    void TearDown() override { platform::clearStopRequest(); }
};

TEST_F(cli_interrupt_test, a_stop_before_the_first_file_starts_none)
{
    ScratchFolder dir{ScratchFolder::Current};
    writeBytes(dir / "a.txt", SampleSource);
    writeBytes(dir / "b.txt", SampleSource);
    platform::requestStop(Terminate);
    std::ostringstream out, err;
    EXPECT_EQ(runCli({"a.txt", "b.txt"}, out, err, false), 143);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), "korvala-cli: interrupted\n");
    EXPECT_THAT(listFolder(dir.path()), ElementsAre("a.txt", "b.txt"));
}

TEST_F(cli_interrupt_test, a_stop_between_two_files_leaves_the_first_converted_and_the_second_unstarted)
{
    ScratchFolder dir{ScratchFolder::Current};
    writeBytes(dir / "a.txt", SampleSource);
    writeBytes(dir / "b.txt", SampleSource);
    // As the first file's line is printed.
    StopWhen outText([](const std::string& text) { return text.ends_with("\n"); }, Interrupt);
    std::ostream out(&outText);
    std::ostringstream err;
    EXPECT_EQ(runCli({"a.txt", "b.txt"}, out, err, false), 130);
    EXPECT_EQ(outText.text(), "a.txt: 4 points -> a.txt.dxf\n");
    EXPECT_EQ(err.str(), "korvala-cli: interrupted\n");
    EXPECT_EQ(readBytes(dir / "a.txt"), SampleWorking);
    EXPECT_THAT(listFolder(dir.path()), ElementsAre("a.txt", "a.txt.bak", "a.txt.dxf", "b.txt"));
}

// The stop comes as a stage or a progress report is shown; the run acts on
// it at its next step, before the next file is written.
TEST_F(cli_interrupt_test, a_stop_at_each_stage_ends_the_run_at_its_next_step_and_cleans_up)
{
    // Two progress reports while normalising, six while writing the drawing.
    const Converted expected = convertedAlone(surveyPointFile(150000));
    enum class List { Original, Normalised };
    struct Case {
        const char* stage;
        int reports;  // progress reports shown when the stop comes
        List list;
        bool backup;
        int signal;
    };
    const Case cases[] = {
        {"reading", 0, List::Original, false, Interrupt},
        {"normalising", 0, List::Original, true, Terminate},
        {"normalising", 1, List::Original, true, Hangup},
        // What remains is saving the list over the point file: not begun.
        {"normalising", 2, List::Original, true, Interrupt},
        {"writing the drawing", 0, List::Normalised, true, Terminate},
        {"writing the drawing", 3, List::Normalised, true, Interrupt},
        // What remains is loading the drawing and saving it beside the list.
        {"writing the drawing", 6, List::Normalised, true, Terminate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stage) + " after " + std::to_string(c.reports) + " reports");
        platform::clearStopRequest();
        ScratchFolder dir{ScratchFolder::Current};
        writeBytes(dir / "big.txt", expected.source);
        writeBytes(dir / "after.txt", SampleSource);
        StopWhen errText([&](const std::string& text) { return reportsOf(text, c.stage) == c.reports; }, c.signal);
        std::ostream err(&errText);
        std::ostringstream out;
        EXPECT_EQ(runCli({"big.txt", "after.txt"}, out, err, true), 128 + c.signal);
        EXPECT_EQ(out.str(), "");
        EXPECT_THAT(errText.text(), EndsWith("\r\x1b[Kbig.txt: interrupted\n"));
        expectCleanStop(dir, expected);
        EXPECT_TRUE(readBytes(dir / "big.txt") == (c.list == List::Original ? expected.source : expected.list));
        EXPECT_EQ(fileExists(dir / "big.txt.bak"), c.backup);
        EXPECT_FALSE(fileExists(dir / "big.txt.dxf"));
    }
}

#ifndef _WIN32
// korvala-cli as a process of its own, its standard error on a terminal so
// that it shows its stages.
class CliProcess {
public:
    explicit CliProcess(const std::vector<std::string>& args, bool ignoreHangup = false)
    {
        terminal_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (terminal_ < 0 || ::grantpt(terminal_) != 0 || ::unlockpt(terminal_) != 0)
            throw std::runtime_error("no pseudo-terminal");
        const std::string side = ::ptsname(terminal_);
        pid_ = ::fork();
        if (pid_ < 0)
            throw std::runtime_error("fork failed");
        if (pid_ == 0) {
            const int err = ::open(side.c_str(), O_RDWR | O_NOCTTY);
            termios raw;
            ::tcgetattr(err, &raw);
            ::cfmakeraw(&raw);
            ::tcsetattr(err, TCSANOW, &raw);
            const int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, STDIN_FILENO);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(err, STDERR_FILENO);
            if (ignoreHangup)
                ::signal(SIGHUP, SIG_IGN);
            std::vector<char*> argv{const_cast<char*>(KORVALA_CLI)};
            for (const std::string& arg : args)
                argv.push_back(const_cast<char*>(arg.c_str()));
            argv.push_back(nullptr);
            ::execv(KORVALA_CLI, argv.data());
            ::_exit(127);
        }
    }
    CliProcess(const CliProcess&) = delete;
    CliProcess& operator=(const CliProcess&) = delete;
    ~CliProcess()
    {
        if (pid_ > 0 && status_ < 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(terminal_);
    }

    // Reads its standard error until `until` holds for all read so far;
    // false when it ended first.
    bool waitFor(const std::function<bool(const std::string&)>& until)
    {
        while (!until(err_)) {
            if (!readSome())
                return false;
        }
        return true;
    }

    void signal(int number) const { ::kill(pid_, number); }

    // Its wait status, once it has ended.
    int finish()
    {
        while (readSome()) {
        }
        if (status_ < 0)
            while (::waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
            }
        return status_;
    }

    const std::string& err() const { return err_; }

private:
    bool readSome()
    {
        pollfd ready{terminal_, POLLIN, 0};
        // Generous: a stuck run fails the test instead of hanging it.
        if (::poll(&ready, 1, 120000) <= 0)
            return false;
        char chunk[4096];
        const ssize_t n = ::read(terminal_, chunk, sizeof chunk);
        if (n <= 0)
            return false;  // EIO once the program has closed it
        err_.append(chunk, static_cast<std::size_t>(n));
        return true;
    }

    pid_t pid_ = -1;
    int terminal_ = -1;
    int status_ = -1;
    std::string err_;
};

// Enough points for a run of a second or two: the signal comes well before
// the end of the stage it is sent in.
const Converted& largeFileConverted()
{
    static const Converted converted = convertedAlone(surveyPointFile(400000));
    return converted;
}

const auto stageSeen = [](const char* stage, int reports) {
    return [=](const std::string& text) { return reportsOf(text, stage) >= reports; };
};

TEST_F(cli_interrupt_test, sigint_sigterm_or_sighup_at_any_stage_leave_the_users_files_whole_and_nothing_of_ours)
{
    const Converted& expected = largeFileConverted();
    // Six progress reports while normalising, eighteen while writing the
    // drawing, which is written straight to its place: the stage ends soon
    // after its last report, so the signals come well before it.
    const std::tuple<const char*, int, int> cases[] = {
        {"reading", 0, SIGINT},
        {"normalising", 0, SIGTERM},
        {"normalising", 3, SIGINT},
        {"normalising", 6, SIGTERM},
        {"normalising", 4, SIGHUP},
        {"writing the drawing", 0, SIGINT},
        {"writing the drawing", 9, SIGTERM},
        {"writing the drawing", 12, SIGINT},
        {"writing the drawing", 12, SIGTERM},
    };
    for (const auto& [stage, reports, signal] : cases) {
        SCOPED_TRACE(std::string(stage) + " after " + std::to_string(reports) + " reports, signal "
                     + std::to_string(signal));
        ScratchFolder dir{ScratchFolder::Current};
        writeBytes(dir / "big.txt", expected.source);
        writeBytes(dir / "after.txt", SampleSource);
        CliProcess cli({"big.txt", "after.txt"});
        ASSERT_TRUE(cli.waitFor(stageSeen(stage, reports))) << cli.err();
        cli.signal(signal);
        const int status = cli.finish();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + signal) << status << cli.err();
        EXPECT_THAT(cli.err(), HasSubstr("big.txt: interrupted\n"));
        expectCleanStop(dir, expected);
    }
}

TEST_F(cli_interrupt_test, a_hangup_ignored_from_the_start_as_by_nohup_stays_ignored)
{
    const Converted& expected = largeFileConverted();
    ScratchFolder dir{ScratchFolder::Current};
    writeBytes(dir / "big.txt", expected.source);
    CliProcess cli({"big.txt"}, true);
    ASSERT_TRUE(cli.waitFor(stageSeen("normalising", 0))) << cli.err();
    cli.signal(SIGHUP);
    const int status = cli.finish();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << cli.err();
    EXPECT_TRUE(readBytes(dir / "big.txt.dxf") == expected.drawing);
}

std::vector<std::string> privateFolders(const ScratchFolder& dir)
{
    std::vector<std::string> names = listFolder(dir.path());
    std::erase_if(names, [](const std::string& name) { return !name.starts_with(".korvala-"); });
    return names;
}

TEST_F(cli_interrupt_test, the_folder_of_a_run_killed_outright_is_removed_by_the_next_run_beside_it)
{
    ScratchFolder dir{ScratchFolder::Current};
    writeBytes(dir / "big.txt", largeFileConverted().source);
    writeBytes(dir / "small.txt", SampleSource);
    {
        CliProcess killed({"big.txt"});
        ASSERT_TRUE(killed.waitFor(stageSeen("normalising", 3))) << killed.err();
        killed.signal(SIGKILL);
        EXPECT_TRUE(WIFSIGNALED(killed.finish()));
    }
    ASSERT_EQ(privateFolders(dir).size(), 1u);

    std::ostringstream out, err;
    EXPECT_EQ(runCli({"small.txt"}, out, err, false), 0) << err.str();
    EXPECT_THAT(privateFolders(dir), IsEmpty());
    EXPECT_EQ(readBytes(dir / "small.txt"), SampleWorking);
}

TEST_F(cli_interrupt_test, a_run_beside_a_running_one_leaves_its_folder_alone)
{
    const Converted& expected = largeFileConverted();
    ScratchFolder dir{ScratchFolder::Current};
    writeBytes(dir / "big.txt", expected.source);
    writeBytes(dir / "small.txt", SampleSource);
    CliProcess running({"big.txt"});
    ASSERT_TRUE(running.waitFor(stageSeen("normalising", 0))) << running.err();

    std::ostringstream out, err;
    EXPECT_EQ(runCli({"small.txt"}, out, err, false), 0) << err.str();
    EXPECT_EQ(privateFolders(dir).size(), 1u);

    const int status = running.finish();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << running.err();
    EXPECT_TRUE(readBytes(dir / "big.txt.dxf") == expected.drawing);
    EXPECT_THAT(privateFolders(dir), IsEmpty());
}
#endif

}  // namespace
}  // namespace korvala
