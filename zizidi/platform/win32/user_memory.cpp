// Storing into memory a program hands in, when the system says it is writable.
#include <windows.h>

#include <cstring>

#include "zizidi/platform/user_memory.hpp"

namespace vornmd::plat {

bool store_if_writable(void* dest, const void* value, size_t size) {
    if (dest == nullptr || IsBadWritePtr(dest, size)) return false;
    std::memcpy(dest, value, size);
    return true;
}

}  // namespace vornmd::plat
