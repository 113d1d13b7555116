/*
 * Small file helpers over the platform layer, with two ways of reporting failure. The two queries
 * fold a failed examination into their result, false or -1, while creating a folder and copying
 * throw EInOutError. A SystemError tests true when the call failed.
 */
#include "textio/file_ops.h"

#include "platform/files.h"
#include "textio/errors.h"

#include <memory>

namespace korvala {

bool isExistingFile(const std::string& name)
{
    platform::FileStatus status;
    return !platform::statusOf(name, status) && !status.isFolder;
}

std::int64_t fileSizeOf(const std::string& name)
{
    platform::FileStatus status;
    // Folders are not refused here, unlike in isExistingFile.
    return !platform::statusOf(name, status) ? status.size : -1;
}

std::string makePrivateFolder(const std::string& parent, const std::string& prefix)
{
    std::string path;
    if (const platform::SystemError error = platform::makeUniqueFolder(parent, prefix, path))
        throwInOutError(error, path);
    return path;
}

void copyFileBytes(const std::string& from, const std::string& to)
{
    platform::File in;
    if (const platform::SystemError error = in.open(from, platform::Access::ReadSequentially))
        throwInOutError(error, from);
    platform::FileStatus status;
    // Checked before the target is opened, because opening it with Create would already empty it.
    // If the status call itself fails, the copy goes on.
    if (!in.status(status) && status.isFolder)
        throw EInOutError(RunTimeCode::AccessDenied);
    platform::File out;
    if (const platform::SystemError error = out.open(to, platform::Access::Create))
        throwInOutError(error, to);

    constexpr std::size_t Chunk = 1 << 20;
    const auto buffer = std::make_unique<char[]>(Chunk);
    for (;;) {
        std::size_t got = 0;
        if (const platform::SystemError error = in.read(buffer.get(), Chunk, got))
            throwInOutError(error, from);
        if (got == 0)
            break;
        // A write may take less than offered: with 1000 bytes read and 600 put, the next pass
        // offers the 400 from offset 600.
        for (std::size_t done = 0; done < got;) {
            std::size_t put = 0;
            if (const platform::SystemError error = out.write(buffer.get() + done, got - done, put))
                throwInOutError(error, to);
            // Without this, a write that takes nothing and reports no error would loop forever.
            if (put == 0)
                throw EInOutError(RunTimeCode::DiskFull);
            done += put;
        }
    }
    if (const platform::SystemError error = out.close())
        throwInOutError(error, to);
}

}  // namespace korvala
