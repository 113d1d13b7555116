#include "points/working_folder.h"

#include "points/file_names.h"
#include "textio/file_ops.h"

#include <string_view>

namespace korvala {
namespace {

std::string orCurrent(const std::string& folder)
{
    return folder.empty() ? std::string(".") : folder;
}

#ifdef _WIN32
constexpr const char* Separators = "/\\:";
#else
constexpr const char* Separators = "/";
#endif

// Whether the last part of `path` is `name`; Windows names ignore the case
// of ASCII letters, as its file systems do.
bool isNamed(const std::string& path, const char* name)
{
    const auto separator = path.find_last_of(Separators);
    const std::string_view last =
        separator == std::string::npos ? std::string_view(path) : std::string_view(path).substr(separator + 1);
#ifdef _WIN32
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    const std::string_view wanted = name;
    if (last.size() != wanted.size())
        return false;
    for (std::size_t i = 0; i < last.size(); ++i)
        if (lower(last[i]) != lower(wanted[i]))
            return false;
    return true;
#else
    return last == name;
#endif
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
        if (isSameFile(backup, working) || (backupInFolder && isNamed(backup, name)))
            throw EWorkingFileError(backup);
    }
}

}  // namespace korvala
