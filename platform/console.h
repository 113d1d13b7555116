#pragma once

#include <string>
#include <vector>

namespace korvala::platform {

// The program's arguments after its name, UTF-8: Windows hands them over as
// UTF-16, which `argv` would give in the ANSI code page.
std::vector<std::string> commandLineArguments(int argc, char** argv);

// Sets the console up for UTF-8 output (Windows); nothing elsewhere.
void useUtf8Console();

bool standardErrorIsTerminal();

}  // namespace korvala::platform
