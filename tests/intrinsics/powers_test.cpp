// Powers: integer exponents of integer, real and complex bases (negative exponents, zero
// bases, 0 ** 0 in the lax and strict forms, overflow of INTEGER*4 products, the most
// negative exponents), and complex bases or exponents through z ** w.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "math_support.hpp"

namespace vornmd {
namespace {

using test::run_quiet;
using test::same_bits;

// Turns the COMPLEX*8 result that cpowi, cpowi64 and cpowc return as a packed pair into a value
// with re and im. It copies the first sizeof z bytes unchanged, so the pair must hold the real
// part first and then the imaginary part, laid out as for_complex8 is.
for_complex8 unpack(for_complex8_pair pair) {
    for_complex8 z;
    std::memcpy(&z, &pair, sizeof z);
    return z;
}

// K = I ** J for INTEGER*4 and INTEGER*8.
TEST(IntegerPowers, IntegerBases) {
    // The fields are 32 bits wide, yet the table also serves the INTEGER*8 routines: each result
    // here fits in INTEGER*4, so both widths must give the same number.
    struct power_case {
        int32_t base, n, result;
    };
    // A negative exponent means the truncated 1 / base ** |n|: 2 ** -3 is 1/8 and gives 0, and
    // only bases 1 and -1 keep a non-zero result, the parity of n choosing the sign for -1. The
    // largest rows sit at the edge of the range: 3 ** 19 still fits where 3 ** 20 = 3486784401
    // does not, and (-2) ** 31 is exactly INT32_MIN.
    const power_case cases[] = {
        {2, -3, 0},   {-1, -3, -1}, {-1, -4, 1},          {1, -5, 1},
        {0, 0, 1},    {7, 0, 1},    {0, 5, 0},            {5, 1, 5},
        {-3, 3, -27}, {3, 19, 1162261467}, {2, 30, 1 << 30}, {-2, 31, INT32_MIN},
        {-1, INT32_MIN, 1},  {2, INT32_MIN, 0},
    };
    for (const power_case& c : cases) {
        EXPECT_EQ(c.result, ipowi(c.base, c.n)) << c.base << " ** " << c.n;
        // The strict form ends the program for 0 ** 0, which would end this test process too;
        // ZeroBasesAreSevereErrors runs that case in a child.
        if (c.base != 0 || c.n != 0) {
            EXPECT_EQ(c.result, ipowi_e(c.base, c.n));
        }
        EXPECT_EQ(c.result, i64powi64(c.base, c.n));
    }
    // INTEGER*8 products wrap without a check.
    EXPECT_EQ(INT64_C(1) << 62, i64powi64(2, 62));
    EXPECT_EQ(INT64_MIN, i64powi64(-2, 63));
    EXPECT_EQ(0, i64powi64(2, 64));
    // The expected product is built in unsigned arithmetic, where wrapping modulo 2^64 is defined;
    // in int64_t the loop itself would overflow. 3 ** 41 is about 3.6e19, above 2^64, so high bits
    // really are lost.
    uint64_t wrapped = 1;
    for (int i = 0; i < 41; ++i) wrapped *= 3;
    EXPECT_EQ(static_cast<int64_t>(wrapped), i64powi64(3, 41));
    EXPECT_EQ(static_cast<int64_t>(wrapped), i64powi64_e(3, 41));
    // The most negative exponent: even magnitude.
    EXPECT_EQ(1, i64powi64(-1, INT64_MIN));
    EXPECT_EQ(0, i64powi64(3, INT64_MIN));
}

// Each product lies outside INTEGER*4, by as little as one for 2 ** 31 = INT32_MAX + 1. The low 32
// bits of 65536 ** 2 = 2^32 are all zero, so a check that looked only at the wrapped value could
// take it for a plain 0.
TEST(IntegerPowers, Integer4OverflowIsReported) {
    struct overflow_case {
        int32_t base, n;
        bool strict;
    };
    const overflow_case cases[] = {{2, 31, false}, {65536, 2, false}, {-2, 32, false},
                                   {3, 20, true},  {INT32_MIN, 2, false}};
    for (const overflow_case& c : cases) {
        // The condition ends the process, so every case needs its own child.
        test::child_result r = run_quiet([&] { (void)(c.strict ? ipowi_e(c.base, c.n) : ipowi(c.base, c.n)); });
        EXPECT_EQ(test::severe_line(cond::exception_integer_overflow), r.err) << c.base << " ** " << c.n;
        // run_quiet prints "returned" after the body, so empty output shows that the call did not
        // come back.
        EXPECT_EQ("", r.out);
        EXPECT_EQ(test::severe_exit_code(cond::exception_integer_overflow), r.exit_code);
    }
}

// X ** N for REAL*4 and REAL*8 bases.
TEST(IntegerPowers, RealBases) {
    EXPECT_EQ(1024.0f, fpowi(2.0f, 10));
    EXPECT_EQ(0.125f, fpowi(2.0f, -3));
    EXPECT_EQ(1.0f, fpowi(0.0f, 0));
    // 1e22 is the largest power of ten that a double holds exactly (5^22 is below 2^53), so exact
    // equality can be asked for.
    EXPECT_EQ(1e22, dpowi(10.0, 22));
    EXPECT_EQ(-8.0, dpowi64(-2.0, 3));
    // The base has to be inverted before the multiplications: 2 ** 1074 overflows to infinity,
    // whose reciprocal would be 0 instead of 2^-1074.
    EXPECT_TRUE(same_bits(0x1p-1074, dpowi(2.0, -1074)));  // the smallest subnormal, exactly
    EXPECT_TRUE(same_bits(0.0, dpowi(2.0, INT32_MIN)));
    EXPECT_TRUE(same_bits(0.0f, fpowi64(2.0f, INT64_MIN)));
    EXPECT_EQ(1.0, dpowi(static_cast<double>(NAN), 0));
    const double inf = std::numeric_limits<double>::infinity();
    // An odd exponent keeps the base's sign, also through the reciprocal: 1 / -inf is -0.0.
    // EXPECT_EQ treats -0.0 and 0.0 as equal, hence same_bits.
    EXPECT_TRUE(same_bits(-inf, dpowi(-inf, 3)));
    EXPECT_TRUE(same_bits(0.0, dpowi(inf, -1)));
    EXPECT_TRUE(same_bits(-0.0, dpowi(-inf, -1)));
    // REAL*4: 1/x is rounded to single before the squaring: 3 ** -20 is the single 1/3
    // (0.333333343...) to the 20th, ten units in the last place away from 3^-20 itself.
    const float one_third = 1.0f / 3.0f;
    EXPECT_EQ(fpowi(one_third, 20), fpowi(3.0f, -20));
    // Here the third is taken in a wider type and rounded to single only once, at the end, so it
    // must differ from the routine's result.
    EXPECT_NE(static_cast<float>(std::pow(1.0L / 3, 20)), fpowi(3.0f, -20));
    EXPECT_EQ(1.0f, fpowi_e(1.0f, 0));
    EXPECT_EQ(0.25, dpowi_e(2.0, -2));
    EXPECT_EQ(8.0f, fpowi64_e(2.0f, 3));
}

TEST(IntegerPowers, ComplexBases) {
    // (0, 1) ** 2 = (-1, 0); (1, 1) ** -1 = (0.5, -0.5); (1, 2) ** 3 = (-11, -2).
    const for_complex8 i8 = unpack(cpowi({0, 1}, 2));
    EXPECT_EQ(-1.0f, i8.re);
    EXPECT_EQ(0.0f, i8.im);
    const for_complex8 inverse = unpack(cpowi({1, 1}, -1));
    EXPECT_EQ(0.5f, inverse.re);
    EXPECT_EQ(-0.5f, inverse.im);
    const for_complex8 cube = unpack(cpowi64({1, 2}, 3));
    EXPECT_EQ(-11.0f, cube.re);
    EXPECT_EQ(-2.0f, cube.im);
    for_complex16 r{};
    // The COMPLEX*16 forms write through their first argument and return that same pointer, so
    // both are checked.
    EXPECT_EQ(&r, dcpowi(&r, {1, 2}, 3));
    EXPECT_EQ(-11.0, r.re);
    EXPECT_EQ(-2.0, r.im);
    // (0, 2) ** 2 is (-4, 0), and its reciprocal is (-0.25, 0). EXPECT_EQ accepts a zero of either
    // sign for the imaginary part.
    dcpowi64(&r, {0, 2}, -2);
    EXPECT_EQ(-0.25, r.re);
    EXPECT_EQ(0.0, r.im);
    // 0 ** 0 is (1, 0) without a message.
    const for_complex8 one = unpack(cpowi({0, 0}, 0));
    EXPECT_EQ(1.0f, one.re);
    EXPECT_EQ(0.0f, one.im);
    // The forms ending in 1.
    for_complex8 r8{};
    EXPECT_EQ(&r8, cpowi1(&r8, {1, 2}, 3));
    EXPECT_EQ(-11.0f, r8.re);
    EXPECT_EQ(&r8, cpowi641(&r8, {0, 1}, 2));
    EXPECT_EQ(-1.0f, r8.re);
    EXPECT_EQ(&r, dcpowi1(&r, {1, 1}, -1));
    EXPECT_EQ(0.5, r.re);
    EXPECT_EQ(-0.5, r.im);
    EXPECT_EQ(&r, dcpowi641(&r, {1, 2}, 3));
    EXPECT_EQ(-2.0, r.im);
}

TEST(IntegerPowers, ZeroBasesAreSevereErrors) {
    struct zero_case {
        std::function<void()> body;
        for_status condition;
    };
    // The forms with _e reject 0 ** 0, while a negative exponent of a zero base is an error in the
    // plain forms as well. -0.0 counts as zero, and a NaN base with exponent -1 is expected to end
    // with the same condition as a zero one.
    const zero_case cases[] = {
        {[] { (void)ipowi(0, -1); }, cond::integer_zero_to_negative},
        {[] { (void)i64powi64(0, -2); }, cond::integer_zero_to_negative},
        {[] { (void)ipowi_e(0, 0); }, cond::integer_zero_to_zero},
        {[] { (void)i64powi64_e(0, 0); }, cond::integer_zero_to_zero},
        {[] { (void)fpowi(0.0f, -1); }, cond::real_zero_to_negative},
        {[] { (void)fpowi64(-0.0f, -3); }, cond::real_zero_to_negative},
        {[] { (void)dpowi(static_cast<double>(NAN), -1); }, cond::real_zero_to_negative},
        {[] { (void)dpowi64(0.0, -1); }, cond::real_zero_to_negative},
        {[] { (void)fpowi_e(0.0f, 0); }, cond::real_zero_to_zero},
        {[] { (void)dpowi_e(-0.0, 0); }, cond::real_zero_to_zero},
        {[] { (void)fpowi64_e(0.0f, 0); }, cond::real_zero_to_zero},
        {[] { (void)cpowi({0, 0}, -2); }, cond::complex_zero_to_negative},
        {[] {
             for_complex16 r;
             (void)dcpowi64(&r, {0, 0}, -1);
         },
         cond::complex_zero_to_negative},
    };
    for (const zero_case& c : cases) {
        test::child_result r = run_quiet(c.body);
        EXPECT_EQ(test::severe_line(c.condition), r.err);
        EXPECT_EQ("", r.out);
        EXPECT_EQ(test::severe_exit_code(c.condition), r.exit_code);
    }
}

// Z ** W for complex bases or exponents.
TEST(ComplexPowers, ValuesZeroBaseAndMixedForms) {
    // 0 ** 0 = (1, 0); 0 ** w = (0, 0) for w not zero.
    const for_complex8 one = unpack(cpowc({0, 0}, {0, 0}));
    EXPECT_EQ(1.0f, one.re);
    EXPECT_EQ(0.0f, one.im);
    const for_complex8 zero = unpack(cpowc({0, 0}, {0, 2}));
    EXPECT_EQ(0.0f, zero.re);
    EXPECT_EQ(0.0f, zero.im);
    // 1 ** i = 1 exactly; (-1) ** 0.5 = i; i ** 2 = -1.
    for_complex16 r{};
    // log(1) is 0, so the exponential is taken of zero and the result can be compared exactly.
    dcpowdc(&r, {1, 0}, {0, 1});
    EXPECT_EQ(1.0, r.re);
    EXPECT_EQ(0.0, r.im);
    // The result is (cos(pi/2), sin(pi/2)) with pi/2 rounded to a double, so the real part may be
    // a tiny non-zero number; this is why a tolerance is used.
    dcpowdc(&r, {-1, 0}, {0.5, 0});
    EXPECT_NEAR(0.0, r.re, 1e-15);
    EXPECT_NEAR(1.0, r.im, 1e-15);
    const for_complex8 minus_one = unpack(cpowc({0, 1}, {2, 0}));
    EXPECT_NEAR(-1.0f, minus_one.re, 1e-6f);
    EXPECT_NEAR(0.0f, minus_one.im, 1e-6f);
    // Mixed forms: the real operand widened.
    dpowdc(&r, 2.0, {3, 0});
    EXPECT_NEAR(8.0, r.re, 1e-14);
    dcpowd(&r, {2, 0}, 3.0);
    EXPECT_NEAR(8.0, r.re, 1e-14);
    for_complex8 r8{};
    EXPECT_EQ(&r8, fpowc1(&r8, 2.0f, {3, 0}));
    EXPECT_NEAR(8.0f, r8.re, 1e-5f);
    EXPECT_EQ(&r, dpowc1(&r, 2.0, {0, 0}));
    EXPECT_EQ(1.0, r.re);
    EXPECT_EQ(&r, cpowdc1(&r, {0, 1}, {2, 0}));
    EXPECT_NEAR(-1.0, r.re, 1e-15);
    EXPECT_EQ(&r, dcpowc1(&r, {0, 1}, {2, 0}));
    EXPECT_NEAR(-1.0, r.re, 1e-15);
    EXPECT_EQ(&r8, cpowc1(&r8, {0, 1}, {2, 0}));
    EXPECT_NEAR(-1.0f, r8.re, 1e-6f);
    EXPECT_EQ(&r, dcpowdc1(&r, {0, 1}, {2, 0}));
    EXPECT_NEAR(-1.0, r.re, 1e-15);
    // A COMPLEX*8 base to the real power exactly 1 is the base itself, where the general
    // formula would round through exp and log.
    EXPECT_EQ(&r8, cpowf1(&r8, {3, 4}, 1.0f));
    EXPECT_EQ(3.0f, r8.re);
    EXPECT_EQ(4.0f, r8.im);
    EXPECT_EQ(&r, cpowd1(&r, {0.1f, -7}, 1.0));
    // The base is single precision, so the widened result is the double nearest to nothing but
    // 0.1f itself, about 0.1000000015, and not the double 0.1.
    EXPECT_EQ(static_cast<double>(0.1f), r.re);
    EXPECT_EQ(-7.0, r.im);
    // Any other exponent goes the general way and needs a tolerance: (3 + 4i)^2 = (9 - 16) + 24i =
    // (-7, 24).
    cpowf1(&r8, {3, 4}, 2.0f);
    EXPECT_NEAR(-7.0f, r8.re, 1e-5f);
    EXPECT_NEAR(24.0f, r8.im, 1e-5f);
}

}  // namespace
}  // namespace vornmd
