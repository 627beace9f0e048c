// Floating-point input: the one-division path for short decimals with a small negative exponent.
// Included by the scanner beside the engine in cvt_float_in_binary.hpp.
//
// A decimal w x 10^q with w exact in the format's significand and 10^-q exactly representable
// (w <= 2^53 and -22 <= q < 0 in double, w <= 2^24 and -10 <= q < 0 in single) is one IEEE
// division of two exact operands, which the hardware rounds correctly. Its quotient is never
// halfway between two values: a halfway point is a dyadic number, and w / 10^s is dyadic only
// when 5^s divides w, and then it is w / 5^s x 2^-s, a value of the format itself. So rounding
// to nearest with ties to even gives the nearest value with ties away from zero that the
// engine computes. Other rounding modes and every other number take the engine.
#pragma once

#include <cstdint>
#include <cstring>

#include "zizidi/format/cvt_float_in.hpp"

namespace vornmd::cvt {
namespace float_in_fast {

// Only where double and float arithmetic is carried out in the type itself (SSE, not the x87
// stack, whose extended precision would round twice).
#if defined(__FLT_EVAL_METHOD__) && __FLT_EVAL_METHOD__ == 0
inline constexpr bool available = true;
#else
inline constexpr bool available = false;
#endif

inline constexpr double double_powers[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                             1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
inline constexpr float single_powers[11] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                            1e6f, 1e7f, 1e8f, 1e9f, 1e10f};

// A value the compiler cannot fold, so that the test below runs in the current rounding mode.
inline volatile double unit_value = 1.0;

// The program may have changed the hardware rounding mode; the division stands only under
// rounding to nearest. 1 + 3/4 ulp rounds up and 1 + 1/4 ulp down only in that mode.
inline bool hardware_rounds_to_nearest() {
    const double one = unit_value;
    return one + 0x1.8p-53 == 1.0 + 0x1p-52 && one + 0x1p-54 == 1.0;
}

// The magnitude's bits by one division, or false when the number is not of that form.
template <const ieee_format& f>
inline bool divide_by_power_of_ten(const decimal_number& n, uint64_t& bits) {
    if constexpr (!available) {
        return false;
    } else if constexpr (f.precision == 53) {
        // A truncated number has 19 digits in w, beyond 2^53 already.
        if (n.w > (uint64_t{1} << 53) || n.q >= 0 || n.q < -22) return false;
        if (!hardware_rounds_to_nearest()) return false;
        const double v = static_cast<double>(static_cast<int64_t>(n.w)) / double_powers[-n.q];
        std::memcpy(&bits, &v, sizeof v);
        return true;
    } else {
        if (n.w > (uint64_t{1} << 24) || n.q >= 0 || n.q < -10) return false;
        if (!hardware_rounds_to_nearest()) return false;
        const float v = static_cast<float>(static_cast<int32_t>(n.w)) / single_powers[-n.q];
        uint32_t single_bits;
        std::memcpy(&single_bits, &v, sizeof v);
        bits = single_bits;
        return true;
    }
}

}  // namespace float_in_fast
}  // namespace vornmd::cvt
