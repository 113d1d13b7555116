#pragma once

#include <string>

// Entry points for the tests that check the number writer's shortcuts
// against its plain path.
namespace korvala::detail {

// formatNumber always through the 17 digits, without the shortcut that
// appendNumber takes for short fixed texts.
std::string formatNumberByDigits(double value, int width, int decimals);

}  // namespace korvala::detail
