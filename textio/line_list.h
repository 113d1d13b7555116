#pragma once

#include "textio/line_breaks.h"
#include "textio/text_judgement.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvala {

// The encoding a line list remembers from its last load and writes on save.
enum class TextEncoding { Utf8, Utf8WithMark, Utf16LE, Utf16BE };

// Whether a file starts with a UTF-8 or UTF-16 byte-order mark, as a load
// would find it; false when it cannot be read.
bool startsWithByteOrderMark(const std::string& fileName) noexcept;

// The log lines: an ordered list of text lines held as UTF-8 (bytes of a file
// without mark that are not valid UTF-8 are kept as they stand). One byte
// buffer and a sparse index of line starts, so tens of millions of lines cost
// little more than their bytes. The buffer keeps lines as a file has them:
// each followed by its CR LF, CR or LF. A loaded file of CR LF lines (and
// appended lines, which get CR LF) is written back as it stands, without a
// conversion pass.
class LineList {
public:
    LineList();
    LineList(const LineList& other);
    LineList(LineList&& other) noexcept;
    LineList& operator=(const LineList& other);
    LineList& operator=(LineList&& other) noexcept;
    ~LineList();

    void clear();
    // `line` holds no CR or LF. Should it hold some, every CR LF, lone CR and
    // lone LF ends a piece and each piece becomes a line of its own, so the
    // list never holds a line break inside a line.
    void append(std::string_view line);
    // A line in the program's own words, UTF-8 whatever the text around it
    // is, so it neither counts in nor follows textJudgement().
    void appendOwnText(std::string_view line);

    // Replaces the lines by those of the file; EFOpenError when it cannot be
    // opened or read, or is a folder (the list is then unchanged). A file
    // without mark that is no valid UTF-8 keeps its bytes as they stand; in
    // UTF-16 an unpaired surrogate keeps its 3-byte form and an odd last byte
    // becomes U+FFFD.
    void loadFromFile(const std::string& fileName);
    // Writes every line followed by CR LF in the remembered encoding, with its
    // mark when the last load found one; in UTF-16 each byte that starts no
    // valid UTF-8 sequence becomes U+FFFD. The file is replaced only once all
    // is written (see replaceFileContents). EFCreateError, EWriteError.
    void saveToFile(const std::string& fileName) const;

    std::size_t size() const noexcept { return count_; }
    bool empty() const noexcept { return count_ == 0; }
    // Throws std::out_of_range for index >= size(). Walks at most
    // IndexStride - 1 lines, and none when called for the lines in order (it
    // remembers the last one found, so one list is not for concurrent use).
    std::string_view line(std::size_t index) const;
    // Longest line in bytes, for the view's horizontal extent. Measured on
    // first use after a load: a list that is never shown need not pay for it.
    std::size_t longestLine() const noexcept;

    // What the lines' text is and the lines that break it (TextJudge):
    // judged for a loaded file without mark as a whole, with the lines
    // appended since, unless the user stated it; UTF-8 for UTF-16 or a file
    // with a UTF-8 mark. Judged on first use after a change, so a list that
    // is never shown or asked does not pay for it.
    const TextJudgement& textJudgement() const;
    TextCode textCode() const { return textJudgement().code; }
    // The user's word on the text of files without mark, for every later
    // load; none: judged again.
    void stateTextCode(std::optional<TextCode> code);
    // Whether line `index` came through appendOwnText.
    bool isOwnLine(std::size_t index) const noexcept;

    TextEncoding encoding() const noexcept { return encoding_; }
    bool hasMark() const noexcept { return mark_; }

    // Calls `visit(std::string_view line)` for every line in order; much
    // cheaper than line(i) for i = 0, 1, ...
    template <class Visit> void forEachLine(Visit&& visit) const
    {
        const char* p = data_;
        const char* const end = data_ + used_;
        while (p != end) {
            const char* lineEnd = findLineBreak(p, end);
            visit(std::string_view(p, lineEnd - p));
            p = pastLineBreak(lineEnd, end);
        }
    }

private:
    class Loader;

    void appendLines(std::string_view line);
    void appendPiece(std::string_view piece);

    // Lines 0, IndexStride, 2 * IndexStride, ... have their start offsets in
    // starts_; line(i) walks at most IndexStride - 1 lines from there.
    static constexpr std::size_t IndexShift = 6;
    static constexpr std::size_t IndexStride = std::size_t{1} << IndexShift;

    void reserveBytes(std::size_t total);
    void releaseBytes() noexcept;
    void shrinkToFit();
    void swap(LineList& other) noexcept;

    // malloc'ed when small, a mapping of its own when large, so that a large
    // buffer grows and shrinks through mremap without copying.
    char* data_ = nullptr;
    std::size_t used_ = 0;
    std::size_t capacity_ = 0;
    // Start offset of every IndexStride-th line; may hold one entry for the
    // line that follows the last.
    std::vector<std::uint64_t> starts_;
    std::size_t count_ = 0;
    // Known when longestKnown_; appends keep it up to date once known.
    mutable std::size_t longest_ = 0;
    mutable bool longestKnown_ = true;
    // Every line break in the buffer is CR LF: saving as UTF-8 writes it as
    // it stands.
    bool crLfOnly_ = true;
    // The start of a line found last, for walks in order.
    mutable std::size_t cursorIndex_ = 0;
    mutable std::size_t cursorOffset_ = 0;
    TextEncoding encoding_ = TextEncoding::Utf8;
    bool mark_ = false;
    // What the text is, once judged since the last change.
    mutable std::optional<TextJudgement> judgement_;
    std::optional<TextCode> statedText_;
    // Where the lines of appendOwnText lie in the buffer, ascending.
    std::vector<std::pair<std::size_t, std::size_t>> ownBytes_;
};

}  // namespace korvala
