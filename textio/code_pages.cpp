#include "textio/code_pages.h"

#include "textio/russian_bigrams.h"
#include "textio/utf8.h"

#include <algorithm>

namespace korvala {
namespace {

using HighHalf = std::array<char32_t, 128>;

// Code points of the bytes 0x80 to 0xFF.
// clang-format off
// 0x98, which the code page leaves unassigned, is U+0098, as web browsers
// read it: its byte comes back when a name is written in the file's code
// page again.
constexpr HighHalf Windows1251High = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// Box drawing first; the letters in the order of the Latin ones they were
// matched to, so that text with the top bit lost stays readable.
constexpr HighHalf Koi8RHigh = {
    0x2500, 0x2502, 0x250C, 0x2510, 0x2514, 0x2518, 0x251C, 0x2524,
    0x252C, 0x2534, 0x253C, 0x2580, 0x2584, 0x2588, 0x258C, 0x2590,
    0x2591, 0x2592, 0x2593, 0x2320, 0x25A0, 0x2219, 0x221A, 0x2248,
    0x2264, 0x2265, 0x00A0, 0x2321, 0x00B0, 0x00B2, 0x00B7, 0x00F7,
    0x2550, 0x2551, 0x2552, 0x0451, 0x2553, 0x2554, 0x2555, 0x2556,
    0x2557, 0x2558, 0x2559, 0x255A, 0x255B, 0x255C, 0x255D, 0x255E,
    0x255F, 0x2560, 0x2561, 0x0401, 0x2562, 0x2563, 0x2564, 0x2565,
    0x2566, 0x2567, 0x2568, 0x2569, 0x256A, 0x256B, 0x256C, 0x00A9,
    0x044E, 0x0430, 0x0431, 0x0446, 0x0434, 0x0435, 0x0444, 0x0433,
    0x0445, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E,
    0x043F, 0x044F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0436, 0x0432,
    0x044C, 0x044B, 0x0437, 0x0448, 0x044D, 0x0449, 0x0447, 0x044A,
    0x042E, 0x0410, 0x0411, 0x0426, 0x0414, 0x0415, 0x0424, 0x0413,
    0x0425, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E,
    0x041F, 0x042F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0416, 0x0412,
    0x042C, 0x042B, 0x0417, 0x0428, 0x042D, 0x0429, 0x0427, 0x042A,
};

// Letters around the box drawing that DOS screens needed at 0xB0 to 0xDF.
constexpr HighHalf Cp866High = {
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
    0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0,
};
// clang-format on

// A code page's characters and, for А to я, their bytes: most of any
// Russian name, found without a search.
struct Table {
    HighHalf high;
    std::array<std::uint8_t, 64> letterBytes;
};

constexpr Table makeTable(const HighHalf& high)
{
    Table t{high, {}};
    for (std::size_t k = 0; k < high.size(); ++k)
        if (high[k] >= 0x0410 && high[k] <= 0x044F)
            t.letterBytes[high[k] - 0x0410] = static_cast<std::uint8_t>(0x80 + k);
    return t;
}

constexpr std::array<Table, 3> Tables = {makeTable(Windows1251High), makeTable(Koi8RHigh), makeTable(Cp866High)};

constexpr const Table& tableOf(CodePage page)
{
    return Tables[static_cast<std::size_t>(page)];
}

constexpr int byteOf(const Table& t, char32_t cp)
{
    if (cp < 0x80)
        return static_cast<int>(cp);
    if (cp >= 0x0410 && cp <= 0x044F)
        return t.letterBytes[cp - 0x0410];
    if (cp == ReplacementCharacter)  // what Windows-1251's unassigned byte reads as, not its character
        return -1;
    for (std::size_t k = 0; k < t.high.size(); ++k)
        if (t.high[k] == cp)
            return static_cast<int>(0x80 + k);
    return -1;
}

// The byte of each code page's high half in Windows-1251; -1 where it
// lacks the character.
using Recoding = std::array<std::int16_t, 128>;

constexpr Recoding makeRecoding(const Table& from)
{
    Recoding r{};
    for (std::size_t k = 0; k < r.size(); ++k)
        r[k] = static_cast<std::int16_t>(byteOf(Tables[0], from.high[k]));
    return r;
}

constexpr std::array<Recoding, 3> Recodings = {makeRecoding(Tables[0]), makeRecoding(Tables[1]),
                                               makeRecoding(Tables[2])};

void appendEscape(std::string& out, char32_t cp)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    out += "\\U+";
    int digits = 4;
    while (digits < 8 && (cp >> (4 * digits)) != 0)
        ++digits;
    for (int d = digits - 1; d >= 0; --d)
        out += Hex[(cp >> (4 * d)) & 0xF];
}

// What a byte of the high half reads as, for judging a reading as Russian
// text.
enum class Kind : std::uint8_t {
    Letter,         // А to я, Ё, ё
    Punctuation,    // what Russian text around numbers has: №, °, «», dashes, quotes
    ForeignLetter,  // Cyrillic of other languages: Ukrainian і, Serbian ђ
    Symbol,         // box drawing, math, ©, control: no text has them
};

struct ByteReading {
    Kind kind = Kind::Symbol;
    std::uint8_t letter = 0;  // 1 to 33 as in russian::BigramCost
    bool upper = false;
};

constexpr ByteReading readCharacter(char32_t cp)
{
    if (cp >= 0x0410 && cp <= 0x042F)
        return {Kind::Letter, static_cast<std::uint8_t>(cp - 0x0410 + 1), true};
    if (cp >= 0x0430 && cp <= 0x044F)
        return {Kind::Letter, static_cast<std::uint8_t>(cp - 0x0430 + 1), false};
    if (cp == 0x0401 || cp == 0x0451)
        return {Kind::Letter, static_cast<std::uint8_t>(russian::LetterCount), cp == 0x0401};
    if (cp >= 0x0400 && cp <= 0x04FF)
        return {Kind::ForeignLetter};
    switch (cp) {
    case 0x00A0:  // no-break space
    case 0x2116:  // №
    case 0x00B0:  // °
    case 0x00B1:  // ±
    case 0x00B2:  // ²
    case 0x00AB:  // «
    case 0x00BB:  // »
    case 0x2013:  // –
    case 0x2014:  // —
    case 0x2018:
    case 0x2019:
    case 0x201C:
    case 0x201D:
    case 0x201E: return {Kind::Punctuation};
    default: return {Kind::Symbol};
    }
}

using HighReadings = std::array<ByteReading, 128>;

constexpr HighReadings makeReadings(const Table& t)
{
    HighReadings r{};
    for (std::size_t k = 0; k < r.size(); ++k)
        r[k] = readCharacter(t.high[k]);
    return r;
}

constexpr std::array<HighReadings, 3> Readings = {makeReadings(Tables[0]), makeReadings(Tables[1]),
                                                  makeReadings(Tables[2])};

// Costs in tenths of a nat, beside russian::BigramCost. A Russian point
// file has next to no characters but letters: the code page that gives
// letters where another gives symbols wins even with rare letter pairs.
// Letters of other languages cost as much as symbols, but a line of them is
// still readable (Ukrainian is).
constexpr int PunctuationCost = 90;
constexpr int ForeignLetterCost = 120;
constexpr int SymbolCost = 120;
// The case pattern of a word of two letters or more: lower, upper and
// capitalised alike; anything else ("оПОРА", "ПрТБ") rare.
constexpr int PlainCaseCost = 10;
constexpr int MixedCaseCost = 100;
// A word of up to three letters may be an abbreviation ("ЛЭП", "пк", "ГРП"):
// initials, each as likely as it is to start a word, rather than a run of
// letters that follow one another.
constexpr int AbbreviationLength = 3;
constexpr int AbbreviationCost = 15;
// How much better another code page must read the file to be chosen over
// Windows-1251, and a line to be named unreadable in the code page chosen.
constexpr std::int64_t FileMargin = 40;
constexpr std::int64_t LineMargin = 50;

// A run of non-ASCII bytes, read as text of the code page.
struct TextReading {
    std::int64_t cost = 0;
    bool symbols = false;
};

TextReading readText(CodePage page, std::string_view bytes)
{
    const HighReadings& readings = Readings[static_cast<std::size_t>(page)];
    TextReading text;
    int prev = 0;  // the letter before, 0 at the edge of a word
    int letters = 0;
    int uppers = 0;
    bool firstUpper = false;
    std::int64_t wordCost = 0;
    std::int64_t initialsCost = AbbreviationCost;
    const auto endWord = [&] {
        if (prev == 0)
            return;
        wordCost += russian::BigramCost[prev][0];
        if (letters <= AbbreviationLength)
            wordCost = std::min(wordCost, initialsCost);
        if (letters >= 2) {
            const bool plain = uppers == 0 || uppers == letters || (uppers == 1 && firstUpper);
            wordCost += plain ? PlainCaseCost : MixedCaseCost;
        }
        text.cost += wordCost;
        prev = letters = uppers = 0;
        wordCost = 0;
        initialsCost = AbbreviationCost;
    };
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            endWord();
            continue;
        }
        const ByteReading& r = readings[b - 0x80];
        if (r.kind == Kind::Letter) {
            wordCost += russian::BigramCost[prev][r.letter];
            initialsCost += russian::BigramCost[0][r.letter];
            if (letters == 0)
                firstUpper = r.upper;
            ++letters;
            uppers += r.upper;
            prev = r.letter;
            continue;
        }
        endWord();
        switch (r.kind) {
        case Kind::Punctuation: text.cost += PunctuationCost; break;
        case Kind::ForeignLetter: text.cost += ForeignLetterCost; break;
        default: text.cost += SymbolCost; text.symbols = true;
        }
    }
    endWord();
    return text;
}

}  // namespace

