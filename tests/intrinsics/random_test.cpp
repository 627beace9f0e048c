// RANDOM_NUMBER and RANDOM_SEED: the exact values after each seed, the seed's range rules,
// a seed from the clock, each thread's own seeds; RAN, RANDU, IRAN2 and JRAN2.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <thread>
#include <vector>

#include "support/fixed_clock.hpp"
#include "vornmd/vornmd.h"
#include "zizidi/core/for_reentrancy.hpp"

namespace vornmd {
namespace {

std::array<int32_t, 2> get_seed() {
    std::array<int32_t, 2> seed{};
    for_random_seed_get(seed.data());
    return seed;
}
void put_seed(int32_t s1, int32_t s2) {
    const int32_t seed[2] = {s1, s2};
    for_random_seed_put(seed);
}

constexpr int32_t initial_s1 = 2147483562, initial_s2 = 2147483398;

TEST(RandomNumber, TheFirstValuesAfterTheInitialSeeds) {
    // CALL RANDOM_SEED(PUT=(/0, 0/)) restores the seeds a program starts with.
    put_seed(0, 0);
    EXPECT_EQ((std::array<int32_t, 2>{initial_s1, initial_s2}), get_seed());
    // CALL RANDOM_NUMBER(X) with REAL(8) X: the first z is 842.
    const double expected[] = {842 * 4.65661305739176e-10, 0x1.a178b9153a2a0p-6, 0x1.68f9ff1fb602ap-2,
                               0x1.5575d09ec03bdp-1, 0x1.ed159d5b70596p-1};
    for (double value : expected) EXPECT_EQ(value, for_random_number());
    EXPECT_EQ((std::array<int32_t, 2>{1415233705, 1494571342}), get_seed());
}

TEST(RandomNumber, SinglePrecisionValuesFromTheSameSteps) {
    put_seed(0, 0);
    const uint32_t expected[] = {0x34d28000u, 0x3cd0bc5cu, 0x3eb47cffu, 0x3f2abae8u, 0x3f768aceu};
    for (uint32_t bits : expected) EXPECT_EQ(bits, std::bit_cast<uint32_t>(for_random_number_single()));
}

TEST(RandomNumber, SequencesAfterOtherSeeds) {
    struct seed_case {
        int32_t s1, s2;
        std::array<int32_t, 2> after_three;
        double third;
    };
    const seed_case cases[] = {
        {1, 5, {1346387765, 1927117719}, 1566753608 * 4.65661305739176e-10},
        {12345, 67890, {1781664868, 1466655166}, 315009702 * 4.65661305739176e-10},
    };
    for (const seed_case& c : cases) {
        put_seed(c.s1, c.s2);
        for_random_number();
        for_random_number();
        EXPECT_EQ(c.third, for_random_number()) << c.s1;
        EXPECT_EQ(c.after_three, get_seed()) << c.s1;
        // The same seeds give the same values again.
        put_seed(c.s1, c.s2);
        for_random_number();
        for_random_number();
        EXPECT_EQ(c.third, for_random_number()) << c.s1;
    }
    EXPECT_EQ(64, for_random_seed_bit_size());
}

TEST(RandomSeed, PutBringsEachSeedIntoItsRange) {
    struct put_case {
        uint32_t s1, s2;
        std::array<int32_t, 2> stored;
    };
    const put_case cases[] = {
        {0, 0, {initial_s1, initial_s2}},
        {2147483563u, 5, {1, 5}},
        {2147483562u, 2147483398u, {initial_s1, initial_s2}},
        {2147483564u, 2147483399u, {2, 1}},
        // Still too large after one reduction: the value plus 172 (or 500), wrapping.
        {0xFFFFFFFFu, 0xFFFFFFFFu, {171, 499}},
        {4294967125u, 4294967125u, {1, 329}},
        {4294967124u, 4294967124u, {initial_s1, 328}},
    };
    for (const put_case& c : cases) {
        put_seed(static_cast<int32_t>(c.s1), static_cast<int32_t>(c.s2));
        EXPECT_EQ(c.stored, get_seed()) << c.s1 << " " << c.s2;
    }
}

TEST(RandomSeed, PutWithoutAnArrayTakesTheClock) {
    // CALL RANDOM_SEED(): 1,000,000,000 calendar seconds and 0x1234 processor ticks give
    // t = 0x3B9ADC34; s1 has t's halves exchanged, s2 is s1 rotated left by four bits; both
    // are then brought into range.
    test::FixedClock clock(1000000000000LL, 0, 0x1234);
    for_random_seed_put(nullptr);
    EXPECT_EQ((std::array<int32_t, 2>{1546927088, 1128512167}), get_seed());
}

// In reentrancy mode 2 each thread draws from its own seeds, and a new thread starts from
// the seeds the process block holds then.
TEST(RandomNumber, EachThreadHasItsOwnSeeds) {
    ASSERT_EQ(reentrancy::threaded, reentrancy_mode());
    // What each seed pair gives when drawn alone.
    constexpr int threads = 4, draws = 2000;
    std::vector<std::vector<double>> alone(threads);
    for (int t = 0; t < threads; ++t) {
        put_seed(100 + t, 200 + t);
        for (int i = 0; i < draws; ++i) alone[t].push_back(for_random_number());
    }
    const auto mine = get_seed();
    const std::array<uint32_t, 2> process_seeds = {process_thread_state()->random_seed[0],
                                                   process_thread_state()->random_seed[1]};
    std::vector<std::vector<double>> together(threads);
    std::vector<std::array<int32_t, 2>> started(threads);
    std::vector<std::thread> running;
    for (int t = 0; t < threads; ++t) {
        running.emplace_back([t, &together, &started] {
            started[t] = get_seed();
            put_seed(100 + t, 200 + t);
            for (int i = 0; i < draws; ++i) together[t].push_back(for_random_number());
        });
    }
    for (std::thread& t : running) t.join();
    for (int t = 0; t < threads; ++t) {
        EXPECT_EQ(alone[t], together[t]) << "thread " << t;
        EXPECT_EQ((std::array<int32_t, 2>{static_cast<int32_t>(process_seeds[0]), static_cast<int32_t>(process_seeds[1])}),
                  started[t]);
    }
    // The threads' draws left this thread's seeds alone.
    EXPECT_EQ(mine, get_seed());
}

// Without threaded reentrancy every thread draws from the process block's seeds.
TEST(RandomNumber, ModesZeroAndOneShareTheProcessSeeds) {
    const int32_t previous = set_reentrancy_mode(reentrancy::none);
    put_seed(1, 5);
    double first = 0;
    std::thread([&first] { first = for_random_number(); }).join();
    EXPECT_EQ(2147320116 * 4.65661305739176e-10, first);
    // The other thread's draw moved the seeds this thread sees.
    EXPECT_EQ((std::array<int32_t, 2>{40014, 203460}), get_seed());
    set_reentrancy_mode(reentrancy::asynchronous);
    std::thread([] { put_seed(12345, 67890); }).join();
    EXPECT_EQ((std::array<int32_t, 2>{12345, 67890}), get_seed());
    // The process block goes back to the seeds a program starts with.
    put_seed(0, 0);
    set_reentrancy_mode(previous);
}

TEST(Ran, MultiplicativeSeedAndTopTwentyFourBits) {
    int32_t seed = 0;
    EXPECT_EQ(0.0f, for_ran_(&seed));
    EXPECT_EQ(1, seed);
    EXPECT_EQ(269.0f / 16777216.0f, for_ran_(&seed));
    EXPECT_EQ(69070, seed);
    // X = RAN(ISEED) three times from 12345.
    seed = 12345;
    const std::pair<int32_t, uint32_t> steps[] = {
        {852656806, 0x3e4b4a08u}, {-438629137, 0x3f65db0cu}, {1023442532, 0x3e7401f8u}};
    for (const auto& [next_seed, bits] : steps) {
        EXPECT_EQ(bits, std::bit_cast<uint32_t>(for_ran_(&seed)));
        EXPECT_EQ(next_seed, seed);
    }
}

TEST(Randu, SequenceFromZeroHalves) {
    // CALL RANDU(I1, I2, X) with I1 = I2 = 0: 65539, then 65539 times each value mod 2^31.
    int16_t high = 0, low = 0;
    struct randu_step {
        int16_t high, low;
        uint32_t bits;
    };
    const randu_step steps[] = {{1, 3, 0x38000180u}, {6, 9, 0x39400120u}, {27, 27, 0x3a5800d8u}, {108, 81, 0x3b5800a2u}};
    for (const randu_step& s : steps) {
        float x = -1;
        for_randu_(&high, &low, &x);
        EXPECT_EQ(s.bits, std::bit_cast<uint32_t>(x));
        EXPECT_EQ(s.high, high);
        EXPECT_EQ(s.low, low);
    }
}

TEST(Randu, StaysBelowOneAndWithinThirtyOneBits) {
    struct edge_case {
        uint16_t high, low;
        uint16_t next_high, next_low;
        uint32_t bits;
    };
    const edge_case cases[] = {
        // x' = 2^31 - 1 and 2147483572 would round to 1.0; the value stays just below it.
        {25486, 21845, 0x7FFF, 0xFFFF, 0x3f7fffffu},
        {3649, 21820, 0x7FFF, 0xFFB4, 0x3f7fffffu},
        {29135, 43665, 0x7FFF, 0xFFB3, 0x3f7fffffu},
        // A zero low half with the largest high half wraps to 3 instead of leaving 31 bits.
        {0x7FFF, 0, 0, 3, 0x30c00000u},
    };
    for (const edge_case& c : cases) {
        int16_t high = static_cast<int16_t>(c.high), low = static_cast<int16_t>(c.low);
        float x = -1;
        for_randu_(&high, &low, &x);
        EXPECT_EQ(c.bits, std::bit_cast<uint32_t>(x)) << c.high << " " << c.low;
        EXPECT_LT(x, 1.0f);
        EXPECT_EQ(c.next_high, static_cast<uint16_t>(high));
        EXPECT_EQ(c.next_low, static_cast<uint16_t>(low));
    }
}

TEST(Randu, FunctionFormsReadAndWriteTheLowHalves) {
    // X = IRAN2(I1, I2) with INTEGER(2) seeds, X = JRAN2(J1, J2) with INTEGER(4) ones.
    int16_t h2 = 6, l2 = 9;
    EXPECT_EQ(0x3a5800d8u, std::bit_cast<uint32_t>(for_iran2_(&h2, &l2)));
    EXPECT_EQ(27, h2);
    EXPECT_EQ(27, l2);
    int32_t h4 = 0x12340006, l4 = static_cast<int32_t>(0xABCD0009u);
    EXPECT_EQ(0x3a5800d8u, std::bit_cast<uint32_t>(for_jran2_(&h4, &l4)));
    EXPECT_EQ(0x1234001B, h4);
    EXPECT_EQ(static_cast<int32_t>(0xABCD001Bu), l4);
}

}  // namespace
}  // namespace vornmd
