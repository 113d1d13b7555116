/*
 * Gives fuzz targets a scratch folder, whole-file reads and writes, and a common way to stop. Bare
 * file names resolve against the current directory, so enterEmptyFolder has to run before readFile
 * or writeFile. Both report stream errors through fail.
 */
#include "fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace korvala::fuzz {

void fail(std::string_view what)
{
    std::fwrite("property failed: ", 1, 17, stderr);
    // Written by length, since a string_view need not end in NUL.
    std::fwrite(what.data(), 1, what.size(), stderr);
    std::fputc('\n', stderr);
    std::abort();
}

void enterEmptyFolder()
{
    // The initialiser runs on the first call only; later calls just clear the folder.
    static const std::filesystem::path folder = [] {
        // Memory-backed when there is one: the targets write several files per input.
        std::error_code ec;
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        // mkdtemp replaces the six X in place, so pattern then holds the real path.
        std::string pattern = (base / "korvala-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            fail("mkdtemp");
        std::filesystem::current_path(pattern);
        // The folder outlives the process only when a crash skips this.
        std::atexit([] {
            std::error_code ec;
            // Deletes whichever folder is current at exit, so targets must not change directory.
            std::filesystem::remove_all(std::filesystem::current_path(ec), ec);
        });
        return std::filesystem::path(pattern);
    }();
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        std::filesystem::remove_all(entry.path());
}

std::string readFile(const std::string& name)
{
    // Binary mode keeps CR LF intact for byte comparisons.
    std::ifstream in(name, std::ios::binary);
    if (!in)
        fail("cannot read " + name);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::string& name, std::string_view bytes)
{
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        fail("cannot write " + name);
}

}  // namespace korvala::fuzz
