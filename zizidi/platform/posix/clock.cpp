// Dates, times and clocks on POSIX: clock_gettime, the C library's zone conversions, and
// clock_settime for setting the clock (refused without the system-time capability).
// 64-bit time_t on every target, so dates after 2038 convert on i386 too.
#ifndef _FILE_OFFSET_BITS
#define _FILE_OFFSET_BITS 64
#endif
#ifndef _TIME_BITS
// Must be defined before the first system header, and glibc accepts it only together with 64-bit
// file offsets.
#define _TIME_BITS 64
#endif

#include <time.h>

#include <cerrno>
#include <limits>

#include "zizidi/platform/pinned_clock.hpp"
#include "zizidi/platform/platform.hpp"

namespace vornmd::plat {
namespace {

// Struct tm counts years from 1900 and months from 0, so 124 and 0 become January 2024. It has no
// fraction of a second; a caller that knows the milliseconds sets them afterwards.
void from_tm(const struct tm& tm, calendar_time* out) {
    out->year = tm.tm_year + 1900;
    out->month = tm.tm_mon + 1;
    out->day = tm.tm_mday;
    out->hour = tm.tm_hour;
    out->minute = tm.tm_min;
    // A leap second reads as the last second of its minute, as Windows shows it.
    out->second = tm.tm_sec < 60 ? tm.tm_sec : 59;
    out->milliseconds = 0;
    out->day_of_week = tm.tm_wday;
    out->day_of_year = tm.tm_yday;
}

// Guards the casts to time_t: where that type is narrower than 64 bits, a count outside it is
// refused instead of wrapping to another date.
bool fits_time_t(int64_t seconds) {
    return seconds >= static_cast<int64_t>(std::numeric_limits<time_t>::min()) &&
           seconds <= static_cast<int64_t>(std::numeric_limits<time_t>::max());
}

}  // namespace

int64_t clock_milliseconds() {
    if (pinned::in_force()) return pinned::state.utc_milliseconds;
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void local_time_now(calendar_time* out) {
    if (pinned::in_force()) {
        pinned::local_now(out);
        return;
    }
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    tzset();  // the zone as TZ names it now, as Windows follows a change of zone at once
    struct tm tm;
    if (localtime_r(&now.tv_sec, &tm) == nullptr) {
        // When the zone conversion fails the fields are filled in as UTC, since this routine has
        // no way to report failure.
        calendar::from_seconds(now.tv_sec, out);
    } else {
        from_tm(tm, out);
    }
    // Set last, because both conversions above zero the field, and from the same reading as the
    // seconds, so the two cannot disagree.
    out->milliseconds = static_cast<int32_t>(now.tv_nsec / 1000000);
}

bool local_calendar(int64_t seconds, calendar_time* out) {
    if (pinned::in_force()) {
        calendar::from_seconds(seconds + pinned::zone_seconds(), out);
        return true;
    }
    if (!fits_time_t(seconds)) return false;
    time_t t = static_cast<time_t>(seconds);
    // POSIX does not require localtime_r to read TZ itself, so the zone is refreshed first.
    tzset();
    struct tm tm;
    if (localtime_r(&t, &tm) == nullptr) return false;
    from_tm(tm, out);
    return true;
}

// The pin's zone plays no part here; under a pin the conversion goes through the calendar
// arithmetic and cannot fail.
bool utc_calendar(int64_t seconds, calendar_time* out) {
    if (pinned::in_force()) {
        calendar::from_seconds(seconds, out);
        return true;
    }
    if (!fits_time_t(seconds)) return false;
    time_t t = static_cast<time_t>(seconds);
    struct tm tm;
    if (gmtime_r(&t, &tm) == nullptr) return false;
    from_tm(tm, out);
    return true;
}

bool local_seconds(const calendar_time& local, int64_t* seconds) {
    if (pinned::in_force()) {
        *seconds = calendar::to_seconds(local) - pinned::zone_seconds();
        return true;
    }
    struct tm tm = {};
    tm.tm_year = local.year - 1900;
    tm.tm_mon = local.month - 1;
    tm.tm_mday = local.day;
    tm.tm_hour = local.hour;
    tm.tm_min = local.minute;
    tm.tm_sec = local.second;
    tm.tm_isdst = -1;  // the zone's rules decide
    // Cleared so that an errno left by an earlier call does not turn a genuine -1 into a failure.
    errno = 0;
    time_t t = mktime(&tm);
    // -1 is also the second before 1970; mktime sets errno only when it fails.
    if (t == static_cast<time_t>(-1) && errno != 0) return false;
    *seconds = static_cast<int64_t>(t);
    return true;
}

bool set_local_time(const calendar_time& local) {
    if (pinned::in_force()) return pinned::set_local(local);
    // Checked before the conversion because mktime carries excess fields: 31 February would
    // otherwise set the clock to a day in March.
    if (!calendar::valid_for_setting(local)) {
        set_last_error(win_error::invalid_parameter);
        return false;
    }
    int64_t seconds = 0;
    if (!local_seconds(local, &seconds) || !fits_time_t(seconds)) {
        set_last_error(win_error::invalid_parameter);
        return false;
    }
    struct timespec when;
    when.tv_sec = static_cast<time_t>(seconds);
    // The check above holds milliseconds to 0 to 999, so this stays below the 1000000000 that
    // clock_settime refuses.
    when.tv_nsec = static_cast<long>(local.milliseconds) * 1000000L;
    if (clock_settime(CLOCK_REALTIME, &when) != 0) {
        set_last_error(errno == EPERM ? win_error::privilege_not_held : win_error::invalid_parameter);
        return false;
    }
    return true;
}

// Processor time of the whole process in units of 100 ns: 1 s and 500 ns give 10000005. A pinned
// clock does not change it.
bool process_times(uint64_t* hundred_ns) {
    struct timespec used;
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used) != 0) return false;
    *hundred_ns = static_cast<uint64_t>(used.tv_sec) * 10000000u + static_cast<uint64_t>(used.tv_nsec) / 100u;
    return true;
}

int64_t calendar_seconds() {
    if (pinned::in_force()) return pinned::utc_seconds();
    return static_cast<int64_t>(time(nullptr));
}

int64_t processor_clock() {
    if (pinned::in_force()) return pinned::state.processor_ticks;
    return static_cast<int64_t>(clock());
}

// The same with or without a pin, so pinned processor_ticks are read in units of CLOCKS_PER_SEC
// too.
int64_t processor_clock_rate() { return CLOCKS_PER_SEC; }

void pin_clock(const clock_pin* pin) { pinned::pin(pin); }

}  // namespace vornmd::plat
