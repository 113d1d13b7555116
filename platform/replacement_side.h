#pragma once

#include "platform/errors.h"

#include <string>

namespace korvala::platform {

// Each side's last step of a replacement: the written temporary file takes
// the target's place in one step.
SystemError putInPlace(const std::string& temporary, const std::string& target, bool targetExists);

}  // namespace korvala::platform
