// Complex arithmetic: parts and conjugate, absolute value, Smith's division, the elementary
// functions and z ** w, each in extended precision with one rounding to the result's kind.
#pragma once

#include <cmath>

#include "zizidi/intrinsics/active_routine.hpp"
#include "zizidi/intrinsics/math_types.hpp"

namespace vornmd::math {

// |re + i im| as m * sqrt(1 + (n/m)^2), m and n the larger and smaller magnitude. Inline
// here, as is the division, so that extended operands stay in registers.
inline long double complex_magnitude(long double re, long double im) {
    long double a = std::fabs(re), b = std::fabs(im);
    if (a == 0) return b;
    if (b == 0) return a;
    long double m = a > b ? a : b;
    long double n = a > b ? b : a;
    // Both parts infinite: n / m would be NaN, the magnitude is infinite.
    if (std::isinf(m)) return m;
    long double q = n / m;
    return m * std::sqrt(1 + q * q);
}

// (a + bi) / (c + di) by Smith's method.
inline xcomplex smith_divide(long double a, long double b, long double c, long double d) {
    if (std::fabs(c) > std::fabs(d)) {
        long double r = d / c;
        long double s = 1 / (c + d * r);
        return {s * (a + r * b), s * (b - r * a)};
    }
    long double r = c / d;
    long double s = 1 / (d + c * r);
    return {s * (b + r * a), s * (r * b - a)};
}

xcomplex complex_exp(long double x, long double y);
xcomplex complex_log(long double x, long double y);
xcomplex complex_sin(long double x, long double y);
xcomplex complex_cos(long double x, long double y);
xcomplex complex_sqrt(long double x, long double y);
// z ** w; 0 ** w is 0 for w not zero and 1 for w zero.
xcomplex complex_power(xcomplex z, xcomplex w);

// A complex function of one complex operand. The checked and unchecked routines both mark
// the id; neither checks its operand.
template <xcomplex (*F)(long double, long double), int32_t Id>
struct complex_function {
    static constexpr int32_t routine = Id;
    static xcomplex checked(long double re, long double im) {
        math_enter(math_kind::complex, Id, re, im);
        xcomplex r = F(re, im);
        math_leave();
        return r;
    }
    static xcomplex unchecked(long double re, long double im) { return checked(re, im); }
    template <class R, class C>
    static R by_reference(C z) {
        return round_to<R>(checked(z.re, z.im));
    }
    template <class R, class C>
    static R fast(C z) {
        return round_to<R>(unchecked(z.re, z.im));
    }
    template <class R, class C>
    static R plain(C z) {
        return round_to<R>(F(z.re, z.im));
    }
};

namespace op {

using csqrt = complex_function<complex_sqrt, math_routine::csqrt>;
using cexp = complex_function<complex_exp, math_routine::cexp>;
using clog = complex_function<complex_log, math_routine::clog>;
using csin = complex_function<complex_sin, math_routine::csin>;
using ccos = complex_function<complex_cos, math_routine::ccos>;

struct aimag : alike_in_every_family<aimag> {
    template <class R, class C>
    static R by_reference(C z) {
        return z.im;
    }
};

struct areal : alike_in_every_family<areal> {
    template <class R, class C>
    static R by_reference(C z) {
        return z.re;
    }
};

struct conjg : alike_in_every_family<conjg> {
    static constexpr int32_t routine = math_routine::none;
    template <class R, class C>
    static R by_reference(C z) {
        return {z.re, -z.im};
    }
};

// The checked routine rejects a NaN part; the by-reference forms compute
// sqrt(re^2 + im^2) directly; the plain names use the scaled form.
struct cabs {
    static long double checked(long double re, long double im) {
        return real_routine(math_routine::cabs, std::isnan(re) || std::isnan(im),
                            [=] { return complex_magnitude(re, im); }, re, im);
    }
    static long double unchecked(long double re, long double im) {
        return real_routine(math_routine::cabs, false, [=] { return complex_magnitude(re, im); }, re, im);
    }
    template <class R, class C>
    static R by_reference(C z) {
        long double re = z.re, im = z.im;
        return rounded_to<R>(std::sqrt(re * re + im * im));
    }
    template <class R, class C>
    static R fast(C z) {
        return by_reference<R>(z);
    }
    template <class R, class C>
    static R plain(C z) {
        return rounded_to<R>(complex_magnitude(z.re, z.im));
    }
};

// Dividend / divisor, either of them real or complex of either kind.
struct complex_divide {
    static constexpr int32_t routine = math_routine::complex_divide;
    static xcomplex checked(long double a, long double b, long double c, long double d) {
        math_enter(math_kind::complex, routine, a, b, c, d);
        if (std::isnan(a) || std::isnan(b) || std::isnan(c) || std::isnan(d)) {
            math_error_value e = math_domain_error(routine);
            return {e.re, e.im};
        }
        xcomplex r = smith_divide(a, b, c, d);
        math_leave();
        return r;
    }
    template <class R, class A, class B>
    static R plain(A dividend, B divisor) {
        xcomplex x = widen(dividend), y = widen(divisor);
        return round_to<R>(smith_divide(x.re, x.im, y.re, y.im));
    }
};

// 1 / z.
struct complex_reciprocal {
    template <class R, class A>
    static R plain(A z) {
        xcomplex y = widen(z);
        return round_to<R>(smith_divide(1.0L, 0.0L, y.re, y.im));
    }
};

// Base ** exponent, either of them real or complex of either kind.
struct complex_power {
    static constexpr int32_t routine = math_routine::complex_power;
    static xcomplex checked(long double zr, long double zi, long double wr, long double wi) {
        math_enter(math_kind::complex, routine, zr, zi, wr, wi);
        xcomplex r = math::complex_power({zr, zi}, {wr, wi});
        math_leave();
        return r;
    }
    static xcomplex unchecked(long double zr, long double zi, long double wr, long double wi) {
        return checked(zr, zi, wr, wi);
    }
    template <class R, class A, class B>
    static R plain(A base, B exponent) {
        // A COMPLEX*8 base with a real exponent of exactly 1 is the base itself.
        if constexpr (std::is_same_v<A, c8> && std::is_floating_point_v<B>)
            if (exponent == 1) return round_to<R>(widen(base));
        return round_to<R>(math::complex_power(widen(base), widen(exponent)));
    }
};

}  // namespace op
}  // namespace vornmd::math
