/*
 * Tells by spelling alone whether a name could be a run's private folder, so that the sweep for
 * abandoned folders skips the others.
 */
#include "platform/folder_lock.h"

#include "platform/folder_lock_side.h"

namespace korvala::platform {

bool isPrivateFolderName(const std::string& name, const std::string& prefix)
{
    constexpr std::size_t Random = 6;
    // The length test comes first, so the loop below sees exactly six characters.
    if (name.size() != prefix.size() + Random || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    for (std::size_t i = prefix.size(); i < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

}  // namespace korvala::platform
