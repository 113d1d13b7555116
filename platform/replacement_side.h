#pragma once

#include "platform/errors.h"

#include <string>

namespace korvala::platform {

// Each side's last steps of a replacement: the written temporary file takes
// the target's place in one step, and the folder's new entry is flushed.
SystemError putInPlace(const std::string& temporary, const std::string& target, bool targetExists);
SystemError flushFolderOf(const std::string& target);

}  // namespace korvala::platform
