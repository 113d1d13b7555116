#include "textio/output_buffer.h"

#include "textio/errors.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace korvala {

namespace {

// The most handed to one write. Linux gives the file cache of one call
// pages as large as the call allows; pages of 2 MiB and more come from
// memory that, on virtual machines, the host often has to provide afresh,
// and a 300 MB drawing in one call takes ten times as long as in pieces.
constexpr std::size_t MaxWrite = 1024 * 1024;

void writeAll(platform::File& file, const char* data, std::size_t size)
{
    while (size != 0) {
        std::size_t put = 0;
        if (file.write(data, std::min(size, MaxWrite), put) || put == 0)
            throw EWriteError();
        data += put;
        size -= put;
    }
}

}  // namespace

OutputBuffer::OutputBuffer(platform::File& file, std::size_t capacity)
    : file_(file),
      data_(static_cast<char*>(std::malloc(capacity))),
      capacity_(capacity)
{
    if (data_ == nullptr)
        throw std::bad_alloc();
}

OutputBuffer::~OutputBuffer()
{
    std::free(data_);
}

void OutputBuffer::write(std::string_view bytes)
{
    if (bytes.empty())
        return;  // its data may be null, which memcpy must not be given
    if (capacity_ - used_ >= bytes.size()) {
        std::memcpy(data_ + used_, bytes.data(), bytes.size());
        used_ += bytes.size();
        return;
    }
    flush();
    if (bytes.size() >= capacity_) {
        writeAll(file_, bytes.data(), bytes.size());
        return;
    }
    std::memcpy(data_, bytes.data(), bytes.size());
    used_ = bytes.size();
}

char* OutputBuffer::reserve(std::size_t count)
{
    if (capacity_ - used_ < count) {
        flush();
        if (capacity_ < count) {
            char* grown = static_cast<char*>(std::realloc(data_, count));
            if (grown == nullptr)
                throw std::bad_alloc();
            data_ = grown;
            capacity_ = count;
        }
    }
    return data_ + used_;
}

void OutputBuffer::flush()
{
    const std::size_t pending = used_;
    used_ = 0;
    writeAll(file_, data_, pending);
}

}  // namespace korvala
