#pragma once

#include "textio/code_pages.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvala {

// The text of a point file as the program reads it: UTF-8 (what UTF-16
// becomes too) or a one-byte code page.
struct TextCode {
    std::optional<CodePage> codePage;  // none: UTF-8

    bool utf8() const { return !codePage.has_value(); }
    friend bool operator==(const TextCode&, const TextCode&) = default;
};

// "UTF-8", "Windows-1251", "KOI8-R", "CP866".
std::string_view textCodeName(const TextCode& code);
// The bytes of a text in `code` as UTF-8, and back; a character the code
// page lacks becomes the DXF escape \U+XXXX.
std::string textToUtf8(std::string_view bytes, const TextCode& code);
std::string utf8ToText(std::string_view utf8, const TextCode& code);

// A point file's text judged as a whole, and the lines that break it. One
// encoding a file: a line pasted from a file of another is named, never a
// reason to read the whole file otherwise.
struct TextJudgement {
    TextCode code;
    // Said by a byte-order mark or by the user, not judged.
    bool stated = false;
    // Every byte is ASCII: any encoding reads it alike.
    bool ascii = true;
    // A code page found by its letters (CodePageDetector), not by plain
    // rules.
    bool byLetters() const { return !stated && code.codePage && code.codePage != CodePage::Windows1251; }
    // Lines that are not in that encoding: no UTF-8 in a UTF-8 file, UTF-8
    // Cyrillic in a code page's. Ascending, every one.
    std::vector<std::size_t> foreignLines;
    // Lines holding NUL bytes (a disk sector of zeros, binary data pasted),
    // or a DOS end-of-file mark before the last line (the old shape's
    // reading would end there).
    std::vector<std::size_t> damagedLines;
    // Another code page the text reads nearly as well in, where the
    // judgement kept Windows-1251: to be told, with the option to take it.
    std::optional<CodePage> alsoReads;
    // A code page's lines that read as no Russian text in it, the first
    // CodePageDetector::MaxNamedLines of them, and how many there are.
    std::vector<std::size_t> unreadableLines;
    std::size_t unreadableCount = 0;
};

// Judges the lines of a file in two walks. A file without mark is UTF-8 when
// more of its lines are UTF-8 text (with a character Windows-1251 holds, or
// a minus sign as spreadsheets write it) than lines that are no UTF-8; else
// it is in the code page its letters read best in. So a file all of whose
// bytes are UTF-8 is read as it always was, and so is one with no UTF-8
// text.
class TextJudge {
public:
    // A file whose encoding a mark or the user gives: its lines are only
    // checked against it.
    TextJudge() = default;
    explicit TextJudge(TextCode stated);

    // Every line in order, without its line break; an empty one for a line
    // that does not count (the program's own words).
    void addLine(std::string_view bytes);
    // Whether the lines are needed once more, to find or check the code
    // page: then every line again, in the same order.
    bool needsSecondWalk() const;
    void addLineAgain(std::string_view bytes);

    TextJudgement judgement() const;

private:
    bool utf8() const;

    std::optional<TextCode> stated_;
    std::size_t lines_ = 0;
    std::size_t detectorLines_ = 0;
    bool ascii_ = true;
    std::size_t utf8Text_ = 0;
    // Lines that are no UTF-8 and hold no control bytes: those speak for a
    // code page.
    std::size_t notUtf8Votes_ = 0;
    // Lines holding control bytes other than the tab: binary data.
    std::vector<std::size_t> binary_;
    std::vector<std::size_t> notUtf8_;
    std::vector<std::size_t> utf8Cyrillic_;
    std::vector<std::size_t> nul_;
    // Lines holding a DOS end-of-file mark (byte 26), which ends the file
    // for the passes that read the old shape.
    std::vector<std::size_t> endMarks_;
    std::vector<std::size_t> controlOnly_;
    // Whether the first line that speaks for an encoding is UTF-8: it
    // decides where as many lines speak for each.
    std::optional<bool> firstSaysUtf8_;
    CodePageDetector detector_;
    bool detected_ = false;
};

}  // namespace korvala
