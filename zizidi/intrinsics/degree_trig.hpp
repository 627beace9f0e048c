// Trigonometry in degrees (SIND, COSD, TAND and the inverse functions): the library's own
// reduction and exact values around the platform's radian functions.
#pragma once

#include "zizidi/intrinsics/math_types.hpp"

namespace vornmd::math {

// Each takes a REAL*4 operand widened (exactly) to double, or a REAL*8 one.
long double sine_degrees(double x);
long double cosine_degrees(double x);
long double tangent_degrees(double x);
long double arcsine_degrees(double x);
long double arccosine_degrees(double x);
long double arctangent_degrees(double x);
long double arctangent2_degrees(double y, double x);

template <long double (*F)(double)>
struct degree_function {
    template <class T>
    static long double checked(T x) {
        return F(static_cast<double>(x));
    }
    template <class R, class A>
    static R by_reference(A x) {
        return rounded_to<R>(F(static_cast<double>(x)));
    }
    template <class R, class A>
    static R fast(A x) {
        return by_reference<R>(x);
    }
};

namespace op {
using sind = degree_function<sine_degrees>;
using cosd = degree_function<cosine_degrees>;
using tand = degree_function<tangent_degrees>;
using asind = degree_function<arcsine_degrees>;
using acosd = degree_function<arccosine_degrees>;
using atand = degree_function<arctangent_degrees>;

struct atan2d {
    template <class T>
    static long double checked(T y, T x) {
        return arctangent2_degrees(static_cast<double>(y), static_cast<double>(x));
    }
    template <class R, class A>
    static R by_reference(A y, A x) {
        return rounded_to<R>(checked(y, x));
    }
    template <class R, class A>
    static R fast(A y, A x) {
        return by_reference<R>(y, x);
    }
};
}  // namespace op

}  // namespace vornmd::math
