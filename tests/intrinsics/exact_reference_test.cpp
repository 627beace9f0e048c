// The library's own algorithms against an exact reference (MPFR at 256 bits) over random
// operands: degree trigonometry, complex absolute value, Smith's division, integer and
// complex powers. Each bound is the error the algorithm's steps allow (the platform's
// double functions within 1 ulp, extended intermediates, the roundings the algorithm makes).
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

#include "vornmd/vornmd.h"

#if defined(VORNMD_HAVE_MPFR)
#include <mpfr.h>
#endif

namespace vornmd {
namespace {

#if defined(VORNMD_HAVE_MPFR)

constexpr double u_double = 0x1p-53;  // unit roundoff of REAL*8
constexpr double u_single = 0x1p-24;
constexpr double u_extended = 0x1p-64;
constexpr int trials = 2000;

// A 256-bit MPFR number.
class exact {
public:
    exact() { mpfr_init2(v_, 256); }
    explicit exact(double x) : exact() { mpfr_set_d(v_, x, MPFR_RNDN); }
    ~exact() { mpfr_clear(v_); }
    exact(const exact& other) : exact() { mpfr_set(v_, other.v_, MPFR_RNDN); }
    exact& operator=(const exact& other) {
        mpfr_set(v_, other.v_, MPFR_RNDN);
        return *this;
    }
    mpfr_ptr get() { return v_; }
    mpfr_srcptr get() const { return v_; }
    double to_double() const { return mpfr_get_d(v_, MPFR_RNDN); }
    // |this - x| as a double (rounded up, so a bound is never flattered).
    double distance(double x) const {
        exact d;
        mpfr_sub_d(d.v_, v_, x, MPFR_RNDN);
        mpfr_abs(d.v_, d.v_, MPFR_RNDN);
        return mpfr_get_d(d.v_, MPFR_RNDU);
    }

private:
    mpfr_t v_;
};

exact operator+(const exact& a, const exact& b) { exact r; mpfr_add(r.get(), a.get(), b.get(), MPFR_RNDN); return r; }
exact operator-(const exact& a, const exact& b) { exact r; mpfr_sub(r.get(), a.get(), b.get(), MPFR_RNDN); return r; }
exact operator*(const exact& a, const exact& b) { exact r; mpfr_mul(r.get(), a.get(), b.get(), MPFR_RNDN); return r; }
exact operator/(const exact& a, const exact& b) { exact r; mpfr_div(r.get(), a.get(), b.get(), MPFR_RNDN); return r; }
using mpfr_unary = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);
exact apply(mpfr_unary f, const exact& a) { exact r; f(r.get(), a.get(), MPFR_RNDN); return r; }
exact pi() { exact r; mpfr_const_pi(r.get(), MPFR_RNDN); return r; }
exact atan2_exact(const exact& y, const exact& x) { exact r; mpfr_atan2(r.get(), y.get(), x.get(), MPFR_RNDN); return r; }

double ulp(double x) {
    x = std::fabs(x);
    return std::nextafter(x, INFINITY) - x;
}
double ulp(float x) {
    x = std::fabs(x);
    return static_cast<double>(std::nextafter(x, INFINITY) - x);
}

std::mt19937_64& rng() {
    static std::mt19937_64 generator(20240601);
    return generator;
}
double uniform(double low, double high) { return std::uniform_real_distribution<double>(low, high)(rng()); }
int64_t uniform_int(int64_t low, int64_t high) { return std::uniform_int_distribution<int64_t>(low, high)(rng()); }
// A random magnitude 2^e * m, m in [1, 2), with random sign.
double scaled(int low_exponent, int high_exponent) {
    double m = std::ldexp(uniform(1.0, 2.0), static_cast<int>(uniform_int(low_exponent, high_exponent)));
    return uniform_int(0, 1) ? m : -m;
}

for_complex8 unpack(for_complex8_pair pair) {
    for_complex8 z;
    std::memcpy(&z, &pair, sizeof z);
    return z;
}

// S = SIND(X), C = COSD(X): the remainder r = MOD(X, 360) is exact, t = r * pi / 180 has
// relative error within 3 extended roundings, then rounding to double and the platform's
// function (1 ulp) follow. The error is |f'(t)| * |t| * (u_double + 3 u_extended) + 1 ulp.
TEST(ExactReference, SineAndCosineInDegrees) {
    const exact degrees_to_radians = pi() / exact(180.0);
    for (int i = 0; i < trials; ++i) {
        double x = i % 4 == 0 ? 90.0 * static_cast<double>(uniform_int(-40, 40)) + uniform(-1e-3, 1e-3)
                              : uniform(-1e4, 1e4);
        const double r = std::fmod(x, 360.0);
        const double t = std::fabs(r) * 0.017453292519943295;
        const exact angle = exact(x) * degrees_to_radians;
        const exact sine = apply(mpfr_sin, angle), cosine = apply(mpfr_cos, angle);
        const double argument_error = t * (u_double + 3 * u_extended);
        const double s = _FXDSIND4(&x), c = _FXDCOSD4(&x);
        EXPECT_LE(sine.distance(s), std::fabs(cosine.to_double()) * argument_error + ulp(sine.to_double()))
            << "SIND(" << x << ")";
        EXPECT_LE(cosine.distance(c), std::fabs(sine.to_double()) * argument_error + ulp(cosine.to_double()))
            << "COSD(" << x << ")";
        // REAL*4: the same value rounded to single once more.
        const float x4 = static_cast<float>(x);
        const exact angle4 = exact(x4) * degrees_to_radians;
        const exact sine4 = apply(mpfr_sin, angle4);
        const double t4 = std::fabs(std::fmod(static_cast<double>(x4), 360.0)) * 0.017453292519943295;
        const float s4 = _FXSIND4(&x4);
        EXPECT_LE(sine4.distance(s4), std::fabs(apply(mpfr_cos, angle4).to_double()) * t4 * (u_double + 3 * u_extended) +
                                          ulp(static_cast<float>(sine4.to_double())) + ulp(sine4.to_double()))
            << "SIND(" << x4 << ")";
    }
}

// T = TAND(X) without reduction: the argument error scales with |t| and the derivative
// 1 + tan^2.
TEST(ExactReference, TangentInDegrees) {
    const exact degrees_to_radians = pi() / exact(180.0);
    for (int i = 0; i < trials; ++i) {
        double x = 180.0 * static_cast<double>(uniform_int(-3, 3)) + uniform(-85.0, 85.0);
        const double t = std::fabs(x) * 0.017453292519943295;
        const exact tangent = apply(mpfr_tan, exact(x) * degrees_to_radians);
        const double ref = tangent.to_double();
        const double result = _FXDTAND4(&x);
        EXPECT_LE(tangent.distance(result), (1 + ref * ref) * t * (u_double + 3 * u_extended) + 2 * ulp(ref))
            << "TAND(" << x << ")";
    }
}

// ASIND, ACOSD, ATAND, ATAN2D: the platform's radian result (1 ulp) divided by the double
// pi/180 (its own relative error), in extended precision, rounded to double.
TEST(ExactReference, InverseFunctionsInDegrees) {
    const exact radians_to_degrees = exact(180.0) / pi();
    const exact constant(0.017453292519943295);
    const double constant_error =
        (constant * radians_to_degrees - exact(1.0)).distance(0.0);  // relative
    const double bound = 2 * u_double + constant_error + 2 * u_extended + u_double;
    for (int i = 0; i < trials; ++i) {
        double x = uniform(-1.0, 1.0), w = scaled(-20, 20), y = scaled(-20, 20);
        const exact asind = apply(mpfr_asin, exact(x)) * radians_to_degrees;
        const exact acosd = apply(mpfr_acos, exact(x)) * radians_to_degrees;
        const exact atand = apply(mpfr_atan, exact(w)) * radians_to_degrees;
        const exact atan2d = atan2_exact(exact(y), exact(w)) * radians_to_degrees;
        EXPECT_LE(asind.distance(_FXDASIND4(&x)), std::fabs(asind.to_double()) * bound) << x;
        EXPECT_LE(acosd.distance(_FXDACOSD4(&x)), std::fabs(acosd.to_double()) * bound) << x;
        EXPECT_LE(atand.distance(_FXDATAND4(&w)), std::fabs(atand.to_double()) * bound) << w;
        EXPECT_LE(atan2d.distance(_FXDATAN2D4(&y, &w)), std::fabs(atan2d.to_double()) * bound)
            << y << ", " << w;
    }
}

// ABS of complex values over the whole exponent range: both forms stay within 1 ulp.
TEST(ExactReference, ComplexAbsoluteValue) {
    for (int i = 0; i < trials; ++i) {
        const for_complex16 z{scaled(-1000, 1000), i % 3 == 0 ? scaled(-40, 40) : scaled(-1000, 1000)};
        const exact magnitude = apply(mpfr_sqrt, exact(z.re) * exact(z.re) + exact(z.im) * exact(z.im));
        const double ref = magnitude.to_double();
        EXPECT_LE(magnitude.distance(abs_dc(&z)), ulp(ref)) << z.re << ", " << z.im;
        EXPECT_LE(magnitude.distance(_FXCDABS(&z)), ulp(ref)) << z.re << ", " << z.im;
        const for_complex8 z8{static_cast<float>(scaled(-120, 120)), static_cast<float>(scaled(-120, 120))};
        const exact magnitude8 =
            apply(mpfr_sqrt, exact(z8.re) * exact(z8.re) + exact(z8.im) * exact(z8.im));
        const float ref8 = static_cast<float>(magnitude8.to_double());
        EXPECT_LE(magnitude8.distance(abs_c(&z8)), ulp(ref8)) << z8.re << ", " << z8.im;
        EXPECT_LE(magnitude8.distance(_FXCABS(&z8)), ulp(ref8)) << z8.re << ", " << z8.im;
    }
}

// (a + bi) / (c + di) by Smith's method in extended precision: each part within its final
// rounding plus a few extended roundings of (|a| + |b|) / |c + di|.
TEST(ExactReference, SmithDivision) {
    for (int i = 0; i < trials; ++i) {
        const int range = i % 2 == 0 ? 30 : 300;
        const for_complex16 a{scaled(-range, range), scaled(-range, range)};
        const for_complex16 b{scaled(-range, range), scaled(-range, range)};
        const exact ar(a.re), ai(a.im), br(b.re), bi(b.im);
        const exact denominator = br * br + bi * bi;
        const exact re = (ar * br + ai * bi) / denominator, im = (ai * br - ar * bi) / denominator;
        const double scale = (std::fabs(a.re) + std::fabs(a.im)) / std::hypot(b.re, b.im);
        for_complex16 q{};
        dcdivdc(&q, a, b);
        EXPECT_LE(re.distance(q.re), ulp(re.to_double()) + 16 * u_extended * scale) << i;
        EXPECT_LE(im.distance(q.im), ulp(im.to_double()) + 16 * u_extended * scale) << i;

        const for_complex8 a8{static_cast<float>(scaled(-30, 30)), static_cast<float>(scaled(-30, 30))};
        const for_complex8 b8{static_cast<float>(scaled(-30, 30)), static_cast<float>(scaled(-30, 30))};
        const exact ar8(a8.re), ai8(a8.im), br8(b8.re), bi8(b8.im);
        const exact denominator8 = br8 * br8 + bi8 * bi8;
        const exact re8 = (ar8 * br8 + ai8 * bi8) / denominator8;
        const exact im8 = (ai8 * br8 - ar8 * bi8) / denominator8;
        const double scale8 = (std::fabs(a8.re) + std::fabs(a8.im)) /
                              std::hypot(static_cast<double>(b8.re), static_cast<double>(b8.im));
        const for_complex8 q8 = unpack(cdivc(a8, b8));
        EXPECT_LE(re8.distance(q8.re), ulp(static_cast<float>(re8.to_double())) + 16 * u_extended * scale8) << i;
        EXPECT_LE(im8.distance(q8.im), ulp(static_cast<float>(im8.to_double())) + 16 * u_extended * scale8) << i;
    }
}

exact power_exact(const exact& x, int64_t n) {
    exact r;
    mpfr_pow_si(r.get(), x.get(), static_cast<long>(n), MPFR_RNDN);
    return r;
}

// X ** N: REAL*8 rounds the running result at each of its popcount(|N|) products, the
// squares stay extended; REAL*4 stays extended but rounds 1/x to single for N < 0.
TEST(ExactReference, RealBaseIntegerExponent) {
    for (int i = 0; i < trials; ++i) {
        const double x = (uniform_int(0, 1) ? 1 : -1) * uniform(0.5, 2.0);
        const int32_t n = static_cast<int32_t>(uniform_int(-400, 400));
        const unsigned magnitude = static_cast<unsigned>(n < 0 ? -n : n);
        const exact ref = power_exact(exact(x), n);
        const double bound = (std::popcount(magnitude) + 1) * u_double + 2.0 * (magnitude + 1) * u_extended;
        EXPECT_LE(ref.distance(dpowi(x, n)), std::fabs(ref.to_double()) * bound * 1.01) << x << " ** " << n;
        EXPECT_LE(ref.distance(dpowi64(x, n)), std::fabs(ref.to_double()) * bound * 1.01) << x << " ** " << n;

        const float x4 = static_cast<float>(x);
        const int32_t n4 = static_cast<int32_t>(uniform_int(-60, 60));
        const unsigned magnitude4 = static_cast<unsigned>(n4 < 0 ? -n4 : n4);
        const exact ref4 = power_exact(exact(x4), n4);
        const double bound4 = u_single + (n4 < 0 ? magnitude4 * u_single : 0.0) + 2.0 * (magnitude4 + 1) * u_extended;
        EXPECT_LE(ref4.distance(fpowi(x4, n4)), std::fabs(ref4.to_double()) * bound4 * 1.01 + ulp(static_cast<float>(ref4.to_double())) * 0.5)
            << x4 << " ** " << n4;
    }
}

// I ** N exactly, where the result fits INTEGER*4; INTEGER*8 wraps as unsigned products do.
TEST(ExactReference, IntegerBaseIntegerExponent) {
    for (int i = 0; i < trials; ++i) {
        const int32_t base = static_cast<int32_t>(uniform_int(-100, 100));
        const int32_t n = static_cast<int32_t>(uniform_int(0, 31));
        __int128 exact_power = 1;
        bool fits = true;
        for (int k = 0; k < n && fits; ++k) {
            exact_power *= base;
            fits = exact_power >= INT32_MIN && exact_power <= INT32_MAX;
        }
        if (fits) {
            EXPECT_EQ(static_cast<int32_t>(exact_power), ipowi(base, n)) << base << " ** " << n;
        }
        const int64_t base8 = uniform_int(INT64_MIN / 2, INT64_MAX / 2);
        const int64_t n8 = uniform_int(0, 200);
        uint64_t wrapped = 1;
        for (int64_t k = 0; k < n8; ++k) wrapped *= static_cast<uint64_t>(base8);
        EXPECT_EQ(static_cast<int64_t>(wrapped), i64powi64(base8, n8)) << base8 << " ** " << n8;
    }
}

struct exact_complex {
    exact re, im;
};
exact_complex multiply(const exact_complex& a, const exact_complex& b) {
    return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}
exact_complex power_exact(exact_complex z, int64_t n) {
    exact_complex r{exact(1.0), exact(0.0)};
    if (n < 0) {
        const exact d = z.re * z.re + z.im * z.im;
        z = {z.re / d, exact(0.0) - z.im / d};
        n = -n;
    }
    for (int64_t k = 0; k < n; ++k) r = multiply(r, z);
    return r;
}
double norm(const exact_complex& z) { return std::hypot(z.re.to_double(), z.im.to_double()); }
double distance(const exact_complex& z, double re, double im) {
    return std::hypot(z.re.distance(re), z.im.distance(im));
}

// Z ** N for complex bases: COMPLEX*16 in extended precision (its reciprocal rounded to
// double), COMPLEX*8 rounded to single at every product and square.
TEST(ExactReference, ComplexBaseIntegerExponent) {
    for (int i = 0; i < trials / 4; ++i) {
        const double modulus = uniform(0.7, 1.4), angle = uniform(-3.1, 3.1);
        const for_complex16 z{modulus * std::cos(angle), modulus * std::sin(angle)};
        const int32_t n = static_cast<int32_t>(uniform_int(-100, 100));
        const double magnitude = std::fabs(static_cast<double>(n));
        const exact_complex ref = power_exact({exact(z.re), exact(z.im)}, n);
        for_complex16 r{};
        dcpowi(&r, z, n);
        const double bound16 = norm(ref) * ((4 * magnitude + 8) * u_extended + (n < 0 ? 3 * magnitude * u_double : 0.0)) +
                               2 * ulp(norm(ref));
        EXPECT_LE(distance(ref, r.re, r.im), bound16) << "(" << z.re << ", " << z.im << ") ** " << n;

        const for_complex8 z8{static_cast<float>(z.re), static_cast<float>(z.im)};
        const int32_t n8 = static_cast<int32_t>(uniform_int(-30, 30));
        const exact_complex ref8 = power_exact({exact(z8.re), exact(z8.im)}, n8);
        const for_complex8 r8 = unpack(cpowi(z8, n8));
        const double bound8 = norm(ref8) * (8 * std::fabs(static_cast<double>(n8)) + 8) * u_single;
        EXPECT_LE(distance(ref8, r8.re, r8.im), bound8) << "(" << z8.re << ", " << z8.im << ") ** " << n8;
    }
}

// Z ** W through ln|z| (log2 |z| times ln 2) and atan2: the platform's log2, atan2, exp, cos
// and sin each within 1 ulp, the exponent and the angle passed to them as doubles.
TEST(ExactReference, ComplexBaseComplexExponent) {
    for (int i = 0; i < trials / 2; ++i) {
        const for_complex16 z{uniform(-4.0, 4.0), uniform(-4.0, 4.0)};
        const for_complex16 w{uniform(-3.0, 3.0), uniform(-3.0, 3.0)};
        const exact x(z.re), y(z.im), wr(w.re), wi(w.im);
        const exact h = apply(mpfr_log, apply(mpfr_sqrt, x * x + y * y));
        const exact theta = atan2_exact(y, x);
        const exact exponent = wr * h - wi * theta, angle = wr * theta + wi * h;
        const exact modulus = apply(mpfr_exp, exponent);
        const exact_complex ref{modulus * apply(mpfr_cos, angle), modulus * apply(mpfr_sin, angle)};
        const double hd = std::fabs(h.to_double()), td = std::fabs(theta.to_double());
        const double exponent_error = (std::fabs(w.re) * hd + std::fabs(w.im) * td) * 2 * u_double +
                                      std::fabs(exponent.to_double()) * u_double;
        const double angle_error = (std::fabs(w.re) * td + std::fabs(w.im) * hd) * 2 * u_double +
                                   std::fabs(angle.to_double()) * u_double;
        const double bound = 2 * modulus.to_double() * (exponent_error + angle_error + 4 * u_double) +
                             2 * ulp(norm(ref));
        for_complex16 r{};
        dcpowdc(&r, z, w);
        EXPECT_LE(distance(ref, r.re, r.im), bound)
            << "(" << z.re << ", " << z.im << ") ** (" << w.re << ", " << w.im << ")";
    }
}

#else

TEST(ExactReference, NeedsMpfr) {
    GTEST_SKIP() << "MPFR is not available for this target: the exact-reference tests run on "
                    "the x86-64 Linux presets";
}

#endif

}  // namespace
}  // namespace vornmd
