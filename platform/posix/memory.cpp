#include "platform/mappings.h"

#include <cstdint>
#include <new>
#include <sys/mman.h>

namespace korvala::platform::mappings {

namespace {

// With 4 KiB pages, touching every page of a big buffer costs more than
// filling it (on virtual machines several times more), so mappings are
// aligned to and advised for huge pages as a whole: advising a part of a
// block from malloc splits its mapping, and a split mapping no longer grows
// in place.
constexpr std::size_t HugePageSize = 2 * 1024 * 1024;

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

}  // namespace

char* map(std::size_t size)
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

void unmap(char* data, std::size_t size) noexcept
{
    ::munmap(data, size);
}

// In place where the address space allows, else to a fresh huge-page
// boundary, where its huge pages stay whole; never a copy.
char* resize(char* data, std::size_t oldSize, std::size_t newSize)
{
    void* p = ::mremap(data, oldSize, newSize, 0);
    if (p == MAP_FAILED) {
        char* const where = reserveAligned(newSize);
        p = ::mremap(data, oldSize, newSize, MREMAP_MAYMOVE | MREMAP_FIXED, where);
        if (p == MAP_FAILED) {
            ::munmap(where, newSize);
            throw std::bad_alloc();
        }
    }
    adviseHugePages(static_cast<char*>(p), newSize);
    return static_cast<char*>(p);
}

}  // namespace korvala::platform::mappings
