// The unit table: where units live, iteration order, recursion and nesting, removal,
// locking between threads and in the unlocked modes, and the statement-start hook.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "support/child.hpp"
#include "vornmd/vornmd.h"
#include "zizidi/core/for_lub_mgt.hpp"
#include "zizidi/core/for_reentrancy.hpp"
#include "zizidi/diag/for_diags.hpp"

namespace vornmd {
namespace {

using namespace std::chrono_literals;

// Removes the units a test created, so tests do not see each other's blocks.
struct UnitTable : ::testing::Test {
    std::vector<int32_t> made;
    lub* acquire(int32_t unit, uint8_t kind = statement_kind::write) {
        lub* block = nullptr;
        EXPECT_EQ(0u, acquire_unit(unit, &block, nullptr, kind)) << "unit " << unit;
        if (unit != -5) made.push_back(unit);
        return block;
    }
    void TearDown() override {
        for (int32_t unit : made) remove_unit(unit);
        int threaded = 2;
        for_set_reentrancy(&threaded);
    }
};

// WRITE (99) / WRITE (100) / WRITE (621): a direct slot, and two units of bucket 210.
TEST_F(UnitTable, DirectSlotAndSharedBucketBothFound) {
    lub* u99 = acquire(99);
    lub* u100 = acquire(100);
    lub* u621 = acquire(621);
    ASSERT_TRUE(u99 && u100 && u621);
    EXPECT_EQ(99, u99->unit_number);
    EXPECT_EQ(100, u100->unit_number);
    EXPECT_EQ(621, u621->unit_number);
    // A block in a bucket carries its own lock words; the direct slot's block does not use them.
    EXPECT_EQ(1, u100->unit_busy);
    EXPECT_EQ(plat::current_thread_id(), u100->unit_owner);
    EXPECT_EQ(0, u99->unit_busy);
    EXPECT_EQ(0u, release_unit(99, false));
    EXPECT_EQ(0u, release_unit(100, false));
    EXPECT_EQ(0u, release_unit(621, false));
    EXPECT_EQ(u99, find_unit(99));
    EXPECT_EQ(u100, find_unit(100));
    EXPECT_EQ(u621, find_unit(621));
    EXPECT_EQ(nullptr, find_unit(1142));  // same bucket again, never used
    // Acquiring again finds the same blocks (in the same order: a thread that holds two
    // units takes them in one order, or two such threads could deadlock).
    EXPECT_EQ(u100, acquire(100));
    EXPECT_EQ(u621, acquire(621));
    release_unit(621, false);
    release_unit(100, false);
}

// Iteration sees every unit of the process: these tests run in a child that first removes
// the blocks it inherited from the other tests.
void remove_every_unit() {
    int32_t cursor = -1;
    lub* block = nullptr;
    while (next_unit(&block, &cursor, statement_kind::remove) == 0 && block != nullptr)
        release_unit(block->unit_number, true);
}

TEST_F(UnitTable, IterationFollowsTableOrder) {
    test::child_result r = test::run_child([] {
        remove_every_unit();
        for (int32_t unit : {621, 99, 100, 7, -4, 1142, 2000000000}) {
            lub* block = nullptr;
            ASSERT_EQ(0u, acquire_unit(unit, &block, nullptr, statement_kind::write));
            release_unit(unit, false);
        }
        std::vector<int32_t> seen;
        int32_t cursor = -1;
        for (int guard = 0; guard < 1000; ++guard) {
            lub* block = nullptr;
            ASSERT_EQ(0u, next_unit(&block, &cursor, statement_kind::inquire));
            if (block == nullptr) break;
            EXPECT_EQ(block->unit_number + 5, cursor);
            seen.push_back(block->unit_number);
            EXPECT_EQ(0u, release_unit(block->unit_number, false));
        }
        EXPECT_EQ(-1, cursor);
        // Direct slots from -4, then buckets by index, each chain ascending (100, 621 and 1142
        // share one bucket; 2000000000 lies in bucket 105 + 2000000005 mod 521 = 419).
        std::vector<int32_t> expected = {-4, 7, 99, 100, 621, 1142, 2000000000};
        EXPECT_EQ(expected, seen);
    });
    EXPECT_EQ(0, r.exit_code) << r.out << r.err;
}

TEST_F(UnitTable, IterationReachesTheTopUnitNumbers) {
    // Unit + 5 does not fit a signed word here: the cursor must still find its way on.
    test::child_result r = test::run_child([] {
        remove_every_unit();
        for (int32_t unit : {2147483647, 2147483646, 3}) {
            lub* block = nullptr;
            ASSERT_EQ(0u, acquire_unit(unit, &block, nullptr, statement_kind::write));
            release_unit(unit, false);
        }
        std::vector<int32_t> seen;
        int32_t cursor = -1;
        for (int guard = 0; guard < 100; ++guard) {
            lub* block = nullptr;
            ASSERT_EQ(0u, next_unit(&block, &cursor, statement_kind::inquire));
            if (block == nullptr) break;
            seen.push_back(block->unit_number);
            release_unit(block->unit_number, false);
        }
        std::vector<int32_t> expected = {3, 2147483646, 2147483647};
        EXPECT_EQ(expected, seen);
        EXPECT_EQ(-1, cursor);
    });
    EXPECT_EQ(0, r.exit_code) << r.out << r.err;
}

TEST_F(UnitTable, InvalidUnitNumbers) {
    lub* block = reinterpret_cast<lub*>(0x10);
    EXPECT_EQ(cond::invalid_unit, acquire_unit(-6, &block, nullptr, statement_kind::write));
    EXPECT_EQ(nullptr, block);
    EXPECT_EQ(32, condition_number(acquire_unit(-2147483647 - 1, &block, nullptr, statement_kind::read)));
}

// WRITE (6,*) f(x) where f itself does WRITE (6,*): the same thread owns unit 6.
TEST_F(UnitTable, SameThreadTwiceIsRecursiveIo) {
    for (int32_t unit : {6, 150}) {
        lub* first = acquire(unit);
        ASSERT_NE(nullptr, first);
        lub* second = reinterpret_cast<lub*>(0x10);
        EXPECT_EQ(cond::recursive_io, acquire_unit(unit, &second, nullptr, statement_kind::write)) << unit;
        EXPECT_EQ(nullptr, second);
        EXPECT_EQ(0u, release_unit(unit, false));
        // Released, the unit can be had again.
        EXPECT_EQ(first, acquire(unit));
        release_unit(unit, false);
    }
}

// WRITE (line,*) g(x) where g does WRITE (inner,*): internal files nest.
TEST_F(UnitTable, InternalFilesNestAndPopInnermostFirst) {
    for_word outer_frame[4] = {0, 0, 0, 0};
    for_word inner_frame[4] = {0, 0, 0, 0};
    lub* outer = nullptr;
    lub* inner = nullptr;
    ASSERT_EQ(0u, acquire_unit(-5, &outer, outer_frame, statement_kind::write));
    ASSERT_EQ(0u, acquire_unit(-5, &inner, inner_frame, statement_kind::read));
    ASSERT_NE(outer, inner);
    for (lub* block : {outer, inner}) {
        EXPECT_EQ(-5, block->unit_number);
        ASSERT_NE(nullptr, block->statement_block);
        EXPECT_EQ(block, block->statement_block->owner);
        EXPECT_EQ(static_cast<void*>(block->statement_block), block->list_state);
        EXPECT_EQ(0u, block->statement_block->flags);
    }
    EXPECT_EQ(reinterpret_cast<for_word>(outer), outer_frame[1]);
    EXPECT_EQ(reinterpret_cast<for_word>(inner), inner_frame[1]);
    thread_state* state = nullptr;
    ASSERT_EQ(0u, get_thread_state(&state));
    EXPECT_EQ(inner, state->internal_stack);
    EXPECT_EQ(outer, inner->chain_next);
    EXPECT_EQ(statement_kind::read, inner->statement_kind);

    // An allocated statement buffer goes with its block.
    inner->statement_block->flags |= stmt_block_allocated_buffer;
    inner->statement_block->allocated_buffer = std::malloc(64);
    EXPECT_EQ(0u, release_unit(-5, false));
    EXPECT_EQ(0u, inner_frame[1]);
    EXPECT_EQ(reinterpret_cast<for_word>(outer), outer_frame[1]);
    EXPECT_EQ(outer, state->internal_stack);
    EXPECT_EQ(0u, release_unit(-5, false));
    EXPECT_EQ(0u, outer_frame[1]);
    EXPECT_EQ(nullptr, state->internal_stack);
}

TEST_F(UnitTable, InternalFileInsideAnExternalStatementWorks) {
    lub* external = acquire(6);
    lub* internal = nullptr;
    EXPECT_EQ(0u, acquire_unit(-5, &internal, nullptr, statement_kind::write));
    EXPECT_NE(nullptr, internal);
    EXPECT_EQ(0u, release_unit(-5, false));
    EXPECT_NE(nullptr, external);
    release_unit(6, false);
}

// CLOSE (u) and then WRITE (u): the second statement finds a fresh, unconnected block.
TEST_F(UnitTable, AfterDisposalTheNextAcquireCreatesAFreshBlock) {
    for (int32_t unit : {12, 1000}) {
        lub* first = acquire(unit);
        ASSERT_NE(nullptr, first);
        first->open_flags |= open_flag::connected;
        EXPECT_EQ(0u, release_unit(unit, true));
        EXPECT_EQ(nullptr, find_unit(unit));
        lub* again = acquire(unit);
        ASSERT_NE(nullptr, again);
        EXPECT_EQ(0u, again->open_flags & open_flag::connected);
        EXPECT_EQ(unit, again->unit_number);
        release_unit(unit, false);
    }
}

TEST_F(UnitTable, RemoveUnitFromTheStatementThatOwnsIt) {
    // CLOSE owns its unit and removes it: the acquire inside gives 40 and the removal goes on.
    for (int32_t unit : {13, 1001}) {
        for_word frame[4] = {0, 0, 0, 0};
        lub* block = nullptr;
        ASSERT_EQ(0u, acquire_unit(unit, &block, frame, statement_kind::close));
        EXPECT_EQ(0u, remove_unit(unit));
        EXPECT_EQ(nullptr, find_unit(unit));
        EXPECT_EQ(0u, frame[1]);
        // The statement's own release afterwards finds nothing to do.
        EXPECT_EQ(0u, release_unit(unit, false));
        // The unit is free for everyone again.
        std::thread other([unit] {
            lub* b = nullptr;
            EXPECT_EQ(0u, acquire_unit(unit, &b, nullptr, statement_kind::write));
            EXPECT_EQ(0u, release_unit(unit, true));
        });
        other.join();
    }
}

TEST_F(UnitTable, ReleaseOfAUnitNeverAcquiredDoesNothing) {
    EXPECT_EQ(0u, release_unit(44, false));
    EXPECT_EQ(0u, release_unit(4444, true));
}

TEST_F(UnitTable, FrameAndStatementKindAreLinked) {
    for_word frame[4] = {0, 0, 0, 0};
    lub* block = nullptr;
    ASSERT_EQ(0u, acquire_unit(14, &block, frame, statement_kind::read));
    made.push_back(14);
    EXPECT_EQ(reinterpret_cast<for_word>(block), frame[1]);
    EXPECT_EQ(frame, block->statement_frame);
    EXPECT_EQ(statement_kind::read, block->statement_kind);
    release_unit(14, false);
    EXPECT_EQ(0u, frame[1]);
    EXPECT_EQ(nullptr, block->statement_frame);
}

TEST_F(UnitTable, RewindMarkSetByRewindKeptByInquiryClearedByTransfers) {
    struct Step {
        uint8_t kind;
        bool mark_after;
    };
    const Step steps[] = {
        {statement_kind::rewind, true},  {statement_kind::inquire, true},
        {statement_kind::eof, true},     {statement_kind::read, false},
        {statement_kind::rewind, true},  {statement_kind::write_seq_fmt, false},
    };
    for (const Step& step : steps) {
        lub* block = acquire(15, step.kind);
        ASSERT_NE(nullptr, block);
        EXPECT_EQ(step.mark_after, (block->device_flags & device_flag::last_was_rewind) != 0)
            << "kind " << int(step.kind);
        release_unit(15, false);
    }
}

TEST_F(UnitTable, ConsoleUnitTakesTheHandleOfItsDirection) {
    lub* block = acquire(16, statement_kind::open);
    block->device_flags |= device_flag::console_con;
    release_unit(16, false);
    struct Step {
        uint8_t kind;
        plat::std_stream stream;
        uint32_t std_output;
    };
    const Step steps[] = {
        {statement_kind::read, plat::std_stream::input, 0},
        {statement_kind::write, plat::std_stream::output, 1},
        {statement_kind::inquire, plat::std_stream::input, 0},
        {statement_kind::write_seq_fmt, plat::std_stream::output, 1},
        {statement_kind::stop, plat::std_stream::output, 1},
    };
    for (const Step& step : steps) {
        ASSERT_EQ(block, acquire(16, step.kind));
        EXPECT_EQ(plat::std_handle(step.stream), block->os_handle) << int(step.kind);
        EXPECT_EQ(step.std_output, block->std_output) << int(step.kind);
        release_unit(16, false);
    }
    // CLOSE leaves everything as it is; OPEN ends the console mode.
    block->os_handle = 77;
    acquire(16, statement_kind::close);
    EXPECT_EQ(77, block->os_handle);
    release_unit(16, false);
    acquire(16, statement_kind::open);
    EXPECT_EQ(0u, block->device_flags & device_flag::console_con);
    release_unit(16, false);
    block->os_handle = 0;
}

TEST_F(UnitTable, ConsoleUnitWithAnImpossibleKindIsAnInternalError) {
    test::child_result r = test::run_child([] {
        lub* block = nullptr;
        acquire_unit(17, &block, nullptr, statement_kind::open);
        block->device_flags |= device_flag::console_con;
        release_unit(17, false);
        // Kind 24: no statement of the library passes it.
        for_status status = acquire_unit(17, &block, nullptr, 24);
        // Reached only if the internal error did not end the process.
        std::exit(status == cond::internal_error && block == nullptr ? 42 : 43);
    });
    EXPECT_NE(0, r.exit_code);
    EXPECT_NE(std::string::npos, r.err.find("for_lub_mgt")) << r.err;
}

// Two threads, one unit: the second statement starts only after the first has ended.
TEST_F(UnitTable, TwoThreadsOnOneUnitSerialize) {
    for (int32_t unit : {18, 300}) {
        lub* held = acquire(unit);
        ASSERT_NE(nullptr, held);
        std::atomic<bool> released{false};
        std::atomic<bool> second_got_it{false};
        std::atomic<bool> order_kept{false};
        std::thread second([&] {
            lub* block = nullptr;
            EXPECT_EQ(0u, acquire_unit(unit, &block, nullptr, statement_kind::write));
            order_kept.store(released.load());
            second_got_it.store(true);
            EXPECT_EQ(held, block);
            EXPECT_EQ(0u, release_unit(unit, false));
        });
        std::this_thread::sleep_for(100ms);
        EXPECT_FALSE(second_got_it.load()) << unit;
        released.store(true);
        EXPECT_EQ(0u, release_unit(unit, false));
        second.join();
        EXPECT_TRUE(second_got_it.load());
        EXPECT_TRUE(order_kept.load()) << unit;
    }
}

// Two threads, two units (also of one bucket): neither waits for the other.
TEST_F(UnitTable, TwoThreadsOnTwoUnitsDoNotWait) {
    struct Pair {
        int32_t held, other;
    };
    for (Pair p : {Pair{19, 20}, Pair{101, 622}}) {
        acquire(p.held);
        std::atomic<bool> done{false};
        std::thread worker([&] {
            lub* block = nullptr;
            EXPECT_EQ(0u, acquire_unit(p.other, &block, nullptr, statement_kind::write));
            EXPECT_EQ(0u, release_unit(p.other, true));
            done.store(true);
        });
        for (int i = 0; i < 500 && !done.load(); ++i) std::this_thread::sleep_for(10ms);
        EXPECT_TRUE(done.load()) << p.other << " waited for " << p.held;
        worker.join();
        release_unit(p.held, false);
    }
}

// One thread closes a unit of a bucket while another waits for it.
TEST_F(UnitTable, WaiterOnARemovedBucketUnitGetsAFreshBlock) {
    lub* held = acquire(400);
    held->open_flags |= open_flag::connected;
    std::atomic<bool> got{false};
    uint32_t flags_seen = 0xFFFFFFFFu;
    std::thread waiter([&] {
        lub* block = nullptr;
        EXPECT_EQ(0u, acquire_unit(400, &block, nullptr, statement_kind::write));
        if (block != nullptr) flags_seen = block->open_flags;
        got.store(true);
        EXPECT_EQ(0u, release_unit(400, false));
    });
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(got.load());
    // The bucket stays usable for other units meanwhile.
    lub* neighbour = nullptr;
    EXPECT_EQ(0u, acquire_unit(921, &neighbour, nullptr, statement_kind::write));
    EXPECT_EQ(0u, release_unit(921, true));
    EXPECT_EQ(0u, remove_unit(400));
    waiter.join();
    EXPECT_TRUE(got.load());
    EXPECT_EQ(0u, flags_seen & open_flag::connected);
}

TEST_F(UnitTable, ManyThreadsManyStatements) {
    std::atomic<int> inside[2] = {0, 0};
    std::atomic<bool> overlap{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&, t] {
            const int32_t units[2] = {21, 777};
            for (int i = 0; i < 200; ++i) {
                int which = (t + i) % 2;
                lub* block = nullptr;
                ASSERT_EQ(0u, acquire_unit(units[which], &block, nullptr, statement_kind::write));
                if (inside[which].fetch_add(1) != 0) overlap.store(true);
                block->previous_value_type += 1;
                inside[which].fetch_sub(1);
                ASSERT_EQ(0u, release_unit(units[which], i % 50 == 49));
            }
        });
    for (std::thread& t : threads) t.join();
    EXPECT_FALSE(overlap.load());
    made.push_back(21);
    made.push_back(777);
}

TEST_F(UnitTable, UnitsStillWorkAfterTheTableMutexesAreClosed) {
    test::child_result r = test::run_child([] {
        for (int32_t unit : {23, 600}) {
            lub* block = nullptr;
            ASSERT_EQ(0u, acquire_unit(unit, &block, nullptr, statement_kind::write));
            ASSERT_EQ(0u, release_unit(unit, false));
        }
        close_table_mutexes();
        // The exit path may still run statements: the mutexes are made again on demand.
        std::thread other([] {
            for (int32_t unit : {23, 600}) {
                lub* block = nullptr;
                ASSERT_EQ(0u, acquire_unit(unit, &block, nullptr, statement_kind::close));
                ASSERT_EQ(0u, release_unit(unit, true));
            }
        });
        other.join();
    });
    EXPECT_EQ(0, r.exit_code) << r.out << r.err;
}

TEST_F(UnitTable, UnlockedModesReportContentionAtOnce) {
    for (int mode : {0, 1}) {
        int m = mode;
        for_set_reentrancy(&m);
        for (int32_t unit : {22, 500}) {
            acquire(unit);
            std::thread other([unit, mode] {
                lub* block = reinterpret_cast<lub*>(0x10);
                EXPECT_EQ(cond::contention, acquire_unit(unit, &block, nullptr, statement_kind::write))
                    << "mode " << mode << " unit " << unit;
                EXPECT_EQ(nullptr, block);
            });
            other.join();
            EXPECT_EQ(0u, release_unit(unit, false));
            // Free again, the other thread gets it.
            std::thread later([unit] {
                lub* block = nullptr;
                EXPECT_EQ(0u, acquire_unit(unit, &block, nullptr, statement_kind::write));
                EXPECT_EQ(0u, release_unit(unit, false));
            });
            later.join();
        }
    }
}

}  // namespace
}  // namespace vornmd
