#pragma once

#include <string>

namespace korvala {

// True when `name` exists and is not a folder; links are followed, so a
// dangling link counts as absent.
bool isExistingFile(const std::string& name);

// Copies the bytes of `from` over `to` (created or emptied). Failures throw
// EInOutError with the code of the failing open, read or write.
void copyFileBytes(const std::string& from, const std::string& to);

}  // namespace korvala
