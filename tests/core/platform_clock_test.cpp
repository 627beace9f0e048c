// The platform's clock and page services: a pinned clock answering every question, the
// system's zone conversions under TZ, and fresh pages.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

#include "support/child.hpp"
#include "zizidi/platform/platform.hpp"

namespace vornmd {
namespace {

// Checks the platform clock in two ways: against a pinned time, where each answer is known
// exactly, and against the system's zone rules in a child process with its own TZ. A pin stays in
// force until pin_clock(nullptr), so the tests that set one clear it before they end. same_fields
// compares whole calendar times, including the weekday and the day of the year. The last test is
// separate and covers page allocation.
bool same_fields(const plat::calendar_time& a, const plat::calendar_time& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
           a.minute == b.minute && a.second == b.second && a.milliseconds == b.milliseconds &&
           a.day_of_week == b.day_of_week && a.day_of_year == b.day_of_year;
}

TEST(PlatformClock, PinnedClockAnswersEveryQuestionAndCanBeSet) {
    // 2001-03-05 13:45:07.258 UTC, shown 5:30 east of UTC.
    const plat::clock_pin pin{983799907258LL, 330, 4242, false};
    plat::pin_clock(&pin);
    EXPECT_EQ(983799907258LL, plat::clock_milliseconds());
    // The seconds are the pinned milliseconds divided by 1000 with the 258 dropped.
    EXPECT_EQ(983799907, plat::calendar_seconds());
    EXPECT_EQ(4242, plat::processor_clock());
    plat::calendar_time now{};
    // 13:45:07 plus 330 minutes is 19:15:07 on the same day, and the milliseconds are kept.
    plat::local_time_now(&now);
    // A Monday, day 63 of the year counted from 0.
    EXPECT_TRUE(same_fields(plat::calendar_time{2001, 3, 5, 19, 15, 7, 258, 1, 63}, now));
    // These conversions start from whole seconds, so their milliseconds are 0.
    plat::calendar_time local{}, utc{};
    ASSERT_TRUE(plat::local_calendar(983799907, &local));
    ASSERT_TRUE(plat::utc_calendar(983799907, &utc));
    EXPECT_TRUE(same_fields(plat::calendar_time{2001, 3, 5, 19, 15, 7, 0, 1, 63}, local));
    EXPECT_TRUE(same_fields(plat::calendar_time{2001, 3, 5, 13, 45, 7, 0, 1, 63}, utc));
    // The way back must take off the 330 minutes that local_calendar added.
    int64_t seconds = 0;
    ASSERT_TRUE(plat::local_seconds(local, &seconds));
    EXPECT_EQ(983799907, seconds);
    // Setting the local time moves the pinned clock only.
    const plat::calendar_time evening{2004, 2, 29, 23, 59, 58, 500, 0, 0};
    // 1078099198 is 23:59:58 on that day read as UTC. Taking off 330 * 60 seconds gives the real
    // UTC time, and the 500 milliseconds are added after scaling.
    ASSERT_TRUE(plat::set_local_time(evening));
    EXPECT_EQ((1078099198LL - 330 * 60) * 1000 + 500, plat::clock_milliseconds());
    // The time set had 0 as its day of the year. Reading it gives 59 (31 + 28, counted from 0), so
    // the field is worked out from the date.
    plat::local_time_now(&now);
    EXPECT_TRUE(same_fields(plat::calendar_time{2004, 2, 29, 23, 59, 58, 500, 0, 59}, now));
    // Without the pin the system's clock answers again.
    plat::pin_clock(nullptr);
    using namespace std::chrono;
    const int64_t system_now = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    // The two clocks are read one after the other, hence a tolerance of 2000 milliseconds instead
    // of equality.
    EXPECT_NEAR(static_cast<double>(system_now), static_cast<double>(plat::clock_milliseconds()), 2000.0);
}

TEST(PlatformClock, PinnedSettingChecksEveryField) {
    const plat::clock_pin pin{0, 0, 0, false};
    plat::pin_clock(&pin);
    // Each row breaks one rule: 29 February in a common year, month 13, hour 24, minute 60, second
    // 60, millisecond 1000, then a year just below and just above the accepted range.
    const plat::calendar_time refused[] = {
        {2001, 2, 29, 0, 0, 0, 0, 0, 0},  {2000, 13, 1, 0, 0, 0, 0, 0, 0}, {2000, 1, 1, 24, 0, 0, 0, 0, 0},
        {2000, 1, 1, 0, 60, 0, 0, 0, 0},  {2000, 1, 1, 0, 0, 60, 0, 0, 0}, {2000, 1, 1, 0, 0, 0, 1000, 0, 0},
        {1600, 12, 31, 0, 0, 0, 0, 0, 0}, {30828, 1, 1, 0, 0, 0, 0, 0, 0},
    };
    for (const plat::calendar_time& t : refused) {
        // Cleared each time, so that the code read below comes from this call and not from the row
        // before.
        plat::set_last_error(0);
        EXPECT_FALSE(plat::set_local_time(t)) << t.year << "-" << t.month << "-" << t.day;
        EXPECT_EQ(plat::win_error::invalid_parameter, plat::last_error());
    }
    // None of the refused settings may have moved the pinned clock from 0.
    EXPECT_EQ(0, plat::clock_milliseconds());
    // With the last field true even a valid date is refused, and with a different error from that
    // of a bad field.
    const plat::clock_pin refusing{0, 0, 0, true};
    plat::pin_clock(&refusing);
    EXPECT_FALSE(plat::set_local_time(plat::calendar_time{2000, 1, 1, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(plat::win_error::privilege_not_held, plat::last_error());
    plat::pin_clock(nullptr);
}

TEST(PlatformClock, SystemZoneConversionsFollowTz) {
    // TZ is set for the child only, so the zone of the test process stays as it was.
    test::child_result r = test::run_child([] {
        for (int64_t seconds : {int64_t{0}, int64_t{994262400}, int64_t{979578000}, int64_t{4102444800}}) {
            plat::calendar_time local{}, utc{};
            int64_t back = -7;
            if (!plat::local_calendar(seconds, &local) || !plat::utc_calendar(seconds, &utc) ||
                !plat::local_seconds(local, &back)) {
                std::printf("failed\n");
                continue;
            }
            std::printf("%04d-%02d-%02d %02d:%02d wd%d yd%d / %02d:%02d / %lld\n", local.year, local.month,
                        local.day, local.hour, local.minute, local.day_of_week, local.day_of_year, utc.hour,
                        utc.minute, static_cast<long long>(back));
        }
    }, test::with_env({{"TZ", "EST5EDT,M3.2.0,M11.1.0"}}));
    // The offset is 5 hours in winter and 4 in July: 16:00 UTC shows as 12:00. Second 0 falls on
    // the previous local day, and the last value does not fit in 32 signed bits.
    EXPECT_EQ("1969-12-31 19:00 wd3 yd364 / 00:00 / 0\n"
              "2001-07-04 12:00 wd3 yd184 / 16:00 / 994262400\n"
              "2001-01-15 12:00 wd1 yd14 / 17:00 / 979578000\n"
              "2099-12-31 19:00 wd4 yd364 / 00:00 / 4102444800\n",
              r.out);
}

TEST(PlatformMemory, FreshPagesAreZeroWritableAndGivenBack) {
    // 100 bytes more than a whole number of pages, so the zero check below reads the partly used
    // last page.
    constexpr size_t bytes = (size_t{1} << 20) + 100;
    auto* pages = static_cast<unsigned char*>(plat::allocate_pages(bytes));
    ASSERT_NE(nullptr, pages);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(pages) % 4096);
    unsigned char zeros[100] = {};
    EXPECT_EQ(0, std::memcmp(zeros, pages + bytes - sizeof zeros, sizeof zeros));
    pages[0] = 1;
    pages[bytes - 1] = 2;
    EXPECT_TRUE(plat::release_pages(pages, bytes));
    // Within 1 MiB of the largest size_t: the request must fail with null, not wrap round to a
    // small size.
    EXPECT_EQ(nullptr, plat::allocate_pages(~size_t{0} - 0xFFFFF));
}

}  // namespace
}  // namespace vornmd
