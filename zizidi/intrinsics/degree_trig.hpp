// Trigonometry in degrees (SIND, COSD, TAND and the inverse functions): the library's own
// reduction and exact values around the platform's radian functions.
#pragma once

#include <cmath>

#include "zizidi/core/fast_path.hpp"
#include "zizidi/intrinsics/active_routine.hpp"
#include "zizidi/intrinsics/math_types.hpp"

namespace vornmd::math {

// Each takes a REAL*4 operand widened (exactly) to double, or a REAL*8 one. SIND, COSD and
// TAND end in the platform's double result (and are inline: they are short and called
// often); the inverse functions' last step, a division in extended precision, gives an
// extended result.

// pi as the processor's FLDPI loads it (64-bit significand, rounded to nearest).
inline constexpr long double processor_pi = 0xc.90fdaa22168c235p-2L;

// x degrees in radians: pi multiplied first, then divided by 180.
inline long double radians(double degrees) {
    return static_cast<long double>(degrees) * processor_pi / 180;
}

// MOD(x, 360), exact, with the sign of x. Below 720 in magnitude one subtraction is exact.
inline double reduce_degrees(double x) {
    if (fast_paths && std::fabs(x) < 720.0)
        return std::fabs(x) < 360.0 ? x : x - std::copysign(360.0, x);
    return std::fmod(x, 360.0);
}

// At the quarter turns of the remainder (0, 90, 180, 270; a negative remainder is not one)
// SIND and COSD are exact.
inline double sine_degrees(double x) {
    double r = reduce_degrees(x);
    if (r == 0 || r == 180) return 0.0;
    if (r == 90) return 1.0;
    if (r == 270) return -1.0;
    return rounded_to<double>(std::sin(static_cast<double>(radians(r))));
}
inline double cosine_degrees(double x) {
    double r = reduce_degrees(x);
    if (r == 90 || r == 270) return 0.0;
    if (r == 0) return 1.0;
    if (r == 180) return -1.0;
    return rounded_to<double>(std::cos(static_cast<double>(radians(r))));
}
// TAND: no reduction, no exact values.
inline double tangent_degrees(double x) {
    return rounded_to<double>(std::tan(static_cast<double>(radians(x))));
}

long double arcsine_degrees(double x);
long double arccosine_degrees(double x);
long double arctangent_degrees(double x);
long double arctangent2_degrees(double y, double x);

template <auto F>
struct degree_function : alike_in_every_family<degree_function<F>> {
    template <class T>
    static long double checked(T x) {
        return F(static_cast<double>(x));
    }
    template <class R, class A>
    static R by_reference(A x) {
        return rounded_to<R>(F(static_cast<double>(x)));
    }
};

namespace op {
using sind = degree_function<sine_degrees>;
using cosd = degree_function<cosine_degrees>;
using tand = degree_function<tangent_degrees>;
using asind = degree_function<arcsine_degrees>;
using acosd = degree_function<arccosine_degrees>;
using atand = degree_function<arctangent_degrees>;

struct atan2d : alike_in_every_family<atan2d> {
    template <class T>
    static long double checked(T y, T x) {
        return arctangent2_degrees(static_cast<double>(y), static_cast<double>(x));
    }
    template <class R, class A>
    static R by_reference(A y, A x) {
        return rounded_to<R>(checked(y, x));
    }
};
}  // namespace op

}  // namespace vornmd::math
