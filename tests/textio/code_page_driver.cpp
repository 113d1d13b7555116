// Prints, for every byte 0x80 to 0xFF, the byte and its text as the program
// reads it from a Windows-1251 file, in hex; for a check against the
// published code page.
#include "textio/windows1251.h"

#include <cstdio>
#include <string>

int main()
{
    for (int b = 0x80; b <= 0xFF; ++b) {
        const std::string utf8 = korvala::windows1251ToUtf8(std::string(1, static_cast<char>(b)));
        std::printf("%02X", b);
        std::printf(" ");
        for (const char c : utf8)
            std::printf("%02X", static_cast<unsigned char>(c));
        std::printf(" ");
        for (const char c : korvala::utf8ToWindows1251(utf8))
            std::printf("%02X", static_cast<unsigned char>(c));
        std::printf("\n");
    }
    return 0;
}
