// ALLOCATE and DEALLOCATE: blocks from the heap, large ones from the system's pages, the
// zero-size address, and the STAT= and error paths.
#include <cstdlib>

#include "vornmd/vornmd.h"
#include "zizidi/core/fast_path.hpp"
#include "zizidi/diag/for_diags.hpp"
#include "zizidi/intrinsics/large_blocks.hpp"
#include "zizidi/platform/platform.hpp"

namespace vornmd {
namespace {

// With STAT= the error number goes back to compiled code; without it the severe
// diagnostic ends the program.
int allocation_failure(for_status condition, uint32_t flags) {
    if ((flags & FOR_ALLOC_STAT) == 0) for__signal(condition, 0);
    return condition_number(condition);
}

void* allocate_large(size_t bytes) {
    void* block = plat::allocate_pages(bytes);
    if (block != nullptr && !record_large_block(block, bytes)) {
        plat::release_pages(block, bytes);
        return nullptr;
    }
    return block;
}

// The steps each pair of entries shares, inline in both (the entries themselves may be
// interposed, so one cannot be inlined into the other).
inline int allocate(for_word size, void** pointer, uint32_t flags) {
    if (flags & FOR_ALLOC_SIZE_OVERFLOW) return allocation_failure(cond::allocation_size_overflow, flags);
    if (size == 0) {
        *pointer = FOR_ZERO_SIZE_ADDRESS;
        return 0;
    }
    void* block = size >= large_block_bytes ? allocate_large(size) : std::malloc(size);
    *pointer = block;
    if (block == nullptr) return allocation_failure(cond::no_memory, flags);
    return 0;
}

inline int deallocate(void* address, uint32_t flags) {
    if (flags & FOR_ALLOC_NOT_DEALLOCATABLE)
        return allocation_failure(cond::deallocate_not_deallocatable, flags);
    if (address == FOR_ZERO_SIZE_ADDRESS) return 0;
    // With no large block live, the address can only belong to the heap.
    if (fast_paths && !any_large_block_live()) {
        std::free(address);
        return 0;
    }
    if (size_t bytes = take_large_block(address)) {
        plat::release_pages(address, bytes);
        return 0;
    }
    // Any other address belongs to the heap; it is not checked.
    std::free(address);
    return 0;
}

}  // namespace
}  // namespace vornmd

using namespace vornmd;

extern "C" {

FOR_EXPORT int for_allocate(for_word size, void** pointer, uint32_t flags) {
    return allocate(size, pointer, flags);
}

FOR_EXPORT int for_alloc_allocatable(for_word size, void** pointer, uint32_t flags) {
    if (*pointer != nullptr) return allocation_failure(cond::already_allocated, flags);
    return allocate(size, pointer, flags);
}

FOR_EXPORT int for_deallocate(void* address, uint32_t flags) { return deallocate(address, flags); }

FOR_EXPORT int for_dealloc_allocatable(void* address, uint32_t flags) {
    if (flags & FOR_ALLOC_NOT_DEALLOCATABLE)
        return allocation_failure(cond::deallocate_not_deallocatable, flags);
    if (address == nullptr) return allocation_failure(cond::not_allocated, flags);
    return deallocate(address, flags);
}

}  // extern "C"
