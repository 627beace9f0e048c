// EXPONENT, FRACTION, SPACING, RRSPACING, SCALE, SET_EXPONENT and NEAREST in both kinds,
// with zeros, subnormals, the extremes, infinities and NaNs; FP_CLASS and ISNAN in three.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "intrinsics/severe_ending.hpp"
#include "vornmd/vornmd.h"

namespace vornmd {
namespace {

float f(uint32_t bits) { return std::bit_cast<float>(bits); }
double d(uint64_t bits) { return std::bit_cast<double>(bits); }
// The marker is itself a NaN pattern (exponent bits all ones, fraction nonzero), so the bits of a
// number or an infinity can't match it by accident.
constexpr uint32_t nan_r = 0xFFFFFFFFu;  // expected: any NaN
constexpr uint64_t nan_d = ~uint64_t{0};

// A result's bits, with every NaN shown as the marker above.
uint32_t bits_of(float x) { return std::isnan(x) ? nan_r : std::bit_cast<uint32_t>(x); }
uint64_t bits_of(double x) { return std::isnan(x) ? nan_d : std::bit_cast<uint64_t>(x); }

// EXPONENT of an infinity or a NaN is expected to be this largest INTEGER*4, while FRACTION,
// SPACING and RRSPACING of the same argument are NaN.
constexpr int32_t huge_int = 2147483647;

// The columns follow x = fraction * 2^exponent with |fraction| in [0.5, 1). Spacing is 2^(exponent
// - 24), held at TINY or above, and rrspacing is |fraction| * 2^24. For -3.0 that gives -0.75 and
// 2, then 2^-22 and 12582912, with the sign dropped from the last two.
TEST(ModelNumbers, Real4) {
    // Only exponent is a plain number; the other columns are REAL*4 bit patterns.
    struct model_case {
        uint32_t x;
        int32_t exponent;
        uint32_t fraction, spacing, rrspacing;
    };
    // Where spacing is held at TINY, rrspacing still comes from the fraction and not from |x| /
    // spacing: 2^-104 expects 2^23, though dividing it by TINY would give 2^22.
    const model_case cases[] = {
        {0x3F800000, 1, 0x3F000000, 0x34000000, 0x4B000000},    // 1.0
        {0x3F400000, 0, 0x3F400000, 0x33800000, 0x4B400000},    // 0.75
        {0x41000000, 4, 0x3F000000, 0x35800000, 0x4B000000},    // 8.0
        {0xC0400000, 2, 0xBF400000, 0x34800000, 0x4B400000},    // -3.0
        {0x00000000, 0, 0x00000000, 0x00800000, 0x00000000},    // 0.0: SPACING is TINY
        {0x80000000, 0, 0x80000000, 0x00800000, 0x00000000},    // -0.0
        {0x0D800000, -99, 0x3F000000, 0x02000000, 0x4B000000},  // 2^-100
        {0x0C000000, -102, 0x3F000000, 0x00800000, 0x4B000000}, // 2^-103: spacing exactly TINY
        {0x0B800000, -103, 0x3F000000, 0x00800000, 0x4B000000}, // 2^-104: never below TINY
        {0x00800000, -125, 0x3F000000, 0x00800000, 0x4B000000}, // TINY
        {0x00000003, -147, 0x3F400000, 0x00800000, 0x4B400000}, // subnormal 3 * 2^-149
        {0x7F7FFFFF, 128, 0x3F7FFFFF, 0x73800000, 0x4B7FFFFF},  // HUGE
        {0x7F800000, huge_int, nan_r, nan_r, nan_r},            // +Infinity
        {0xFF800000, huge_int, nan_r, nan_r, nan_r},            // -Infinity
        {0x7FC00000, huge_int, nan_r, nan_r, nan_r},            // NaN
    };
    for (const model_case& c : cases) {
        const float x = f(c.x);
        EXPECT_EQ(c.exponent, exponent_r(&x)) << std::hex << c.x;
        EXPECT_EQ(c.fraction, bits_of(fraction_r(&x))) << std::hex << c.x;
        EXPECT_EQ(c.spacing, bits_of(spacing_r(&x))) << std::hex << c.x;
        EXPECT_EQ(c.rrspacing, bits_of(rrspacing_r(&x))) << std::hex << c.x;
    }
}

// The same relations with 53 digits: spacing is 2^(exponent - 53), at least 2^-1022, and rrspacing
// is |fraction| * 2^53. The subnormal 3 * 2^-1074 is normalized first, to 0.75 * 2^-1072, hence
// exponent -1072.
TEST(ModelNumbers, Real8) {
    struct model_case {
        uint64_t x;
        int32_t exponent;
        uint64_t fraction, spacing, rrspacing;
    };
    const model_case cases[] = {
        {0x3FF0000000000000, 1, 0x3FE0000000000000, 0x3CB0000000000000, 0x4330000000000000},     // 1.0
        {0xC008000000000000, 2, 0xBFE8000000000000, 0x3CC0000000000000, 0x4338000000000000},     // -3.0
        {0x0000000000000000, 0, 0x0000000000000000, 0x0010000000000000, 0x0000000000000000},     // 0.0
        {0x0010000000000000, -1021, 0x3FE0000000000000, 0x0010000000000000, 0x4330000000000000}, // TINY
        {0x0000000000000003, -1072, 0x3FE8000000000000, 0x0010000000000000, 0x4338000000000000}, // subnormal
        {0x7FEFFFFFFFFFFFFF, 1024, 0x3FEFFFFFFFFFFFFF, 0x7CA0000000000000, 0x433FFFFFFFFFFFFF},  // HUGE
        {0xFFF0000000000000, huge_int, nan_d, nan_d, nan_d},                                     // -Infinity
        {0x7FF8000000000000, huge_int, nan_d, nan_d, nan_d},                                     // NaN
    };
    for (const model_case& c : cases) {
        const double x = d(c.x);
        EXPECT_EQ(c.exponent, exponent_d(&x)) << std::hex << c.x;
        EXPECT_EQ(c.fraction, bits_of(fraction_d(&x))) << std::hex << c.x;
        EXPECT_EQ(c.spacing, bits_of(spacing_d(&x))) << std::hex << c.x;
        EXPECT_EQ(c.rrspacing, bits_of(rrspacing_d(&x))) << std::hex << c.x;
    }
}

// SCALE multiplies x by 2^i, while SET_EXPONENT keeps the fraction of x and replaces its exponent
// with i. Both columns use the same x and i, so each row shows the two side by side.
TEST(ScaleAndSetExponent, ResultsRoundOnceAtTheRangesEdges) {
    struct scale_case {
        float x;
        int32_t i;
        uint32_t scale, set_exponent;
    };
    // In the subnormal range a result is rounded to a multiple of 2^-149, ties to even. With x =
    // 1.5 and i = -149, SET_EXPONENT has 0.75 * 2^-149, which is no tie and rounds up to pattern
    // 1. Zeros keep their sign whatever i is.
    const scale_case cases[] = {
        {1.5f, 3, 0x41400000, 0x40C00000},          // 12.0; 0.75 * 2^3 = 6.0
        {-3.0f, 0, 0xC0400000, 0xBF400000},         // -3.0; -0.75
        {1.0f, -149, 0x00000001, 0x00000000},       // 2^-149; 0.5 * 2^-149 ties to even: 0
        {1.0f, -150, 0x00000000, 0x00000000},
        {1.5f, -149, 0x00000002, 0x00000001},       // 1.5 * 2^-149 ties to 2 * 2^-149
        {1.0f, 128, 0x7F800000, 0x7F000000},        // overflow; 0.5 * 2^128 = 2^127
        {0.0f, 100, 0x00000000, 0x00000000},
        {-0.0f, 5, 0x80000000, 0x80000000},
        {f(0x7F800000), -5, 0x7F800000, nan_r},     // Infinity
    };
    for (const scale_case& c : cases) {
        EXPECT_EQ(c.scale, bits_of(scale_r(c.x, c.i))) << c.x << " " << c.i;
        EXPECT_EQ(c.set_exponent, bits_of(setexp_r(c.x, c.i))) << c.x << " " << c.i;
    }
    // 2^-1074 is the smallest REAL*8 subnormal and must survive exactly; 2^1024 is the first power
    // of two past the range and becomes Infinity.
    EXPECT_EQ(0x0000000000000001u, bits_of(scale_d(1.0, -1074)));
    EXPECT_EQ(0x7FF0000000000000u, bits_of(scale_d(1.0, 1024)));
    EXPECT_EQ(3072.0, scale_d(3.0, 10));
    // 3.0 is 0.75 * 2^2, so exponent 1 gives 0.75 * 2 = 1.5. Likewise 5.0 is 0.625 * 2^3, and
    // 0.625 * 2^1030 overflows to Infinity.
    EXPECT_EQ(1.5, setexp_d(3.0, 1));
    EXPECT_EQ(0x7FF0000000000000u, bits_of(setexp_d(5.0, 1030)));
    EXPECT_EQ(nan_d, bits_of(setexp_d(std::numeric_limits<double>::quiet_NaN(), 1)));
}

// Only the sign of s matters: 0.5, 2.0 and 3.0 each move a single step. Zero steps straight to
// TINY and TINY steps back to a zero of its own sign, skipping the subnormals, yet a subnormal
// argument moves to its direct neighbour.
TEST(Nearest, Real4Steps) {
    struct nearest_case {
        uint32_t x;
        double s;
        uint32_t result;
    };
    // Patterns grow with magnitude, so a step up lowers the pattern of a negative number: -1.0
    // goes from 0xBF800000 to 0xBF7FFFFF.
    const nearest_case cases[] = {
        {0x3F800000, 1.0, 0x3F800001},   // 1.0 up: 1.0000001
        {0xBF800000, 1.0, 0xBF7FFFFF},   // -1.0 towards zero: -0.99999994
        {0x3F800000, -1.0, 0x3F7FFFFF},
        {0xBF800000, -1.0, 0xBF800001},
        {0x00000000, -2.0, 0x80800000},  // zero: -TINY, -1.1754944e-38
        {0x00000000, 2.0, 0x00800000},
        {0x80000000, 0.5, 0x00800000},
        {0x00800000, -1.0, 0x00000000},  // TINY towards zero: 0
        {0x80800000, 1.0, 0x80000000},
        {0x00800000, 1.0, 0x00800001},
        {0x80800000, -1.0, 0x80800001},
        {0x00000003, 1.0, 0x00000004},   // subnormals step by their bits
        {0x00000003, -1.0, 0x00000002},
        {0x00000001, -1.0, 0x00000000},
        {0x807FFFFF, -1.0, 0x80800000},
        {0x7F7FFFFF, 1.0, 0x7F800000},   // HUGE outward: Infinity
        {0xFF7FFFFF, -1.0, 0xFF800000},
        {0x7F7FFFFF, -1.0, 0x7F7FFFFE},
        {0x7F800000, -1.0, 0x7F7FFFFF},  // Infinity inward: HUGE
        {0xFF800000, 3.0, 0xFF7FFFFF},
        {0x7F800000, 1.0, nan_r},        // Infinity outward: a NaN pattern
        {0x7FC00000, 1.0, nan_r},
    };
    for (const nearest_case& c : cases)
        EXPECT_EQ(c.result, bits_of(nearest_r(f(c.x), c.s))) << std::hex << c.x << " " << c.s;
}

TEST(Nearest, Real8Steps) {
    struct nearest_case {
        uint64_t x;
        double s;
        uint64_t result;
    };
    const nearest_case cases[] = {
        {0x3FF0000000000000, 1.0, 0x3FF0000000000001},
        {0xBFF0000000000000, 1.0, 0xBFEFFFFFFFFFFFFF},
        {0x3FEFFFFFFFFFFFFF, 1.0, 0x3FF0000000000000},   // the carry crosses into the exponent
        {0x00000000FFFFFFFF, 1.0, 0x0000000100000000},   // and from the low word into the high
        {0x0000000100000000, -1.0, 0x00000000FFFFFFFF},
        {0x0000000000000000, -1.0, 0x8010000000000000},  // zero: -TINY
        {0x0010000000000000, -1.0, 0x0000000000000000},  // TINY towards zero: 0
        {0x8010000000000000, 1.0, 0x8000000000000000},
        {0x7FEFFFFFFFFFFFFF, 1.0, 0x7FF0000000000000},   // HUGE + HUGE
        {0xFFEFFFFFFFFFFFFF, -1.0, 0xFFF0000000000000},
        {0x7FF8000000000000, -1.0, nan_d},
    };
    for (const nearest_case& c : cases)
        EXPECT_EQ(c.result, bits_of(nearest_d(d(c.x), c.s))) << std::hex << c.x << " " << c.s;
}

// Both signed zeros must be refused, since neither gives a direction.
TEST(Nearest, ZeroDirectionEndsTheProgram) {
    for (double s : {0.0, -0.0}) {
        // X = NEAREST(1D0, 0D0)
        test::child_result r = test::run_to_severe_end([s] { nearest_d(1.0, s); });
        EXPECT_EQ("zizidi: severe (737): Argument S to NEAREST is zero\r\n", r.err);
        EXPECT_EQ("", r.out);
        // The expected exit code is the low byte of the message number: 737 - 512 = 225.
        EXPECT_EQ(737 & 0xFF, r.exit_code);
    }
    // The REAL*4 routine must report the same text; its exit code is not compared here.
    test::child_result r = test::run_to_severe_end([] { nearest_r(1.0f, 0.0); });
    EXPECT_EQ("zizidi: severe (737): Argument S to NEAREST is zero\r\n", r.err);
    EXPECT_EQ("", r.out);
}

// A quadruple value's sixteen bytes, least significant first.
struct quad {
    // The high word carries the sign, the 15 exponent bits and the top 48 fraction bits; the low
    // word carries the other 64.
    uint64_t low, high;
};

// A NaN is quiet when its top fraction bit is set and signaling when it is clear.
TEST(FpClass, EveryClassInEachFormat) {
    struct class_case {
        uint32_t single;
        uint64_t double_bits;
        quad quad_bits;
        int32_t code;
    };
    // In the quadruple patterns {1, 0x7FFF000000000000} and {1, 0} only the low word tells a NaN
    // from Infinity and a denormal from zero, so a routine that looked at the high word alone
    // would fail these rows.
    const class_case cases[] = {
        {0x7F800001, 0x7FF0000000000001, {1, 0x7FFF000000000000}, FOR_FP_SIGNALING_NAN},
        {0xFFBFFFFF, 0xFFF7FFFFFFFFFFFF, {0, 0xFFFF7FFFFFFFFFFF}, FOR_FP_SIGNALING_NAN},
        {0x7FC00000, 0x7FF8000000000000, {0, 0x7FFF800000000000}, FOR_FP_QUIET_NAN},
        {0xFFC00001, 0xFFF8000000000001, {5, 0xFFFF800000000000}, FOR_FP_QUIET_NAN},
        {0x7F800000, 0x7FF0000000000000, {0, 0x7FFF000000000000}, FOR_FP_POSITIVE_INFINITY},
        {0xFF800000, 0xFFF0000000000000, {0, 0xFFFF000000000000}, FOR_FP_NEGATIVE_INFINITY},
        {0x3F800000, 0x3FF0000000000000, {0, 0x3FFF000000000000}, FOR_FP_POSITIVE_NORMAL},
        {0xBF800000, 0xBFF0000000000000, {0, 0xBFFF000000000000}, FOR_FP_NEGATIVE_NORMAL},
        {0x00000001, 0x0000000000000001, {1, 0x0000000000000000}, FOR_FP_POSITIVE_DENORMAL},
        {0x80400000, 0x8008000000000000, {0, 0x8000800000000000}, FOR_FP_NEGATIVE_DENORMAL},
        {0x00000000, 0x0000000000000000, {0, 0x0000000000000000}, FOR_FP_POSITIVE_ZERO},
        {0x80000000, 0x8000000000000000, {0, 0x8000000000000000}, FOR_FP_NEGATIVE_ZERO},
    };
    for (const class_case& c : cases) {
        unsigned char q[16];
        std::memcpy(q, &c.quad_bits.low, 8);
        std::memcpy(q + 8, &c.quad_bits.high, 8);
        // This works only while the two NaN codes are the lowest of the class constants. A true
        // result is expected as -1, not 1.
        const int32_t is_nan = c.code <= FOR_FP_QUIET_NAN ? -1 : 0;
        // Read from memory, so a signaling NaN reaches the routine unchanged.
        EXPECT_EQ(c.code, for_fp_class_s_(reinterpret_cast<const float*>(&c.single))) << std::hex << c.single;
        EXPECT_EQ(c.code, for_fp_class_t_(reinterpret_cast<const double*>(&c.double_bits))) << std::hex << c.double_bits;
        EXPECT_EQ(c.code, for_fp_class_x_(q)) << std::hex << c.quad_bits.high;
        EXPECT_EQ(is_nan, for_is_nan_s_(reinterpret_cast<const float*>(&c.single))) << std::hex << c.single;
        EXPECT_EQ(is_nan, for_is_nan_t_(reinterpret_cast<const double*>(&c.double_bits)));
        EXPECT_EQ(is_nan, for_is_nan_x_(q)) << std::hex << c.quad_bits.high;
    }
}

}  // namespace
}  // namespace vornmd
