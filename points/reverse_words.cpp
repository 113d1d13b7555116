#include "points/reverse_words.h"

#include "textio/separators.h"

#include <algorithm>

namespace korvala {
namespace {

constexpr char Quote = '"';

bool needsQuotes(std::string_view word)
{
    return std::any_of(word.begin(), word.end(), [](char c) { return isSeparatorByte(c) || c == Quote; });
}

}  // namespace

std::vector<std::string> SplitWords(std::string_view line)
{
    std::vector<std::string> words;
    std::size_t i = 0;
    const std::size_t n = line.size();
    const char* const begin = line.data();
    while (true) {
        i = static_cast<std::size_t>(skipSeparators(begin + i, begin + n) - begin);
        if (i == n)
            break;
        std::string word;
        if (line[i] == Quote) {
            // Runs to the first quote not doubled; "" inside stands for one
            // quote. Without a closing quote the word runs to the end.
            ++i;
            while (i < n) {
                if (line[i] == Quote) {
                    if (i + 1 < n && line[i + 1] == Quote) {
                        word += Quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                word += line[i++];
            }
        } else {
            const std::size_t start = i;
            i = static_cast<std::size_t>(findSeparator(begin + i, begin + n) - begin);
            word.assign(line.substr(start, i - start));
        }
        words.push_back(std::move(word));
    }
    return words;
}

std::string JoinWords(const std::vector<std::string>& words)
{
    if (words.size() == 1 && words.front().empty())
        return std::string(2, Quote);
    std::string out;
    for (std::size_t k = 0; k < words.size(); ++k) {
        if (k > 0)
            out += ' ';
        const std::string& word = words[k];
        if (!needsQuotes(word)) {
            out += word;
            continue;
        }
        out += Quote;
        for (const char c : word) {
            if (c == Quote)
                out += Quote;
            out += c;
        }
        out += Quote;
    }
    return out;
}

void ReverseWords(std::string_view line, std::string& result)
{
    if (line.empty())
        return;
    // Without a quote each word is a run of non-separators that needs no
    // quotes: join them back to front straight from the line, with no
    // allocation once `result` has grown (a million point lines pass here).
    if (line.find(Quote) == std::string_view::npos) {
        result.clear();
        std::size_t end = line.size();
        for (;;) {
            while (end > 0 && isSeparatorByte(line[end - 1]))
                --end;
            if (end == 0)
                break;
            std::size_t start = end;
            while (start > 0 && !isSeparatorByte(line[start - 1]))
                --start;
            if (!result.empty())
                result += ' ';
            result.append(line.substr(start, end - start));
            end = start;
        }
        return;
    }
    std::vector<std::string> words = SplitWords(line);
    std::reverse(words.begin(), words.end());
    result = JoinWords(words);
}

}  // namespace korvala
