// A unit of a direct slot whose mutex is free but whose lock word is still held, as a
// statement started in the unlocked mode leaves it when the program turns threading on
// meanwhile: a threaded statement takes the mutex, waits for the word, and gets the unit
// once the first statement ends; the unit then works as before for both threads.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "vornmd/vornmd.h"
#include "zizidi/core/for_lub_mgt.hpp"

namespace vornmd {
namespace {

using namespace std::chrono_literals;

void set_mode(int mode) { for_set_reentrancy(&mode); }

TEST(UnitLockWord, ThreadedStatementWaitsForTheWordOfAnUnlockedOne) {
    constexpr int32_t unit = 37;
    lub* block = nullptr;
    // The slot's mutex is made by a first threaded statement.
    ASSERT_EQ(0u, acquire_unit(unit, &block, nullptr, statement_kind::write));
    ASSERT_EQ(0u, release_unit(unit, false));

    set_mode(0);
    ASSERT_EQ(0u, acquire_unit(unit, &block, nullptr, statement_kind::write));  // the word only
    lub* const first = block;
    set_mode(2);

    std::atomic<bool> first_ended{false};
    std::atomic<bool> second_got_it{false};
    std::atomic<bool> order_kept{false};
    std::thread second([&] {
        // A thread that has made a statement before knows its id: the short way is taken.
        lub* other = nullptr;
        EXPECT_EQ(0u, acquire_unit(unit + 1, &other, nullptr, statement_kind::write));
        EXPECT_EQ(0u, release_unit(unit + 1, false));
        lub* mine = nullptr;
        EXPECT_EQ(0u, acquire_unit(unit, &mine, nullptr, statement_kind::write));
        order_kept = first_ended.load();
        second_got_it = true;
        EXPECT_EQ(first, mine);
        EXPECT_EQ(0u, release_unit(unit, false));
    });
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(second_got_it.load());
    first_ended = true;
    EXPECT_EQ(0u, release_unit(unit, false));
    second.join();
    EXPECT_TRUE(second_got_it.load());
    EXPECT_TRUE(order_kept.load());

    // Both threads take and give back the unit as usual afterwards.
    ASSERT_EQ(0u, acquire_unit(unit, &block, nullptr, statement_kind::write));
    EXPECT_EQ(first, block);
    ASSERT_EQ(0u, release_unit(unit, false));
    std::thread again([&] {
        lub* mine = nullptr;
        EXPECT_EQ(0u, acquire_unit(unit, &mine, nullptr, statement_kind::write));
        EXPECT_EQ(0u, release_unit(unit, false));
    });
    again.join();
    EXPECT_EQ(0u, remove_unit(unit));
    EXPECT_EQ(0u, remove_unit(unit + 1));
}

}  // namespace
}  // namespace vornmd
