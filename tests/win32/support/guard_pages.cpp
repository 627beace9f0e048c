// Guarded regions on Windows: committed pages with a no-access page on each side.
#include "support/guard_pages.hpp"

#include <windows.h>

#include <cstdlib>

namespace vornmd::test {

// Rounds the requested size up to whole pages and puts them between two inaccessible ones, so a
// step past either edge of the rounded region faults at once.
guarded_region::guarded_region(size_t capacity) {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    const size_t page = info.dwPageSize;
    // With 4096-byte pages, 5000 becomes 8192 and the mapping 16384.
    capacity_ = (capacity + page - 1) / page * page;
    if (capacity_ == 0) capacity_ = page;
    mapping_size_ = capacity_ + 2 * page;
    mapping_ = VirtualAlloc(nullptr, mapping_size_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (mapping_ == nullptr) std::abort();
    char* base = static_cast<char*>(mapping_);
    DWORD old;
    if (!VirtualProtect(base, page, PAGE_NOACCESS, &old) ||
        !VirtualProtect(base + page + capacity_, page, PAGE_NOACCESS, &old))
        std::abort();
    start_ = base + page;
}

guarded_region::~guarded_region() { VirtualFree(mapping_, 0, MEM_RELEASE); }

}  // namespace vornmd::test
