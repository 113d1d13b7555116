/*
 * Runs a function in a forked child and brings its return value or exception back to the parent.
 * The child packs the outcome into one string with NUL-separated parts and sends it through a
 * pipe. The parent reads to the end of the pipe, reaps the child and splits the string into a
 * ChildResult. A child that dies or sends no whole report yields a result with only a message.
 */
#include "tests/support/child_process.h"

#include "textio/errors.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <grp.h>
#include <iterator>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace korvala::testing {

namespace {

void writeAll(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        // write may take only part of the bytes, so the rest is sent in further rounds.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
}

// Report: class, NUL, code, NUL, message, NUL, output.
std::string report(const std::string& errorClass, int code, const std::string& message, const std::string& output)
{
    std::string r = errorClass;
    r += '\0';
    r += std::to_string(code);
    r += '\0';
    r += message;
    r += '\0';
    // Output comes last and may hold NULs itself, because the parent splits at the first three
    // only.
    r += output;
    return r;
}

std::string runBody(const std::function<std::string()>& body)
{
    // Handlers are tried from top to bottom, so the general classes come last; placed first, a
    // base class would catch its derived classes too.
    try {
        // An empty class name marks a normal return.
        return report("", 0, "", body());
    } catch (const EInOutError& e) {
        return report("EInOutError", numberOf(e.code()), e.message(), "");
    } catch (const EFOpenError& e) {
        return report("EFOpenError", 0, e.message(), "");
    } catch (const EFCreateError& e) {
        return report("EFCreateError", 0, e.message(), "");
    } catch (const EWriteError& e) {
        return report("EWriteError", 0, e.message(), "");
    } catch (const EConvertError& e) {
        return report("EConvertError", 0, e.message(), "");
    } catch (const Exception& e) {
        return report("Exception", 0, e.message(), "");
    } catch (const std::exception& e) {
        return report("std::exception", 0, e.what(), "");
    } catch (...) {
        return report("unknown", 0, "", "");
    }
}

}  // namespace

std::string ChildResult::describe() const
{
    if (!finished)
        return "the child died: " + message;
    if (errorClass.empty())
        return "returned \"" + output + "\"";
    return errorClass + " " + std::to_string(code) + " \"" + message + "\"";
}

std::ostream& operator<<(std::ostream& out, const ChildResult& result)
{
    return out << result.describe();
}

// Only the returned string reaches the parent; whatever else the body changes in memory stays in
// the child. Throws std::runtime_error if the pipe or the fork fails.
ChildResult runInChild(const std::function<std::string()>& body, ChildUser user)
{
    int fds[2];
    if (::pipe(fds) != 0)
        throw std::runtime_error("pipe failed");
    const pid_t pid = ::fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        ::close(fds[0]);
        std::string bytes;
        // Groups and group id change before the user id, since a process that has given up root
        // may no longer change them.
        if (user == ChildUser::Nobody
            && (::setgroups(0, nullptr) != 0 || ::setgid(NobodyId) != 0 || ::setuid(NobodyId) != 0))
            bytes = report("setup", errno, "cannot become nobody", "");
        else
            bytes = runBody(body);
        // _exit follows so that the child neither runs the parent's exit handlers nor flushes its
        // copied stdio buffers.
        writeAll(fds[1], bytes);
        ::close(fds[1]);
        ::_exit(0);
    }
    ::close(fds[1]);
    // The parent's write end is closed by now; left open, it would keep read from ever reporting
    // the end.
    std::string bytes;
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::read(fds[0], chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        bytes.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    // Waiting before the pipe is drained could hang, with the child blocked on a full pipe.
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }

    ChildResult result;
    std::size_t parts[3];
    std::size_t at = 0;
    int found = 0;
    // For a returned "ok" the bytes are NUL, 0, NUL, NUL, ok, so parts becomes 0, 2, 3 and the
    // output starts at 4.
    for (; found < 3; ++found) {
        const auto nul = bytes.find('\0', at);
        if (nul == std::string::npos)
            break;
        parts[found] = nul;
        at = nul + 1;
    }
    // Even a whole report counts only if the child also exited normally.
    if (found < 3 || !WIFEXITED(status)) {
        result.message = WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status)) : "no report";
        return result;
    }
    result.finished = true;
    result.errorClass = bytes.substr(0, parts[0]);
    result.code = std::atoi(bytes.substr(parts[0] + 1, parts[1] - parts[0] - 1).c_str());
    result.message = bytes.substr(parts[1] + 1, parts[2] - parts[1] - 1);
    result.output = bytes.substr(parts[2] + 1);
    return result;
}

// Builds the text describe gives for such an exception, for comparison with a real result.
std::string describeThrown(const std::string& errorClass, const std::string& message, int code)
{
    ChildResult r;
    r.finished = true;
    r.errorClass = errorClass;
    r.code = code;
    r.message = message;
    return r.describe();
}

}  // namespace korvala::testing
