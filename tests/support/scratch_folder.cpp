#include "tests/support/scratch_folder.h"

#include "platform/files.h"
#include "tests/support/files.h"

#include <stdexcept>
#include <system_error>
#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace korvala::testing {

namespace {

// Open to every user, so that a child running as nobody may use it.
void openToEveryone([[maybe_unused]] const std::filesystem::path& path, [[maybe_unused]] unsigned mode)
{
#ifndef _WIN32
    ::chmod(path.c_str(), mode);
#endif
}

}  // namespace

ScratchFolder::ScratchFolder(Mode mode)
{
    std::string made;
    if (platform::makeUniqueFolder(textOf(std::filesystem::temp_directory_path()), "korvala-test-", made))
        throw std::runtime_error("cannot make a scratch folder");
    path_ = pathOf(made);
    openToEveryone(path_, 0777);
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
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        if (it->symlink_status(ignored).type() == std::filesystem::file_type::directory)
            openToEveryone(it->path(), 0777);
#ifdef _WIN32
        // Windows erases no read-only file.
        else
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_write,
                                         std::filesystem::perm_options::add, ignored);
#endif
    }
    std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path ScratchFolder::operator/(std::string_view name) const
{
    return path_ / pathOf(name);
}

std::string ScratchFolder::file(const std::string& name) const
{
    return textOf(path_ / pathOf(name));
}

std::string ScratchFolder::write(const std::string& name, std::string_view bytes) const
{
    const std::filesystem::path full = *this / name;
    writeBytes(full, bytes);
    openToEveryone(full, 0666);
    return textOf(full);
}

std::string ScratchFolder::read(const std::string& name) const
{
    return readBytes(*this / name);
}

}  // namespace korvala::testing
