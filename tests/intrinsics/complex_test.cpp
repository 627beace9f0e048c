// Complex arithmetic: the COMPLEX*8 pair, parts and conjugate, the absolute value in its
// two forms, Smith's division, the elementary functions in every family, and the DOMAIN
// errors of the checked routines.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <numbers>

#include "fi_call.hpp"
#include "math_support.hpp"
#include "zizidi/diag/math_error.hpp"

namespace vornmd {
namespace {

using test::fi;
using test::fi_complex;
using test::run_quiet;
using test::same_bits;

// Checks the complex routines by running the same operands through several calling families and
// comparing the results with hand-worked values, with the standard library, or with each other.
// Results come back through an output pointer, as a packed pair that unpack opens, or as extended
// parts from fi_complex; the two same_complex overloads then compare both parts bit by bit. Calls
// expected to end in a DOMAIN error go through run_quiet, which hands back the error text and exit
// code to compare. The tests keep no mutable data in common, but the family test also reads
// current_math_routine and expects it to be none after the calls.
constexpr double inf8 = std::numeric_limits<double>::infinity();

// Copying the bytes reads the integer as two floats without breaking the aliasing rules. On a
// little-endian machine the low half of the pair lands in re and the high half in im.
for_complex8 unpack(for_complex8_pair pair) {
    for_complex8 z;
    std::memcpy(&z, &pair, sizeof z);
    return z;
}

::testing::AssertionResult same_complex(for_complex8 expected, for_complex8 actual) {
    // Comparing bits rather than values keeps 0.0 and -0.0 apart, which == would treat as equal.
    // Many expected values below depend on that sign.
    if (same_bits(expected.re, actual.re) && same_bits(expected.im, actual.im))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected (" << expected.re << ", " << expected.im
                                         << "), got (" << actual.re << ", " << actual.im << ")";
}
::testing::AssertionResult same_complex(for_complex16 expected, for_complex16 actual) {
    if (same_bits(expected.re, actual.re) && same_bits(expected.im, actual.im))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected (" << expected.re << ", " << expected.im
                                         << "), got (" << actual.re << ", " << actual.im << ")";
}

TEST(ComplexParts, PairLayoutPartsAndConjugate) {
    // C = CONJG((1.0, 2.0)): the pair holds the real part's bits in its low half.
    const for_complex8 z{1.0f, 2.0f};
    const for_complex8_pair pair = conjg_r(&z);
    // Shifting the integer checks the layout without relying on unpack or on byte order. For the
    // conjugate (1, -2) the whole pair is 0xC00000003F800000: 1.0f is 3F800000 below and -2.0f is
    // C0000000 above.
    uint32_t low = static_cast<uint32_t>(pair), high = static_cast<uint32_t>(pair >> 32);
    EXPECT_EQ(std::bit_cast<uint32_t>(1.0f), low);
    EXPECT_EQ(std::bit_cast<uint32_t>(-2.0f), high);
    for_complex8 r8{};
    EXPECT_EQ(&r8, conjg_r1(&r8, &z));
    EXPECT_TRUE(same_complex({1.0f, -2.0f}, r8));
    _FXCONJG(&r8, &z);
    EXPECT_TRUE(same_complex({1.0f, -2.0f}, r8));
    _FXICONJG(&r8, &z);
    EXPECT_TRUE(same_complex({1.0f, -2.0f}, r8));
    // The imaginary part is -0.0 so that conjugation has to turn it into +0.0; an ordinary
    // comparison could not tell that from leaving it unchanged.
    const for_complex16 w{3.0, -0.0};
    for_complex16 r16{};
    _FXDCONJG(&r16, &w);
    EXPECT_TRUE(same_complex({3.0, 0.0}, r16));
    _FXIDCONJG(&r16, &w);
    EXPECT_TRUE(same_complex({3.0, 0.0}, r16));
    // AIMAG, REAL.
    EXPECT_EQ(2.0f, aimag_r(&z));
    EXPECT_EQ(2.0f, _FXAIMAG(&z));
    EXPECT_EQ(2.0f, _FXIAIMAG(&z));
    EXPECT_EQ(1.0f, _FXAREAL(&z));
    EXPECT_EQ(1.0f, _FXIAREAL(&z));
    // EXPECT_EQ would accept 0.0 here, so the sign of the zero is checked through same_bits, while
    // the nonzero real part needs only plain equality.
    EXPECT_TRUE(same_bits(-0.0, _FXDIMAG(&w)));
    EXPECT_TRUE(same_bits(-0.0, _FXIDIMAG(&w)));
    EXPECT_EQ(3.0, _FXDREAL(&w));
    EXPECT_EQ(3.0, _FXIDREAL(&w));
}

// A = ABS(Z) for complex Z.
TEST(ComplexAbs, ScaledAndDirectForms) {
    struct abs_case {
        double re, im, magnitude;
    };
    // Squaring 2^1000 gives 2^2000, beyond the double range, and squaring 2^-1000 gives 2^-2000,
    // which underflows to zero, so the last two rows fail for a plain sqrt(re*re + im*im).
    // Multiplying sqrt2 by a power of two adds no rounding, which lets these rows be compared bit
    // for bit too. An infinite part gives infinity whatever the other part is.
    const abs_case cases[] = {
        {3.0, 4.0, 5.0},         {0.0, -2.0, 2.0},   {-3.0, 0.0, 3.0},  {-0.0, -0.0, 0.0},
        {inf8, inf8, inf8},      {inf8, 1.0, inf8},  {1.0, -inf8, inf8},
        {0x1p1000, 0x1p1000, std::numbers::sqrt2 * 0x1p1000},  // no overflow of the squares
        {0x1p-1000, -0x1p-1000, std::numbers::sqrt2 * 0x1p-1000},
    };
    for (const abs_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.re << ", " << c.im << ")");
        const for_complex16 z{c.re, c.im};
        EXPECT_TRUE(same_bits(c.magnitude, abs_dc(&z)));
        EXPECT_TRUE(same_bits(c.magnitude, _FXCDABS(&z)));
        EXPECT_TRUE(same_bits(c.magnitude, _FXICDABS(&z)));
        EXPECT_TRUE(same_bits(c.magnitude, static_cast<double>(fi(_FIcabs, c.re, c.im))));
        EXPECT_TRUE(same_bits(c.magnitude, static_cast<double>(fi(_FIIcabs, c.re, c.im))));
        const for_complex8 z8{static_cast<float>(c.re), static_cast<float>(c.im)};
        // 2^1000 is about 1.07e301 and does not fit a float, so that row skips the
        // single-precision checks. Infinite rows fail the first test and enter by the second.
        // 2^-1000 does enter, becomes zero as a float, and has the expected magnitude 0.
        if (std::fabs(c.re) < 1e38 || std::isinf(c.re)) {
            // The expected value is computed in double from the float parts and rounded to single
            // once, at the end.
            const float m8 = static_cast<float>(std::hypot(double(z8.re), double(z8.im)));
            EXPECT_TRUE(same_bits(m8, abs_c(&z8)));
            EXPECT_TRUE(same_bits(m8, _FXCABS(&z8)));
            EXPECT_TRUE(same_bits(m8, _FXICABS(&z8)));
        }
    }
    const for_complex16 nan_part{NAN, 1.0};
    EXPECT_TRUE(std::isnan(abs_dc(&nan_part)));
    EXPECT_TRUE(std::isnan(_FXCDABS(&nan_part)));
    EXPECT_TRUE(std::isnan(fi(_FIIcabs, static_cast<long double>(NAN), 1.0L)));
    // Unlike the unchecked form above, which returns NaN, the checked one must report an error,
    // here for a NaN in the second part.
    test::child_result r = run_quiet([] { (void)fi(_FIcabs, 1.0L, static_cast<long double>(NAN)); });
    EXPECT_EQ(test::domain_report("cabs"), r.err);
    EXPECT_EQ(test::math_error_exit_code, r.exit_code);
}

// Q = A / B for complex (or real) A and complex B, by Smith's method.
TEST(ComplexDivide, ExactQuotientsInEveryPairing) {
    // (1, 2) / (1, 1) = (1.5, 0.5); (4, 2) / (0, 2) = (1, -2).
    const for_complex8 a8{1, 2}, b8{1, 1}, c8{4, 2}, d8{0, 2};
    const for_complex16 a16{1, 2}, b16{1, 1}, c16{4, 2};
    // By hand, (1 + 2i)(1 - i) / 2 = (3 + i) / 2. The divisor (0, 2) has the larger imaginary
    // part, so Smith's method scales by that part instead of the real one. These quotients are
    // exact in binary, which is what allows a bitwise comparison.
    EXPECT_TRUE(same_complex({1.5f, 0.5f}, unpack(cdivc(a8, b8))));
    EXPECT_TRUE(same_complex({1.0f, -2.0f}, unpack(cdivc(c8, d8))));
    for_complex16 q{};
    EXPECT_EQ(&q, cdivdc(&q, a8, b16));
    EXPECT_TRUE(same_complex({1.5, 0.5}, q));
    // The dividend is COMPLEX*16 and the divisor COMPLEX*8, the reverse of the call before; both
    // store a COMPLEX*16 result.
    dcdivc(&q, c16, d8);
    EXPECT_TRUE(same_complex({1.0, -2.0}, q));
    dcdivdc(&q, a16, b16);
    EXPECT_TRUE(same_complex({1.5, 0.5}, q));
    // Real dividends: 2 / i = -2i; 1 / (0, 2) = (0, -0.5).
    EXPECT_TRUE(same_complex({0.0f, -2.0f}, unpack(rdivc(2.0f, {0, 1}))));
    dpdivc(&q, 1.0, d8);
    EXPECT_TRUE(same_complex({0.0, -0.5}, q));
    dpdivdc(&q, 4.0, {2, 0});
    // The imaginary part must be +0.0. A formula that negates the product, -(4 * 0) / 2, would
    // give -0.0 and fail here.
    EXPECT_TRUE(same_complex({2.0, 0.0}, q));
    // Reciprocals.
    EXPECT_TRUE(same_complex({0.0f, -0.5f}, unpack(creciprocal({0, 2}))));
    dcreciprocal(&q, {2, 0});
    EXPECT_TRUE(same_complex({0.5, 0.0}, q));
    // Scaling keeps huge operands finite: (1e300, 1e300) / (1e300, 1e300) = 1.
    dcdivdc(&q, {1e300, 1e300}, {1e300, 1e300});
    // Multiplying out would need 1e300 * 1e300 = 1e600, which overflows and ends in infinity over
    // infinity. With Smith's ratio 1e300 / 1e300 = 1 the divisor becomes 2e300, and 2e300 / 2e300
    // = 1.
    EXPECT_TRUE(same_complex({1.0, 0.0}, q));
    // The checked routine through the register stack: dividend first.
    for_complex_ext e = fi_complex(_FIcdiv, 1.0L, 2.0L, 1.0L, 1.0L);
    EXPECT_EQ(1.5L, e.re);
    EXPECT_EQ(0.5L, e.im);
}

// The quotients are the ones worked out above, and they are not symmetric: swapping the operands
// of (1, 2) / (1, 1) would give (0.6, -0.2), so a mistaken argument order shows up.
TEST(ComplexDivide, FormsEndingIn1WriteAndReturnTheResult) {
    const for_complex8 a8{1, 2}, b8{1, 1};
    const for_complex16 a16{1, 2}, b16{1, 1};
    for_complex8 r8{};
    for_complex16 r16{};
    EXPECT_EQ(&r8, cdivc1(&r8, a8, b8));
    EXPECT_TRUE(same_complex({1.5f, 0.5f}, r8));
    EXPECT_EQ(&r8, rdivc1(&r8, 2.0f, {0, 1}));
    EXPECT_TRUE(same_complex({0.0f, -2.0f}, r8));
    EXPECT_EQ(&r16, cdivdc1(&r16, a8, b16));
    EXPECT_TRUE(same_complex({1.5, 0.5}, r16));
    EXPECT_EQ(&r16, dcdivc1(&r16, a16, b8));
    EXPECT_TRUE(same_complex({1.5, 0.5}, r16));
    EXPECT_EQ(&r16, dcdivdc1(&r16, a16, b16));
    EXPECT_TRUE(same_complex({1.5, 0.5}, r16));
    EXPECT_EQ(&r16, dpdivc1(&r16, 1.0, {0, 2}));
    EXPECT_TRUE(same_complex({0.0, -0.5}, r16));
    EXPECT_EQ(&r16, dpdivdc1(&r16, 4.0, {2, 0}));
    EXPECT_TRUE(same_complex({2.0, 0.0}, r16));
}

TEST(ComplexDivide, ZeroDivisorAndNaNOperands) {
    // (1, 0) / (0, 0) divides by zero in floating point, with no message.
    const for_complex8 q = unpack(cdivc({1, 0}, {0, 0}));
    // Smith's ratio is 0 / 0 here, and the NaN spreads to both parts. The test asks only for NaN
    // because its sign and payload bits are not fixed.
    EXPECT_TRUE(std::isnan(q.re));
    EXPECT_TRUE(std::isnan(q.im));
    // The checked routine rejects NaN parts (its name field is blank).
    for (int part = 0; part < 4; ++part) {
        // Each pass puts NaN in one position and leaves the others ordinary numbers: parts 0 and 1
        // belong to the dividend, 2 and 3 to the divisor.
        test::child_result r = run_quiet([&] {
            long double p[4] = {1, 2, 3, 4};
            p[part] = NAN;
            (void)fi_complex(_FIcdiv, p[0], p[1], p[2], p[3]);
        });
        EXPECT_EQ(test::domain_report("      "), r.err) << part;
        EXPECT_EQ(test::math_error_exit_code, r.exit_code) << part;
    }
}

// Square roots: each branch of the sign rule, computed exactly where the result is exact.
TEST(ComplexFunctions, SquareRootBranches) {
    struct sqrt_case {
        double x, y, re, im;
    };
    // For (3, 4), |z| = 5, so re = sqrt((5 + 3) / 2) = 2 and im = 4 / (2 * 2) = 1. With a negative
    // x the roles change: im takes the square root and the sign of y, and re = y / (2 * im). For
    // (-4, -0.0) that sign counts as positive, so im = 2 and re = -0.0 / 4 = -0.0.
    const sqrt_case cases[] = {
        {3, 4, 2, 1},   {-3, 4, 1, 2},  {-3, -4, 1, -2}, {3, -4, 2, -1},
        {4, 0, 2, 0},   {-4, 0, 0, 2},  {-4, -0.0, -0.0, 2},  // -0.0 counts as not negative
        {0, 0, 0, 0},   {0.25, 0, 0.5, 0},
        {1e308, 1e308, 1.0986841134678100e154, 4.5508986056222734e153},
    };
    for (const sqrt_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "SQRT((" << c.x << ", " << c.y << "))");
        const for_complex16 z{c.x, c.y};
        for_complex16 r{};
        sqrt_dc(&r, &z);
        if (std::fabs(c.x) < 1e300) {
            EXPECT_TRUE(same_complex({c.re, c.im}, r));
        } else {
            // In the large case |z| + x is about 2.41e308, above the largest double of about
            // 1.80e308, so the sum has to be scaled. The result is inexact, and one ulp near 1e154
            // is about 1e138, hence a check on ratios and not on differences.
            EXPECT_NEAR(1.0, r.re / c.re, 1e-15);
            EXPECT_NEAR(1.0, r.im / c.im, 1e-15);
        }
    }
}

// Each complex function in every family gives one value: the plain COMPLEX*16 one rounded to
// the kind, within a few ulps of the standard library's.
TEST(ComplexFunctions, EveryFamilyGivesTheSameValue) {
    // Rows are filled by position. Several members have identical types, such as fx8 and fxi8, so
    // two entries swapped in a row would still compile. FOR_FORTRAN_CALL is part of the pointer
    // types, and the routines used as checked and unchecked must share the signature of _FIcsin.
    struct complex_entries {
        const char* name;
        std::complex<double> (*reference)(std::complex<double>);
        for_complex16* (*plain16)(for_complex16*, const for_complex16*);
        for_complex8_pair (*plain8)(const for_complex8*);
        for_complex8* (*ending_in_1)(for_complex8*, const for_complex8*);
        for_complex16* (*ending_in_1_16)(for_complex16*, const for_complex16*);
        void (*c77)(for_complex8*, const for_complex8*);
        void(FOR_FORTRAN_CALL* fx8)(for_complex8*, const for_complex8*);
        void(FOR_FORTRAN_CALL* fx16)(for_complex16*, const for_complex16*);
        void(FOR_FORTRAN_CALL* fxi8)(for_complex8*, const for_complex8*);
        void(FOR_FORTRAN_CALL* fxi16)(for_complex16*, const for_complex16*);
        decltype(&_FIcsin) checked;
        decltype(&_FIcsin) unchecked;
    };
    const complex_entries functions[] = {
        {"sqrt", [](std::complex<double> z) { return std::sqrt(z); }, sqrt_dc, sqrt_c, sqrt_c1,
         sqrt_dc1, sqrt_c77, _FXCSQRT, _FXCDSQRT, _FXICSQRT, _FXICDSQRT, _FIcsqrt, _FIIcsqrt},
        {"exp", [](std::complex<double> z) { return std::exp(z); }, exp_dc, exp_c, exp_c1,
         exp_dc1, exp_c77, _FXCEXP, _FXCDEXP, _FXICEXP, _FXICDEXP, _FIcexp, _FIIcexp},
        {"log", [](std::complex<double> z) { return std::log(z); }, log_dc, log_c, log_c1,
         log_dc1, log_c77, _FXCLOG, _FXCDLOG, _FXICLOG, _FXICDLOG, _FIclog, _FIIclog},
        {"sin", [](std::complex<double> z) { return std::sin(z); }, sin_dc, sin_c, sin_c1,
         sin_dc1, sin_c77, _FXCSIN, _FXCDSIN, _FXICSIN, _FXICDSIN, _FIcsin, _FIIcsin},
        {"cos", [](std::complex<double> z) { return std::cos(z); }, cos_dc, cos_c, cos_c1,
         cos_dc1, cos_c77, _FXCCOS, _FXCDCOS, _FXICCOS, _FXICDCOS, _FIccos, _FIIccos},
    };
    // These floats are exact in binary, so widening them to double gives both kinds the same
    // operand.
    const for_complex8 operands[] = {{0.75f, -1.25f}, {-2.5f, 0.5f}, {1.0f, 0.0f}, {-0.5f, -3.0f}};
    for (const complex_entries& f : functions) {
        for (const for_complex8& z8 : operands) {
            SCOPED_TRACE(testing::Message() << f.name << "((" << z8.re << ", " << z8.im << "))");
            const for_complex16 z16{z8.re, z8.im};
            for_complex16 r16{};
            EXPECT_EQ(&r16, f.plain16(&r16, &z16));
            const std::complex<double> ref = f.reference({z16.re, z16.im});
            // The tolerance follows the size of the whole result, since one part may be tiny
            // beside the other. For log((1, 0)) the reference is zero, so the tolerance is zero
            // too and the result must match exactly.
            const double scale = std::abs(ref);
            EXPECT_NEAR(ref.real(), r16.re, 8e-16 * scale);
            EXPECT_NEAR(ref.imag(), r16.im, 8e-16 * scale);
            for_complex16 other{};
            f.ending_in_1_16(&other, &z16);
            // From here the other COMPLEX*16 forms are held to r16 bit for bit; only r16 itself is
            // allowed the tolerance against the library.
            EXPECT_TRUE(same_complex(r16, other));
            f.fx16(&other, &z16);
            EXPECT_TRUE(same_complex(r16, other));
            f.fxi16(&other, &z16);
            EXPECT_TRUE(same_complex(r16, other));
            const for_complex_ext e = fi_complex(f.checked, z16.re, z16.im);
            EXPECT_TRUE(same_complex(r16, {static_cast<double>(e.re), static_cast<double>(e.im)}));
            const for_complex_ext u = fi_complex(f.unchecked, z16.re, z16.im);
            EXPECT_TRUE(same_complex(r16, {static_cast<double>(u.re), static_cast<double>(u.im)}));

            // COMPLEX*8: the same computation rounded to single once.
            const for_complex8 expected8 = unpack(f.plain8(&z8));
            // The packed result takes the place of r16 for single precision: it alone is compared
            // with the reference, and the remaining COMPLEX*8 forms must match its bits.
            EXPECT_NEAR(ref.real(), expected8.re, 2e-7 * scale);
            EXPECT_NEAR(ref.imag(), expected8.im, 2e-7 * scale);
            for_complex8 r8{};
            EXPECT_EQ(&r8, f.ending_in_1(&r8, &z8));
            EXPECT_TRUE(same_complex(expected8, r8));
            f.c77(&r8, &z8);
            EXPECT_TRUE(same_complex(expected8, r8));
            f.fx8(&r8, &z8);
            EXPECT_TRUE(same_complex(expected8, r8));
            f.fxi8(&r8, &z8);
            EXPECT_TRUE(same_complex(expected8, r8));
            // A routine that failed to clear its record on return would be caught here, with the
            // function and operand named by the trace.
            EXPECT_EQ(math_routine::none, current_math_routine.id);
        }
    }
}

TEST(ComplexFunctions, SpecialValues) {
    for_complex16 r{};
    // EXP((1, 0)) is e exactly as the platform gives it; LOG((-1, 0)) is (0, pi).
    const for_complex16 one{1.0, 0.0}, minus_one{-1.0, 0.0}, zero{0.0, 0.0};
    exp_dc(&r, &one);
    EXPECT_TRUE(same_complex({std::exp(1.0), 0.0}, r));
    log_dc(&r, &minus_one);
    // The +0.0 imaginary part selects +pi; with -0.0 the angle would be -pi.
    EXPECT_TRUE(same_complex({0.0, std::atan2(0.0, -1.0)}, r));
    log_dc(&r, &zero);
    // The logarithm of the modulus 0 is -infinity, and the angle atan2(0, 0) is 0.
    EXPECT_TRUE(same_complex({-inf8, 0.0}, r));
    // COS((0, 0)) = (1, -0): the imaginary part is -(sin 0 * sinh 0).
    cos_dc(&r, &zero);
    EXPECT_TRUE(same_complex({1.0, -0.0}, r));
    sin_dc(&r, &zero);
    // Sine has no negated product: sin 0 * cosh 0 and cos 0 * sinh 0 are both +0.0, unlike the
    // cosine above.
    EXPECT_TRUE(same_complex({0.0, 0.0}, r));
}

}  // namespace
}  // namespace vornmd
