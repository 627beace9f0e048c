// Trigonometry in degrees: the inverse functions, which convert the radian result of the
// platform's library.
#include "zizidi/intrinsics/degree_trig.hpp"

#include <bit>
#include <cmath>

namespace vornmd::math {
namespace {

// pi / 180 as a double, the divisor of the inverse functions' radian results.
constexpr double radians_per_degree = std::bit_cast<double>(uint64_t{0x3F91DF46A2529D39});

}  // namespace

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
