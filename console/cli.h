#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace korvala {

// korvala-cli [--name-height H] [--elevation-height H] [--marker-radius R] FILE...
// Runs for each file what the window runs for "Упорядочить" then
// "Сохранить в *.dxf". Returns 0 when every file succeeded, 1 when any failed,
// 2 for a usage error. `showProgress`: stage lines on `err` for large files.
int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool showProgress);

// "0.98" -> "00.98": an option value as the text of a parameter field; empty
// when the value is not a number from 0 to 99.99 with at most two decimals.
std::string parameterFieldText(const std::string& value);

}  // namespace korvala
