#pragma once

#include <cstddef>

namespace korvala::platform {

// The growable byte buffer behind the line list. Small buffers come from
// malloc; big ones are mappings of their own that grow and shrink without
// copying. `capacity` says which a buffer is, so it must be passed as it was
// given back.

// Gives `data` (of `oldCapacity` bytes, null for none) the new `capacity`,
// page-rounded when mapped, keeping the bytes both sizes hold.
// std::bad_alloc when there is no room.
char* resizeBytes(char* data, std::size_t oldCapacity, std::size_t& capacity);

void freeBytes(char* data, std::size_t capacity) noexcept;

}  // namespace korvala::platform
