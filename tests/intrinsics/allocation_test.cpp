// ALLOCATE and DEALLOCATE: the zero-size address, heap and page blocks on either side of
// 16 MiB, the STAT= numbers, the diagnostics that end a program, and many cycles leaving
// nothing behind.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "intrinsics/severe_ending.hpp"
#include "vornmd/vornmd.h"
#include "zizidi/intrinsics/large_blocks.hpp"

namespace vornmd {
namespace {

using test::child_result;

constexpr for_word large = large_block_bytes;

TEST(Allocate, ZeroBytesGiveTheZeroSizeAddress) {
    // ALLOCATE (A(0))
    void* a = nullptr;
    ASSERT_EQ(0, for_allocate(0, &a, 0));
    EXPECT_EQ(reinterpret_cast<void*>(uintptr_t{256}), a);
    // DEALLOCATE (A): nothing is freed, for either entry.
    EXPECT_EQ(0, for_deallocate(a, 0));
    EXPECT_EQ(0, for_dealloc_allocatable(a, 0));
    // ALLOCATE (B(0)) then ALLOCATE (B(5), STAT=S): B counts as allocated.
    void* b = nullptr;
    ASSERT_EQ(0, for_alloc_allocatable(0, &b, FOR_ALLOC_STAT));
    EXPECT_EQ(FOR_ZERO_SIZE_ADDRESS, b);
    EXPECT_EQ(151, for_alloc_allocatable(20, &b, FOR_ALLOC_STAT));
    EXPECT_EQ(FOR_ZERO_SIZE_ADDRESS, b);
}

TEST(Allocate, SixteenMebibytesAndMoreComeFromTheSystemsPages) {
    struct size_case {
        for_word bytes;
        bool from_pages;
    };
    const size_case cases[] = {{large - 1, false}, {large, true}, {large + 4097, true}};
    for (const size_case& c : cases) {
        void* p = nullptr;
        ASSERT_EQ(0, for_allocate(c.bytes, &p, 0)) << c.bytes;
        ASSERT_NE(nullptr, p);
        EXPECT_EQ(c.from_pages ? c.bytes : 0u, large_block_size(p)) << c.bytes;
        // The whole block is usable.
        auto* bytes = static_cast<unsigned char*>(p);
        bytes[0] = 1;
        bytes[c.bytes - 1] = 2;
        EXPECT_EQ(3, bytes[0] + bytes[c.bytes - 1]);
        ASSERT_EQ(0, for_deallocate(p, 0));
        EXPECT_EQ(0u, large_block_size(p)) << c.bytes;
    }
}

TEST(Allocate, AllocatableEntriesCheckTheirPointer) {
    // ALLOCATE (A(4)) ; ALLOCATE (A(4), STAT=S): already allocated, A unchanged.
    void* a = nullptr;
    ASSERT_EQ(0, for_alloc_allocatable(16, &a, 0));
    void* const first = a;
    EXPECT_EQ(151, for_alloc_allocatable(16, &a, FOR_ALLOC_STAT));
    EXPECT_EQ(first, a);
    EXPECT_EQ(0, for_dealloc_allocatable(a, FOR_ALLOC_STAT));
    // DEALLOCATE (A, STAT=S) of an unallocated array.
    EXPECT_EQ(153, for_dealloc_allocatable(nullptr, FOR_ALLOC_STAT));
}

TEST(Allocate, ErrorsWithStatReturnTheirNumber) {
    void* p = reinterpret_cast<void*>(uintptr_t{0x5150});
    // The size calculation overflowed: the pointer is left alone.
    EXPECT_EQ(179, for_allocate(64, &p, FOR_ALLOC_STAT | FOR_ALLOC_SIZE_OVERFLOW));
    EXPECT_EQ(reinterpret_cast<void*>(uintptr_t{0x5150}), p);
    void* unallocated = nullptr;
    EXPECT_EQ(179, for_alloc_allocatable(64, &unallocated, FOR_ALLOC_STAT | FOR_ALLOC_SIZE_OVERFLOW));
    EXPECT_EQ(nullptr, unallocated);
    // More than the address space can hold: the pointer becomes 0.
    const for_word impossible = ~for_word{0} - 0xFFFFF;
    EXPECT_EQ(41, for_allocate(impossible, &p, FOR_ALLOC_STAT));
    EXPECT_EQ(nullptr, p);
    // The pointer's target cannot be deallocated; both entries check that first.
    int target = 0;
    EXPECT_EQ(173, for_deallocate(&target, FOR_ALLOC_STAT | FOR_ALLOC_NOT_DEALLOCATABLE));
    EXPECT_EQ(173, for_dealloc_allocatable(nullptr, FOR_ALLOC_STAT | FOR_ALLOC_NOT_DEALLOCATABLE));
}

TEST(Allocate, ErrorsWithoutStatEndTheProgramWithTheirMessage) {
    struct error_case {
        const char* statement;
        void (*call)();
        const char* line;
        int status;
    };
    const error_case cases[] = {
        {"ALLOCATE (A(N)) whose size overflowed",
         [] { void* p = nullptr; for_allocate(8, &p, FOR_ALLOC_SIZE_OVERFLOW); },
         "zizidi: severe (179): Cannot allocate array - overflow on array size calculation.\r\n", 179},
        {"ALLOCATE (A(HUGE))",
         [] { void* p = nullptr; for_allocate(~for_word{0} - 0xFFFFF, &p, 0); },
         "zizidi: severe (41): insufficient virtual memory\r\n", 41},
        {"ALLOCATE (A) twice",
         [] { void* p = nullptr; for_alloc_allocatable(8, &p, 0); for_alloc_allocatable(8, &p, 0); },
         "zizidi: severe (151): allocatable array is already allocated\r\n", 151},
        {"DEALLOCATE (A) of an unallocated array",
         [] { for_dealloc_allocatable(nullptr, 0); },
         "zizidi: severe (153): allocatable array or pointer is not allocated\r\n", 153},
        {"DEALLOCATE (P) of a pointer to a non-allocated target",
         [] { static int target; for_deallocate(&target, FOR_ALLOC_NOT_DEALLOCATABLE); },
         "zizidi: severe (173): A pointer passed to DEALLOCATE points to an array that cannot be deallocated\r\n",
         173},
    };
    for (const error_case& c : cases) {
        child_result r = test::run_to_severe_end(c.call);
        EXPECT_EQ(c.line, r.err) << c.statement;
        EXPECT_EQ("", r.out) << c.statement;
        EXPECT_EQ(c.status, r.exit_code) << c.statement;
    }
}

// On a 32-bit target, pages that were not given back would exhaust the address space long
// before the last cycle; on every target the heap blocks are checked by the leak checker.
TEST(Allocate, ManyCyclesGiveEverythingBack) {
    for (int cycle = 0; cycle < 300; ++cycle) {
        void* big = nullptr;
        void* small[4] = {};
        ASSERT_EQ(0, for_alloc_allocatable(large + 4096 * static_cast<for_word>(cycle % 3), &big, FOR_ALLOC_STAT))
            << "cycle " << cycle;
        for (int i = 0; i < 4; ++i) ASSERT_EQ(0, for_allocate(static_cast<for_word>(24 << i), &small[i], 0));
        for (void* p : small) ASSERT_EQ(0, for_deallocate(p, 0));
        ASSERT_EQ(0, for_dealloc_allocatable(big, 0));
    }
}

TEST(Allocate, ThreadsAllocateAndReleaseLargeBlocksTogether) {
    std::vector<std::thread> threads;
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &failures] {
            for (int cycle = 0; cycle < 40; ++cycle) {
                void* p = nullptr;
                if (for_allocate(large, &p, FOR_ALLOC_STAT) != 0 || large_block_size(p) != large) {
                    ++failures[t];
                    continue;
                }
                static_cast<char*>(p)[t] = static_cast<char>(cycle);
                if (for_deallocate(p, FOR_ALLOC_STAT) != 0) ++failures[t];
            }
        });
    }
    for (std::thread& t : threads) t.join();
    for (int t = 0; t < 4; ++t) EXPECT_EQ(0, failures[t]) << "thread " << t;
}

