#pragma once

#include <string>
#include <string_view>

namespace korvala::platform {

// UTF-8 names to the UTF-16 of the system calls and back. A name that is no
// UTF-8 gives an empty text, which every call refuses.
std::wstring toWide(std::string_view utf8);
std::string toUtf8(std::wstring_view wide);

}  // namespace korvala::platform
