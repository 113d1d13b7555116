#pragma once

#include <cstdint>
#include <string>

namespace korvala {

// True when `name` exists and is not a folder; links are followed, so a
// dangling link counts as absent.
bool isExistingFile(const std::string& name);

// The size in bytes of the file `name` reaches; -1 when it cannot be examined.
std::int64_t fileSizeOf(const std::string& name);

// Creates a folder of its own, readable by the user only, in `parent` (empty
// for the current directory), named `prefix` and six random characters;
// returns its path. EInOutError with the code of the failure.
std::string makePrivateFolder(const std::string& parent, const std::string& prefix);

// Copies the bytes of `from` over `to` (created or emptied). Failures throw
// EInOutError with the code of the failing open, read or write.
void copyFileBytes(const std::string& from, const std::string& to);

}  // namespace korvala
