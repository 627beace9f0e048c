// GETDAT, GETTIM, SETDAT, SETTIM, PACKTIMEQQ and UNPACKTIMEQQ: the local date and time,
// setting the system clock, and packed times (seconds since 1970) in local calendar fields.
#include <limits>

#include "vornmd/vornmd.h"
#include "zizidi/platform/platform.hpp"

namespace vornmd {
namespace {

// Reads and sets the local clock as calendar fields, and converts such fields to and from a 32-bit
// count of seconds, leaving the calendar arithmetic to the platform layer. The setters read the
// current local time, overwrite their own fields and hand the whole back, so date and time of day
// can be changed separately. Failure is told by value alone: 0 from the setters, -1 as the packed
// time, and -1 in all six unpacked fields.
constexpr int32_t logical_true = 1, logical_false = 0;
constexpr int32_t hundredth_milliseconds = 10;
// A packed time is a signed 32-bit count from 1970 on: earlier instants have none.
constexpr int64_t latest_packed_time = std::numeric_limits<int32_t>::max();

plat::calendar_time local_now() {
    plat::calendar_time now;
    plat::local_time_now(&now);
    return now;
}

int32_t logical(bool value) { return value ? logical_true : logical_false; }

}  // namespace
}  // namespace vornmd

using namespace vornmd;

extern "C" {

FOR_EXPORT void FOR_FORTRAN_CALL GETDAT(int16_t* year, int16_t* month, int16_t* day) {
    // The three fields come from one reading, so they belong to the same day. GETTIM takes a
    // reading of its own, so midnight can fall between the two calls.
    const plat::calendar_time now = local_now();
    *year = static_cast<int16_t>(now.year);
    *month = static_cast<int16_t>(now.month);
    *day = static_cast<int16_t>(now.day);
}

FOR_EXPORT void FOR_FORTRAN_CALL GETTIM(int16_t* hour, int16_t* minute, int16_t* second,
                                        int16_t* hundredths) {
    const plat::calendar_time now = local_now();
    *hour = static_cast<int16_t>(now.hour);
    *minute = static_cast<int16_t>(now.minute);
    *second = static_cast<int16_t>(now.second);
    *hundredths = static_cast<int16_t>(now.milliseconds / hundredth_milliseconds);
}

// The date changes, the time of day stays.
FOR_EXPORT int32_t FOR_FORTRAN_CALL SETDAT(const int16_t* year, const int16_t* month,
                                           const int16_t* day) {
    // Starting from the present time keeps the hour down to the milliseconds as they are; the
    // system is given a complete date and time, not just the date.
    plat::calendar_time when = local_now();
    when.year = *year;
    when.month = *month;
    when.day = *day;
    return logical(plat::set_local_time(when));
}

// The time of day changes, the date stays.
FOR_EXPORT int32_t FOR_FORTRAN_CALL SETTIM(const int16_t* hour, const int16_t* minute,
                                           const int16_t* second, const int16_t* hundredths) {
    plat::calendar_time when = local_now();
    when.hour = *hour;
    when.minute = *minute;
    when.second = *second;
    // The int16_t is widened to int before multiplying, so the product cannot overflow: 99
    // hundredths become 990 milliseconds.
    when.milliseconds = *hundredths * hundredth_milliseconds;
    return logical(plat::set_local_time(when));
}

FOR_EXPORT void FOR_FORTRAN_CALL PACKTIMEQQ(int32_t* time, const int16_t* year,
                                            const int16_t* month, const int16_t* day,
                                            const int16_t* hour, const int16_t* minute,
                                            const int16_t* second) {
    // The braces zero the fields that are not assigned below, such as the milliseconds.
    plat::calendar_time local{};
    local.year = *year;
    local.month = *month;
    local.day = *day;
    local.hour = *hour;
    local.minute = *minute;
    local.second = *second;
    int64_t seconds = -1;
    // The range is tested while the value is still 64 bits wide, because narrowing would disguise
    // an overflow: 2147483648 would turn into a negative number. A failed conversion, an instant
    // before 1970 and one past the limit all end as -1, which no valid packed time equals.
    if (!plat::local_seconds(local, &seconds) || seconds < 0 || seconds > latest_packed_time) seconds = -1;
    *time = static_cast<int32_t>(seconds);
}

FOR_EXPORT void FOR_FORTRAN_CALL UNPACKTIMEQQ(const int32_t* time, int16_t* year, int16_t* month,
                                              int16_t* day, int16_t* hour, int16_t* minute,
                                              int16_t* second) {
    plat::calendar_time local{};
    // The sign is tested first, so the -1 that PACKTIMEQQ gives for a failure comes back as -1 in
    // each field without a conversion being tried.
    if (*time < 0 || !plat::local_calendar(*time, &local)) {
        *year = *month = *day = *hour = *minute = *second = -1;
        return;
    }
    *year = static_cast<int16_t>(local.year);
    *month = static_cast<int16_t>(local.month);
    *day = static_cast<int16_t>(local.day);
    *hour = static_cast<int16_t>(local.hour);
    *minute = static_cast<int16_t>(local.minute);
    *second = static_cast<int16_t>(local.second);
}

}  // extern "C"
