// A clock pinned for one test: the wall clock stands still at a given local date and time in
// a zone of fixed offset (no summer time), and the processor clock at a given count.
#pragma once

#include <chrono>
#include <cstdint>

#include "zizidi/platform/platform.hpp"

namespace vornmd::test {

struct local_instant {
    int year, month, day, hour, minute, second, milliseconds;
};

// Milliseconds since 1970 UTC of a local instant in a zone `zone_minutes` east of UTC.
inline int64_t utc_milliseconds_of(const local_instant& t, int zone_minutes) {
    using namespace std::chrono;
    const sys_days date{year{t.year} / month{static_cast<unsigned>(t.month)} / day{static_cast<unsigned>(t.day)}};
    const int64_t local_seconds = static_cast<int64_t>(date.time_since_epoch().count()) * 86400 +
                                  t.hour * 3600 + t.minute * 60 + t.second;
    return (local_seconds - static_cast<int64_t>(zone_minutes) * 60) * 1000 + t.milliseconds;
}

class FixedClock {
public:
    explicit FixedClock(const local_instant& local, int zone_minutes = 0, int64_t processor_ticks = 0) {
        pin_.utc_milliseconds = utc_milliseconds_of(local, zone_minutes);
        pin_.zone_minutes = zone_minutes;
        pin_.processor_ticks = processor_ticks;
        pin_.refuse_setting = false;
        plat::pin_clock(&pin_);
    }
    // At an instant given in UTC milliseconds.
    FixedClock(int64_t utc_milliseconds, int zone_minutes, int64_t processor_ticks = 0) {
        pin_ = {utc_milliseconds, zone_minutes, processor_ticks, false};
        plat::pin_clock(&pin_);
    }
    ~FixedClock() { plat::pin_clock(nullptr); }
    FixedClock(const FixedClock&) = delete;
    FixedClock& operator=(const FixedClock&) = delete;

    // From now on setting the clock fails as for a process without the privilege.
    void refuse_setting() {
        pin_.utc_milliseconds = plat::clock_milliseconds();  // where a setting may have moved it
        pin_.refuse_setting = true;
        plat::pin_clock(&pin_);
    }

private:
    plat::clock_pin pin_;
};

}  // namespace vornmd::test
