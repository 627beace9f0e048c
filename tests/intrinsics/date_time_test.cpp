// DATE, TIME, IDATE, JDATE, KDATE and DATE_AND_TIME on a pinned clock: the exact texts, the
// time zone across a year's end, the kinds of VALUES, and the length errors.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <string>

#include "intrinsics/severe_ending.hpp"
#include "support/fixed_clock.hpp"
#include "vornmd/vornmd.h"

namespace vornmd {
namespace {

using test::FixedClock;
using test::local_instant;

// Pins the clock to a chosen local instant, calls the date and time routines, and compares the
// characters or integers they store. A FixedClock has to be alive while the routines run, so each
// test that pins the time declares one before its calls, or one per pass of a loop. DATE_AND_TIME
// is called either through the date_and_time helper, which supplies buffers of exactly the
// required lengths, or directly when lengths, integer kinds or absent arguments are the point.
// Arguments that are too short end the program, so those calls go through run_to_severe_end. The
// last test pins nothing and brackets the result between two readings of the system clock.
constexpr local_instant march_fifth = {2001, 3, 5, 13, 45, 7, 258};

TEST(Date, NineCharactersCutOrPadded) {
    FixedClock clock(march_fifth);
    struct length_case {
        int32_t length;
        const char* text;
    };
    // CHARACTER*n D ; CALL DATE(D)
    const length_case cases[] = {{9, "05-MAR-01"}, {5, "05-MA"}, {12, "05-MAR-01   "}, {1, "0"}};
    for (const length_case& c : cases) {
        // The string has exactly the length passed and starts as question marks, so a character
        // left unwritten shows. At length 12 the nine characters are followed by three blanks.
        std::string d(static_cast<size_t>(c.length), '?');
        EXPECT_EQ(0, for_date(d.data(), c.length));
        EXPECT_EQ(c.text, d) << c.length;
    }
    // The numeric form always writes nine characters, whatever length it is given.
    char numeric[10] = "?????????";
    EXPECT_EQ(0, for_date_numeric(numeric, 0));
    EXPECT_STREQ("05-MAR-01", numeric);
}

TEST(Date, MonthsAndYearsModuloHundred) {
    struct date_case {
        local_instant when;
        const char* text;
    };
    const date_case cases[] = {
        {{2000, 1, 9, 0, 0, 0, 0}, "09-JAN-00"},   {{1999, 12, 31, 23, 59, 59, 999}, "31-DEC-99"},
        {{2024, 2, 29, 12, 0, 0, 0}, "29-FEB-24"}, {{2047, 10, 1, 8, 0, 0, 0}, "01-OCT-47"},
    };
    for (const date_case& c : cases) {
        // The clock belongs to the loop body, so each one is destroyed before the next pass pins a
        // new instant.
        FixedClock clock(c.when);
        char d[9];
        for_date(d, 9);
        // The buffer has no room for a terminator, so the string is built with an explicit length.
        EXPECT_EQ(c.text, std::string(d, 9));
    }
}

TEST(Time, EightCharactersCutOrPadded) {
    FixedClock clock(march_fifth);
    char t[10];
    EXPECT_EQ(0, for_time(t, 10));
    EXPECT_EQ("13:45:07  ", std::string(t, 10));
    EXPECT_EQ(0, for_time(t, 4));
    EXPECT_EQ("13:4", std::string(t, 4));
    char numeric[9] = "????????";
    EXPECT_EQ(0, for_time_numeric(numeric, 3));
    EXPECT_STREQ("13:45:07", numeric);
}

TEST(Idate, MonthDayAndTwoDigitYearInEachKind) {
    // Month, day and two-digit year (11, 23, 19) all differ, so swapped outputs cannot pass.
    FixedClock clock({2019, 11, 23, 6, 0, 0, 0});
    int16_t m2, d2, y2;
    for_idate(&m2, &d2, &y2);
    int32_t m4, d4, y4;
    for_jdate(&m4, &d4, &y4);
    int64_t m8, d8, y8;
    for_kdate(&m8, &d8, &y8);
    // Widening to int64_t lets one expected array serve the three integer kinds.
    EXPECT_EQ((std::array<int64_t, 3>{11, 23, 19}), (std::array<int64_t, 3>{m2, d2, y2}));
    EXPECT_EQ((std::array<int64_t, 3>{11, 23, 19}), (std::array<int64_t, 3>{m4, d4, y4}));
    EXPECT_EQ((std::array<int64_t, 3>{11, 23, 19}), (std::array<int64_t, 3>{m8, d8, y8}));
}

// CALL DATE_AND_TIME(D, T, Z, V) with CHARACTER*8 D, *10 T, *5 Z and INTEGER(4) V(8).
struct date_and_time_result {
    std::string date, time, zone;
    std::array<int32_t, 8> values;
};
date_and_time_result date_and_time() {
    date_and_time_result r{std::string(8, ' '), std::string(10, ' '), std::string(5, ' '), {}};
    // Lengths travel beside the pointers because the texts carry no terminator. The final 4 is the
    // size in bytes of each VALUES element.
    for_date_and_time(r.date.data(), 8, r.time.data(), 10, r.zone.data(), 5, r.values.data(), 4);
    return r;
}

TEST(DateAndTime, ZonesEastAndWestAndAcrossTheYearsEnd) {
    using std::chrono::hours;
    struct zone_case {
        const char* place;
        local_instant local;
        int zone_minutes;
        const char* date;
        const char* time;
        const char* zone;
    };
    // Zone offsets are minutes, positive to the east, while the text is hours and minutes: 345 = 5
    // * 60 + 45 gives "+0545". An offset of zero is written "-0000", so plus appears only for
    // offsets above zero.
    const zone_case cases[] = {
        {"UTC", {2001, 3, 5, 13, 45, 7, 258}, 0, "20010305", "134507.258", "-0000"},
        {"5:30 east", {2001, 3, 5, 13, 45, 7, 258}, 330, "20010305", "134507.258", "+0530"},
        {"5:45 east", {2010, 6, 30, 0, 5, 0, 1}, 345, "20100630", "000500.001", "+0545"},
        {"5 west", {2001, 3, 5, 1, 2, 3, 40}, -300, "20010305", "010203.040", "-0500"},
        // Local new year while UTC is still in the old year, and the other way round.
        {"3 east, new year", {2001, 1, 1, 1, 0, 0, 0}, 180, "20010101", "010000.000", "+0300"},
        {"5 west, old year", {2000, 12, 31, 21, 0, 0, 999}, -300, "20001231", "210000.999", "-0500"},
        {"12 west, Feb 28", {2001, 2, 28, 23, 30, 0, 0}, -720, "20010228", "233000.000", "-1200"},
    };
    for (const zone_case& c : cases) {
        FixedClock clock(c.local, c.zone_minutes);
        const date_and_time_result r = date_and_time();
        EXPECT_EQ(c.date, r.date) << c.place;
        EXPECT_EQ(c.time, r.time) << c.place;
        EXPECT_EQ(c.zone, r.zone) << c.place;
        // The zone difference is the fourth element, between day and hour, and stays in minutes.
        // The other fields are local: 01:00 on 1 January 2001 at +180 is 22:00 on 31 December in
        // UTC, but the new year is expected.
        const std::array<int32_t, 8> values = {c.local.year, c.local.month,  c.local.day,    c.zone_minutes,
                                               c.local.hour, c.local.minute, c.local.second, c.local.milliseconds};
        EXPECT_EQ(values, r.values) << c.place;
    }
}

TEST(DateAndTime, LongerArgumentsKeepTheirTail) {
    FixedClock clock(march_fifth, 60);
    std::string date = "............", time = "............", zone = ".......";
    for_date_and_time(date.data(), 12, time.data(), 12, zone.data(), 7, nullptr, 4);
    // The dots past the required 8, 10 and 5 characters survive: this routine does not blank-fill,
    // unlike for_date.
    EXPECT_EQ("20010305....", date);
    EXPECT_EQ("134507.258..", time);
    EXPECT_EQ("+0100..", zone);
}

TEST(DateAndTime, ValuesInEachIntegerKindAndAbsentArguments) {
    FixedClock clock(march_fifth, -150);
    // INTEGER(2) V(8): only VALUES present.
    int16_t v2[8] = {};
    // A null pointer means an absent argument, so its length of 0 does not raise the error for
    // short arguments.
    for_date_and_time(nullptr, 0, nullptr, 0, nullptr, 0, v2, 2);
    EXPECT_EQ((std::array<int16_t, 8>{2001, 3, 5, -150, 13, 45, 7, 258}), std::to_array(v2));
    int64_t v8[8] = {};
    for_date_and_time(nullptr, 0, nullptr, 0, nullptr, 0, v8, 8);
    EXPECT_EQ((std::array<int64_t, 8>{2001, 3, 5, -150, 13, 45, 7, 258}), std::to_array(v8));
    // No integer kind of 3 bytes: nothing is stored.
    int32_t untouched[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    for_date_and_time(nullptr, 0, nullptr, 0, nullptr, 0, untouched, 3);
    EXPECT_EQ((std::array<int32_t, 8>{9, 9, 9, 9, 9, 9, 9, 9}), std::to_array(untouched));
}

TEST(DateAndTime, ShortArgumentsEndTheProgram) {
    // Each call is one character short of the required length, and the exit status equals the
    // number in the message. The lambdas capture nothing, which lets them convert to plain
    // function pointers.
    struct short_case {
        const char* statement;
        void (*call)();
        const char* line;
        int status;
    };
    const short_case cases[] = {
        {"CHARACTER*7 D; CALL DATE_AND_TIME(DATE=D)",
         [] { char d[7]; for_date_and_time(d, 7, nullptr, 0, nullptr, 0, nullptr, 4); },
         "zizidi: severe (175): DATE argument to DATE_AND_TIME is too short (LEN=7), required LEN=8\r\n", 175},
        {"CHARACTER*9 T; CALL DATE_AND_TIME(TIME=T)",
         [] { char t[9]; for_date_and_time(nullptr, 0, t, 9, nullptr, 0, nullptr, 4); },
         "zizidi: severe (176): TIME argument to DATE_AND_TIME is too short (LEN=9), required LEN=10\r\n", 176},
        {"CHARACTER*4 Z; CALL DATE_AND_TIME(ZONE=Z)",
         [] { char z[4]; for_date_and_time(nullptr, 0, nullptr, 0, z, 4, nullptr, 4); },
         "zizidi: severe (177): ZONE argument to DATE_AND_TIME is too short (LEN=4), required LEN=5\r\n", 177},
    };
    for (const short_case& c : cases) {
        test::child_result r = test::run_to_severe_end(c.call);
        EXPECT_EQ(c.line, r.err) << c.statement;
        EXPECT_EQ("", r.out) << c.statement;
        EXPECT_EQ(c.status, r.exit_code) << c.statement;
    }
}

// The system's own clock and zone: the local fields less the zone difference give the
// current UTC time.
TEST(DateAndTime, SystemClockAndZoneAgreeWithTheStandardLibrary) {
    using namespace std::chrono;
    // The compared fields hold whole seconds, so the earlier reading is floored; otherwise a start
    // at 12:00:00.7 would seem later than a result of 12:00:00.
    const auto before = floor<seconds>(system_clock::now());
    const date_and_time_result r = date_and_time();
    const auto after = system_clock::now();
    const std::array<int32_t, 8>& v = r.values;
    // Subtracting the zone turns local time into UTC: 13:45 at +330 minutes is 08:15. Working on a
    // time point carries correctly across midnight and month ends.
    const sys_seconds utc = sys_days{year{v[0]} / month{static_cast<unsigned>(v[1])} / day{static_cast<unsigned>(v[2])}} +
                            hours{v[4]} + minutes{v[5]} + seconds{v[6]} - minutes{v[3]};
    EXPECT_LE(before, utc);
    EXPECT_LE(utc, after);
    char expected_date[9];
    std::snprintf(expected_date, sizeof expected_date, "%04d%02d%02d", v[0], v[1], v[2]);
    EXPECT_EQ(expected_date, r.date);
}

}  // namespace
}  // namespace vornmd