std::string_view codePageName(CodePage page) noexcept
{
    switch (page) {
    case CodePage::Koi8R: return "KOI8-R";
    case CodePage::Cp866: return "CP866";
    default: return "Windows-1251";
    }
}

char32_t codePageCharacter(CodePage page, unsigned char byte) noexcept
{
    return byte < 0x80 ? char32_t(byte) : tableOf(page).high[byte - 0x80];
}

int codePageByte(CodePage page, char32_t cp) noexcept
{
    return byteOf(tableOf(page), cp);
}

std::string codePageToUtf8(CodePage page, std::string_view bytes)
{
    const HighHalf& high = tableOf(page).high;
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        appendUtf8(out, b < 0x80 ? char32_t(b) : high[b - 0x80]);
    }
    return out;
}

std::string utf8ToCodePage(CodePage page, std::string_view utf8)
{
    const Table& t = tableOf(page);
    std::string out;
    out.reserve(utf8.size());
    char32_t cp;
    for (std::size_t i = 0; i < utf8.size();) {
        std::size_t len = decodeUtf8(utf8.substr(i), cp);
        if (len == 0) {  // not expected: callers pass valid UTF-8; keep the byte
            out += utf8[i++];
            continue;
        }
        i += len;
        const int b = byteOf(t, cp);
        if (b >= 0)
            out += static_cast<char>(b);
        else
            appendEscape(out, cp);
    }
    return out;
}

