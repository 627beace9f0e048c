// MOD and MODULO: the plain names divide in extended precision and reject a zero divisor;
// the by-reference MOD forms use the processor's integer division unchecked.
#pragma once

#include <cmath>
#include <type_traits>

#include "zizidi/core/fast_path.hpp"
#include "zizidi/diag/conditions.hpp"
#include "zizidi/diag/math_error.hpp"
#include "zizidi/intrinsics/math_types.hpp"

namespace vornmd::math {

// Divides by zero with the processor's integer division, which raises its integer
// divide exception (reported by the exception handler); returns if that is dismissed.
int32_t processor_divide_by_zero(int32_t dividend);

// The remainder of the processor's truncating division. A zero divisor raises the divide
// exception as the instruction does. The one quotient the instruction cannot hold (the
// kind's most negative value divided by -1) would raise it as well, although the remainder
// is 0: it is given as 0.
template <class Int>
inline Int processor_remainder(Int p, Int d) {
    if (d == 0) return static_cast<Int>(processor_divide_by_zero(static_cast<int32_t>(p)));
    if (d == -1) return 0;
    return static_cast<Int>(p % d);
}

// p - d * q with q = p / d in extended precision, truncated toward zero (MOD) or rounded
// down (MODULO).
enum class quotient { truncated, floored };
template <quotient Q, class T>
inline T extended_remainder(T p, T d) {
    long double x = static_cast<long double>(p) / d;
    long double q = Q == quotient::truncated ? std::trunc(x) : std::floor(x);
    long double r = static_cast<long double>(p) - q * d;
    if constexpr (std::is_integral_v<T>)
        return to_integer<T>(r);
    else
        return rounded_to<T>(r);
}

namespace op {

struct mod {
    template <class R, class A>
    static R by_reference(A p, A d) {
        return processor_remainder(p, d);
    }
    template <class R, class A>
    static R fast(A p, A d) {
        return processor_remainder(p, d);
    }
    // A zero divisor (for reals also NaN) is a severe error; should the program go on, the
    // division is carried out (a real result is then NaN, an integer one the kind's most
    // negative value).
    template <class R, class A, class B>
    static R plain(A p, B d) {
        static_assert(std::is_same_v<A, B> && std::is_same_v<R, A>);
        if constexpr (std::is_integral_v<A>) {
            if (d == 0) signal_intrinsic_error(cond::mod_integer_zero);
            // For integers the extended quotient truncates to exactly the integer one.
            if (fast_paths && d != 0) return d == -1 ? A{0} : static_cast<A>(p % d);
        } else {
            if (d == 0 || std::isnan(d))
                signal_intrinsic_error(std::is_same_v<A, float> ? cond::mod_real_zero
                                                                : cond::mod_double_zero);
        }
        return extended_remainder<quotient::truncated>(p, d);
    }
};

struct modulo {
    template <class R, class A, class B>
    static R plain(A p, B d) {
        static_assert(std::is_same_v<A, B> && std::is_same_v<R, A>);
        if constexpr (std::is_integral_v<A>) {
            if (d == 0) signal_intrinsic_error(cond::modulo_zero);
            if (fast_paths && d != 0) {
                A r = d == -1 ? A{0} : static_cast<A>(p % d);
                if (r != 0 && (r < 0) != (d < 0)) r = static_cast<A>(r + d);
                return r;
            }
        } else {
            if (d == 0) signal_intrinsic_error(cond::modulo_real_zero);
        }
        return extended_remainder<quotient::floored>(p, d);
    }
};

}  // namespace op
}  // namespace vornmd::math
