#pragma once

#include <string>

namespace korvala::platform {

// `prefix` and six letters or digits, as makeUniqueFolder names them.
bool isPrivateFolderName(const std::string& name, const std::string& prefix);

// How long a private folder without a lock file counts as being made: a run
// puts its lock file in within moments of making the folder.
inline constexpr int LocklessGraceSeconds = 60;

}  // namespace korvala::platform
