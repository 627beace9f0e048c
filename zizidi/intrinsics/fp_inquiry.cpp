// The model-number intrinsics of REAL(4) and REAL(8): EXPONENT, FRACTION, SCALE,
// SET_EXPONENT, SPACING, RRSPACING and NEAREST.
//
// Infinities and NaNs, which have no model representation, give the language's results:
// EXPONENT is HUGE(0); FRACTION, SET_EXPONENT, SPACING and RRSPACING are a NaN (the NaN
// itself for a NaN). NEAREST sees subnormals as lying outside the model as well: from 0 it
// steps to +-TINY, and from +-TINY towards 0 to a zero, in both kinds and both signs;
// elsewhere it steps the bit pattern by one.
#include <cmath>
#include <cstring>
#include <limits>

#include "vornmd/vornmd.h"
#include "zizidi/core/real_rounding.hpp"
#include "zizidi/diag/conditions.hpp"

namespace vornmd {
namespace {

template <class Real>
struct model;
template <>
struct model<float> {
    using bits = uint32_t;
    static constexpr int digits = 24;
    static constexpr int min_exponent = -125;
};
template <>
struct model<double> {
    using bits = uint64_t;
    static constexpr int digits = 53;
    static constexpr int min_exponent = -1021;
};

template <class Real>
constexpr Real tiny = std::numeric_limits<Real>::min();
template <class Real>
constexpr Real huge = std::numeric_limits<Real>::max();
template <class Real>
constexpr Real not_a_number = std::numeric_limits<Real>::quiet_NaN();

// The class of errors the intrinsic procedures report through __FF_error.
constexpr int intrinsic_error_class = 16;

// e of x = f × 2^e with 0.5 <= |f| < 1.
template <class Real>
int32_t exponent_of(Real x) {
    if (!std::isfinite(x)) return std::numeric_limits<int32_t>::max();
    if (x == 0) return 0;
    int e = 0;
    std::frexp(x, &e);
    return e;
}

template <class Real>
Real fraction_of(Real x) {
    if (std::isnan(x)) return x;
    if (std::isinf(x)) return not_a_number<Real>;
    if (x == 0) return x;
    int e = 0;
    return std::frexp(x, &e);
}

template <class Real>
Real set_exponent_of(Real x, int32_t i) {
    if (!std::isfinite(x)) return fraction_of(x);
    return std::ldexp(fraction_of(x), i);
}

template <class Real>
Real spacing_of(Real x) {
    if (std::isnan(x)) return x;
    if (std::isinf(x)) return not_a_number<Real>;
    if (x == 0) return tiny<Real>;
    const int32_t e = exponent_of(x);
    // Never below TINY.
    if (e - model<Real>::digits + 1 < model<Real>::min_exponent) return tiny<Real>;
    return std::ldexp(static_cast<Real>(1), e - model<Real>::digits);
}

template <class Real>
Real rrspacing_of(Real x) {
    if (std::isnan(x)) return x;
    if (std::isinf(x)) return not_a_number<Real>;
    return std::ldexp(std::fabs(x), model<Real>::digits - exponent_of(x));
}

template <class Real>
Real beyond_huge(Real x);
template <>
float beyond_huge(float x) {
    return rounded(x * 2.0f);
}
template <>
double beyond_huge(double x) {
    return rounded(x + (x > 0 ? huge<double> : -huge<double>));
}

template <class Real>
Real nearest_of(Real x, double s) {
    if (s == 0) {
        __FF_error(error_number::nearest_zero - error_number::subscript_expression_out_of_range,
                   intrinsic_error_class);
        return x;
    }
    if (std::isnan(x)) return x;
    const bool upward = !std::signbit(s);
    if (x == 0) return upward ? tiny<Real> : -tiny<Real>;
    if ((x == huge<Real> && upward) || (x == -huge<Real> && !upward)) return beyond_huge(x);
    if (x == tiny<Real> && !upward) return static_cast<Real>(0);
    if (x == -tiny<Real> && upward) return -static_cast<Real>(0);
    typename model<Real>::bits pattern;
    std::memcpy(&pattern, &x, sizeof pattern);
    // Away from zero when x and s have the same sign, towards it otherwise.
    if (std::signbit(x) == std::signbit(s)) ++pattern;
    else --pattern;
    Real next;
    std::memcpy(&next, &pattern, sizeof next);
    return next;
}

}  // namespace
}  // namespace vornmd

using namespace vornmd;

extern "C" {

FOR_EXPORT int32_t exponent_r(const float* x) { return exponent_of(*x); }
FOR_EXPORT int32_t exponent_d(const double* x) { return exponent_of(*x); }
FOR_EXPORT float fraction_r(const float* x) { return fraction_of(*x); }
FOR_EXPORT double fraction_d(const double* x) { return fraction_of(*x); }
FOR_EXPORT float scale_r(float x, int32_t i) { return std::ldexp(x, i); }
FOR_EXPORT double scale_d(double x, int32_t i) { return std::ldexp(x, i); }
FOR_EXPORT float setexp_r(float x, int32_t i) { return set_exponent_of(x, i); }
FOR_EXPORT double setexp_d(double x, int32_t i) { return set_exponent_of(x, i); }
FOR_EXPORT float spacing_r(const float* x) { return spacing_of(*x); }
FOR_EXPORT double spacing_d(const double* x) { return spacing_of(*x); }
FOR_EXPORT float rrspacing_r(const float* x) { return rrspacing_of(*x); }
FOR_EXPORT double rrspacing_d(const double* x) { return rrspacing_of(*x); }
FOR_EXPORT float nearest_r(float x, double s) { return nearest_of(x, s); }
FOR_EXPORT double nearest_d(double x, double s) { return nearest_of(x, s); }

}  // extern "C"
