#pragma once

#include "platform/files.h"

#include <cstddef>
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

}  // namespace korvala
