#include "textio/text_judgement.h"

#include "textio/utf8.h"

#include <algorithm>
#include <iterator>

namespace korvala {

std::string_view textCodeName(const TextCode& code)
{
    return code.codePage ? codePageName(*code.codePage) : "UTF-8";
}

std::string textToUtf8(std::string_view bytes, const TextCode& code)
{
    return code.codePage && !isAscii(bytes) ? codePageToUtf8(*code.codePage, bytes) : std::string(bytes);
}

std::string utf8ToText(std::string_view utf8, const TextCode& code)
{
    return code.codePage && !isAscii(utf8) ? utf8ToCodePage(*code.codePage, utf8) : std::string(utf8);
}

TextJudge::TextJudge(TextCode stated) : stated_(stated) {}

namespace {

std::string_view trimmedBlanksAndTabs(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// Bytes of no text: control characters other than the tab.
bool holdsControlBytes(std::string_view bytes)
{
    return std::any_of(bytes.begin(), bytes.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 && byte != '\t';
    });
}

}  // namespace

void TextJudge::addLine(std::string_view bytes)
{
    const std::size_t line = lines_++;
    // find, not memchr: an empty line's data may be null.
    if (bytes.find('\0') != std::string_view::npos)
        nul_.push_back(line);
    if (bytes.find('\x1a') != std::string_view::npos)
        endMarks_.push_back(line);
    // A line of control bytes alone (a page break, a stray byte) is no
    // blank line either.
    const std::string_view content = trimmedBlanksAndTabs(bytes);
    if (!content.empty()
        && std::all_of(content.begin(), content.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; })
        && (nul_.empty() || nul_.back() != line) && (endMarks_.empty() || endMarks_.back() != line))
        controlOnly_.push_back(line);
    const std::size_t ascii = asciiPrefixLength(bytes);
    if (ascii == bytes.size())
        return;
    ascii_ = false;
    bool text = false;
    // The minus signs spreadsheets write before numbers speak for UTF-8 too:
    // as Windows-1251 their bytes are nonsense ("в€’" for U+2212).
    const bool valid = forEachNonAsciiCharacter(bytes.substr(ascii), [&](char32_t cp) {
        text = text || codePageByte(CodePage::Windows1251, cp) >= 0 || cp == U'\u2212' || cp == U'\u2012';
    });
    // Binary data pasted into a file speaks for no encoding.
    const bool binary = holdsControlBytes(bytes);
    if (binary)
        binary_.push_back(line);
    if (!valid) {
        notUtf8_.push_back(line);
        if (!binary) {
            ++notUtf8Votes_;
            if (!firstSaysUtf8_)
                firstSaysUtf8_ = false;
        }
    } else if (text) {
        ++utf8Text_;
    }
    if (valid && isUtf8CyrillicLine(bytes)) {
        utf8Cyrillic_.push_back(line);
        if (!firstSaysUtf8_)
            firstSaysUtf8_ = true;
    }
}

bool TextJudge::utf8() const
{
    // Where as many lines speak for each, the first that speaks decides: a
    // line pasted from another file comes after the file's own.
    return utf8Text_ > notUtf8Votes_ || (utf8Text_ != 0 && utf8Text_ == notUtf8Votes_ && firstSaysUtf8_ == true);
}

bool TextJudge::needsSecondWalk() const
{
    if (stated_)
        return stated_->codePage.has_value() && lines_ != 0;
    return !utf8() && notUtf8Votes_ != 0;
}

void TextJudge::addLineAgain(std::string_view bytes)
{
    // Binary lines tell nothing of letters: an empty line keeps the count.
    const std::size_t line = detectorLines_++;
    detected_ = true;
    detector_.addLine(std::binary_search(binary_.begin(), binary_.end(), line) ? std::string_view() : bytes);
}

TextJudgement TextJudge::judgement() const
{
    TextJudgement found;
    found.ascii = ascii_;
    // A DOS end-of-file mark on the last line is where the file ends anyway.
    std::vector<std::size_t> marks = endMarks_;
    if (!marks.empty() && marks.back() + 1 == lines_)
        marks.pop_back();
    std::vector<std::size_t> nulOrMarks;
    std::set_union(nul_.begin(), nul_.end(), marks.begin(), marks.end(), std::back_inserter(nulOrMarks));
    std::set_union(nulOrMarks.begin(), nulOrMarks.end(), controlOnly_.begin(), controlOnly_.end(),
                   std::back_inserter(found.damagedLines));
    if (stated_) {
        found.code = *stated_;
        found.stated = true;
    } else if (utf8()) {
        found.code = {};
    } else {
        found.code = {detected_ ? detector_.codePage() : CodePage::Windows1251};
        if (detected_ && found.code.codePage == CodePage::Windows1251)
            found.alsoReads = detector_.nearly();
    }
    if (found.code.utf8()) {
        found.foreignLines = notUtf8_;
        return found;
    }
    found.foreignLines = utf8Cyrillic_;
    // The lines named already: UTF-8 ones, those of NUL bytes.
    const auto named = [&](std::size_t line) {
        return std::binary_search(utf8Cyrillic_.begin(), utf8Cyrillic_.end(), line)
               || std::binary_search(found.damagedLines.begin(), found.damagedLines.end(), line);
    };
    std::vector<std::size_t> unreadable;
    if (detected_)
        unreadable = detector_.unreadableLines(*found.code.codePage);
    std::vector<std::size_t> lines;
    std::set_union(unreadable.begin(), unreadable.end(), binary_.begin(), binary_.end(), std::back_inserter(lines));
    for (const std::size_t line : lines)
        if (!named(line))
            found.unreadableLines.push_back(line);
    const std::size_t notNamed = detected_ ? detector_.unreadableLineCount(*found.code.codePage) - unreadable.size() : 0;
    found.unreadableCount = found.unreadableLines.size() + notNamed;
    return found;
}

}  // namespace korvala
