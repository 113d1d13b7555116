#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvala {

// The encoding a line list remembers from its last load and writes on save.
enum class TextEncoding { Utf8, Utf8WithMark, Utf16LE, Utf16BE };

// The log lines: an ordered list of text lines held as UTF-8 (bytes of a file
// without mark that are not valid UTF-8 are kept as they stand). One byte
// buffer with every line followed by '\n', and a sparse index of line starts,
// so tens of millions of lines cost little more than their bytes.
class LineList {
public:
    void clear();
    // `line` holds no CR or LF.
    void append(std::string_view line);

    // Replaces the lines by those of the file; EFOpenError when it cannot be
    // opened (the list is then unchanged).
    void loadFromFile(const std::string& fileName);
    // Writes every line followed by CR LF in the remembered encoding, with its
    // mark when the last load found one. EFCreateError, EWriteError.
    void saveToFile(const std::string& fileName) const;

    std::size_t size() const noexcept { return count_; }
    bool empty() const noexcept { return count_ == 0; }
    std::string_view line(std::size_t index) const;
    // Longest line in bytes, for the view's horizontal extent.
    std::size_t longestLine() const noexcept { return longest_; }

    TextEncoding encoding() const noexcept { return encoding_; }
    bool hasMark() const noexcept { return mark_; }

private:
    // ...
    std::string text_;
    std::vector<std::uint64_t> starts_;
    std::size_t count_ = 0;
    std::size_t longest_ = 0;
    TextEncoding encoding_ = TextEncoding::Utf8;
    bool mark_ = false;
};

}  // namespace korvala
