#pragma once

#include <cstddef>

// Each side's big buffers: whole pages of their own, page-rounded sizes.
namespace korvala::platform::mappings {

constexpr std::size_t PageSize = 4096;

// std::bad_alloc when there is no room.
char* map(std::size_t size);
void unmap(char* data, std::size_t size) noexcept;
// The mapping at `data` with the new size, moved only where it must be;
// null when only a copy can give it (the caller copies).
char* resize(char* data, std::size_t oldSize, std::size_t newSize);

}  // namespace korvala::platform::mappings
