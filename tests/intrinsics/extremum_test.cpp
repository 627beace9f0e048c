// MAX and MIN of a variable number of values: ties keep the earlier value, NaN never
// replaces, the mixed forms convert their result.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "math_support.hpp"

namespace vornmd {
namespace {

using test::same_bits;

// M = MAX(4, 9, 9) and its kin: the count first, then the values.
TEST(Extremum, IntegerKinds) {
    EXPECT_EQ(9, max_i(3, 4, 9, 9));
    EXPECT_EQ(-9, min_i(3, 4, -9, 9));
    EXPECT_EQ(INT32_MIN, min_i(2, INT32_MAX, INT32_MIN));
    EXPECT_EQ(7, max_i(1, 7));
    // INTEGER*1 and *2 values arrive in int slots.
    EXPECT_EQ(-128, min_i1(3, 5, -128, 127));
    EXPECT_EQ(127, max_i1(3, 5, -128, 127));
    EXPECT_EQ(-32768, min_i2(2, -32768, 32767));
    EXPECT_EQ(32767, max_i2(2, -32768, 32767));
}

TEST(Extremum, RealsTiesAndNaN) {
    // REAL values arrive widened to double. A tie keeps the earlier value: -0.0 stays.
    EXPECT_TRUE(same_bits(-0.0f, max_r(2, -0.0, 0.0)));
    EXPECT_TRUE(same_bits(0.0f, min_r(2, 0.0, -0.0)));
    EXPECT_TRUE(same_bits(2.5f, max_r(3, 1.0, 2.5, -3.0)));
    EXPECT_TRUE(same_bits(-3.0, min_d(3, 1.0, 2.5, -3.0)));
    EXPECT_TRUE(same_bits(1e300, max_d(2, -1e300, 1e300)));
    // NaN is never greater or smaller: a later NaN is skipped, a first NaN stays.
    EXPECT_TRUE(same_bits(2.0, max_d(3, 1.0, NAN, 2.0)));
    EXPECT_TRUE(std::isnan(min_d(2, NAN, 1.0)));
}

TEST(Extremum, MixedForms) {
    // AMAX0, AMIN0: INTEGER values, REAL result (rounded to nearest).
    EXPECT_EQ(16777216.0f, amax0(2, 3, 16777217));
    EXPECT_EQ(-5.0f, amin0(3, 2, -5, 7));
    // MAX1, MIN1: REAL values, result truncated toward zero into INTEGER.
    EXPECT_EQ(2, max1(3, 1.5, 2.9, -7.0));
    EXPECT_EQ(-7, min1(3, 1.5, 2.9, -7.9));
    EXPECT_EQ(INT32_MIN, max1(1, 3e9));  // beyond INTEGER*4
}

}  // namespace
}  // namespace vornmd
