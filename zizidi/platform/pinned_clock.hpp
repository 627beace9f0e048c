// Calendar arithmetic and the fixed clock that tests pin, shared by the POSIX and Win32
// clock services (included by them only).
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#include "zizidi/platform/clock.hpp"
#include "zizidi/platform/errors.hpp"

namespace vornmd::plat::calendar {

using std::chrono::days;
using std::chrono::sys_days;

// Rounds toward minus infinity where plain division rounds toward zero: floor_div(-1, 86400) is 0
// less 1, so -1. The divisor must not be 0.
inline int64_t floor_div(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// The calendar fields of a count of seconds since 1970 (a zone's offset added first gives
// its local fields).
inline void from_seconds(int64_t seconds, calendar_time* out) {
    // Flooring keeps in_day within 0 to 86399 before 1970 too: -1 second gives day -1 and 86399,
    // which is 31 December 1969, 23:59:59.
    const int64_t day_count = floor_div(seconds, 86400);
    const int64_t in_day = seconds - day_count * 86400;
    const sys_days date{days{day_count}};
    const std::chrono::year_month_day ymd{date};
    out->year = static_cast<int>(ymd.year());
    out->month = static_cast<int32_t>(static_cast<unsigned>(ymd.month()));
    out->day = static_cast<int32_t>(static_cast<unsigned>(ymd.day()));
    out->hour = static_cast<int32_t>(in_day / 3600);
    out->minute = static_cast<int32_t>(in_day / 60 % 60);
    out->second = static_cast<int32_t>(in_day % 60);
    out->milliseconds = 0;
    out->day_of_week = static_cast<int32_t>(std::chrono::weekday{date}.c_encoding());
    // Counted from 0, so 1 January is day 0, as in tm_yday.
    out->day_of_year = static_cast<int32_t>((date - sys_days{ymd.year() / std::chrono::January / 1}).count());
}

// Seconds since 1970 of calendar fields read as UTC, every field carrying into the next.
inline int64_t to_seconds(const calendar_time& t) {
    // Months are counted from 0 so that they carry by floor division: month 14 becomes 13, one
    // year on and February; month 0 becomes -1, December of the year before.
    const int64_t months = static_cast<int64_t>(t.month) - 1;
    const int64_t year = t.year + floor_div(months, 12);
    const unsigned month = static_cast<unsigned>(months - floor_div(months, 12) * 12 + 1);
    const sys_days first{std::chrono::year{static_cast<int>(year)} / std::chrono::month{month} / 1};
    // The day is added as a plain count to the first of the month, so day 0 is the last day of the
    // month before and day 32 runs into the next.
    const int64_t day_count = first.time_since_epoch().count() + (static_cast<int64_t>(t.day) - 1);
    return day_count * 86400 + static_cast<int64_t>(t.hour) * 3600 +
           static_cast<int64_t>(t.minute) * 60 + t.second;
}

// The ranges SetLocalTime accepts.
inline bool valid_for_setting(const calendar_time& t) {
    if (t.year < 1601 || t.year > 30827 || t.month < 1 || t.month > 12 || t.day < 1) return false;
    // The month's real length decides, so 29 February passes in leap years only. The month has
    // already been checked here.
    const std::chrono::year_month_day_last last{std::chrono::year{t.year} / std::chrono::month{static_cast<unsigned>(t.month)} /
                                                std::chrono::last};
    if (static_cast<unsigned>(t.day) > static_cast<unsigned>(last.day())) return false;
    return t.hour >= 0 && t.hour < 24 && t.minute >= 0 && t.minute < 60 && t.second >= 0 &&
           t.second < 60 && t.milliseconds >= 0 && t.milliseconds < 1000;
}

}  // namespace vornmd::plat::calendar

namespace vornmd::plat::pinned {

inline std::atomic<bool> active{false};
inline clock_pin state{};

inline bool in_force() { return active.load(std::memory_order_acquire); }

inline void pin(const clock_pin* pin) {
    // Null lifts the pin by dropping the flag alone; state keeps its old values, which count for
    // nothing until the next pin.
    if (pin == nullptr) {
        active.store(false, std::memory_order_release);
        return;
    }
    state = *pin;
    // The flag is stored after state with release order, so a thread that sees it true through
    // in_force also sees the fields written before it.
    active.store(true, std::memory_order_release);
}

inline int64_t utc_seconds() { return calendar::floor_div(state.utc_milliseconds, 1000); }
inline int64_t zone_seconds() { return static_cast<int64_t>(state.zone_minutes) * 60; }

inline void local_now(calendar_time* out) {
    calendar::from_seconds(utc_seconds() + zone_seconds(), out);
    // The remainder of the floored second, never negative: -1 ms is second -1 and 999 ms.
    out->milliseconds = static_cast<int32_t>(state.utc_milliseconds - utc_seconds() * 1000);
}

inline bool set_local(const calendar_time& local) {
    // The fields are checked before the refusal, so a bad date reports invalid_parameter even when
    // the pin refuses setting.
    if (!calendar::valid_for_setting(local)) {
        set_last_error(win_error::invalid_parameter);
        return false;
    }
    if (state.refuse_setting) {
        set_last_error(win_error::privilege_not_held);
        return false;
    }
    // The reverse of local_now: the zone comes off before scaling. With zone_minutes 60, 1 January
    // 1970 01:00:00.250 gives (3600 - 3600) * 1000 + 250 = 250.
    state.utc_milliseconds = (calendar::to_seconds(local) - zone_seconds()) * 1000 + local.milliseconds;
    return true;
}

}  // namespace vornmd::plat::pinned
