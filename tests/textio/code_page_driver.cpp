// Prints, for every byte 0x80 to 0xFF, the byte, its text as the program
// reads it from a file in the code page named (Windows-1251 when none), that
// text written back into the code page, and the byte recoded to
// Windows-1251, in hex; for a check against the published code pages.
#include "textio/code_pages.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace {

void printHex(const std::string& bytes)
{
    std::printf(" ");
    for (const char c : bytes)
        std::printf("%02X", static_cast<unsigned char>(c));
}

}  // namespace

int main(int argc, char** argv)
{
    korvala::CodePage page = korvala::CodePage::Windows1251;
    if (argc > 1) {
        bool known = false;
        for (const korvala::CodePage p : korvala::AllCodePages)
            if (korvala::codePageName(p) == std::string_view(argv[1])) {
                page = p;
                known = true;
            }
        if (!known) {
            std::fprintf(stderr, "no code page %s\n", argv[1]);
            return 2;
        }
    }
    for (int b = 0x80; b <= 0xFF; ++b) {
        const std::string byte(1, static_cast<char>(b));
        const std::string utf8 = korvala::codePageToUtf8(page, byte);
        std::printf("%02X", b);
        printHex(utf8);
        printHex(korvala::utf8ToCodePage(page, utf8));
        printHex(korvala::codePageToWindows1251(page, byte));
        std::printf("\n");
    }
    return 0;
}
