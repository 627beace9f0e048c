// The wall-clock reading that DATE_AND_TIME and SYSTEM_CLOCK share, and the blank-padded
// store of a date or time text.
#pragma once

#include <cstdint>
#include <cstring>

#include "zizidi/platform/platform.hpp"

namespace vornmd {

// Seconds since 1970-01-01 00:00:00 UTC and the fraction of the second in nanoseconds
// (whole milliseconds). The seconds stay 64-bit, so dates after 2038 read correctly.
struct clock_reading {
    int64_t seconds;
    int64_t nanoseconds;
};

inline clock_reading read_clock() {
    const int64_t milliseconds = plat::clock_milliseconds();
    int64_t seconds = milliseconds / 1000;
    int64_t rest = milliseconds % 1000;
    if (rest < 0) {
        --seconds;
        rest += 1000;
    }
    return {seconds, rest * 1000000};
}

// `count` characters of `text` into a CHARACTER variable of `length`: cut when it is
// shorter, padded with blanks when it is longer.
inline void store_blank_padded(char* variable, int32_t length, const char* text, size_t count) {
    if (variable == nullptr || length <= 0) return;
    const size_t size = static_cast<size_t>(length);
    const size_t copied = count < size ? count : size;
    std::memcpy(variable, text, copied);
    std::memset(variable + copied, ' ', size - copied);
}

}  // namespace vornmd
