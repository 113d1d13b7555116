#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace korvala {

// A file's text as a message quotes it. A line may hold anything a damaged
// or pasted file brings: a disk sector of zeros, a terminal's escapes,
// bytes of another encoding, a hundred kilobytes without a line break.

// How many characters of a line or field a message quotes before "…".
inline constexpr std::size_t QuotedCharacters = 80;

// `text` (UTF-8 as far as it is) with every control character but the tab,
// and every byte that starts no UTF-8 character, written as an escape:
// "\x00", "\x1b", "\xff"; C1 controls as "\u0085". A backslash stays itself.
std::string escapedText(std::string_view text);

// As escapedText, cut to `characters` characters of what it shows (an
// escape counts as its characters), then "…".
std::string quotedText(std::string_view text, std::size_t characters = QuotedCharacters);

}  // namespace korvala

namespace korvala {

// quotedText between double quotes, as the console's messages quote.
inline std::string inQuotes(std::string_view text)
{
    return "\"" + quotedText(text) + "\"";
}

}  // namespace korvala
