// ABS, SIGN, DIM, the truncations and roundings, the conversions, DPROD and the zero
// extensions: signs of zero, NaN operands in each family, wrap-around of the integer kinds
// and the value stored for a real that does not fit an integer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "fi_call.hpp"
#include "math_support.hpp"

namespace vornmd {
namespace {

using test::fi;
using test::run_quiet;
using test::same_bits;

// Both signs of inf4 appear in the SIGN table; widening to double keeps an infinity infinite, so
// the same rows also drive the REAL*8 forms.
constexpr float inf4 = std::numeric_limits<float>::infinity();
constexpr double inf8 = std::numeric_limits<double>::infinity();

// I = ABS(J) for each integer kind: the most negative value wraps to itself.
TEST(Abs, IntegerKindsWrapAndRealsClearTheSign) {
    // The i values are each kind's minimum, whose magnitude has no representation: for INTEGER*1,
    // 128 is the bit pattern 0x80, which reads back as -128. The j values take the ordinary path.
    const int8_t i1 = -128, j1 = -5;
    const int16_t i2 = -32768, j2 = -7;
    const int32_t i4 = INT32_MIN, j4 = -9;
    const int64_t i8 = INT64_MIN, j8 = -11;
    EXPECT_EQ(-128, abs_i1(&i1));
    EXPECT_EQ(5, abs_i1(&j1));
    EXPECT_EQ(-32768, abs_i2(&i2));
    EXPECT_EQ(7, _FXIABS2(&j2));
    EXPECT_EQ(7, _FXIIABS2(&j2));
    EXPECT_EQ(INT32_MIN, abs_i(&i4));
    EXPECT_EQ(9, _FXIABS4(&j4));
    EXPECT_EQ(9, _FXIIABS4(&j4));
    EXPECT_EQ(INT64_MIN, _FXIABS8(&i8));
    EXPECT_EQ(11, _FXIIABS8(&j8));
    // Zeros have to be compared by bits: -0.0 == 0.0 is true, so EXPECT_EQ would pass even if ABS
    // left the sign bit set.
    const float minus_zero4 = -0.0f, minus_inf4 = -inf4;
    const double minus_zero8 = -0.0, minus_half = -0.5;
    EXPECT_TRUE(same_bits(0.0f, abs_r(&minus_zero4)));
    EXPECT_TRUE(same_bits(0.0f, _FXABS(&minus_zero4)));
    EXPECT_TRUE(same_bits(inf4, _FXIABS(&minus_inf4)));
    EXPECT_TRUE(same_bits(0.0, abs_d(&minus_zero8)));
    EXPECT_TRUE(same_bits(0.5, _FXDABS(&minus_half)));
    EXPECT_TRUE(same_bits(0.5, _FXIDABS(&minus_half)));
}

// R = SIGN(A, B) for reals: the plain names count a NaN B as negative and give +0.0 for a
// zero A; the by-reference forms count a NaN B as not negative; -0.0 is not negative.
TEST(Sign, RealFormsDifferOnNaNAndZero) {
    // The plain column is what sign_r and sign_d return; by_reference is what the _FX forms and
    // the two fi calls return. The columns differ only in the row with a NaN b and in the two rows
    // with a zero a and a negative b, such as SIGN(0.0, -1.0): 0.0 against -0.0.
    struct sign_case {
        float a, b;
        float plain, by_reference;
    };
    const sign_case cases[] = {
        {3.0f, 2.0f, 3.0f, 3.0f},     {3.0f, -1.0f, -3.0f, -3.0f},  {-3.0f, 2.0f, 3.0f, 3.0f},
        {-3.0f, -0.0f, 3.0f, 3.0f},   {3.0f, NAN, -3.0f, 3.0f},     {0.0f, -1.0f, 0.0f, -0.0f},
        {-0.0f, -1.0f, 0.0f, -0.0f},  {-inf4, 1.0f, inf4, inf4},
    };
    for (const sign_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "SIGN(" << c.a << ", " << c.b << ")");
        EXPECT_TRUE(same_bits(c.plain, sign_r(&c.a, &c.b)));
        EXPECT_TRUE(same_bits(c.by_reference, _FXSIGN(&c.a, &c.b)));
        EXPECT_TRUE(same_bits(c.by_reference, _FXISIGN(&c.a, &c.b)));
        // Widening float to double is exact and keeps signed zeros, infinities and NaN, so the
        // REAL*4 expectations can be widened too instead of needing a second table.
        const double a8 = c.a, b8 = c.b;
        EXPECT_TRUE(same_bits(static_cast<double>(c.plain), sign_d(&a8, &b8)));
        EXPECT_TRUE(same_bits(static_cast<double>(c.by_reference), _FXDSIGN(&a8, &b8)));
        EXPECT_TRUE(same_bits(static_cast<double>(c.by_reference), _FXIDSIGN(&a8, &b8)));
        // _FIsign ends the process on a NaN b, which would stop the whole test run here; that case
        // is tested in a child process below. _FIIsign makes no such check and has to give the
        // by-reference result, 3.0 for SIGN(3.0, NaN).
        if (!std::isnan(c.b)) {
            EXPECT_TRUE(same_bits(static_cast<double>(c.by_reference),
                                  static_cast<double>(fi(_FIsign, a8, b8))));
        }
        EXPECT_TRUE(same_bits(static_cast<double>(c.by_reference),
                              static_cast<double>(fi(_FIIsign, a8, b8))));
    }
}

TEST(Sign, IntegerKinds) {
    struct sign_case {
        int64_t a, b, result;
    };
    // A zero b counts as not negative, so SIGN(-5, 0) is 5. The values are small enough for
    // INTEGER*1, so the narrowing casts below keep them intact and one result serves the four
    // kinds.
    const sign_case cases[] = {{5, -1, -5}, {-5, 0, 5}, {-5, 3, 5}, {5, -3, -5}, {0, -1, 0}};
    for (const sign_case& c : cases) {
        const int8_t a1 = static_cast<int8_t>(c.a), b1 = static_cast<int8_t>(c.b);
        const int16_t a2 = static_cast<int16_t>(c.a), b2 = static_cast<int16_t>(c.b);
        const int32_t a4 = static_cast<int32_t>(c.a), b4 = static_cast<int32_t>(c.b);
        EXPECT_EQ(c.result, sign_i1(&a1, &b1));
        EXPECT_EQ(c.result, sign_i2(&a2, &b2));
        EXPECT_EQ(c.result, sign_i(&a4, &b4));
        EXPECT_EQ(c.result, _FXISIGN2(&a2, &b2));
        EXPECT_EQ(c.result, _FXIISIGN2(&a2, &b2));
        EXPECT_EQ(c.result, _FXISIGN4(&a4, &b4));
        EXPECT_EQ(c.result, _FXIISIGN4(&a4, &b4));
        EXPECT_EQ(c.result, _FXISIGN8(&c.a, &c.b));
        EXPECT_EQ(c.result, _FXIISIGN8(&c.a, &c.b));
    }
    // The magnitude of the most negative value wraps to itself.
    const int8_t min1 = -128, plus1 = 1;
    // With a negative second operand the wrap does not show, since -2147483648 is also the
    // mathematical result. SIGN(-128, 1) is the case that differs: 128 does not fit and comes back
    // as -128.
    const int32_t min4 = INT32_MIN, minus4 = -1;
    EXPECT_EQ(-128, sign_i1(&min1, &plus1));
    EXPECT_EQ(INT32_MIN, _FXISIGN4(&min4, &minus4));
}

TEST(Sign, CheckedRoutineRejectsANaNSecondOperand) {
    // The call has to run in a child, because the domain report ends the process with the math
    // error exit code.
    test::child_result r = run_quiet([] { (void)fi(_FIsign, 3.0L, static_cast<long double>(NAN)); });
    EXPECT_EQ(test::domain_report("sign"), r.err);
    EXPECT_EQ(test::math_error_exit_code, r.exit_code);
    // A NaN first operand is carried through.
    EXPECT_TRUE(std::isnan(fi(_FIsign, static_cast<long double>(NAN), 1.0L)));
}

// D = DIM(A, B): A - B when A > B, else 0.
TEST(Dim, IntegerFastFormSubtractsFirst) {
    // The plain column compares the operands before subtracting: 2147483647 > -1 holds, so the
    // difference 2147483648 is returned as it wraps, -2147483648. The fast column tests the sign
    // of the wrapped difference instead.
    struct dim_case {
        int32_t a, b, plain, fast;
    };
    const dim_case cases[] = {
        {5, 3, 2, 2},
        {3, 5, 0, 0},
        {INT32_MAX, -1, INT32_MIN, 0},  // the difference wraps: the fast form sees it negative
        {INT32_MIN, 1, 0, INT32_MAX},   // A < B, but the wrapped difference is positive
    };
    for (const dim_case& c : cases) {
        EXPECT_EQ(c.plain, dim_i(&c.a, &c.b)) << c.a << ", " << c.b;
        EXPECT_EQ(c.plain, _FXIDIM4(&c.a, &c.b)) << c.a << ", " << c.b;
        EXPECT_EQ(c.fast, _FXIIDIM4(&c.a, &c.b)) << c.a << ", " << c.b;
    }
    // The fast form has to wrap in 16 bits: -32768 - 1 is -32769, which becomes 32767 and passes
    // as positive. In a wider register it would stay negative and the result would be 0.
    const int16_t a2 = -32768, b2 = 1;
    EXPECT_EQ(0, _FXIDIM2(&a2, &b2));
    EXPECT_EQ(32767, _FXIIDIM2(&a2, &b2));
    const int64_t a8 = 10, b8 = -5;
    EXPECT_EQ(15, _FXIDIM8(&a8, &b8));
    EXPECT_EQ(15, _FXIIDIM8(&a8, &b8));
}

TEST(Dim, RealFormsAndTheCheckedRoutine) {
    const float a4 = 5.5f, b4 = 2.0f, nan4 = NAN;
    EXPECT_EQ(3.5f, dim_r(&a4, &b4));
    EXPECT_EQ(0.0f, dim_r(&b4, &a4));
    EXPECT_EQ(3.5f, _FXDIM(&a4, &b4));
    EXPECT_EQ(3.5f, _FXIDIM(&a4, &b4));
    EXPECT_EQ(0.0f, _FXDIM(&nan4, &b4));  // NaN > B is false
    const double a8 = 1.0, b8 = 0.25, nan8 = NAN;
    EXPECT_EQ(0.75, dim_d(&a8, &b8));
    EXPECT_EQ(0.75, _FXDDIM(&a8, &b8));
    EXPECT_EQ(0.0, _FXIDDIM(&b8, &a8));
    EXPECT_EQ(0.0, dim_d(&nan8, &a8));
    EXPECT_EQ(0.75L, fi(_FIdim, 1.0L, 0.25L));
    // The unchecked name lets the NaN through: the comparison NaN > 1 is false, so the result is
    // 0, where _FIdim reports an error.
    EXPECT_EQ(0.0L, fi(_FIIdim, static_cast<long double>(NAN), 1.0L));
    // Each operand position gets its own child, since the first report ends the process and the
    // second call would not be reached.
    for (int nan_operand = 0; nan_operand < 2; ++nan_operand) {
        test::child_result r = run_quiet([&] {
            long double nan = NAN;
            (void)(nan_operand == 0 ? fi(_FIdim, nan, 1.0L) : fi(_FIdim, 1.0L, nan));
        });
        EXPECT_EQ(test::domain_report("dim"), r.err);
        EXPECT_EQ(test::math_error_exit_code, r.exit_code);
    }
}

// X = AINT(Y), X = ANINT(Y), I = NINT(Y), X = FLOOR(Y).
TEST(Rounding, HalvesRoundAwayFromZeroAndZerosKeepTheirRule) {
    struct rounding_case {
        double x, aint, anint, floor;
    };
    // 4503599627370497 is 2^52 + 1, where doubles are spaced 1 apart. Adding 0.5 is a tie that
    // goes to the even neighbour 4503599627370498, so a plain floor(x + 0.5) would change a number
    // that is already whole.
    const rounding_case cases[] = {
        {2.5, 2.0, 3.0, 2.0},
        {-2.5, -2.0, -3.0, -3.0},
        {2.7, 2.0, 3.0, 2.0},
        {-2.7, -2.0, -3.0, -3.0},
        {0.49999999999999994, 0.0, 0.0, 0.0},  // x + 0.5 would round up in double
        {-0.5, -0.0, -1.0, -1.0},
        {-0.3, -0.0, -0.0, -1.0},
        {0.3, 0.0, 0.0, 0.0},
        {-0.0, -0.0, 0.0, -0.0},  // ANINT: -0.0 is not negative, floor(-0.0 + 0.5) is +0.0
        {4503599627370497.0, 4503599627370497.0, 4503599627370497.0, 4503599627370497.0},
        {-inf8, -inf8, -inf8, -inf8},
    };
    for (const rounding_case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_TRUE(same_bits(c.aint, aint_d(&c.x)));
        EXPECT_TRUE(same_bits(c.aint, _FXDINT(&c.x)));
        EXPECT_TRUE(same_bits(c.aint, _FXIDINT(&c.x)));
        EXPECT_TRUE(same_bits(c.anint, anint_d(&c.x)));
        EXPECT_TRUE(same_bits(c.floor, floor_d(&c.x)));
        const float x4 = static_cast<float>(c.x);
        // Only values that REAL*4 holds exactly are reused. 0.49999999999999994, for instance,
        // would become 0.5f, whose ANINT is 1 and not the 0 in the table.
        if (static_cast<double>(x4) == c.x) {
            EXPECT_TRUE(same_bits(static_cast<float>(c.aint), aint_r(&x4)));
            EXPECT_TRUE(same_bits(static_cast<float>(c.aint), _FXAINT(&x4)));
            EXPECT_TRUE(same_bits(static_cast<float>(c.anint), anint_r(&x4)));
            EXPECT_TRUE(same_bits(static_cast<float>(c.floor), floor_r(&x4)));
        }
    }
    // This is the largest REAL*4 below 0.5. In single precision, adding 0.5 gives a tie that
    // rounds up to 1.0, so anint_r must not round by a plain single-precision addition.
    const float just_below_half = 0.49999997f;
    EXPECT_TRUE(same_bits(0.0f, anint_r(&just_below_half)));
    const double nan = NAN;
    EXPECT_TRUE(std::isnan(anint_d(&nan)));
    EXPECT_TRUE(std::isnan(aint_d(&nan)));
}

TEST(Rounding, CheckedAnintAndItsSecondName) {
    struct anint_case {
        long double x, result;
    };
    const anint_case cases[] = {
        {2.5L, 3.0L}, {-2.5L, -3.0L}, {-0.3L, -0.0L}, {0.0L, 0.0L}, {-0.0L, 0.0L}, {1.25L, 1.0L}};
    for (const anint_case& c : cases) {
        // The expected results are small whole numbers or signed zeros, so the casts to double
        // lose nothing.
        EXPECT_TRUE(same_bits(static_cast<double>(c.result), static_cast<double>(fi(_FIanint, c.x))));
        EXPECT_TRUE(same_bits(static_cast<double>(c.result), static_cast<double>(fi(_FIIanint, c.x))));
    }
    const double x8 = -2.5;
    const float x4 = 2.5f;
    EXPECT_EQ(-3.0, _FXDNINT(&x8));
    EXPECT_EQ(3.0f, _FXANINT(&x4));
    EXPECT_EQ(3.0f, _FXIANINT(&x4));
    EXPECT_EQ(2.0L, fi(_FIaint, 2.75L));
    EXPECT_EQ(-2.0L, fi(_FIIaint, -2.75L));
    // ANINT of NaN through the checked routine (also under its unchecked name).
    for (auto body : {+[] { const float nan = NAN; (void)_FXANINT(&nan); },
                      +[] { (void)fi(_FIIanint, static_cast<long double>(NAN)); }}) {
        // The unary plus turns both lambdas into function pointers of one type, which the braced
        // list needs to deduce its element type.
        test::child_result r = run_quiet(body);
        // The report names nint, although the routine called is an ANINT.
        EXPECT_EQ(test::domain_report("nint"), r.err);
        EXPECT_EQ(test::math_error_exit_code, r.exit_code);
    }
}

TEST(Rounding, IntegerResultsAndValuesBeyondTheKind) {
    // I = NINT(X) and IDNINT, IFIX, IDFIX: a value beyond the kind (or NaN) is stored as the
    // kind's most negative value.
    const float half4 = 2.5f, minus_half4 = -2.5f, big4 = 32767.6f, nan4 = NAN;
    EXPECT_EQ(3, nint_r_i(&half4));
    EXPECT_EQ(-3, nint_r_i(&minus_half4));
    EXPECT_EQ(3, _FXNINT4(&half4));
    EXPECT_EQ(-3, _FXININT2(&minus_half4));
    // 32767.6 rounds to 32768, one past the INTEGER*2 maximum, so the most negative value is
    // stored; the next kind up holds it.
    EXPECT_EQ(INT16_MIN, _FXNINT2(&big4));
    EXPECT_EQ(32768, _FXNINT4(&big4));
    EXPECT_EQ(INT32_MIN, nint_r_i(&nan4));
    EXPECT_EQ(INT64_MIN, _FXININT8(&nan4));
    // The limit applies to the rounded value: 2147483647.4 rounds down to the INTEGER*4 maximum
    // and fits, while 2147483647.5 rounds to 2147483648 and does not. Likewise 9.3e18 exceeds
    // 2^63, about 9.22e18, but -9.2e18 is within range.
    const double below_half = 0.49999999999999994, edge = 2147483647.4, beyond = 2147483647.5;
    const double minus_half8 = -0.5, huge = 9.3e18, big_negative = -9.2e18;
    EXPECT_EQ(0, nint_d_i(&below_half));
    EXPECT_EQ(-1, nint_d_i(&minus_half8));
    EXPECT_EQ(INT32_MAX, nint_d_i(&edge));
    EXPECT_EQ(INT32_MIN, nint_d_i(&beyond));
    EXPECT_EQ(INT32_MAX, _FXIDNINT4(&edge));
    EXPECT_EQ(INT64_MIN, _FXIDNINT8(&huge));
    EXPECT_EQ(INT64_C(-9200000000000000000), _FXIIDNINT8(&big_negative));
    EXPECT_EQ(-1, _FXIDNINT2(&minus_half8));

    // These conversions truncate toward zero, so -2.7 gives -2 where NINT would give -3.
    const float f = -2.7f;
    const double d = 40000.0, e = -9.2e18;
    EXPECT_EQ(-2, _FXIFIX4(&f));
    EXPECT_EQ(-2, _FXIIFIX2(&f));
    EXPECT_EQ(-2, _FXIFIX8(&f));
    // 40000 is replaced by the most negative value; it is not cut to its low 16 bits, which would
    // give -25536.
    EXPECT_EQ(INT16_MIN, _FXIDFIX2(&d));
    EXPECT_EQ(40000, _FXIDFIX4(&d));
    EXPECT_EQ(INT64_C(-9200000000000000000), _FXIIDFIX8(&e));
}

// X = FLOAT(I), DFLOAT(I), SNGL(D), DBLE(R): conversions round to nearest, ties to even.
TEST(Conversions, FloatSnglDble) {
    const int16_t i2 = -32768;
    // 16777217 is 2^24 + 1, the first positive integer REAL*4 cannot hold. It lies midway between
    // 16777216 and 16777218 and goes to the even significand, 16777216; REAL*8 holds it exactly.
    const int32_t odd = 16777217, min4 = INT32_MIN;
    EXPECT_EQ(-32768.0f, _FXFLOATI(&i2));
    EXPECT_EQ(-32768.0, _FXIDFLOATI(&i2));
    EXPECT_EQ(16777216.0f, _FXFLOATJ(&odd));
    EXPECT_EQ(16777216.0f, _FXIFLOATJ(&odd));
    EXPECT_EQ(16777217.0, _FXDFLOATJ(&odd));
    EXPECT_EQ(-2147483648.0, _FXDFLOATJ(&min4));
    EXPECT_EQ(-32768.0, _FXDFLOATI(&i2));
    EXPECT_EQ(-32768.0f, _FXIFLOATI(&i2));
    // tie lies exactly halfway between 1.0 and the next REAL*4, 1 + 2^-23, and goes to the even
    // 1.0. The extra 2^-40 in above breaks the tie upward.
    const double tie = 1.0 + 0x1p-24, above = 1.0 + 0x1p-24 + 0x1p-40;
    EXPECT_EQ(1.0f, _FXSNGL(&tie));
    EXPECT_EQ(1.0f + 0x1p-23f, _FXISNGL(&above));
    const float tenth = 0.1f;
    EXPECT_EQ(static_cast<double>(tenth), _FXDBLE(&tenth));
    EXPECT_EQ(static_cast<double>(tenth), _FXIDBLE(&tenth));
}

// D = DPROD(A, B): the exact product of two REAL*4 values in double precision.
TEST(Conversions, DprodIsTheExactProduct) {
    const float a = 0.1f, b = 3.3f;
    // Two 24-bit significands multiply to at most 48 bits, which fit the 53 of a double, so this
    // product has no rounding.
    const double exact = static_cast<double>(a) * static_cast<double>(b);
    // Guards the choice of operands: if the single-precision product were exact too, the checks
    // below could not tell a REAL*4 multiplication from a double one.
    EXPECT_NE(static_cast<double>(a * b), exact);
    EXPECT_EQ(exact, dprod(&a, &b));
    EXPECT_EQ(exact, _FXDPROD(&a, &b));
    EXPECT_EQ(exact, _FXIDPROD(&a, &b));
    EXPECT_EQ(exact, static_cast<double>(fi(_FIdprod, a, b)));
    // Extended operands are multiplied in extended precision and the product rounded.
    const long double x = 1.0L + 0x1p-30L;
    // The square is 1 + 2^-29 + 2^-60, and the last term drops out in double. Had the operands
    // been rounded to REAL*4 first, x would be 1.0 and so would the product.
    EXPECT_EQ(1.0 + 0x1p-29, static_cast<double>(fi(_FIdprod, x, x)));
}

TEST(Conversions, ZeroExtensionBySize) {
    // The second argument is the number of low bytes kept; the rest are cleared. For _FIizext, -1
    // with size 1 becomes 0x00FF, or 255, while size 2 covers the whole 16-bit result and leaves
    // -1. _FIjzext has a 32-bit result, so size 2 gives 65535 and only size 4 leaves -1.
    EXPECT_EQ(255, _FIizext(-1, 1));
    EXPECT_EQ(-1, _FIizext(-1, 2));
    EXPECT_EQ(0x34, _FIizext(0x1234, 1));
    EXPECT_EQ(255, _FIjzext(-1, 1));
    EXPECT_EQ(65535, _FIjzext(-1, 2));
    EXPECT_EQ(-1, _FIjzext(-1, 4));
    EXPECT_EQ(0x5678, _FIjzext(0x12345678, 2));
}

}  // namespace
}  // namespace vornmd
