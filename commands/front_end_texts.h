#pragma once

#include <string>
#include <string_view>

namespace korvala {

// The error's message as the error dialog shows it: with a final ".".
std::string messageWithFinalPoint(std::string_view message);

// Text of the error dialog: the message with a final "." and the two lines
// about OK and Abort, line breaks as CR LF.
std::string errorDialogText(std::string_view message);

// The executable's file name without folder and extension: the title of the
// message box and of the error dialog.
std::string applicationTitle(std::string_view argv0);

}  // namespace korvala
