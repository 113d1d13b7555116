#include "points/working_folder.h"

#include "platform/files.h"
#include "points/file_names.h"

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
    const bool backupInFolder = platform::isSameFile(orCurrent(platform::folderOf(backup)), orCurrent(folder));
    for (const char* name : file_names::WorkingFiles) {
        const std::string working = workingPath(folder, name);
        if (platform::isSameFile(pointFile, working))
            throw EWorkingFileError(pointFile);
        if (platform::isSameFile(backup, working)
            || (backupInFolder && platform::isSameName(platform::nameOf(backup), name)))
            throw EWorkingFileError(backup);
    }
}

}  // namespace korvala
