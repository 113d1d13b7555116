#include "textio/text_judgement.h"

#include "textio/utf8.h"

#include <algorithm>
#include <cstring>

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

void TextJudge::addLine(std::string_view bytes)
{
    const std::size_t line = lines_++;
    if (std::memchr(bytes.data(), 0, bytes.size()))
        nul_.push_back(line);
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
    if (!valid)
        notUtf8_.push_back(line);
    else if (text)
        ++utf8Text_;
    if (valid && isUtf8CyrillicLine(bytes))
        utf8Cyrillic_.push_back(line);
}

bool TextJudge::needsSecondWalk() const
{
    if (stated_)
        return stated_->codePage.has_value() && lines_ != 0;
    return utf8Text_ <= notUtf8_.size() && !notUtf8_.empty();
}

void TextJudge::addLineAgain(std::string_view bytes)
{
    detected_ = true;
    detector_.addLine(bytes);
}

TextJudgement TextJudge::judgement() const
{
    TextJudgement found;
    found.nulLines = nul_;
    found.ascii = ascii_;
    if (stated_) {
        found.code = *stated_;
        found.stated = true;
    } else if (utf8Text_ > notUtf8_.size()) {
        found.code = {};
    } else {
        found.code = {detected_ ? detector_.codePage() : CodePage::Windows1251};
    }
    if (found.code.utf8()) {
        found.foreignLines = notUtf8_;
        return found;
    }
    found.foreignLines = utf8Cyrillic_;
    if (detected_) {
        // The UTF-8 lines and those of NUL bytes are named already.
        const auto named = [&](std::size_t line) {
            return std::binary_search(utf8Cyrillic_.begin(), utf8Cyrillic_.end(), line)
                   || std::binary_search(nul_.begin(), nul_.end(), line);
        };
        const std::vector<std::size_t> unreadable = detector_.unreadableLines(*found.code.codePage);
        for (const std::size_t line : unreadable)
            if (!named(line))
                found.unreadableLines.push_back(line);
        found.unreadableCount = detector_.unreadableLineCount(*found.code.codePage)
                                - (unreadable.size() - found.unreadableLines.size());
    }
    return found;
}

}  // namespace korvala
