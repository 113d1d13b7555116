#pragma once

#include <string>

namespace korvala::platform {

// Six letters and digits for a name of our own, different at each call from
// any thread; a name already taken is simply tried again by the caller.
std::string sixRandomCharacters();

}  // namespace korvala::platform
