// The complex algorithms: absolute value, Smith's division, exp, log, sin, cos, sqrt and
// z ** w, in extended precision around the platform's double-precision functions.
#include "zizidi/intrinsics/complex_ops.hpp"

#include <cmath>

namespace vornmd::math {
namespace {

constexpr long double sqrt_half = 0xb.504f333f9de6484p-4L;  // sqrt(0.5)
constexpr long double ln2 = 0xb.17217f7d1cf79acp-4L;        // ln(2)

// The platform's double routines, their results rounded to double.
double lib_exp(long double x) { return rounded_to<double>(std::exp(static_cast<double>(x))); }
double lib_log(long double x) { return rounded_to<double>(std::log(static_cast<double>(x))); }
double lib_log2(long double x) { return rounded_to<double>(std::log2(static_cast<double>(x))); }
double lib_sin(long double x) { return rounded_to<double>(std::sin(static_cast<double>(x))); }
double lib_cos(long double x) { return rounded_to<double>(std::cos(static_cast<double>(x))); }
double lib_sinh(long double x) { return rounded_to<double>(std::sinh(static_cast<double>(x))); }
double lib_cosh(long double x) { return rounded_to<double>(std::cosh(static_cast<double>(x))); }
double lib_atan2(long double y, long double x) {
    return rounded_to<double>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
}

}  // namespace

xcomplex complex_exp(long double x, long double y) {
    long double e = lib_exp(x);
    return {e * lib_cos(y), e * lib_sin(y)};
}

xcomplex complex_log(long double x, long double y) {
    return {lib_log(complex_magnitude(x, y)), lib_atan2(y, x)};
}

xcomplex complex_sin(long double x, long double y) {
    return {static_cast<long double>(lib_sin(x)) * lib_cosh(y),
            static_cast<long double>(lib_cos(x)) * lib_sinh(y)};
}

xcomplex complex_cos(long double x, long double y) {
    return {static_cast<long double>(lib_cos(x)) * lib_cosh(y),
            -(static_cast<long double>(lib_sin(x)) * lib_sinh(y))};
}

xcomplex complex_sqrt(long double x, long double y) {
    long double ax = std::fabs(x);
    // t = sqrt((|z| + |x|) / 2), scaled so that neither sum can overflow.
    long double t = ax > 1 ? std::sqrt(complex_magnitude(x / 2, y / 2) + ax / 2)
                           : std::sqrt(complex_magnitude(x, y) + ax) * sqrt_half;
    long double q = y != 0 ? y / (2 * t) : y;
    if (x >= 0) return {t, q};
    if (y >= 0) return {q, t};
    return {-q, -t};
}

xcomplex complex_power(xcomplex z, xcomplex w) {
    if (z.re == 0 && z.im == 0) {
        if (w.re == 0 && w.im == 0) return {1.0L, 0.0L};
        return {0.0L, 0.0L};
    }
    // ln |z| as log2 |z| times ln 2.
    long double h = lib_log2(std::sqrt(z.re * z.re + z.im * z.im)) * ln2;
    long double theta = lib_atan2(z.im, z.re);
    long double modulus = lib_exp(w.re * h - w.im * theta);
    long double angle = w.re * theta + w.im * h;
    return {modulus * lib_cos(angle), modulus * lib_sin(angle)};
}

}  // namespace vornmd::math
