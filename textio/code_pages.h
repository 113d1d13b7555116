#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace korvala {

// The one-byte code pages Russian point files come in: Windows-1251 of
// Windows offices, KOI8-R of Unix machines and old instruments, CP866
// (IBM866) of DOS programs. Bytes below 0x80 are ASCII in each.
enum class CodePage { Windows1251, Koi8R, Cp866 };

inline constexpr std::array<CodePage, 3> AllCodePages = {CodePage::Windows1251, CodePage::Koi8R, CodePage::Cp866};

// "Windows-1251", "KOI8-R", "CP866", as a user reads them.
std::string_view codePageName(CodePage page) noexcept;
// The code page of such a name; Windows-1251 for any other.
CodePage codePageNamed(std::string_view name) noexcept;

// The character of a byte; Windows-1251's one unassigned byte, 0x98, is
// U+0098.
char32_t codePageCharacter(CodePage page, unsigned char byte) noexcept;
// The byte that holds `cp`; -1 when the code page lacks it.
int codePageByte(CodePage page, char32_t cp) noexcept;

// For showing a line of the code page as text.
std::string codePageToUtf8(CodePage page, std::string_view bytes);
// Valid UTF-8 in, the code page out; a character the code page lacks
// becomes the DXF escape \U+XXXX, as in utf8ToWindows1251.
std::string utf8ToCodePage(CodePage page, std::string_view utf8);
// For texts in a drawing whose code page is ANSI_1251, in one step: the same
// bytes as utf8ToWindows1251(codePageToUtf8(page, bytes)), so the box
// drawing of KOI8-R and CP866 becomes \U+XXXX escapes.
std::string codePageToWindows1251(CodePage page, std::string_view bytes);

// Tells which code page the non-ASCII bytes of a point file without mark
// are in, from the Russian text each would give: its letters (only А to я,
// Ё and ё count: the wrong code page gives symbols, box drawing or letters
// of other languages), the case pattern of its words ("Опора", "опора" and
// "ОПОРА" are plausible, "оПОРА" is KOI8-R read as Windows-1251) and how
// likely each letter follows the one before in Russian. Point files hold few
// and short texts, so every word counts; Windows-1251 wins unless another
// code page reads clearly better, so that files read as Windows-1251 before
// still are, and a file without Cyrillic is Windows-1251. So is a file whose
// only Cyrillic is a short code or two ("кол", "ПК" in KOI8-R): words of up
// to three letters may be abbreviations, which read plausibly in any of the
// three.
class CodePageDetector {
public:
    // The next line of the file, without its line break. Lines are numbered
    // from 0 in the order added; an empty line keeps the numbering for a line
    // that is not to count (the program's own text).
    void addLine(std::string_view bytes);

    CodePage codePage() const noexcept;
    // Where Windows-1251 is kept but another code page reads the text
    // better, if not clearly: that code page. The user had best be told.
    std::optional<CodePage> nearly() const noexcept;

    // Lines that give no readable text in `page` (codePage(), or one the
    // user chose), ascending: those with bytes that read as symbols, box
    // drawing or control characters, those another code page reads much
    // better (a KOI8-R line in a Windows-1251 file reads as letters, but as
    // "пРПТБ1"), and UTF-8 lines (isUtf8CyrillicLine). At most the first
    // MaxNamedLines of them.
    std::vector<std::size_t> unreadableLines(CodePage page) const;
    // All of them, named or not.
    std::size_t unreadableLineCount(CodePage page) const noexcept;
    static constexpr std::size_t MaxNamedLines = 100;

private:
    // Whether a run of non-ASCII bytes counts in the choice: each distinct one
    // at most twice, so that a code repeated down a file ("урез" on every
    // line) is not taken for many words.
    bool countsInVote(std::string_view text);

    struct Reading {
        // How unlikely the lines are as Russian text in this code page, in
        // tenths of a nat.
        std::int64_t cost = 0;
        std::size_t unreadable = 0;
        std::vector<std::size_t> named;
    };
    std::array<Reading, AllCodePages.size()> readings_;
    std::size_t lines_ = 0;
    // How often each run was seen; once MaxTextsKept are known, every run
    // counts every time (by then a file has said what it is).
    std::unordered_map<std::string, int> seen_;
    static constexpr std::size_t MaxTextsKept = 4096;
};

// Whether a line is valid UTF-8 holding two letters or more of the Cyrillic
// Windows-1251 holds: a UTF-8 line pasted into a one-byte file. One letter
// is not enough: "Р№2" in Windows-1251 is UTF-8 "й2". Such lines do not
// count in the detector's choice.
bool isUtf8CyrillicLine(std::string_view line);

}  // namespace korvala
