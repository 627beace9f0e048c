// Memory a program hands in: storing into it only when it can be written.
#pragma once

#include <cstddef>

namespace vornmd::plat {

// Copies `size` bytes of value to dest when dest is present and writable (IsBadWritePtr);
// false, leaving it alone, otherwise.
bool store_if_writable(void* dest, const void* value, size_t size);

}  // namespace vornmd::plat
