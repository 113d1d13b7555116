/*
 * Keeps a buffer either on the malloc heap or in a mapping of its own and tells which from its
 * capacity alone, so no flag is stored. A resize stays within its kind where it can. Crossing the
 * 4 MiB line, or a mapping that cannot be resized, takes a new buffer, a copy and a free.
 */
#include "platform/memory.h"

#include "platform/mappings.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace korvala::platform {

namespace {

// A big load touches every page of its buffer once; its own mapping lets it
// grow and shrink without copying.
constexpr std::size_t MappedFrom = 4 * 1024 * 1024;

bool isMapped(std::size_t capacity)
{
    return capacity >= MappedFrom;
}

}  // namespace

void freeBytes(char* data, std::size_t capacity) noexcept
{
    if (data == nullptr)
        return;
    if (isMapped(capacity))
        mappings::unmap(data, capacity);
    else
        std::free(data);
}

char* resizeBytes(char* data, std::size_t oldCapacity, std::size_t& capacity)
{
    // Whole pages only: 4194305 becomes 4198400, and the caller gets that figure back.
    if (isMapped(capacity))
        capacity = (capacity + mappings::PageSize - 1) & ~(mappings::PageSize - 1);
    if (data != nullptr && isMapped(oldCapacity) && isMapped(capacity)) {
        if (char* p = mappings::resize(data, oldCapacity, capacity))
            return p;
    } else if (!isMapped(oldCapacity) && !isMapped(capacity)) {
        char* p = static_cast<char*>(std::realloc(data, capacity));
        if (p == nullptr)
            throw std::bad_alloc();
        return p;
    }
    char* p = isMapped(capacity) ? mappings::map(capacity) : static_cast<char*>(std::malloc(capacity));
    if (p == nullptr)
        throw std::bad_alloc();
    if (data != nullptr)
        std::memcpy(p, data, std::min(oldCapacity, capacity));
    // Freed last, so a failed allocation above leaves the old buffer intact.
    freeBytes(data, oldCapacity);
    return p;
}

}  // namespace korvala::platform
