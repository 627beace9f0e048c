// RANDOM, SEED and the __FF entries of the portability generator: exact values after each
// seed, the saved seed, a seed from the clock, and draws from several threads at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <thread>
#include <vector>

#include "support/fixed_clock.hpp"
#include "vornmd/vornmd.h"

namespace vornmd {
namespace {

TEST(PortabilityRandom, IntegersFromTheFirstSeeds) {
    __FFsetseed(1);
    EXPECT_EQ(48271, __FFirand());
    EXPECT_EQ(182605794, __FFirand());
    EXPECT_EQ(1291394886, __FFirand());
    // A zero state would stay zero: it is stepped as -1.
    __FFsetseed(0);
    EXPECT_EQ(2147435376, __FFirand());
}

TEST(PortabilityRandom, SeedFiveGivesTheSameValuesAgain) {
    for (int round = 0; round < 2; ++round) {
        // CALL SEED(5) ; CALL RANDOM(X) ; CALL RANDOM(Y)
        const int32_t five = 5;
        SEED(&five);
        float x = -1, y = -1;
        RANDOM(&x);
        RANDOM(&y);
        EXPECT_EQ(0x38ebb2c0u, std::bit_cast<uint32_t>(x)) << round;
        EXPECT_EQ(0x3ed9aedeu, std::bit_cast<uint32_t>(y)) << round;
    }
}

TEST(PortabilityRandom, SavedSeedAndTheOtherForms) {
    __FFsetseed(5);
    EXPECT_EQ(0x1.d7658003aecb0p-14, __FFdrand());
    EXPECT_EQ(0x1.b35dbb5366bb7p-2, __FFdrand());
    EXPECT_EQ(913028970, __FFgetseed());
    // The saved seed brings the sequence back.
    __FFresetseed();
    EXPECT_EQ(5, __FFgetseed());
    EXPECT_EQ(241355, __FFirand());
    EXPECT_EQ(0x3ed9aedeu, std::bit_cast<uint32_t>(__FFfrand()));
}

TEST(PortabilityRandom, RealValuesStayBelowOne) {
    // The state before 2147483646, the largest: times 2^-31 it would round to 1.0.
    __FFsetseed(247665088);
    EXPECT_EQ(0x3f7fffffu, std::bit_cast<uint32_t>(__FFfrand()));
    __FFsetseed(247665088);
    EXPECT_LT(__FFdrand(), 1.0);
}

TEST(PortabilityRandom, SeedMinusOneTakesTheClock) {
    struct clock_case {
        int64_t calendar_seconds, processor_ticks;
        int32_t state;
    };
    const clock_case cases[] = {
        {1000000000, 0x1234, -600556646},  // sum 0x3B9ADC34, halves exchanged: 0xDC343B9A
        {0x9000ABCD, 0, -28672},           // a negative sum: its high half shifts in ones
    };
    for (const clock_case& c : cases) {
        test::FixedClock clock(c.calendar_seconds * 1000, 0, c.processor_ticks);
        const int32_t minus_one = -1;
        SEED(&minus_one);
        EXPECT_EQ(c.state, __FFgetseed()) << c.calendar_seconds;
    }
}

TEST(PortabilityRandom, ThreadsShareOneSequence) {
    constexpr int threads = 4, draws = 500;
    __FFsetseed(777);
    std::vector<int32_t> sequence;
    for (int i = 0; i < threads * draws; ++i) sequence.push_back(__FFirand());
    __FFsetseed(777);
    std::vector<std::vector<int32_t>> drawn(threads);
    std::vector<std::thread> running;
    for (int t = 0; t < threads; ++t)
        running.emplace_back([t, &drawn] {
            for (int i = 0; i < draws; ++i) drawn[t].push_back(__FFirand());
        });
    for (std::thread& t : running) t.join();
    // Every value of the sequence was drawn exactly once, none twice.
    std::vector<int32_t> all;
    for (const auto& d : drawn) all.insert(all.end(), d.begin(), d.end());
    std::sort(all.begin(), all.end());
    std::sort(sequence.begin(), sequence.end());
    EXPECT_EQ(sequence, all);
    EXPECT_EQ(0, std::count(all.begin(), all.end(), 0));
}

}  // namespace
}  // namespace vornmd
