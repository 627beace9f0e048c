// Guarded regions on POSIX: anonymous pages with an inaccessible page on each side.
#include "support/guard_pages.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

namespace vornmd::test {

guarded_region::guarded_region(size_t capacity) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    // Rounds up to whole pages: with 4096-byte pages, 5000 bytes become 8192 and the mapping takes
    // 16384.
    capacity_ = (capacity + page - 1) / page * page;
    // Zero capacity still gets one usable page between the guards.
    if (capacity_ == 0) capacity_ = page;
    mapping_size_ = capacity_ + 2 * page;
    mapping_ = mmap(nullptr, mapping_size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping_ == MAP_FAILED) std::abort();
    char* base = static_cast<char*>(mapping_);
    // Protects the first and last page; start_ then points just past the first.
    if (mprotect(base, page, PROT_NONE) != 0 || mprotect(base + page + capacity_, page, PROT_NONE) != 0)
        std::abort();
    start_ = base + page;
}

guarded_region::~guarded_region() { munmap(mapping_, mapping_size_); }

}  // namespace vornmd::test
