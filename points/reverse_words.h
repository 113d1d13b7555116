#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korvala {

// Splits a line into words: separators are the bytes 0 to 32; a word that
// starts with '"' runs to its closing quote, "" inside standing for one quote.
std::vector<std::string> SplitWords(std::string_view line);

// Joins words with single blanks, quoting a word that holds a separator or a
// quote; a single empty word gives "".
std::string JoinWords(const std::vector<std::string>& words);

// PointName X Y Z becomes Z Y X PointName. An empty line leaves `result`
// untouched.
void ReverseWords(std::string_view line, std::string& result);

}  // namespace korvala
