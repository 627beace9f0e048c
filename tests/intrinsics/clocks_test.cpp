// SYSTEM_CLOCK, SECNDS and CPU_TIME: counts, rates and maxima by kind on a pinned clock,
// the truncated seconds since midnight, and processor time that grows with work.
#include <gtest/gtest.h>

#include <cfenv>
#include <chrono>
#include <cmath>

#include "support/fixed_clock.hpp"
#include "vornmd/vornmd.h"

namespace vornmd {
namespace {

using test::FixedClock;

TEST(SystemClock, RateAndMaxByKind) {
    struct kind_case {
        int32_t kind;
        int64_t rate, max;
    };
    const kind_case cases[] = {{2, 1000, 32767}, {4, 10000, 2147483647},
                               {8, 1000000, 9223372036854775807LL}, {1, 0, 0}, {3, 0, 0}, {16, 0, 0}};
    for (const kind_case& c : cases) {
        EXPECT_EQ(c.rate, for_system_clock_rate(c.kind)) << c.kind;
        EXPECT_EQ(c.max, for_system_clock_max(c.kind)) << c.kind;
    }
}

TEST(SystemClock, CountsOfEachKindFromOneReading) {
    struct count_case {
        int64_t utc_milliseconds;
        int64_t kind2, kind4, kind8;
    };
    const count_case cases[] = {
        // 2001-09-09 01:46:47.123 UTC: 1,000,000,007 s, 7 s into a 32 s cycle.
        {1000000007123LL, 7123, 1333191230, 1000000007123000LL},
        // The last millisecond of a 32-second cycle, and the first of the next.
        {(32LL * 31250000 + 31) * 1000 + 999, 31999, (1000000031LL % 214748) * 10000 + 9990, 1000000031999000LL},
        {32LL * 31250001 * 1000, 0, (1000000032LL % 214748) * 10000, 1000000032000000LL},
        // After 2038-01-19 the count of seconds no longer fits 32 bits; the counts stay right.
        {(2147483648LL + 5) * 1000 + 250, 5250, (2147483653LL % 214748) * 10000 + 2500, 2147483653250000LL},
    };
    for (const count_case& c : cases) {
        FixedClock clock(c.utc_milliseconds, 120);  // the zone makes no difference
        EXPECT_EQ(c.kind2, for_system_clock_count(2)) << c.utc_milliseconds;
        EXPECT_EQ(c.kind4, for_system_clock_count(4)) << c.utc_milliseconds;
        EXPECT_EQ(c.kind8, for_system_clock_count(8)) << c.utc_milliseconds;
        EXPECT_EQ(0, for_system_clock_count(3));
    }
}

TEST(SystemClock, UnpinnedCountsFollowTheSystemClock) {
    using namespace std::chrono;
    const int64_t before = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    const int64_t count8 = for_system_clock_count(8);
    const int64_t count2 = for_system_clock_count(2);
    const int64_t after = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    EXPECT_LE(before * 1000, count8);
    EXPECT_LE(count8, after * 1000 + 999);
    EXPECT_GE(count2, 0);
    EXPECT_LE(count2, 31999);
}

TEST(Secnds, TruncatedSecondsSinceMidnight) {
    {
        // 12:34:56.789: rounded to nearest the sum would be 45296.7890625.
        FixedClock clock({2005, 6, 1, 12, 34, 56, 789}, 60);
        const float zero = 0.0f;
        EXPECT_EQ(45296.78515625f, for_secnds(&zero));
        const float start = 45000.0f;
        EXPECT_EQ(296.78515625f, for_secnds(&start));
    }
    {
        // 01:00:00.001 in REAL(8): truncation gives the double just below the nearest.
        FixedClock clock({2005, 6, 1, 1, 0, 0, 1});
        const double zero = 0.0;
        EXPECT_EQ(0x1.c200083126e97p+11, for_secnds_t(&zero));
    }
    {
        // Just after midnight; an x later in the day gives the difference plus a day.
        FixedClock clock({2005, 6, 2, 0, 0, 1, 500});
        const float zero = 0.0f, ten = 10.0f;
        EXPECT_EQ(1.5f, for_secnds(&zero));
        EXPECT_EQ(86391.5f, for_secnds(&ten));
        const double ten_t = 10.0;
        EXPECT_EQ(86391.5, for_secnds_t(&ten_t));
    }
}

TEST(Secnds, CallersRoundingModeIsRestored) {
    FixedClock clock({2005, 6, 1, 12, 34, 56, 789});
    for (int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD}) {
        ASSERT_EQ(0, std::fesetround(mode));
        const double zero = 0.0;
        (void)for_secnds_t(&zero);
        EXPECT_EQ(mode, std::fegetround());
    }
    std::fesetround(FE_TONEAREST);
}

TEST(CpuTime, GrowsWithWorkInBothKinds) {
    using namespace std::chrono;
    double start = -1, now = -1;
    for_cpusec_t(&start);
    EXPECT_GE(start, 0.0);
    // Work until the processor time has grown by 30 ms (the system counts it in ticks of
    // 10 to 16 ms), within a few seconds of wall time; it cannot grow faster than the wall
    // clock runs for this one busy thread.
    const auto begin = steady_clock::now();
    volatile double sink = 0;
    do {
        for (int i = 0; i < 20000; ++i) sink = sink + std::sqrt(static_cast<double>(i));
        for_cpusec_t(&now);
    } while (now - start < 0.03 && steady_clock::now() - begin < seconds(5));
    const double wall = duration<double>(steady_clock::now() - begin).count();
    EXPECT_GE(now - start, 0.03);
    EXPECT_LE(now - start, wall + 0.05);
    float single = -1;
    for_cpusec(&single);
    EXPECT_NEAR(now, single, 0.05);
}

}  // namespace
}  // namespace vornmd
