#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace korvala::fuzz {

// Stops the run with `what` when a property does not hold; libFuzzer keeps
// the input that did it.
[[noreturn]] void fail(std::string_view what);

inline void check(bool holds, std::string_view what)
{
    if (!holds)
        fail(what);
}

// Makes a private folder the current directory once per process and empties
// it before each input, so the targets may write files by fixed names.
void enterEmptyFolder();

std::string readFile(const std::string& name);
void writeFile(const std::string& name, std::string_view bytes);

inline std::string_view asText(const std::uint8_t* data, std::size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace korvala::fuzz
