// Fresh pages from the system: anonymous private mappings.
#include <sys/mman.h>

#include <cerrno>

#include "zizidi/platform/platform.hpp"

namespace vornmd::plat {

// The pages arrive zero-filled, and the system rounds the length up to whole pages. The caller
// must keep the byte count, because release_pages needs it.
void* allocate_pages(size_t bytes) {
    if (bytes == 0) {
        set_last_error(win_error::invalid_parameter);
        return nullptr;
    }
    void* base = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) {
        set_last_error(errno == EINVAL ? win_error::invalid_parameter : win_error::not_enough_memory);
        return nullptr;
    }
    return base;
}

// Pass the base and size given to allocate_pages; a smaller size can leave the remaining pages
// mapped.
bool release_pages(void* base, size_t bytes) {
    if (base == nullptr || munmap(base, bytes) != 0) {
        set_last_error(win_error::invalid_parameter);
        return false;
    }
    return true;
}

}  // namespace vornmd::plat
