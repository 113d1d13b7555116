#include "textio/windows1251.h"

#include "textio/code_pages.h"
#include "textio/utf8.h"

namespace korvala {

void PointTextEncoding::add(std::string_view bytes) noexcept
{
    // The minus signs spreadsheets write before numbers speak for UTF-8 too:
    // as Windows-1251 their bytes are nonsense ("в€’" for U+2212).
    valid_ = valid_ && forEachNonAsciiCharacter(bytes, [this](char32_t cp) {
                 held_ = held_ || codePageByte(CodePage::Windows1251, cp) >= 0 || cp == U'\u2212' || cp == U'\u2012';
             });
}

std::string windows1251ToUtf8(std::string_view bytes)
{
    return codePageToUtf8(CodePage::Windows1251, bytes);
}

std::string utf8ToWindows1251(std::string_view utf8)
{
    return utf8ToCodePage(CodePage::Windows1251, utf8);
}

}  // namespace korvala
