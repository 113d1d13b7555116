#include "platform/memory.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/mman.h>

namespace korvala::platform {

namespace {

// A big load touches every page of its buffer once. With 4 KiB pages that
// costs more than the reading itself (on virtual machines several times
// more), so big buffers are mappings of their own, aligned to and advised for
// huge pages as a whole: advising a part of a block from malloc splits its
// mapping, and a split mapping no longer grows in place.
constexpr std::size_t MappedFrom = 4 * 1024 * 1024;
constexpr std::size_t PageSize = 4096;
constexpr std::size_t HugePageSize = 2 * 1024 * 1024;

bool isMapped(std::size_t capacity)
{
    return capacity >= MappedFrom;
}

// `size` bytes of address space at a huge-page boundary, inaccessible; the
// caller maps over it.
char* reserveAligned(std::size_t size)
{
    void* p = ::mmap(nullptr, size + HugePageSize, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t aligned = (start + HugePageSize - 1) & ~std::uintptr_t(HugePageSize - 1);
    if (aligned != start)
        ::munmap(p, aligned - start);
    if (const std::size_t tail = start + HugePageSize - aligned; tail != 0)
        ::munmap(reinterpret_cast<void*>(aligned + size), tail);
    return reinterpret_cast<char*>(aligned);
}

void adviseHugePages(char* p, std::size_t size)
{
#ifdef MADV_HUGEPAGE
    (void)::madvise(p, size, MADV_HUGEPAGE);
#else
    (void)p;
    (void)size;
#endif
}

char* mapBytes(std::size_t size)
{
    char* const where = reserveAligned(size);
    void* p = ::mmap(where, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    if (p == MAP_FAILED) {
        ::munmap(where, size);
        throw std::bad_alloc();
    }
    adviseHugePages(where, size);
    return where;
}

}  // namespace

void freeBytes(char* data, std::size_t capacity) noexcept
{
    if (data == nullptr)
        return;
    if (isMapped(capacity))
        ::munmap(data, capacity);
    else
        std::free(data);
}

// A mapping grows and shrinks by
// remapping, without copying: in place where the address space allows, else
// to a fresh huge-page boundary, where its huge pages stay whole.
char* resizeBytes(char* data, std::size_t oldCapacity, std::size_t& capacity)
{
    if (isMapped(capacity))
        capacity = (capacity + PageSize - 1) & ~(PageSize - 1);
    if (data != nullptr && isMapped(oldCapacity) && isMapped(capacity)) {
        void* p = ::mremap(data, oldCapacity, capacity, 0);
        if (p == MAP_FAILED) {
            char* const where = reserveAligned(capacity);
            p = ::mremap(data, oldCapacity, capacity, MREMAP_MAYMOVE | MREMAP_FIXED, where);
            if (p == MAP_FAILED) {
                ::munmap(where, capacity);
                throw std::bad_alloc();
            }
        }
        adviseHugePages(static_cast<char*>(p), capacity);
        return static_cast<char*>(p);
    }
    if (!isMapped(oldCapacity) && !isMapped(capacity)) {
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
