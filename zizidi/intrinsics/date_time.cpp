// DATE, TIME, IDATE, JDATE, KDATE and DATE_AND_TIME: the local date and time as text and
// numbers, and the time zone.
#include <cstdio>
#include <cstdlib>

#include "vornmd/vornmd.h"
#include "zizidi/diag/for_diags.hpp"
#include "zizidi/intrinsics/clock_reading.hpp"

namespace vornmd {
namespace {

// Gives the current local date and time as text and as integers. The separate date and time
// entries each take a fresh clock reading through local_now, so a date and a time fetched by two
// calls can fall on either side of midnight. for_date_and_time instead takes one reading and
// breaks it down both as local time and as UTC, so its text, zone and numbers all describe the
// same instant. No state is kept between calls.
constexpr const char* month_abbreviations[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                  "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
// The text lengths count characters without the terminating null that snprintf adds in the local
// buffers.
constexpr int32_t date_text_length = 9;        // 05-MAR-01
constexpr int32_t time_text_length = 8;        // 13:45:07
constexpr int32_t date_and_time_date_length = 8;   // CCYYMMDD
constexpr int32_t date_and_time_time_length = 10;  // hhmmss.sss
constexpr int32_t date_and_time_zone_length = 5;   // +hhmm
constexpr int values_count = 8;

plat::calendar_time local_now() {
    plat::calendar_time now;
    plat::local_time_now(&now);
    return now;
}

// Int is deduced from the three pointers, which must therefore share one type. The century is
// dropped: 1999 gives 99 and 2001 gives 1.
template <class Int>
void store_date_parts(Int* month, Int* day, Int* year) {
    const plat::calendar_time now = local_now();
    *month = static_cast<Int>(now.month);
    *day = static_cast<Int>(now.day);
    *year = static_cast<Int>(now.year % 100);
}

// Minutes the local time is ahead of UTC, from the two break-downs of one instant. Across
// a year's end the days of the year are compared as if both lay in the local year.
int32_t zone_difference(const plat::calendar_time& local, const plat::calendar_time& utc) {
    int32_t utc_day = utc.day_of_year;
    // With local time 01:30 on 1 January and UTC 23:30 on 31 December, utc_day becomes 1 - 1 = 0,
    // and the result is ((1 - 0) * 24 + 1 - 23) * 60 = 120. Using the real day number, 365, would
    // put the result about a year off.
    if (local.year != utc.year) utc_day = local.year < utc.year ? local.day_of_year + 1 : local.day_of_year - 1;
    return ((local.day_of_year - utc_day) * 24 + local.hour - utc.hour) * 60 + local.minute - utc.minute;
}

// The array behind values must have room for eight elements of Int, since all of them are written.
template <class Int>
void store_values(void* values, const int64_t (&fields)[values_count]) {
    Int* out = static_cast<Int*>(values);
    for (int i = 0; i < values_count; ++i) out[i] = static_cast<Int>(fields[i]);
}

}  // namespace
}  // namespace vornmd

using namespace vornmd;

extern "C" {

FOR_EXPORT int for_date(char* text, int32_t length) {
    const plat::calendar_time now = local_now();
    char date[16];
    // A month outside 1 to 12 falls back to JAN, which keeps the index inside the table.
    const int month = now.month >= 1 && now.month <= 12 ? now.month - 1 : 0;
    std::snprintf(date, sizeof date, "%02i-%s-%02i", now.day, month_abbreviations[month], now.year % 100);
    store_blank_padded(text, length, date, date_text_length);
    return 0;
}

// The caller's length is ignored, so text must have room for nine characters.
FOR_EXPORT int for_date_numeric(char* text, int32_t) { return for_date(text, date_text_length); }

FOR_EXPORT int for_time(char* text, int32_t length) {
    const plat::calendar_time now = local_now();
    char time[16];
    std::snprintf(time, sizeof time, "%02i:%02i:%02i", now.hour, now.minute, now.second);
    store_blank_padded(text, length, time, time_text_length);
    return 0;
}

// As with for_date_numeric, the length passed is ignored; here text must hold eight characters.
FOR_EXPORT int for_time_numeric(char* text, int32_t) { return for_time(text, time_text_length); }

FOR_EXPORT void for_idate(int16_t* month, int16_t* day, int16_t* year) { store_date_parts(month, day, year); }
FOR_EXPORT void for_jdate(int32_t* month, int32_t* day, int32_t* year) { store_date_parts(month, day, year); }
FOR_EXPORT void for_kdate(int64_t* month, int64_t* day, int64_t* year) { store_date_parts(month, day, year); }

FOR_EXPORT void for_date_and_time(char* date, int32_t date_length, char* time, int32_t time_length,
                                  char* zone, int32_t zone_length, void* values,
                                  int32_t values_kind) {
    const clock_reading now = read_clock();
    plat::calendar_time local{}, utc{};
    if (!plat::local_calendar(now.seconds, &local) || !plat::utc_calendar(now.seconds, &utc))
        for__internal_error("date_time", __LINE__);
    // Division truncates, so 999999999 nanoseconds give 999; rounding up to 1000 would need a
    // fourth digit in the text.
    const int64_t milliseconds = now.nanoseconds / 1000000;
    char text[32];

    // Only the characters named are stored; the rest of each argument keeps its contents.
    if (date != nullptr) {
        // A null argument is skipped, while one that is too short is reported and gets no partial
        // text.
        if (date_length < date_and_time_date_length) {
            for__signal(cond::date_and_time_date_short, 1, date_length);
        } else {
            std::snprintf(text, sizeof text, "%04d%02d%02d", local.year, local.month, local.day);
            std::memcpy(date, text, date_and_time_date_length);
        }
    }
    if (time != nullptr) {
        if (time_length < date_and_time_time_length) {
            for__signal(cond::date_and_time_time_short, 1, time_length);
        } else {
            std::snprintf(text, sizeof text, "%02d%02d%02d.%03d", local.hour, local.minute, local.second,
                          static_cast<int>(milliseconds));
            std::memcpy(time, text, date_and_time_time_length);
        }
    }
    // Computed outside the zone block because the values array needs it even when zone is null.
    const int32_t difference = zone_difference(local, utc);
    if (zone != nullptr) {
        if (zone_length < date_and_time_zone_length) {
            for__signal(cond::date_and_time_zone_short, 1, zone_length);
        } else {
            // No difference at all is written with a minus sign: -0000.
            const int32_t magnitude = std::abs(difference);
            // The sign is written separately and the digits come from the magnitude, so -210
            // minutes gives 3 and 30, written as -0330.
            std::snprintf(text, sizeof text, "%c%2.2d%2.2d", difference > 0 ? '+' : '-', magnitude / 60,
                          magnitude % 60);
            std::memcpy(zone, text, date_and_time_zone_length);
        }
    }
    if (values != nullptr) {
        // The fourth element is the signed zone difference in minutes, not split into hours and
        // minutes as in the zone text.
        const int64_t fields[values_count] = {local.year, local.month, local.day,    difference,
                                              local.hour, local.minute, local.second, milliseconds};
        // The kind is the size in bytes of one array element and selects the width of the stores.
        switch (values_kind) {
        case 2: store_values<int16_t>(values, fields); break;
        case 4: store_values<int32_t>(values, fields); break;
        case 8: store_values<int64_t>(values, fields); break;
        default: break;  // no integer kind of that size: nothing is stored
        }
    }
}

}  // extern "C"