std::string codePageToWindows1251(CodePage page, std::string_view bytes)
{
    const Table& t = tableOf(page);
    const Recoding& recoding = Recodings[static_cast<std::size_t>(page)];
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80)
            out += c;
        else if (recoding[b - 0x80] >= 0)
            out += static_cast<char>(recoding[b - 0x80]);
        else
            appendEscape(out, t.high[b - 0x80]);
    }
    return out;
}

void CodePageDetector::addLine(std::string_view bytes)
{
    const std::size_t index = lines_++;
    std::size_t i = asciiPrefixLength(bytes);
    if (i == bytes.size())
        return;
    const bool utf8 = isUtf8CyrillicLine(bytes);
    std::array<TextReading, AllCodePages.size()> line;
    std::array<std::int64_t, AllCodePages.size()> vote{};
    while (i < bytes.size()) {
        std::size_t end = i;
        while (end < bytes.size() && static_cast<unsigned char>(bytes[end]) >= 0x80)
            ++end;
        const std::string_view text = bytes.substr(i, end - i);
        const bool votes = !utf8 && countsInVote(text);
        for (std::size_t p = 0; p < line.size(); ++p) {
            const TextReading reading = readText(AllCodePages[p], text);
            line[p].cost += reading.cost;
            line[p].symbols = line[p].symbols || reading.symbols;
            if (votes)
                vote[p] += reading.cost;
        }
        i = end + asciiPrefixLength(bytes.substr(end));
    }
    // A line that reads as no text in any code page (binary data pasted)
    // tells nothing of which one the file's text is in.
    if (!std::all_of(line.begin(), line.end(), [](const TextReading& reading) { return reading.symbols; }))
        for (std::size_t p = 0; p < line.size(); ++p)
            readings_[p].cost += vote[p];
    for (std::size_t p = 0; p < line.size(); ++p) {
        bool unreadable = utf8 || line[p].symbols;
        for (std::size_t q = 0; q < line.size() && !unreadable; ++q)
            unreadable = !line[q].symbols && line[p].cost - line[q].cost > LineMargin;
        if (!unreadable)
            continue;
        Reading& r = readings_[p];
        if (r.named.size() < MaxNamedLines)
            r.named.push_back(index);
        ++r.unreadable;
    }
}

