// The elementary functions that the platform's math library computes (SIN, LOG, real
// powers, ...), and COTAN, in every family. While a checked routine calls the library its
// routine id is active, so that an exception the library raises is known to be its own.
#pragma once

#include <cmath>

#include "zizidi/intrinsics/active_routine.hpp"
#include "zizidi/intrinsics/math_types.hpp"

namespace vornmd::math {

// One operand. F::call is the platform's double routine. With FastMarks the fast (_FXI)
// forms go through the unchecked routine and so mark the id; otherwise (SIN, COS, SQRT,
// which have no unchecked entry) they call the library directly.
template <class F, int32_t Id, bool FastMarks>
struct platform_function {
    static long double checked(long double x) {
        return real_routine(Id, false, [=] { return F::call(static_cast<double>(x)); }, x);
    }
    // The unchecked entry marks the id as well; the platform routine has no operand checks.
    static long double unchecked(long double x) { return checked(x); }
    template <class R, class A>
    static R by_reference(A x) {
        return rounded_to<R>(checked(x));
    }
    template <class R, class A>
    static R fast(A x) {
        if constexpr (FastMarks)
            return rounded_to<R>(unchecked(x));
        else
            return rounded_to<R>(F::call(static_cast<double>(x)));
    }
    template <class R, class A>
    static R plain(A x) {
        return rounded_to<R>(F::call(static_cast<double>(x)));
    }
};

// Two operands (ATAN2 y, x; AMOD; the real power x ** y).
template <class F, int32_t Id>
struct platform_function2 {
    static long double checked(long double a, long double b) {
        return real_routine(Id, false, [=] {
            return F::call(static_cast<double>(a), static_cast<double>(b));
        }, a, b);
    }
    static long double unchecked(long double a, long double b) { return checked(a, b); }
    template <class R, class A>
    static R by_reference(A a, A b) {
        return rounded_to<R>(checked(a, b));
    }
    template <class R, class A>
    static R fast(A a, A b) {
        return rounded_to<R>(unchecked(a, b));
    }
    template <class R, class A, class B>
    static R plain(A a, B b) {
        return rounded_to<R>(F::call(static_cast<double>(a), static_cast<double>(b)));
    }
};

#define VORNMD_PLATFORM_FUNCTION(name, call_expression)                 \
    struct name##_function {                                            \
        static double call(double x) { return rounded_to<double>(call_expression); }        \
    };
#define VORNMD_PLATFORM_FUNCTION2(name, call_expression)                \
    struct name##_function {                                            \
        static double call(double a, double b) { return rounded_to<double>(call_expression); } \
    };
VORNMD_PLATFORM_FUNCTION(sin, std::sin(x))
VORNMD_PLATFORM_FUNCTION(cos, std::cos(x))
VORNMD_PLATFORM_FUNCTION(tan, std::tan(x))
VORNMD_PLATFORM_FUNCTION(asin, std::asin(x))
VORNMD_PLATFORM_FUNCTION(acos, std::acos(x))
VORNMD_PLATFORM_FUNCTION(atan, std::atan(x))
VORNMD_PLATFORM_FUNCTION(sinh, std::sinh(x))
VORNMD_PLATFORM_FUNCTION(cosh, std::cosh(x))
VORNMD_PLATFORM_FUNCTION(tanh, std::tanh(x))
VORNMD_PLATFORM_FUNCTION(sqrt, std::sqrt(x))
VORNMD_PLATFORM_FUNCTION(log, std::log(x))
VORNMD_PLATFORM_FUNCTION(log10, std::log10(x))
VORNMD_PLATFORM_FUNCTION(exp, std::exp(x))
VORNMD_PLATFORM_FUNCTION2(atan2, std::atan2(a, b))
VORNMD_PLATFORM_FUNCTION2(fmod, std::fmod(a, b))
VORNMD_PLATFORM_FUNCTION2(pow, std::pow(a, b))
#undef VORNMD_PLATFORM_FUNCTION
#undef VORNMD_PLATFORM_FUNCTION2

namespace op {

using sin = platform_function<sin_function, math_routine::sin, false>;
using cos = platform_function<cos_function, math_routine::cos, false>;
using sqrt = platform_function<sqrt_function, math_routine::sqrt, false>;
using tan = platform_function<tan_function, math_routine::tan, true>;
using asin = platform_function<asin_function, math_routine::asin, true>;
using acos = platform_function<acos_function, math_routine::acos, true>;
using atan = platform_function<atan_function, math_routine::atan, true>;
using sinh = platform_function<sinh_function, math_routine::sinh, true>;
using cosh = platform_function<cosh_function, math_routine::cosh, true>;
using tanh = platform_function<tanh_function, math_routine::tanh, true>;
using log = platform_function<log_function, math_routine::log, true>;
using log10 = platform_function<log10_function, math_routine::log10, true>;
using exp = platform_function<exp_function, math_routine::exp, true>;
using atan2 = platform_function2<atan2_function, math_routine::atan2>;
using amod = platform_function2<fmod_function, math_routine::amod>;
// x ** y for real (and integer) bases: _FIfexp and the plain ipowr, ipowd, rpowr, dpowd.
using real_power = platform_function2<pow_function, math_routine::power>;

// _FIfexp_: x ** y with its own domain checks: a negative base, or a zero base with an
// exponent that is not positive; a NaN operand goes to the power function as it is.
struct real_power_strict {
    static long double checked(long double x, long double y) {
        const bool rejected = !std::isnan(x) && !std::isnan(y) && (x < 0 || (x == 0 && y <= 0));
        return real_routine(math_routine::power, rejected, [=] {
            return pow_function::call(static_cast<double>(x), static_cast<double>(y));
        }, x, y);
    }
    static long double unchecked(long double x, long double y) {
        return real_power::unchecked(x, y);
    }
};

// COTAN: 1 / tan(x); the checked forms reject zero (and NaN).
struct cotan {
    static long double reciprocal_tangent(long double x) {
        return 1.0L / tan_function::call(static_cast<double>(x));
    }
    static long double checked(long double x) {
        return real_routine(math_routine::cotan, x == 0 || std::isnan(x),
                            [=] { return reciprocal_tangent(x); }, x);
    }
    static long double unchecked(long double x) {
        return real_routine(math_routine::cotan, false, [=] { return reciprocal_tangent(x); }, x);
    }
    template <class R, class A>
    static R by_reference(A x) {
        return rounded_to<R>(checked(x));
    }
    template <class R, class A>
    static R fast(A x) {
        return rounded_to<R>(unchecked(x));
    }
};

}  // namespace op
}  // namespace vornmd::math
