// Powers with an integer exponent of integer, real and complex bases, by binary
// exponentiation; the strict forms also reject zero to the zeroth power.
#pragma once

#include <cmath>
#include <type_traits>

#include "zizidi/diag/conditions.hpp"
#include "zizidi/diag/math_error.hpp"
#include "zizidi/intrinsics/complex_ops.hpp"
#include "zizidi/intrinsics/math_types.hpp"

namespace vornmd::math {

// The product of two complex values as (ar*br - ai*bi, ar*bi + ai*br) in extended precision.
inline xcomplex complex_product(xcomplex a, xcomplex b) {
    return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}

// Base ** magnitude by squaring: for each bit of the magnitude from the lowest, multiply the
// result by the base when the bit is 1, then square the base while bits remain. How each
// kind keeps its running values: INTEGER*4 checks every product for overflow, INTEGER*8
// wraps; REAL*4 stays extended; REAL*8 (power_real8) rounds the running result to double
// at each product; COMPLEX*8 rounds every product to single; COMPLEX*16 stays extended.
// Returns false when an INTEGER*4 product overflowed.
template <class B, class U>
inline bool power_by_squaring(B base, U magnitude, B* out) {
    if constexpr (std::is_same_v<B, int32_t>) {
        int32_t result = 1;
        while (magnitude != 0) {
            if (magnitude & 1)
                if (__builtin_mul_overflow(result, base, &result)) return false;
            magnitude >>= 1;
            if (magnitude != 0)
                if (__builtin_mul_overflow(base, base, &base)) return false;
        }
        *out = result;
    } else if constexpr (std::is_integral_v<B>) {
        B result = 1;
        while (magnitude != 0) {
            if (magnitude & 1) result = wrapping_multiply(result, base);
            magnitude >>= 1;
            if (magnitude != 0) base = wrapping_multiply(base, base);
        }
        *out = result;
    } else if constexpr (std::is_same_v<B, float>) {
        long double result = 1, x = base;
        while (magnitude != 0) {
            if (magnitude & 1) result *= x;
            magnitude >>= 1;
            if (magnitude != 0) x *= x;
        }
        *out = rounded_to<float>(result);
    } else if constexpr (std::is_same_v<B, c8>) {
        c8 result{1.0f, 0.0f}, x = base;
        while (magnitude != 0) {
            if (magnitude & 1) result = round_to<c8>(complex_product(widen(result), widen(x)));
            magnitude >>= 1;
            if (magnitude != 0) x = round_to<c8>(complex_product(widen(x), widen(x)));
        }
        *out = result;
    } else {
        static_assert(std::is_same_v<B, c16>, "REAL*8 goes through power_real8");
        xcomplex result{1.0L, 0.0L}, x = widen(base);
        while (magnitude != 0) {
            if (magnitude & 1) result = complex_product(result, x);
            magnitude >>= 1;
            if (magnitude != 0) x = complex_product(x, x);
        }
        *out = round_to<c16>(result);
    }
    return true;
}

// REAL*8: the base held in extended precision, the running result rounded to double.
template <class U>
inline double power_real8(long double x, U magnitude) {
    double result = 1;
    while (magnitude != 0) {
        if (magnitude & 1) result = rounded_to<double>(result * x);
        magnitude >>= 1;
        if (magnitude != 0) x *= x;
    }
    return result;
}

template <class B>
inline bool is_zero_base(B base) {
    if constexpr (is_complex<B>)
        return base.re == 0 && base.im == 0;
    else
        return base == 0;
}

template <bool Strict>
struct integer_power {
    static constexpr int32_t routine = math_routine::complex_power;

    template <class R, class B, class E>
    static R plain(B base, E n) {
        static_assert(std::is_same_v<R, B>);
        using U = std::make_unsigned_t<E>;
        if (n == 0) {
            if (Strict && is_zero_base(base)) {
                signal_intrinsic_error(std::is_integral_v<B> ? cond::integer_zero_to_zero
                                                             : cond::real_zero_to_zero);
                return base;
            }
            if constexpr (is_complex<B>)
                return B{1, 0};
            else
                return B{1};
        }
        if (n < 0) {
            bool zero = is_zero_base(base);
            if constexpr (std::is_floating_point_v<B>) zero = zero || std::isnan(base);
            if (zero) {
                signal_intrinsic_error(std::is_integral_v<B> ? cond::integer_zero_to_negative
                                       : is_complex<B>       ? cond::complex_zero_to_negative
                                                             : cond::real_zero_to_negative);
                return base;
            }
        }
        // The magnitude of the exponent; the most negative one negates to itself and reads
        // as 2^(bits-1) unsigned.
        U magnitude = n < 0 ? static_cast<U>(U{0} - static_cast<U>(n)) : static_cast<U>(n);
        B result{};
        if constexpr (std::is_integral_v<B>) {
            if (n < 0) {
                // Only 1 and -1 have a reciprocal that is an integer.
                if (base == 1) return 1;
                if (base == -1) return (magnitude & 1) ? -1 : 1;
                return 0;
            }
            if (!power_by_squaring(base, magnitude, &result)) {
                report_integer_overflow();
                return base;
            }
        } else if constexpr (std::is_same_v<B, double>) {
            long double x = n < 0 ? 1.0L / base : static_cast<long double>(base);
            result = power_real8(x, magnitude);
        } else if constexpr (std::is_same_v<B, float>) {
            // A single-precision routine rounds 1/x to single.
            B x = n < 0 ? rounded_to<float>(1.0L / base) : base;
            power_by_squaring(x, magnitude, &result);
        } else {
            B x = n < 0 ? op::complex_reciprocal::plain<B>(base) : base;
            power_by_squaring(x, magnitude, &result);
        }
        return result;
    }
};

namespace op {
using power = integer_power<false>;
using power_strict = integer_power<true>;
}  // namespace op

}  // namespace vornmd::math
