#include "points/working_folder.h"

#include "points/file_names.h"
#include "textio/file_ops.h"

namespace korvala {
namespace {

std::string orCurrent(const std::string& folder)
{
    return folder.empty() ? std::string(".") : folder;
}

}  // namespace

std::string workingPath(const std::string& folder, const char* name)
{
    return folder.empty() ? std::string(name) : folder + "/" + name;
}

void refuseWorkingFile(const std::string& folder, const std::string& pointFile)
{
    const std::string backup = pointFile + file_names::BackupSuffix;
    // The backup need not exist yet: it is the working file when it would be
    // made under that name in that folder.
    const bool backupInFolder = isSameFile(orCurrent(folderOfPath(backup)), orCurrent(folder));
    for (const char* name : file_names::WorkingFiles) {
        const std::string working = workingPath(folder, name);
        if (isSameFile(pointFile, working))
            throw EWorkingFileError(pointFile);
        if (isSameFile(backup, working) || (backupInFolder && isSameFileName(fileNameOf(backup), name)))
            throw EWorkingFileError(backup);
    }
}

}  // namespace korvala
