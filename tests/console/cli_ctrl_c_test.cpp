// Windows only: Ctrl-C and Ctrl-Break reach korvala-cli through the console
// it shares with this test.
#include "tests/support/files.h"
#include "tests/support/sample_points.h"
#include "tests/support/scratch_folder.h"

#include <chrono>
#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>
#include <windows.h>

namespace korvala {
namespace {

namespace fs = std::filesystem;
using korvala::testing::fileExists;
using korvala::testing::listFolder;
using korvala::testing::readBytes;
using korvala::testing::SampleSource;
using korvala::testing::ScratchFolder;
using korvala::testing::surveyPointFile;
using korvala::testing::writeBytes;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The program's path as Windows sees it: under Wine the build machine's
// root is drive Z:.
std::wstring cliPath()
{
    const fs::path path = testing::pathOf(KORVALA_CLI);
    // A path such as "/build/korvala-cli.exe" becomes "Z:/build/korvala-cli.exe"; one with a drive
    // letter stays as it is.
    return (KORVALA_CLI[0] == '/' ? L"Z:" : L"") + path.wstring();
}

// korvala-cli run in `dir`, in this console, its output in files.
class CliProcess {
public:
    CliProcess(const ScratchFolder& dir, const std::wstring& args)
    {
        // The TRUE makes the two log handles inheritable; without it the child could not write to
        // them.
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        out_ = ::CreateFileW((dir.path() / "out.log").c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                             0, nullptr);
        err_ = ::CreateFileW((dir.path() / "err.log").c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                             0, nullptr);
        STARTUPINFOW start{};
        start.cb = sizeof start;
        // With this flag all three standard handles are taken from here, so the input has to be
        // passed on as well.
        start.dwFlags = STARTF_USESTDHANDLES;
        start.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
        start.hStdOutput = out_;
        start.hStdError = err_;
        // Quoted because the path may contain blanks. The string is not const, as CreateProcessW
        // may write into the buffer it is given.
        std::wstring command = L"\"" + cliPath() + L"\" " + args;
        // Creation flags of 0 keep the child in this console and process group. In a console of
        // its own it would never get the events sent below.
        if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, dir.path().c_str(), &start,
                              &process_))
            throw std::runtime_error("cannot start korvala-cli: " + std::to_string(::GetLastError()));
    }
    // The destructor closes the handles, so a copy would close them a second time.
    CliProcess(const CliProcess&) = delete;
    CliProcess& operator=(const CliProcess&) = delete;
    ~CliProcess()
    {
        // A run still going here was left by a failed assertion; it must not go on working in the
        // scratch folder.
        if (::WaitForSingleObject(process_.hProcess, 0) != WAIT_OBJECT_0)
            ::TerminateProcess(process_.hProcess, 1);
        ::CloseHandle(process_.hProcess);
        ::CloseHandle(process_.hThread);
        ::CloseHandle(out_);
        ::CloseHandle(err_);
    }

    // A wait of zero milliseconds only asks for the state and returns at once.
    bool running() const { return ::WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT; }

    // Its exit code; generous, for a stuck run fails the test instead of
    // hanging it.
    DWORD finish() const
    {
        // Stays as the result when two minutes pass without an end, and as 259 it cannot be taken
        // for the expected 130.
        DWORD code = STILL_ACTIVE;
        if (::WaitForSingleObject(process_.hProcess, 120000) == WAIT_OBJECT_0)
            ::GetExitCodeProcess(process_.hProcess, &code);
        return code;
    }

private:
    PROCESS_INFORMATION process_{};
    HANDLE out_ = INVALID_HANDLE_VALUE;
    HANDLE err_ = INVALID_HANDLE_VALUE;
};

// Whether `moment` came while `cli` still runs.
template <typename Moment> bool waitFor(const CliProcess& cli, Moment moment)
{
    // The end of the run is a failure and not a reason to wait on: a signal sent afterwards would
    // test nothing.
    while (!moment()) {
        if (!cli.running())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

bool underWine()
{
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    // This export exists only in Wine's ntdll.
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

BOOL WINAPI keepRunning(DWORD)
{
    // TRUE marks the event as handled, so the default handler, which would end this test, is not
    // called.
    return TRUE;
}

TEST(cli_ctrl_c_test, ctrl_c_or_ctrl_break_stop_the_run_with_status_130_leaving_nothing_of_ours)
{
    // The list itself is not used. A console with more than two processes still gives a number
    // above 0; 0 means the call failed.
    DWORD processes[2];
    if (::GetConsoleProcessList(processes, 2) == 0)
        GTEST_SKIP() << "no console to send Ctrl-C through";
    // This test takes the events it sends to the whole console.
    ASSERT_TRUE(::SetConsoleCtrlHandler(keepRunning, TRUE));

    // Large enough to keep the run busy while the polling below catches it between two steps.
    const std::string source = surveyPointFile(400000);
    // Ctrl-Break as well where Windows sends it to a whole console; Wine
    // sends it to no one.
    std::vector<std::pair<const char*, DWORD>> cases = {{"backup written", CTRL_C_EVENT}, {"list saved", CTRL_C_EVENT}};
    if (!underWine())
        cases.push_back({"backup written", CTRL_BREAK_EVENT});
    for (const auto& [moment, event] : cases) {
        SCOPED_TRACE(std::string(moment) + (event == CTRL_C_EVENT ? ", Ctrl-C" : ", Ctrl-Break"));
        ScratchFolder dir;
        writeBytes(dir / "big.txt", source);
        writeBytes(dir / "after.txt", SampleSource);
        {
            // In a block of its own, so that the process and both log handles are closed before
            // the logs are read.
            CliProcess cli(dir, L"big.txt after.txt");
            const bool inTime = std::string(moment) == "backup written"
                                    ? waitFor(cli, [&] { return fileExists(dir / "big.txt.bak"); })
                                    : waitFor(cli, [&] {
                                          // The file may be missing for an instant while it is
                                          // replaced. An error then means "not yet" and does not
                                          // throw.
                                          std::error_code replacing;
                                          const auto size = fs::file_size(dir / "big.txt", replacing);
                                          // Relies on the saved list differing in size from the
                                          // source.
                                          return !replacing && size != source.size();
                                      });
            ASSERT_TRUE(inTime) << "the run ended first";
            // Group 0 addresses every process in this console, this test included, which is why
            // keepRunning was installed first.
            ASSERT_TRUE(::GenerateConsoleCtrlEvent(event, 0));
            // The usual status for a run ended by an interrupt: 128 plus signal number 2.
            EXPECT_EQ(cli.finish(), 130u);
        }
        // The run-time library writes a line break as CR LF.
        EXPECT_THAT(readBytes(dir / "err.log"), HasSubstr("big.txt: interrupted\r\n"));
        EXPECT_EQ(readBytes(dir / "out.log"), "");
        std::vector<std::string> names = listFolder(dir.path());
        // Drops the names that may be there, whichever step the run had reached. Whatever remains
        // is a working file or folder that was not cleaned up.
        std::erase_if(names, [](const std::string& name) {
            return name == "big.txt" || name == "big.txt.bak" || name == "big.txt.dxf" || name == "after.txt"
                   || name == "out.log" || name == "err.log";
        });
        EXPECT_THAT(names, IsEmpty());
        // Compared with == so that a failure does not print two huge texts.
        EXPECT_TRUE(readBytes(dir / "big.txt.bak") == source);
        // The interrupt ends the whole run, so the second file on the command line is never begun.
        EXPECT_EQ(readBytes(dir / "after.txt"), SampleSource);
    }
}

}  // namespace
}  // namespace korvala