// The table on its own, with addresses that no live block could share: neighbouring 16 MiB
// regions, and on a 64-bit target regions that differ only in their top bits.
TEST(LargeBlockTable, FindsEachBlockByItsExactAddress) {
    std::vector<uintptr_t> starts = {0x21000000u, 0x22000000u, 0x23000000u};
    if constexpr (sizeof(uintptr_t) == 8) {
        const uint64_t high[] = {0x00007F5A3B000000ull, 0x00017F5A3B000000ull, 0x40007F5A3B000000ull,
                                 0xFFFF800000000000ull};
        for (uint64_t a : high) starts.push_back(static_cast<uintptr_t>(a));
    }
    for (size_t i = 0; i < starts.size(); ++i) {
        ASSERT_TRUE(record_large_block(reinterpret_cast<void*>(starts[i]), large + i)) << i;
    }
    for (size_t i = 0; i < starts.size(); ++i) {
        const auto* start = reinterpret_cast<const void*>(starts[i]);
        EXPECT_EQ(large + i, large_block_size(start)) << std::hex << starts[i];
        // An address inside the block or in its region is not the block.
        EXPECT_EQ(0u, large_block_size(reinterpret_cast<const void*>(starts[i] + 16))) << std::hex << starts[i];
        EXPECT_EQ(0u, take_large_block(reinterpret_cast<const void*>(starts[i] + 4096)));
    }
    for (size_t i = 0; i < starts.size(); ++i) {
        EXPECT_EQ(large + i, take_large_block(reinterpret_cast<const void*>(starts[i])));
        EXPECT_EQ(0u, take_large_block(reinterpret_cast<const void*>(starts[i])));
    }
    for (uintptr_t a : starts) EXPECT_EQ(0u, large_block_size(reinterpret_cast<const void*>(a)));
}

}  // namespace
}  // namespace vornmd
