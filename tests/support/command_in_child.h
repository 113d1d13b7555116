#pragma once

#include "commands/window_model.h"
#include "tests/support/child_process.h"
#include "tests/support/files.h"
#include "tests/support/recording_window.h"
#include "tests/support/scratch_folder.h"

#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace korvala::testing {

// The recording window's state as text: button flags, log lines, events.
inline std::string windowSnapshot(const RecordingWindow& window)
{
    std::string text;
    for (bool on : window.enabled)
        text += on ? '1' : '0';
    text += '\n';
    for (const auto& line : window.logText())
        text += line + '\n';
    text += "\x01\n";  // no log line holds this byte alone
    for (const auto& event : window.events)
        text += event + '\n';
    return text;
}

inline void restoreWindowSnapshot(const std::string& text, RecordingWindow& window)
{
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    for (std::size_t i = 0; i < window.enabled.size(); ++i)
        window.enabled[i] = lines.at(0).at(i) == '1';
    window.lines.clear();
    window.events.clear();
    std::size_t i = 1;
    for (; lines.at(i) != "\x01"; ++i)
        window.lines.append(lines[i]);
    for (++i; i < lines.size(); ++i)
        window.events.push_back(lines[i]);
}

// How a command runs in its child: as which user, and what the child does
// just before the command (it may limit itself) and just after it, before
// the window's state is saved (lifting such limits).
struct ChildSetup {
    ChildUser user = ChildUser::Nobody;
    std::function<void()> before = [] {};
    std::function<void()> after = [] {};
};

// Runs `command` on `window` in a child process, by default as nobody (root
// ignores permission bits), with `currentDir` (world-writable) as its
// current directory. Afterwards `window` holds the state the command left,
// also when it failed; the result tells the error.
template <typename Command>
testing::ChildResult runCommandInChild(RecordingWindow& window, const testing::ScratchFolder& currentDir,
                                       Command command, const ChildSetup& setup = {})
{
    const testing::ScratchFolder stateDir;
    const std::string stateFile = stateDir.file("state");
    const testing::ChildResult result = testing::runInChild(
        [&] {
            if (::chdir(currentDir.path().c_str()) != 0)
                throw std::runtime_error("cannot enter " + currentDir.path().string());
            setup.before();
            try {
                command(window);
            } catch (...) {
                setup.after();
                stateDir.write("state", windowSnapshot(window));
                throw;
            }
            setup.after();
            stateDir.write("state", windowSnapshot(window));
        },
        setup.user);
    if (fileExists(stateFile))
        restoreWindowSnapshot(stateDir.read("state"), window);
    else
        ADD_FAILURE() << "the child left no state: " << result;
    return result;
}

}  // namespace korvala::testing
