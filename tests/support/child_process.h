#pragma once

#include <concepts>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

namespace korvala::testing {

// What a body run in a child process ended with.
struct ChildResult {
    bool finished = false;   // false: the child died before reporting
    std::string errorClass;  // empty when the body returned normally
    int code = 0;            // EInOutError's code
    std::string message;     // the exception's message
    std::string output;      // what the body returned
    std::string describe() const;
};

std::ostream& operator<<(std::ostream& out, const ChildResult& result);

// What ChildResult::describe() says of a body that threw this.
std::string describeThrown(const std::string& errorClass, const std::string& message, int code = 0);

enum class ChildUser { Same, Nobody };

// The user and group id of nobody, as a child runs.
inline constexpr unsigned NobodyId = 65534;

// Runs `body` in a forked child, by default as uid and gid 65534 with no
// supplementary groups, since root ignores permission bits. The child
// reports the escaping exception (class, code, message) or the returned text
// through a pipe and never returns into the test. Gtest assertions do not
// work inside `body`; return or throw instead.
ChildResult runInChild(const std::function<std::string()>& body, ChildUser user = ChildUser::Nobody);

template <typename Body>
requires std::same_as < std::invoke_result_t<Body>,
void > ChildResult runInChild(Body body, ChildUser user = ChildUser::Nobody)
{
    return runInChild(std::function<std::string()>([&body] {
                          body();
                          return std::string();
                      }),
                      user);
}

}  // namespace korvala::testing
