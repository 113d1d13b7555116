#pragma once

#include <string_view>

namespace korvala {

// The bytes 0 to 32 (blank, tab, line ends and the other control bytes)
// separate words and number texts in every file the commands read.
inline bool isSeparatorByte(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}

// Byte 26 ends the input of a text record as the end of the file does.
inline constexpr char EndOfInput = 26;

// The bytes at which a text record's line ends: CR, LF and byte 26.
inline bool endsLine(char c)
{
    return c == '\r' || c == '\n' || c == EndOfInput;
}

// The first byte from `p` on that is no separator, or `end`.
inline const char* skipSeparators(const char* p, const char* end)
{
    while (p != end && isSeparatorByte(*p))
        ++p;
    return p;
}

// The first separator byte from `p` on, or `end`: the end of a word or a
// number text.
inline const char* findSeparator(const char* p, const char* end)
{
    while (p != end && !isSeparatorByte(*p))
        ++p;
    return p;
}

// `text` without the separator bytes at both ends.
inline std::string_view stripSeparators(std::string_view text)
{
    while (!text.empty() && isSeparatorByte(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSeparatorByte(text.back()))
        text.remove_suffix(1);
    return text;
}

// Calls `visit(word)` for every run of bytes between separators.
template <typename Visit> void forEachWord(std::string_view text, Visit visit)
{
    const char* p = text.data();
    const char* const end = p + text.size();
    for (;;) {
        p = skipSeparators(p, end);
        if (p == end)
            return;
        const char* const start = p;
        p = findSeparator(p, end);
        visit(std::string_view(start, static_cast<std::size_t>(p - start)));
    }
}

}  // namespace korvala
