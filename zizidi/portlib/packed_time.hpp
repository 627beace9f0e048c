// Packed times, the portability routines' times: 32-bit counts of seconds since
// 1970-01-01 00:00:00 UTC, and their conversion to and from the system's file times
// (FILETIME: 100-nanosecond intervals since 1601-01-01 UTC), which the file routines report
// and set. (PACKTIMEQQ and UNPACKTIMEQQ turn them into calendar fields through the clock.)
#pragma once

#include <cstdint>

namespace vornmd {

using packed_time = int32_t;

inline constexpr uint64_t file_time_of_1970 = 116444736000000000ull;
inline constexpr int64_t file_time_per_second = 10000000;

// The packed time of a file time, rounded down to the second; -1 for a time before 1970 or
// after the last second a 32-bit count holds (2038-01-19 03:14:07 UTC), as PACKTIMEQQ has
// none for them either.
constexpr packed_time packed_time_of_file_time(uint64_t file_time) {
    const int64_t since = static_cast<int64_t>(file_time - file_time_of_1970);
    int64_t seconds = since / file_time_per_second;
    if (since % file_time_per_second < 0) --seconds;
    return seconds >= 0 && seconds <= INT32_MAX ? static_cast<packed_time>(seconds) : -1;
}

// The file time of a packed time.
constexpr uint64_t file_time_of_packed_time(packed_time time) {
    return file_time_of_1970 +
           static_cast<uint64_t>(static_cast<int64_t>(time) * file_time_per_second);
}

}  // namespace vornmd