bool CodePageDetector::countsInVote(std::string_view text)
{
    if (seen_.size() >= MaxTextsKept)
        return true;
    const auto [known, added] = seen_.try_emplace(std::string(text), 1);
    if (added)
        return true;
    if (known->second >= 2)
        return false;
    ++known->second;
    return true;
}

CodePage CodePageDetector::codePage() const noexcept
{
    const std::int64_t windows = readings_[0].cost;
    const auto best = std::min_element(readings_.begin() + 1, readings_.end(),
                                       [](const Reading& a, const Reading& b) { return a.cost < b.cost; });
    if (windows - best->cost > FileMargin)
        return AllCodePages[best - readings_.begin()];
    return CodePage::Windows1251;
}

CodePage codePageNamed(std::string_view name) noexcept
{
    for (const CodePage page : AllCodePages)
        if (codePageName(page) == name)
            return page;
    return CodePage::Windows1251;
}

std::optional<CodePage> CodePageDetector::nearly() const noexcept
{
    const std::int64_t windows = readings_[0].cost;
    const auto best = std::min_element(readings_.begin() + 1, readings_.end(),
                                       [](const Reading& a, const Reading& b) { return a.cost < b.cost; });
    if (windows > best->cost && windows - best->cost <= FileMargin)
        return AllCodePages[best - readings_.begin()];
    return std::nullopt;
}

std::vector<std::size_t> CodePageDetector::unreadableLines(CodePage page) const
{
    return readings_[static_cast<std::size_t>(page)].named;
}

std::size_t CodePageDetector::unreadableLineCount(CodePage page) const noexcept
{
    return readings_[static_cast<std::size_t>(page)].unreadable;
}

bool isUtf8CyrillicLine(std::string_view line)
{
    int cyrillic = 0;
    const bool valid = forEachNonAsciiCharacter(line, [&](char32_t cp) {
        cyrillic += cp >= 0x0400 && cp <= 0x04FF && byteOf(Tables[0], cp) >= 0 ? 1 : 0;
    });
    return valid && cyrillic >= 2;
}

}  // namespace korvala
