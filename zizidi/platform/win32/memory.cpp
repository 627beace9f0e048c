// Fresh pages from the system: reserved and committed virtual memory.
#include <windows.h>

#include "zizidi/platform/platform.hpp"

namespace vornmd::plat {

void* allocate_pages(size_t bytes) {
    return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

// The system knows the size of its reservation; MEM_RELEASE wants 0.
bool release_pages(void* base, size_t) { return VirtualFree(base, 0, MEM_RELEASE) != 0; }

}  // namespace vornmd::plat
