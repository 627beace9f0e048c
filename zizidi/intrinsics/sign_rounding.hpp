// ABS, SIGN, DIM, the truncations and roundings (AINT, ANINT, NINT, FIX, FLOOR), type
// conversions, DPROD and the zero extensions, in every family.
#pragma once

#include <cmath>
#include <type_traits>

#include "zizidi/core/fast_path.hpp"
#include "zizidi/intrinsics/active_routine.hpp"
#include "zizidi/intrinsics/math_types.hpp"

namespace vornmd::math {

template <class Int>
inline Int integer_magnitude(Int a) {
    return a < 0 ? wrapping_negate(a) : a;
}

namespace op {

struct abs : alike_in_every_family<abs> {
    template <class R, class A>
    static R by_reference(A x) {
        if constexpr (std::is_integral_v<A>)
            return integer_magnitude(x);
        else
            return std::fabs(x);
    }
};

// |a| with the sign of b. For reals the forms differ where b is NaN or a is zero: the
// checked routine rejects a NaN b; the by-reference forms count it as not negative; the
// plain names count it as negative and give +0.0 for a zero a.
struct sign {
    static long double transfer(long double a, long double b) {
        return b < 0 ? -std::fabs(a) : std::fabs(a);
    }
    static long double checked(long double a, long double b) {
        return real_routine(math_routine::sign, std::isnan(b), [=] { return transfer(a, b); }, a, b);
    }
    static long double unchecked(long double a, long double b) {
        return real_routine(math_routine::sign, false, [=] { return transfer(a, b); }, a, b);
    }
    template <class R, class A>
    static R by_reference(A a, A b) {
        if constexpr (std::is_integral_v<A>)
            return b >= 0 ? integer_magnitude(a) : wrapping_negate(integer_magnitude(a));
        else
            return b < 0 ? -std::fabs(a) : std::fabs(a);
    }
    template <class R, class A>
    static R fast(A a, A b) {
        return by_reference<R>(a, b);
    }
    template <class R, class A, class B>
    static R plain(A a, B b) {
        if constexpr (std::is_integral_v<A>)
            return by_reference<R>(a, b);
        else
            return b >= 0 || a == 0 ? std::fabs(a) : -std::fabs(a);
    }
};

// a - b when a > b, else 0. The fast integer form subtracts first and replaces a negative
// difference by 0, so it differs where the difference wraps.
struct dim {
    static long double difference(long double a, long double b) { return a > b ? a - b : 0.0L; }
    static long double checked(long double a, long double b) {
        return real_routine(math_routine::dim, std::isnan(a) || std::isnan(b),
                            [=] { return difference(a, b); }, a, b);
    }
    static long double unchecked(long double a, long double b) {
        return real_routine(math_routine::dim, false, [=] { return difference(a, b); }, a, b);
    }
    template <class R, class A>
    static R by_reference(A a, A b) {
        if constexpr (std::is_integral_v<A>)
            return a > b ? wrapping_subtract(a, b) : A{0};
        else
            return a > b ? rounded_to<A>(static_cast<long double>(a) - b) : A{0};
    }
    template <class R, class A>
    static R fast(A a, A b) {
        if constexpr (std::is_integral_v<A>) {
            A difference = wrapping_subtract(a, b);
            return difference < 0 ? A{0} : difference;
        } else {
            return by_reference<R>(a, b);
        }
    }
    template <class R, class A, class B>
    static R plain(A a, B b) {
        return by_reference<R>(a, b);
    }
};

// Truncation toward zero, result real.
struct aint {
    static long double checked(long double x) { return std::trunc(x); }
    template <class R, class A>
    static R by_reference(A x) {
        return rounded_to<R>(checked(x));
    }
    template <class R, class A>
    static R fast(A x) {
        return by_reference<R>(x);
    }
    template <class R, class A>
    static R plain(A x) {
        return x > 0 ? std::floor(x) : -std::floor(-x);
    }
};

// Rounding half away from zero, result real. The checked routine (also under its second,
// unchecked name) rejects NaN.
struct anint {
    static long double checked(long double x) {
        return real_routine(math_routine::nint, std::isnan(x), [=] {
            return x > 0 ? std::trunc(x + 0.5L) : x < 0 ? std::trunc(x - 0.5L) : 0.0L;
        }, x);
    }
    template <class R, class A>
    static R by_reference(A x) {
        return rounded_to<R>(checked(x));
    }
    template <class R, class A>
    static R fast(A x) {
        return by_reference<R>(x);
    }
    template <class R, class A>
    static R plain(A x) {
        if (fast_paths && std::fabs(x) < A{0x1p52}) return round_half_away_below_2_52(x);
        return rounded_to<R>(round_half_away(x));
    }
};

// Rounding half away from zero, stored in an integer kind.
struct nint : alike_in_every_family<nint> {
    template <class R, class A>
    static R by_reference(A x) {
        if (fast_paths && std::fabs(x) < A{0x1p52})
            return to_integer<R, A>(round_half_away_below_2_52(x));
        return to_integer<R>(round_half_away(x));
    }
};

// Truncation toward zero, stored in an integer kind (IFIX, IDFIX).
struct fix : alike_in_every_family<fix> {
    template <class R, class A>
    static R by_reference(A x) {
        return to_integer<R>(std::trunc(static_cast<long double>(x)));
    }
};

struct floor {
    template <class R, class A>
    static R plain(A x) {
        return std::floor(x);
    }
};

// FLOAT, DFLOAT, SNGL, DBLE: the conversion rounds to nearest.
struct convert : alike_in_every_family<convert> {
    template <class R, class A>
    static R by_reference(A x) {
        return rounded_to<R>(x);
    }
};

// The product of two REAL*4 values in double precision (exact).
struct dprod : alike_in_every_family<dprod> {
    static long double checked(long double a, long double b) {
        return rounded_to<double>(a * b);
    }
    template <class R, class A, class B>
    static R by_reference(A a, B b) {
        return static_cast<double>(a) * static_cast<double>(b);
    }
};

// Zero extension of a 1-byte operand to INTEGER*2, and of 1- and 2-byte operands to
// INTEGER*4; the operand's size is the second argument.
struct zext16 {
    static int16_t checked(int32_t value, int32_t size) {
        return static_cast<int16_t>(size == 1 ? (value & 0xFF) : value);
    }
};
struct zext32 {
    static int32_t checked(int32_t value, int32_t size) {
        if (size == 1) return value & 0xFF;
        if (size == 2) return value & 0xFFFF;
        return value;
    }
};

}  // namespace op
}  // namespace vornmd::math
