#pragma once

#include <string>

namespace korvala {

// A parameter field text as a number: the bytes 0 to 32 at both ends removed,
// the rest in the decimal number syntax; "." is the decimal point whatever
// the regional settings. EConvertError otherwise.
double ParameterValue(const std::string& fieldText);

}  // namespace korvala
