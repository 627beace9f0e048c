// The platform mutex under load: exclusion when many threads wait at once, and a release by
// a thread that does not hold it, which must leave the holder's claim intact.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "zizidi/platform/platform.hpp"

namespace vornmd {
namespace {

TEST(OwnedMutex, ManyWaitingThreadsEachEnterAlone) {
    plat::handle m = plat::mutex_create();
    ASSERT_TRUE(plat::is_valid(m));
    constexpr int threads = 8;
    constexpr int rounds = 20000;
    long counter = 0;  // guarded by m only: a lost update shows a broken exclusion
    std::atomic<int> inside{0};
    std::atomic<bool> overlap{false};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            for (int i = 0; i < rounds; ++i) {
                ASSERT_TRUE(plat::mutex_wait(m));
                ASSERT_TRUE(plat::mutex_wait(m));  // held twice, released twice
                if (inside.fetch_add(1) != 0) overlap = true;
                counter = counter + 1;
                inside.fetch_sub(1);
                plat::mutex_release(m);
                plat::mutex_release(m);
            }
        });
    }
    for (std::thread& w : workers) w.join();
    EXPECT_FALSE(overlap.load());
    EXPECT_EQ(static_cast<long>(threads) * rounds, counter);
    plat::mutex_close(m);
}

TEST(OwnedMutex, ReleaseByAnotherThreadLeavesItHeld) {
    plat::handle m = plat::mutex_create();
    ASSERT_TRUE(plat::mutex_wait(m));
    std::thread stranger([&] { plat::mutex_release(m); });
    stranger.join();
    std::atomic<bool> waiter_in{false};
    std::thread waiter([&] {
        plat::mutex_wait(m);
        waiter_in = true;
        plat::mutex_release(m);
    });
    plat::sleep_ms(50);
    EXPECT_FALSE(waiter_in.load());  // the stranger's release did not free it
    plat::mutex_release(m);
    waiter.join();
    EXPECT_TRUE(waiter_in.load());
    // Released by its holder, the mutex is free again for this thread.
    ASSERT_TRUE(plat::mutex_wait(m));
    plat::mutex_release(m);
    plat::mutex_close(m);
}

}  // namespace
}  // namespace vornmd
