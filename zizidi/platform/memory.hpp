// Fresh pages from the system (VirtualAlloc / VirtualFree), for blocks too large for the heap.
#pragma once

#include <cstddef>

namespace vornmd::plat {

// Reserves and commits `bytes` of read-write pages, zero-filled, at a page boundary
// (VirtualAlloc with MEM_RESERVE | MEM_COMMIT). Null, with last_error(), when the system
// refuses.
void* allocate_pages(size_t bytes);
// Gives a whole reservation made by allocate_pages back (VirtualFree with MEM_RELEASE);
// `bytes` is the size it was made with.
bool release_pages(void* base, size_t bytes);

}  // namespace vornmd::plat
