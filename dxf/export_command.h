#pragma once

#include <string>

namespace korvala {

class WindowModel;

// "Сохранить в *.dxf": the drawing beside the source file.
void Button3Click(WindowModel& window);

// A parameter field text as a number: the bytes 0 to 32 at both ends removed,
// the rest in the decimal number syntax; "." is the decimal point whatever
// the regional settings. EConvertError otherwise.
double ParameterValue(const std::string& fieldText);

}  // namespace korvala
