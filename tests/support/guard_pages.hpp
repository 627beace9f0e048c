// Memory whose surroundings cannot be touched: a run of bytes between two pages that every
// access faults on, so a routine given bytes placed against either edge proves that it
// reads and writes only the bytes it is given.
#pragma once

#include <cstddef>

namespace vornmd::test {

class guarded_region {
public:
    // Room for at least `capacity` bytes (a whole number of pages).
    explicit guarded_region(size_t capacity);
    ~guarded_region();
    guarded_region(const guarded_region&) = delete;
    guarded_region& operator=(const guarded_region&) = delete;

    size_t capacity() const { return capacity_; }
    // Where n bytes end right before the page after the region.
    char* at_end(size_t n) const { return start_ + capacity_ - n; }
    // Where bytes start right after the page before the region.
    char* at_start() const { return start_; }

private:
    void* mapping_ = nullptr;
    size_t mapping_size_ = 0;
    char* start_ = nullptr;
    size_t capacity_ = 0;
};

}  // namespace vornmd::test
