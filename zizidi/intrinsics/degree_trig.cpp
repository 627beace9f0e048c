// Trigonometry in degrees: SIND and COSD reduce by 360 and give the exact values at the
// quarter turns; TAND converts without reduction; the inverse functions convert the
// radian result of the platform's library.
#include "zizidi/intrinsics/degree_trig.hpp"

#include <cmath>

namespace vornmd::math {
namespace {

// pi as the processor's FLDPI loads it (64-bit significand, rounded to nearest).
constexpr long double processor_pi = 0xc.90fdaa22168c235p-2L;
// pi / 180 as a double, the divisor of the inverse functions' radian results.
constexpr double radians_per_degree = std::bit_cast<double>(uint64_t{0x3F91DF46A2529D39});

// x degrees in radians: pi multiplied first, then divided by 180.
long double radians(double degrees) { return static_cast<long double>(degrees) * processor_pi / 180; }

// The exact result at a quarter turn of the remainder r: r = 0, 90, 180, 270 (a negative
// remainder is not one), or none.
struct quarter_turn_values {
    long double at_0, at_90, at_180, at_270;
};
bool exact_quarter_turn(double r, const quarter_turn_values& values, long double* result) {
    if (r == 0) *result = values.at_0;
    else if (r == 90) *result = values.at_90;
    else if (r == 180) *result = values.at_180;
    else if (r == 270) *result = values.at_270;
    else return false;
    return true;
}

}  // namespace

long double sine_degrees(double x) {
    double r = std::fmod(x, 360.0);  // exact, with the sign of x
    long double exact;
    if (exact_quarter_turn(r, {0.0L, 1.0L, 0.0L, -1.0L}, &exact)) return exact;
    return rounded_to<double>(std::sin(static_cast<double>(radians(r))));
}

long double cosine_degrees(double x) {
    double r = std::fmod(x, 360.0);
    long double exact;
    if (exact_quarter_turn(r, {1.0L, 0.0L, -1.0L, 0.0L}, &exact)) return exact;
    return rounded_to<double>(std::cos(static_cast<double>(radians(r))));
}

long double tangent_degrees(double x) {
    return rounded_to<double>(std::tan(static_cast<double>(radians(x))));
}

long double arcsine_degrees(double x) {
    return rounded_to<double>(std::asin(x)) / static_cast<long double>(radians_per_degree);
}
long double arccosine_degrees(double x) {
    return rounded_to<double>(std::acos(x)) / static_cast<long double>(radians_per_degree);
}
long double arctangent_degrees(double x) {
    return rounded_to<double>(std::atan(x)) / static_cast<long double>(radians_per_degree);
}
long double arctangent2_degrees(double y, double x) {
    return rounded_to<double>(std::atan2(y, x)) / static_cast<long double>(radians_per_degree);
}

}  // namespace vornmd::math
