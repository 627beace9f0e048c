// Trigonometry in degrees: the reduction by 360, the exact values at the quarter turns (and
// that negative remainders are not among them), TAND without reduction, the inverse
// functions' conversion, and the families' operand forms.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "math_support.hpp"

namespace vornmd {
namespace {

using test::same_bits;

// S = SIND(X), C = COSD(X) for REAL*8 X, and the same through the REAL*4 and _FI forms.
TEST(DegreeTrig, QuarterTurnsAreExact) {
    struct quarter_case {
        double x, sine, cosine;
    };
    const quarter_case cases[] = {
        {0.0, 0.0, 1.0},   {90.0, 1.0, 0.0},   {180.0, 0.0, -1.0}, {270.0, -1.0, 0.0},
        {360.0, 0.0, 1.0}, {450.0, 1.0, 0.0},  {990.0, -1.0, 0.0}, {-360.0, 0.0, 1.0},
        {-0.0, 0.0, 1.0},  {3600090.0, 1.0, 0.0},
    };
    for (const quarter_case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_TRUE(same_bits(c.sine, _FXDSIND4(&c.x)));
        EXPECT_TRUE(same_bits(c.cosine, _FXDCOSD4(&c.x)));
        EXPECT_TRUE(same_bits(c.sine, _FXIDSIND4(&c.x)));
        EXPECT_TRUE(same_bits(c.cosine, _FXIDCOSD4(&c.x)));
        EXPECT_TRUE(same_bits(c.sine, static_cast<double>(_FIdsind(c.x))));
        EXPECT_TRUE(same_bits(c.cosine, static_cast<double>(_FIdcosd(c.x))));
        const float x4 = static_cast<float>(c.x);
        EXPECT_TRUE(same_bits(static_cast<float>(c.sine), _FXSIND4(&x4)));
        EXPECT_TRUE(same_bits(static_cast<float>(c.cosine), _FXCOSD4(&x4)));
        EXPECT_TRUE(same_bits(static_cast<float>(c.sine), static_cast<float>(_FIsind(x4))));
        EXPECT_TRUE(same_bits(static_cast<float>(c.cosine), static_cast<float>(_FIcosd(x4))));
    }
}

TEST(DegreeTrig, NegativeRemaindersAreComputed) {
    // SIND(-180.0) is sin(-pi) as computed, a tiny negative number, where SIND(180.0) is 0.
    const double minus_180 = -180.0, minus_90 = -90.0, minus_270 = -270.0;
    const double s = _FXDSIND4(&minus_180);
    EXPECT_LT(s, 0.0);
    EXPECT_GT(s, -1e-15);
    // COSD(-90.0) is cos(-pi/2) as computed, not 0.
    const double c = _FXDCOSD4(&minus_90);
    EXPECT_NE(0.0, c);
    EXPECT_LT(std::fabs(c), 1e-15);
    // SIND(-270.0) is 1 only to within rounding of the computed value.
    EXPECT_NEAR(1.0, _FXDSIND4(&minus_270), 1e-15);
    // Not a quarter turn: SIND(30) and COSD(60) near 0.5.
    const double x30 = 30.0, x60 = 60.0;
    EXPECT_NEAR(0.5, _FXDSIND4(&x30), 1e-15);
    EXPECT_NEAR(0.5, _FXDCOSD4(&x60), 1e-15);
    // The reduction by 360 is exact: SIND(1000030) = SIND(310), 1000030 = 2777 * 360 + 310.
    const double big = 1000030.0;
    const double x310 = 310.0;
    EXPECT_EQ(_FXDSIND4(&x310), _FXDSIND4(&big));
}

TEST(DegreeTrig, TangentIsNotReducedAndHasNoExactValues) {
    const double x45 = 45.0, x225 = 225.0, x180 = 180.0;
    EXPECT_NEAR(1.0, _FXDTAND4(&x45), 1e-15);
    EXPECT_NEAR(1.0, _FXDTAND4(&x225), 1e-15);
    // TAND(180) is tan(pi) as computed: not 0.
    EXPECT_NE(0.0, _FXDTAND4(&x180));
    EXPECT_LT(std::fabs(_FXDTAND4(&x180)), 1e-15);
    const float x4 = 45.0f;
    EXPECT_NEAR(1.0f, _FXTAND4(&x4), 1e-6f);
    EXPECT_NEAR(1.0L, _FIdtand(45.0), 1e-15L);
}

TEST(DegreeTrig, InverseFunctionsGiveDegrees) {
    struct inverse_case {
        double (FOR_FORTRAN_CALL* entry)(const double*);
        double x, degrees;
    };
    const inverse_case cases[] = {
        {_FXDASIND4, 1.0, 90.0},  {_FXDASIND4, -0.5, -30.0}, {_FXDACOSD4, -1.0, 180.0},
        {_FXDACOSD4, 0.5, 60.0},  {_FXDATAND4, 1.0, 45.0},   {_FXDATAND4, -1e300, -90.0},
        {_FXIDASIND4, 1.0, 90.0}, {_FXIDACOSD4, 0.0, 90.0},  {_FXIDATAND4, 1.0, 45.0},
    };
    for (const inverse_case& c : cases) EXPECT_NEAR(c.degrees, c.entry(&c.x), 1e-13) << c.x;
    // ATAN2D(Y, X): the first operand is Y.
    const double one = 1.0, minus_one = -1.0, zero = 0.0;
    EXPECT_NEAR(135.0, _FXDATAN2D4(&one, &minus_one), 1e-13);
    EXPECT_NEAR(90.0, _FXDATAN2D4(&one, &zero), 1e-13);
    EXPECT_NEAR(180.0, _FXIDATAN2D4(&zero, &minus_one), 1e-13);
    const float y4 = -1.0f, x4 = 0.0f;
    EXPECT_NEAR(-90.0f, _FXATAN2D4(&y4, &x4), 1e-5f);
    EXPECT_NEAR(-90.0L, _FIatan2d(-1.0f, 0.0f), 1e-13L);
    EXPECT_NEAR(45.0L, _FIdatan2d(2.0, 2.0), 1e-13L);
    EXPECT_NEAR(30.0L, _FIasind(0.5f), 1e-5L);
    EXPECT_NEAR(60.0L, _FIdacosd(0.5), 1e-13L);
    EXPECT_NEAR(45.0L, _FIdatand(1.0), 1e-13L);
    // ASIND(2) is outside the domain: the platform's NaN.
    const double two = 2.0;
    EXPECT_TRUE(std::isnan(_FXDASIND4(&two)));
}

TEST(DegreeTrig, InfiniteAndNaNOperands) {
    const double inf = std::numeric_limits<double>::infinity(), nan = NAN;
    for (double x : {inf, -inf, nan}) {
        EXPECT_TRUE(std::isnan(_FXDSIND4(&x))) << x;
        EXPECT_TRUE(std::isnan(_FXDCOSD4(&x))) << x;
        EXPECT_TRUE(std::isnan(_FXDTAND4(&x))) << x;
    }
}

}  // namespace
}  // namespace vornmd
