#pragma once

#include "textio/errors.h"

#include <string>

namespace korvala {

// A point file that is one of the working files of the folder the commands
// work in: reading, normalising or exporting it would write over it and then
// erase it.
class EWorkingFileError : public Exception {
public:
    explicit EWorkingFileError(const std::string& fileName)
        : Exception("Unable to use file \"" + fileName + "\": it is a working file of the program")
    {
    }
};

// `name` (one of file_names) in `folder`; an empty folder is the current
// directory.
std::string workingPath(const std::string& folder, const char* name);

// Throws EWorkingFileError when `pointFile`, or the backup copy that reading
// it leaves beside it, is one of the working files of `folder`, by whatever
// path or link it is named. Touches no file.
void refuseWorkingFile(const std::string& folder, const std::string& pointFile);

}  // namespace korvala
