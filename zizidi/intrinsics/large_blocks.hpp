// The table of large blocks: allocations served from the system's pages rather than the
// heap, found again by their address when they are released.
#pragma once

#include <atomic>
#include <cstddef>

namespace vornmd {

namespace detail {
extern std::atomic<size_t> live_large_blocks;
}
// Whether any recorded block is live. A thread that releases a block has seen it recorded
// (it got the address from the allocation), so it never reads 0 for its own block.
inline bool any_large_block_live() { return detail::live_large_blocks.load(std::memory_order_relaxed) != 0; }

// Requests of this many bytes or more get fresh pages of their own.
inline constexpr size_t large_block_bytes = 16777216;

// Records the block of `bytes` (at least large_block_bytes) that starts at `address`.
// False when the table could not make room (no memory).
bool record_large_block(void* address, size_t bytes);
// The size of the recorded block that starts exactly at `address`, or 0.
size_t large_block_size(const void* address);
// Removes the block that starts exactly at `address` and returns its size, or 0 when no
// recorded block starts there.
size_t take_large_block(const void* address);

}  // namespace vornmd
