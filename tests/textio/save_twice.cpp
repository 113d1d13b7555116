// Saves a file anew, then over itself, for a look at the system calls a
// save makes (under Wine's relay trace on Windows).
//   save_twice FILE
#include "textio/file_replace.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: save_twice FILE\n", stderr);
        return 2;
    }
    try {
        for (const char* content : {"first\r\n", "second\r\n"})
            korvala::replaceFileContents(argv[1], [&](korvala::OutputBuffer& out) { out.write(content); });
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
