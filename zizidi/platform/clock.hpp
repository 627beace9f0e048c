// Dates, times and clocks in Windows terms: the wall clock, local and UTC calendar times,
// setting the local time, the processor time of the process, and a fixed clock for tests.
#pragma once

#include <cstdint>

namespace vornmd::plat {

// A calendar date and time: SYSTEMTIME's fields and the day of the year.
struct calendar_time {
    int32_t year;          // full year, such as 2001
    int32_t month;         // 1..12
    int32_t day;           // 1..31
    int32_t hour;          // 0..23
    int32_t minute;        // 0..59
    int32_t second;        // 0..59
    int32_t milliseconds;  // 0..999
    int32_t day_of_week;   // 0 Sunday .. 6 Saturday
    int32_t day_of_year;   // 0..365
};

// The wall clock: milliseconds since 1970-01-01 00:00:00 UTC.
int64_t clock_milliseconds();
// The local date and time now (GetLocalTime).
void local_time_now(calendar_time* out);
// Seconds since 1970 as a calendar time in the system's local zone (with the daylight
// saving time its rules give for that instant) or in UTC; milliseconds 0. False when the
// system cannot convert the count.
bool local_calendar(int64_t seconds, calendar_time* out);
bool utc_calendar(int64_t seconds, calendar_time* out);
// The seconds since 1970 of a local calendar time, daylight saving time as the system's
// rules say; fields outside their ranges carry into the next larger one, as mktime does.
// Milliseconds and the two day numbers are ignored. False when the system cannot.
bool local_seconds(const calendar_time& local, int64_t* seconds);
// Sets the system clock to a local date and time (the Windows side enables the
// system-time privilege of the process's token for it). False with last_error() on
// failure: privilege_not_held when the process may not set the clock, invalid_parameter
// for fields outside their ranges.
bool set_local_time(const calendar_time& local);
// Processor time used by the process, kernel and user together, in 100-ns units
// (GetProcessTimes). False when the system cannot tell.
bool process_times(uint64_t* hundred_ns);
// The run-time library's time() and clock(), and clock()'s ticks per second.
int64_t calendar_seconds();
int64_t processor_clock();
int64_t processor_clock_rate();

// ---- A fixed clock for tests ----
struct clock_pin {
    int64_t utc_milliseconds;  // the wall clock's reading
    int32_t zone_minutes;      // local time minus UTC; the pinned zone has no summer time
    int64_t processor_ticks;   // what processor_clock() gives
    bool refuse_setting;       // set_local_time fails as a process without the privilege
};
// While a pin is in force, every function above but process_times answers from it, and
// set_local_time moves the pinned clock instead of the system's. Null removes the pin.
// For tests, called from one thread while no other uses the clock.
void pin_clock(const clock_pin* pin);

}  // namespace vornmd::plat
