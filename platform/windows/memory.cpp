#include "platform/memory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <windows.h>

namespace korvala::platform {

namespace {

// Big buffers are address space reserved well beyond their size, committed
// as they grow: growing within the reservation copies nothing.
constexpr std::size_t MappedFrom = 4 * 1024 * 1024;
constexpr std::size_t PageSize = 4096;
constexpr std::size_t MinReservation = 256 * 1024 * 1024;

bool isMapped(std::size_t capacity)
{
    return capacity >= MappedFrom;
}

char* mapBytes(std::size_t size)
{
    const std::size_t reservation = std::max(MinReservation, 4 * size);
    void* p = ::VirtualAlloc(nullptr, reservation, MEM_RESERVE, PAGE_NOACCESS);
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

void freeBytes(char* data, std::size_t capacity) noexcept
{
    if (data == nullptr)
        return;
    if (isMapped(capacity))
        ::VirtualFree(data, 0, MEM_RELEASE);
    else
        std::free(data);
}

char* resizeBytes(char* data, std::size_t oldCapacity, std::size_t& capacity)
{
    if (isMapped(capacity))
        capacity = (capacity + PageSize - 1) & ~(PageSize - 1);
    if (data != nullptr && isMapped(oldCapacity) && isMapped(capacity)) {
        if (capacity <= oldCapacity) {
            if (capacity < oldCapacity)
                ::VirtualFree(data + capacity, oldCapacity - capacity, MEM_DECOMMIT);
            return data;
        }
        if (capacity <= reservedSize(data, oldCapacity)
            && ::VirtualAlloc(data + oldCapacity, capacity - oldCapacity, MEM_COMMIT, PAGE_READWRITE) != nullptr)
            return data;
    } else if (!isMapped(oldCapacity) && !isMapped(capacity)) {
        char* p = static_cast<char*>(std::realloc(data, capacity));
        if (p == nullptr)
            throw std::bad_alloc();
        return p;
    }
    char* p = isMapped(capacity) ? mapBytes(capacity) : static_cast<char*>(std::malloc(capacity));
    if (p == nullptr)
        throw std::bad_alloc();
    if (data != nullptr)
        std::memcpy(p, data, std::min(oldCapacity, capacity));
    freeBytes(data, oldCapacity);
    return p;
}

}  // namespace korvala::platform
