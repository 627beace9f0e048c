// GETDAT, GETTIM, SETDAT, SETTIM, PACKTIMEQQ and UNPACKTIMEQQ on a pinned clock: the fields,
// setting the clock (which here moves only the pinned clock), refusals, and packed times.
#include <gtest/gtest.h>

#include <array>

#include "support/fixed_clock.hpp"
#include "vornmd/vornmd.h"
#include "zizidi/platform/platform.hpp"

namespace vornmd {
namespace {

using test::FixedClock;

std::array<int16_t, 3> getdat() {
    std::array<int16_t, 3> d{};
    GETDAT(&d[0], &d[1], &d[2]);
    return d;
}
std::array<int16_t, 4> gettim() {
    std::array<int16_t, 4> t{};
    GETTIM(&t[0], &t[1], &t[2], &t[3]);
    return t;
}
int32_t settim(int16_t hour, int16_t minute, int16_t second, int16_t hundredths) {
    return SETTIM(&hour, &minute, &second, &hundredths);
}
int32_t setdat(int16_t year, int16_t month, int16_t day) { return SETDAT(&year, &month, &day); }

TEST(GetDatGetTim, LocalFieldsWithHundredths) {
    FixedClock clock({2001, 3, 5, 13, 45, 7, 258}, 60);
    // CALL GETDAT(IYR, IMON, IDAY) ; CALL GETTIM(IHR, IMIN, ISEC, I100TH)
    EXPECT_EQ((std::array<int16_t, 3>{2001, 3, 5}), getdat());
    EXPECT_EQ((std::array<int16_t, 4>{13, 45, 7, 25}), gettim());
}

TEST(SetTim, ChangesTheTimeOfDayAndKeepsTheDate) {
    FixedClock clock({2001, 3, 5, 13, 45, 7, 258}, -300);
    // L = SETTIM(8, 30, 15, 42)
    EXPECT_EQ(1, settim(8, 30, 15, 42));
    EXPECT_EQ((std::array<int16_t, 4>{8, 30, 15, 42}), gettim());
    EXPECT_EQ((std::array<int16_t, 3>{2001, 3, 5}), getdat());
    // Fields out of range are refused and change nothing.
    const struct {
        int16_t hour, minute, second, hundredths;
    } refused[] = {{24, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 100}, {-1, 0, 0, 0}};
    for (const auto& r : refused) {
        plat::set_last_error(0);
        EXPECT_EQ(0, settim(r.hour, r.minute, r.second, r.hundredths)) << r.hour << ":" << r.minute;
        EXPECT_EQ(plat::win_error::invalid_parameter, plat::last_error());
    }
    EXPECT_EQ((std::array<int16_t, 4>{8, 30, 15, 42}), gettim());
}

TEST(SetDat, ChangesTheDateAndKeepsTheTimeOfDay) {
    FixedClock clock({2001, 3, 5, 13, 45, 7, 250}, 330);
    // L = SETDAT(2004, 2, 29)
    EXPECT_EQ(1, setdat(2004, 2, 29));
    EXPECT_EQ((std::array<int16_t, 3>{2004, 2, 29}), getdat());
    EXPECT_EQ((std::array<int16_t, 4>{13, 45, 7, 25}), gettim());
    const struct {
        int16_t year, month, day;
    } refused[] = {{2003, 2, 29}, {2004, 13, 1}, {2004, 0, 1}, {2004, 4, 31}, {2004, 1, 0}, {1600, 1, 1}};
    for (const auto& r : refused) EXPECT_EQ(0, setdat(r.year, r.month, r.day)) << r.year << "-" << r.month << "-" << r.day;
    EXPECT_EQ((std::array<int16_t, 3>{2004, 2, 29}), getdat());
}

TEST(SetDatSetTim, AProcessWithoutThePrivilegeIsRefused) {
    FixedClock clock({2001, 3, 5, 13, 45, 7, 250});
    EXPECT_EQ(1, settim(9, 0, 0, 0));
    clock.refuse_setting();
    plat::set_last_error(0);
    EXPECT_EQ(0, settim(10, 0, 0, 0));
    EXPECT_EQ(plat::win_error::privilege_not_held, plat::last_error());
    EXPECT_EQ(0, setdat(2002, 1, 1));
    EXPECT_EQ((std::array<int16_t, 3>{2001, 3, 5}), getdat());
    EXPECT_EQ((std::array<int16_t, 4>{9, 0, 0, 0}), gettim());
}

// CALL PACKTIMEQQ(T, IYR, IMON, IDAY, IHR, IMIN, ISEC)
int32_t pack(int16_t year, int16_t month, int16_t day, int16_t hour, int16_t minute, int16_t second) {
    int32_t packed = 12345;
    PACKTIMEQQ(&packed, &year, &month, &day, &hour, &minute, &second);
    return packed;
}
std::array<int16_t, 6> unpack(int32_t packed) {
    std::array<int16_t, 6> f{};
    UNPACKTIMEQQ(&packed, &f[0], &f[1], &f[2], &f[3], &f[4], &f[5]);
    return f;
}

TEST(PackTime, LocalFieldsToSecondsSince1970AndBack) {
    FixedClock clock({2020, 1, 1, 0, 0, 0, 0}, 60);  // one hour east of UTC
    struct pack_case {
        std::array<int16_t, 6> local;
        int32_t packed;
    };
    const pack_case cases[] = {
        {{2001, 3, 5, 13, 45, 7}, 983796307},
        {{1970, 1, 1, 1, 0, 0}, 0},
        {{2038, 1, 19, 4, 14, 7}, 2147483647},
        {{2000, 2, 29, 23, 59, 59}, 951865199},
    };
    for (const pack_case& c : cases) {
        const auto& l = c.local;
        EXPECT_EQ(c.packed, pack(l[0], l[1], l[2], l[3], l[4], l[5])) << l[0] << "-" << l[1] << "-" << l[2];
        EXPECT_EQ(c.local, unpack(c.packed)) << c.packed;
    }
    // Fields outside their ranges carry: month 13 of 2000 is January 2001, day 0 of March
    // at hour 24 is March 1.
    EXPECT_EQ(pack(2001, 1, 1, 0, 0, 0), pack(2000, 13, 1, 0, 0, 0));
    EXPECT_EQ(pack(2001, 3, 1, 0, 0, 0), pack(2001, 3, 0, 24, 0, 0));
}

TEST(PackTime, InstantsWithoutAPackedTime) {
    FixedClock clock({2020, 1, 1, 0, 0, 0, 0}, 60);
    // Before 1970 and after the last 32-bit second: -1.
    EXPECT_EQ(-1, pack(1969, 12, 31, 12, 0, 0));
    EXPECT_EQ(-1, pack(2038, 1, 19, 4, 14, 8));
    EXPECT_EQ(-1, pack(2100, 1, 1, 0, 0, 0));
    // A negative packed time cannot be converted: all six fields -1.
    const std::array<int16_t, 6> none = {-1, -1, -1, -1, -1, -1};
    EXPECT_EQ(none, unpack(-1));
    EXPECT_EQ(none, unpack(-2147483647 - 1));
}

TEST(PackTime, RoundTripInTheSystemsZone) {
    // Local times away from any change of summer time.
    const std::array<int16_t, 6> times[] = {
        {1999, 1, 15, 8, 30, 0}, {2001, 7, 4, 12, 0, 0}, {2024, 2, 29, 23, 59, 59}, {2037, 12, 1, 0, 0, 1}};
    for (const auto& t : times) {
        const int32_t packed = pack(t[0], t[1], t[2], t[3], t[4], t[5]);
        EXPECT_GT(packed, 0) << t[0];
        EXPECT_EQ(t, unpack(packed)) << t[0];
    }
}

}  // namespace
}  // namespace vornmd
