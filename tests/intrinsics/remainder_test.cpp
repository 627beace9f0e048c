// MOD and MODULO: signs of the results, the most negative dividend, the zero divisors with
// their severe errors, and the unchecked processor division of the by-reference MOD.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "math_support.hpp"

namespace vornmd {
namespace {

using test::run_quiet;

// R = MOD(P, D) and R = MODULO(P, D) for INTEGER*4, and the same cases in the other kinds
// where they fit.
TEST(Remainder, IntegerModAndModulo) {
    struct remainder_case {
        int32_t p, d, mod, modulo;
    };
    const remainder_case cases[] = {
        {-7, 2, -1, 1},  {7, -2, 1, -1},       {7, 2, 1, 1},   {-7, -2, -1, -1},
        {4, -2, 0, 0},   {-4, 2, 0, 0},        {0, 5, 0, 0},   {INT32_MIN, -1, 0, 0},
        {INT32_MIN, 1, 0, 0}, {INT32_MAX, INT32_MIN, INT32_MAX, -1}, {INT32_MIN, INT32_MAX, -1, INT32_MAX - 1},
    };
    for (const remainder_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p << ", " << c.d);
        EXPECT_EQ(c.mod, mod_i(&c.p, &c.d));
        EXPECT_EQ(c.modulo, modulo_i(&c.p, &c.d));
        EXPECT_EQ(c.mod, _FXMOD4(&c.p, &c.d));
        EXPECT_EQ(c.mod, _FXIMOD4(&c.p, &c.d));
        const int64_t p8 = c.p, d8 = c.d;
        EXPECT_EQ(c.mod, _FXMOD8(&p8, &d8));
        EXPECT_EQ(c.mod, _FXIMOD8(&p8, &d8));
        if (c.p >= INT16_MIN && c.p <= INT16_MAX && c.d >= INT16_MIN && c.d <= INT16_MAX) {
            const int16_t p2 = static_cast<int16_t>(c.p), d2 = static_cast<int16_t>(c.d);
            EXPECT_EQ(c.mod, _FXMOD2(&p2, &d2));
            EXPECT_EQ(c.mod, _FXIMOD2(&p2, &d2));
            EXPECT_EQ(c.modulo, modulo_i2(&p2, &d2));
        }
        if (c.p >= INT8_MIN && c.p <= INT8_MAX && c.d >= INT8_MIN && c.d <= INT8_MAX) {
            const int8_t p1 = static_cast<int8_t>(c.p), d1 = static_cast<int8_t>(c.d);
            EXPECT_EQ(c.modulo, modulo_i1(&p1, &d1));
        }
    }
    // The most negative values of the short kinds.
    const int8_t p1 = -128, d1 = 127, m1 = -1;
    EXPECT_EQ(126, modulo_i1(&p1, &d1));
    EXPECT_EQ(0, modulo_i1(&p1, &m1));
    const int16_t p2 = INT16_MIN, m2 = -1;
    EXPECT_EQ(0, _FXMOD2(&p2, &m2));
    const int64_t p8 = INT64_MIN, m8 = -1;
    EXPECT_EQ(0, _FXMOD8(&p8, &m8));
}

TEST(Remainder, RealModAndModulo) {
    struct real_case {
        double p, d, mod, modulo;
    };
    const real_case cases[] = {
        {5.5, 2.0, 1.5, 1.5},   {-5.5, 2.0, -1.5, 0.5}, {5.5, -2.0, 1.5, -0.5},
        {-5.5, -2.0, -1.5, -1.5}, {6.0, 3.0, 0.0, 0.0},   {0.75, 0.5, 0.25, 0.25},
    };
    for (const real_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p << ", " << c.d);
        EXPECT_EQ(c.mod, mod_d(&c.p, &c.d));
        EXPECT_EQ(c.modulo, modulo_d(&c.p, &c.d));
        const float p4 = static_cast<float>(c.p), d4 = static_cast<float>(c.d);
        EXPECT_EQ(static_cast<float>(c.mod), mod_r(&p4, &d4));
        EXPECT_EQ(static_cast<float>(c.modulo), modulo_r(&p4, &d4));
    }
    // The quotient is truncated in extended precision: MOD(1 - 2^-53, 2^-53) is exactly 0,
    // and an operand without a quotient that fits (infinity) gives NaN.
    const double p = 1.0 - 0x1p-53, d = 0x1p-53, inf = INFINITY, one = 1.0;
    EXPECT_EQ(0.0, mod_d(&p, &d));
    EXPECT_TRUE(std::isnan(mod_d(&inf, &one)));
}

TEST(Remainder, ZeroDivisorIsASevereError) {
    struct zero_case {
        std::function<void()> body;
        for_status condition;
    };
    const zero_case cases[] = {
        {[] { const int32_t p = 7, d = 0; (void)mod_i(&p, &d); }, cond::mod_integer_zero},
        {[] { const float p = 7, d = 0; (void)mod_r(&p, &d); }, cond::mod_real_zero},
        {[] { const float p = 7, d = NAN; (void)mod_r(&p, &d); }, cond::mod_real_zero},
        {[] { const double p = 7, d = -0.0; (void)mod_d(&p, &d); }, cond::mod_double_zero},
        {[] { const double p = 7, d = NAN; (void)mod_d(&p, &d); }, cond::mod_double_zero},
        {[] { const int32_t p = 7, d = 0; (void)modulo_i(&p, &d); }, cond::modulo_zero},
        {[] { const int8_t p = 7, d = 0; (void)modulo_i1(&p, &d); }, cond::modulo_zero},
        {[] { const int16_t p = 7, d = 0; (void)modulo_i2(&p, &d); }, cond::modulo_zero},
        {[] { const float p = 7, d = 0; (void)modulo_r(&p, &d); }, cond::modulo_real_zero},
        {[] { const double p = 7, d = 0; (void)modulo_d(&p, &d); }, cond::modulo_real_zero},
    };
    for (const zero_case& c : cases) {
        test::child_result r = run_quiet(c.body);
        EXPECT_EQ(test::severe_line(c.condition), r.err);
        EXPECT_EQ("", r.out);
        EXPECT_EQ(test::severe_exit_code(c.condition), r.exit_code);
    }
}

// I = MOD(J, 0) through the by-reference form: the processor's integer division faults, the
// exception handler reports it, and the program does not go on past it.
TEST(Remainder, ByReferenceModByZeroFaultsInTheProcessor) {
    SKIP_UNDER_THREAD_CHECKER();
    for (int kind : {2, 4, 8}) {
        test::child_result r = run_quiet([&] {
            const int16_t p2 = 7, d2 = 0;
            const int32_t p4 = 7, d4 = 0;
            const int64_t p8 = 7, d8 = 0;
            if (kind == 2) (void)_FXMOD2(&p2, &d2);
            if (kind == 4) (void)_FXIMOD4(&p4, &d4);
            if (kind == 8) (void)_FXMOD8(&p8, &d8);
        });
        EXPECT_EQ(test::severe_line(cond::exception_integer_divide_by_zero), r.err) << kind;
        EXPECT_EQ("", r.out) << kind;
        EXPECT_EQ(test::severe_exit_code(cond::exception_integer_divide_by_zero), r.exit_code)
            << kind;
    }
}

}  // namespace
}  // namespace vornmd
