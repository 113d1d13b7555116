#include "platform/mappings.h"

#include <algorithm>
#include <new>
#include <windows.h>

namespace korvala::platform::mappings {

namespace {

// Address space is reserved well beyond the size and committed as the
// buffer grows: growing within the reservation copies nothing.
constexpr std::size_t MinReservation = 256 * 1024 * 1024;

// The bytes of the reservation that begins at `data`, committed or not.
std::size_t reservedSize(char* data, std::size_t committed)
{
    MEMORY_BASIC_INFORMATION after;
    if (::VirtualQuery(data + committed, &after, sizeof after) == 0 || after.AllocationBase != data
        || after.State != MEM_RESERVE)
        return committed;
    return committed + after.RegionSize;
}

}  // namespace

char* map(std::size_t size)
{
    void* p = ::VirtualAlloc(nullptr, std::max(MinReservation, 4 * size), MEM_RESERVE, PAGE_NOACCESS);
    if (p == nullptr)
        p = ::VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS);
    if (p == nullptr)
        throw std::bad_alloc();
    if (::VirtualAlloc(p, size, MEM_COMMIT, PAGE_READWRITE) == nullptr) {
        ::VirtualFree(p, 0, MEM_RELEASE);
        throw std::bad_alloc();
    }
    return static_cast<char*>(p);
}

void unmap(char* data, std::size_t) noexcept
{
    ::VirtualFree(data, 0, MEM_RELEASE);
}

char* resize(char* data, std::size_t oldSize, std::size_t newSize)
{
    if (newSize <= oldSize) {
        if (newSize < oldSize)
            ::VirtualFree(data + newSize, oldSize - newSize, MEM_DECOMMIT);
        return data;
    }
    if (newSize <= reservedSize(data, oldSize)
        && ::VirtualAlloc(data + oldSize, newSize - oldSize, MEM_COMMIT, PAGE_READWRITE) != nullptr)
        return data;
    return nullptr;
}

}  // namespace korvala::platform::mappings
