// The x87 register-stack entry of the _FI routines on 32-bit x86: the operands' order, the
// caller's other registers kept, any alignment of the caller's stack, the caller's control
// word in force inside, and the exception flags raised inside kept.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>

#include "fi_call.hpp"
#include "math_support.hpp"

namespace vornmd {
namespace {

#if defined(__i386__)

using test::vornmd_test_x87_call;

constexpr uint16_t all_registers_empty = 0xFFFF;

TEST(X87Entry, CallerRegistersStayBelowTheResult) {
    // Four values the caller keeps (the most _FIcdiv's four operands leave room for).
    const long double guards[4] = {1001, 1002, 1003, 1004};
    const long double in[4] = {1, 2, 1, 1};  // (1 + 2i) / (1 + i)
    long double out[2] = {}, kept[4] = {};
    EXPECT_EQ(all_registers_empty,
              vornmd_test_x87_call(_FIcdiv, in, 4, out, 2, guards, 4, kept, 0));
    EXPECT_EQ(1.5L, out[0]);  // ST(0): the real part
    EXPECT_EQ(0.5L, out[1]);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(guards[3 - i], kept[i]) << i;

    // Six kept values under ATAN2's two operands: y is pushed first.
    const long double six[6] = {11, 12, 13, 14, 15, 16};
    const long double yx[2] = {1.0L, -1.0L};
    long double angle = 0, six_kept[6] = {};
    EXPECT_EQ(all_registers_empty,
              vornmd_test_x87_call(_FIatan2, yx, 2, &angle, 1, six, 6, six_kept, 0));
    EXPECT_TRUE(test::same_bits(std::atan2(1.0, -1.0), static_cast<double>(angle)));
    for (int i = 0; i < 6; ++i) EXPECT_EQ(six[5 - i], six_kept[i]) << i;
}

TEST(X87Entry, AnyStackAlignmentOfTheCaller) {
    const long double in[2] = {3.0L, 4.0L};
    for (int misalign : {0, 4, 8, 12}) {
        long double out[2] = {};
        vornmd_test_x87_call(_FIcsqrt, in, 2, out, 2, nullptr, 0, nullptr, misalign);
        EXPECT_EQ(2.0L, out[0]) << misalign;
        EXPECT_EQ(1.0L, out[1]) << misalign;
        long double magnitude = 0;
        vornmd_test_x87_call(_FIcabs, in, 2, &magnitude, 1, nullptr, 0, nullptr, misalign);
        EXPECT_EQ(5.0L, magnitude) << misalign;
    }
}

TEST(X87Entry, BodyRunsUnderTheCallersControlWordAndItsFlagsSurvive) {
    // DPROD rounds its extended product to double: upward under the caller's rounding mode.
    const long double x = 1.0L + 0x1p-30L;
    ASSERT_EQ(0, std::fesetround(FE_UPWARD));
    const long double up = test::fi(_FIdprod, x, x);
    std::fesetround(FE_TONEAREST);
    EXPECT_EQ(1.0L + 0x1p-29L + 0x1p-52L, up);
    EXPECT_EQ(1.0L + 0x1p-29L, test::fi(_FIdprod, x, x));

    // Rounding that product raises the inexact flag inside (masked); the caller sees it
    // afterwards. An exact product raises none.
    std::feclearexcept(FE_ALL_EXCEPT);
    (void)test::fi(_FIdprod, x, x);
    EXPECT_NE(0, std::fetestexcept(FE_INEXACT));
    std::feclearexcept(FE_ALL_EXCEPT);
    EXPECT_EQ(6.0L, test::fi(_FIdprod, 2.0L, 3.0L));
    EXPECT_EQ(0, std::fetestexcept(FE_INEXACT));
}

#else

TEST(X87Entry, LongDoubleOperandsOnThisTarget) {
    // x86-64 passes the extended operands as long double values: the order is the C order.
    EXPECT_TRUE(test::same_bits(std::atan2(1.0, -1.0), static_cast<double>(_FIatan2(1.0L, -1.0L))));
    const for_complex_ext q = _FIcdiv(1, 2, 1, 1);
    EXPECT_EQ(1.5L, q.re);
    EXPECT_EQ(0.5L, q.im);
}

#endif

}  // namespace
}  // namespace vornmd
