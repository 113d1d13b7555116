#pragma once

#include "platform/files.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace korvala {

// Bytes on their way to a file, gathered in a large buffer so that a file
// costs one system call per MiB. A failed write throws
// EWriteError.
class OutputBuffer {
public:
    static constexpr std::size_t DefaultCapacity = 1024 * 1024;

    explicit OutputBuffer(platform::File& file, std::size_t capacity = DefaultCapacity);
    OutputBuffer(const OutputBuffer&) = delete;
    OutputBuffer& operator=(const OutputBuffer&) = delete;
    ~OutputBuffer();

    void write(std::string_view bytes);
    void write(char byte)
    {
        if (used_ == capacity_)
            flush();
        data_[used_++] = byte;
    }

    // Room for at least `count` bytes at the end of the pending output; fill
    // some of it and commit() what was filled. For tight loops that would pay
    // for a bounds check per byte otherwise.
    char* reserve(std::size_t count);
    void commit(std::size_t count) noexcept { used_ += count; }

    // Hands everything pending to the file.
    void flush();

private:
    platform::File& file_;
    char* data_;
    std::size_t used_ = 0;
    std::size_t capacity_;
};

// Writes the file `fileName` anew with the bytes that `writeContents` puts into
// the buffer, so that a failure never leaves a half-written file: the bytes go
// to a temporary file beside the target, which replaces the target only once
// everything is written and closed. The target keeps its permission bits (and,
// for root, its owner); a new file gets 0666 less the umask. A symbolic link
// is followed and the file it points to is replaced. A target that exists but
// is no regular file (a device, a pipe) is written in place.
//
// EFCreateError ("Unable to create file \"<fileName>\": <description>") when
// the target cannot be written or the temporary file cannot be made; the
// target is then untouched. EWriteError when a write or the close fails; the
// target is then untouched too and the temporary file removed. An exception
// from `writeContents` passes through after the same cleanup.
void replaceFileContents(const std::string& fileName, const std::function<void(OutputBuffer&)>& writeContents);

}  // namespace korvala
