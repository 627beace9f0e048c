// SYSTEM_CLOCK, SECNDS and CPU_TIME: counts from the wall clock, seconds since midnight and
// the processor time of the process.
#include <cfenv>

#include "vornmd/vornmd.h"
#include "zizidi/core/real_rounding.hpp"
#include "zizidi/intrinsics/clock_reading.hpp"

namespace vornmd {
namespace {

// SYSTEM_CLOCK by integer kind: COUNT cycles within a period of whole seconds (kinds 2 and
// 4) or counts from 1970 (kind 8), COUNT_RATE ticks a second.
struct system_clock_kind {
    int32_t kind;
    int64_t cycle_seconds;  // 0: no cycle
    int64_t rate;
    int64_t max;
};
constexpr system_clock_kind clock_kinds[] = {
    {2, 32, 1000, 32767},
    {4, 214748, 10000, 2147483647},
    {8, 0, 1000000, 9223372036854775807LL},
};

const system_clock_kind* clock_kind(int32_t kind) {
    for (const system_clock_kind& k : clock_kinds)
        if (k.kind == kind) return &k;
    return nullptr;
}

// Seconds since local midnight with the milliseconds, each step rounded towards zero in the
// result's precision; then less x, a day later when that is negative. The volatile steps
// keep every operation between the changes of the rounding mode, and round to the type on
// the x87 as well.
template <class Real>
Real seconds_since_midnight_less(Real x) {
    plat::calendar_time now;
    plat::local_time_now(&now);
    const int saved_mode = std::fegetround();
    std::fesetround(FE_TOWARDZERO);
    volatile Real whole = static_cast<Real>(now.hour * 3600 + now.minute * 60 + now.second);
    volatile Real milliseconds = static_cast<Real>(now.milliseconds);
    volatile Real thousandth = static_cast<Real>(0.001);
    volatile Real fraction = milliseconds * thousandth;
    volatile Real seconds = whole + fraction;
    std::fesetround(saved_mode);
    Real difference = rounded(seconds - x);
    if (difference < 0) difference = rounded(difference + static_cast<Real>(86400));
    return difference;
}

// Processor seconds: kernel and user time together, else the run-time library's clock.
double processor_seconds() {
    uint64_t hundred_ns = 0;
    if (plat::process_times(&hundred_ns)) return static_cast<double>(hundred_ns) * 1.0e-7;
    const int64_t milliseconds = plat::processor_clock() * 1000 / plat::processor_clock_rate();
    return static_cast<double>(milliseconds) * 0.001;
}

}  // namespace
}  // namespace vornmd

using namespace vornmd;

extern "C" {

FOR_EXPORT int64_t for_system_clock_count(int32_t kind) {
    const system_clock_kind* k = clock_kind(kind);
    if (k == nullptr) return 0;
    const clock_reading now = read_clock();
    const int64_t ticks_in_second = now.nanoseconds / (1000000000 / k->rate);
    if (k->cycle_seconds == 0) return now.seconds * k->rate + ticks_in_second;
    return (now.seconds % k->cycle_seconds) * k->rate + ticks_in_second;
}

FOR_EXPORT int64_t for_system_clock_rate(int32_t kind) {
    const system_clock_kind* k = clock_kind(kind);
    return k != nullptr ? k->rate : 0;
}

FOR_EXPORT int64_t for_system_clock_max(int32_t kind) {
    const system_clock_kind* k = clock_kind(kind);
    return k != nullptr ? k->max : 0;
}

FOR_EXPORT float for_secnds(const float* x) { return seconds_since_midnight_less(*x); }
FOR_EXPORT double for_secnds_t(const double* x) { return seconds_since_midnight_less(*x); }

FOR_EXPORT void for_cpusec(float* result) { *result = static_cast<float>(processor_seconds()); }
FOR_EXPORT void for_cpusec_t(double* result) { *result = processor_seconds(); }

}  // extern "C"
