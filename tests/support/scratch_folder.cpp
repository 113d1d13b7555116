#include "tests/support/scratch_folder.h"

#include "tests/support/files.h"

#include <stdexcept>
#include <stdlib.h>
#include <sys/stat.h>
#include <system_error>

namespace korvala::testing {

ScratchFolder::ScratchFolder(Mode mode)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "korvala-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    ::chmod(path_.c_str(), 0777);
    if (mode == Current) {
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
    }
}

ScratchFolder::~ScratchFolder()
{
    std::error_code ignored;
    if (!previous_.empty())
        std::filesystem::current_path(previous_, ignored);
    // A test may have left read-only folders inside. Links are not followed:
    // a link to /dev/full must not make the device writable for all.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
        if (it->symlink_status(ignored).type() == std::filesystem::file_type::directory)
            ::chmod(it->path().c_str(), 0777);
    std::filesystem::remove_all(path_, ignored);
}

std::string ScratchFolder::write(const std::string& name, std::string_view bytes) const
{
    const std::string full = file(name);
    writeBytes(full, bytes);
    ::chmod(full.c_str(), 0666);
    return full;
}

std::string ScratchFolder::read(const std::string& name) const
{
    return readBytes(file(name));
}

}  // namespace korvala::testing
