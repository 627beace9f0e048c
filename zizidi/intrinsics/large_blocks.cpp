// The table of large blocks. Every large block covers at least 16 MiB from its start, so no
// two live ones share the bits of their address above bit 23: those bits select one entry,
// which holds the block's address and size. On a 32-bit target they are the top eight
// bits and the table is a plain array of 256 entries. On a 64-bit target they are forty
// bits, so the entries sit in a radix tree of four levels of ten bits, whose nodes are made
// on first use and kept for the life of the process.
//
// No lock: an entry is written only by the thread that maps or unmaps its block, and a
// node is hung into the tree with a compare-exchange, so two threads that need the same
// new node agree on one.
#include "zizidi/intrinsics/large_blocks.hpp"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <new>
#include <type_traits>

namespace vornmd {
namespace {

constexpr unsigned region_shift = 24;
constexpr unsigned key_bits = std::numeric_limits<uintptr_t>::digits - region_shift;
constexpr unsigned level_bits = key_bits <= 8 ? key_bits : 10;
constexpr unsigned levels = (key_bits + level_bits - 1) / level_bits;
constexpr size_t fanout = size_t{1} << level_bits;
constexpr uintptr_t index_mask = fanout - 1;

struct block_entry {
    std::atomic<void*> address;
    std::atomic<size_t> bytes;
};
struct leaf_node {
    block_entry entries[fanout];
};
struct inner_node {
    std::atomic<void*> children[fanout];  // inner_node, or leaf_node one level above the leaves
};

// The whole table on a 32-bit target, the top of the tree on a 64-bit one; zero at load.
std::conditional_t<levels == 1, leaf_node, inner_node> root;

template <class Node>
void* make_node() {
    void* memory = std::calloc(1, sizeof(Node));
    return memory != nullptr ? new (memory) Node() : nullptr;
}

// The entry for `address` below `top`; with `grow`, the nodes on its way are made when
// missing. Null when a node is missing (and could not be made).
template <class Top>
block_entry* entry_below(Top& top, const void* address, bool grow) {
    const uintptr_t key = reinterpret_cast<uintptr_t>(address) >> region_shift;
    if constexpr (std::is_same_v<Top, leaf_node>) {
        return &top.entries[key];
    } else {
        inner_node* node = &top;
        for (unsigned level = levels - 1;; --level) {
            std::atomic<void*>& slot = node->children[(key >> (level * level_bits)) & index_mask];
            void* child = slot.load(std::memory_order_acquire);
            if (child == nullptr) {
                if (!grow) return nullptr;
                child = level == 1 ? make_node<leaf_node>() : make_node<inner_node>();
                if (child == nullptr) return nullptr;
                void* present = nullptr;
                if (!slot.compare_exchange_strong(present, child, std::memory_order_acq_rel,
                                                  std::memory_order_acquire)) {
                    std::free(child);  // another thread hung its node there first
                    child = present;
                }
            }
            if (level == 1) return &static_cast<leaf_node*>(child)->entries[key & index_mask];
            node = static_cast<inner_node*>(child);
        }
    }
}

block_entry* entry_for(const void* address, bool grow) { return entry_below(root, address, grow); }

}  // namespace

std::atomic<size_t> detail::live_large_blocks{0};

bool record_large_block(void* address, size_t bytes) {
    block_entry* entry = entry_for(address, true);
    if (entry == nullptr) return false;
    entry->bytes.store(bytes, std::memory_order_relaxed);
    entry->address.store(address, std::memory_order_release);
    detail::live_large_blocks.fetch_add(1, std::memory_order_relaxed);
    return true;
}

size_t large_block_size(const void* address) {
    block_entry* entry = entry_for(address, false);
    if (entry == nullptr || entry->address.load(std::memory_order_acquire) != address) return 0;
    return entry->bytes.load(std::memory_order_relaxed);
}

size_t take_large_block(const void* address) {
    block_entry* entry = entry_for(address, false);
    if (entry == nullptr || entry->address.load(std::memory_order_acquire) != address) return 0;
    size_t bytes = entry->bytes.load(std::memory_order_relaxed);
    // Cleared before the pages go back, so an address the system hands out again is never
    // taken for this block.
    entry->address.store(nullptr, std::memory_order_seq_cst);
    detail::live_large_blocks.fetch_sub(1, std::memory_order_relaxed);
    return bytes;
}

}  // namespace vornmd
