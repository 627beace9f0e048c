// SIN, LOG and the other functions of the platform's library in every family, COTAN with its
// DOMAIN error, AMOD, and the real powers x ** y with the checks of _FIfexp_.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "fi_call.hpp"
#include "math_support.hpp"
#include "zizidi/diag/math_error.hpp"

namespace vornmd {
namespace {

using test::fi;
using test::run_quiet;
using test::same_bits;

using fi1_entry = decltype(&_FIsin);
typedef double(FOR_FORTRAN_CALL* fx_double)(const double*);
typedef float(FOR_FORTRAN_CALL* fx_float)(const float*);

struct function_entries {
    const char* name;
    double (*library)(double);
    fi1_entry checked;     // _FI
    fi1_entry unchecked;   // _FII, or null
    fx_double fx_d, fxi_d; // _FX, _FXI REAL*8
    fx_float fx_r, fxi_r;  // _FX, _FXI REAL*4
    double (*plain_d)(const double*);
    float (*plain_r)(const float*);
};

double lib_sin(double x) { return std::sin(x); }
double lib_cos(double x) { return std::cos(x); }
double lib_tan(double x) { return std::tan(x); }
double lib_asin(double x) { return std::asin(x); }
double lib_acos(double x) { return std::acos(x); }
double lib_atan(double x) { return std::atan(x); }
double lib_sinh(double x) { return std::sinh(x); }
double lib_cosh(double x) { return std::cosh(x); }
double lib_tanh(double x) { return std::tanh(x); }
double lib_sqrt(double x) { return std::sqrt(x); }
double lib_log(double x) { return std::log(x); }
double lib_log10(double x) { return std::log10(x); }
double lib_exp(double x) { return std::exp(x); }

const function_entries functions[] = {
    {"sin", lib_sin, _FIsin, nullptr, _FXDSIN, _FXIDSIN, _FXSIN, _FXISIN, sin_d, sin_r},
    {"cos", lib_cos, _FIcos, nullptr, _FXDCOS, _FXIDCOS, _FXCOS, _FXICOS, cos_d, cos_r},
    {"tan", lib_tan, _FItan, _FIItan, _FXDTAN, _FXIDTAN, _FXTAN, _FXITAN, tan_d, tan_r},
    {"asin", lib_asin, _FIasin, _FIIasin, _FXDASIN, _FXIDASIN, _FXASIN, _FXIASIN, asin_d, asin_r},
    {"acos", lib_acos, _FIacos, _FIIacos, _FXDACOS, _FXIDACOS, _FXACOS, _FXIACOS, acos_d, acos_r},
    {"atan", lib_atan, _FIatan, _FIIatan, _FXDATAN, _FXIDATAN, _FXATAN, _FXIATAN, atan_d, atan_r},
    {"sinh", lib_sinh, _FIsinh, _FIIsinh, _FXDSINH, _FXIDSINH, _FXSINH, _FXISINH, sinh_d, sinh_r},
    {"cosh", lib_cosh, _FIcosh, _FIIcosh, _FXDCOSH, _FXIDCOSH, _FXCOSH, _FXICOSH, cosh_d, cosh_r},
    {"tanh", lib_tanh, _FItanh, _FIItanh, _FXDTANH, _FXIDTANH, _FXTANH, _FXITANH, tanh_d, tanh_r},
    {"sqrt", lib_sqrt, _FIsqrt, nullptr, _FXDSQRT, _FXIDSQRT, _FXSQRT, _FXISQRT, sqrt_d, sqrt_r},
    {"log", lib_log, _FIlog, _FIIlog, _FXDLOG, _FXIDLOG, _FXALOG, _FXIALOG, log_d, log_r},
    {"log10", lib_log10, _FIalog10, _FIIalog10, _FXDLOG10, _FXIDLOG10, _FXALOG10, _FXIALOG10,
     log10_d, log10_r},
    {"exp", lib_exp, _FIexp, _FIIexp, _FXDEXP, _FXIDEXP, _FXEXP, _FXIEXP, exp_d, exp_r},
};

// Y = SIN(X) and the rest: every entry gives the platform's value, REAL*4 ones rounded to
// single, and no routine stays active after the call.
TEST(ElementaryFunctions, EveryFamilyGivesThePlatformValue) {
    const double operands[] = {0.5, 0.125, 0.9375, -0.75, 3.0, 0.0, -0.0,
                               std::numeric_limits<double>::infinity()};
    for (const function_entries& f : functions) {
        for (double x : operands) {
            const double expected = f.library(x);
            const float x4 = static_cast<float>(x);
            const float expected4 = static_cast<float>(f.library(x4));
            SCOPED_TRACE(std::string(f.name) + "(" + std::to_string(x) + ")");
            EXPECT_TRUE(same_bits(expected, static_cast<double>(fi(f.checked, x))));
            if (f.unchecked) {
                EXPECT_TRUE(same_bits(expected, static_cast<double>(fi(f.unchecked, x))));
            }
            EXPECT_TRUE(same_bits(expected, f.fx_d(&x)));
            EXPECT_TRUE(same_bits(expected, f.fxi_d(&x)));
            EXPECT_TRUE(same_bits(expected, f.plain_d(&x)));
            EXPECT_TRUE(same_bits(expected4, f.fx_r(&x4)));
            EXPECT_TRUE(same_bits(expected4, f.fxi_r(&x4)));
            EXPECT_TRUE(same_bits(expected4, f.plain_r(&x4)));
            EXPECT_EQ(math_routine::none, current_math_routine.id);
        }
    }
}

// ATAN2(Y, X), AMOD(A, P): the first operand is the first argument in every family.
TEST(ElementaryFunctions, TwoOperandFunctionsKeepTheirOperandOrder) {
    const double y = 1.0, x = -2.0;
    const double atan2_expected = std::atan2(y, x);
    EXPECT_EQ(atan2_expected, static_cast<double>(fi(_FIatan2, y, x)));
    EXPECT_EQ(atan2_expected, static_cast<double>(fi(_FIIatan2, y, x)));
    EXPECT_EQ(atan2_expected, _FXDATAN2(&y, &x));
    EXPECT_EQ(atan2_expected, _FXIDATAN2(&y, &x));
    EXPECT_EQ(atan2_expected, atan2_d(&y, &x));
    const float y4 = 1.0f, x4 = -2.0f;
    EXPECT_EQ(static_cast<float>(atan2_expected), _FXATAN2(&y4, &x4));
    EXPECT_EQ(static_cast<float>(atan2_expected), atan2_r(&y4, &x4));

    // AMOD(-5.5, 2.0) = -1.5: the platform's fmod, the sign of the dividend.
    const double a = -5.5, p = 2.0;
    EXPECT_EQ(-1.5, static_cast<double>(fi(_FIamod, a, p)));
    EXPECT_EQ(-1.5, static_cast<double>(fi(_FIIamod, a, p)));
    EXPECT_EQ(-1.5, _FXDMOD(&a, &p));
    EXPECT_EQ(-1.5, _FXIDMOD(&a, &p));
    const float a4 = 7.25f, p4 = -2.0f;
    EXPECT_EQ(1.25f, _FXAMOD(&a4, &p4));
    EXPECT_EQ(1.25f, _FXIAMOD(&a4, &p4));
    // A zero divisor is the platform's own case: NaN, no message.
    const double zero = 0.0;
    EXPECT_TRUE(std::isnan(_FXDMOD(&a, &zero)));
}

// COTAN(X) = 1 / TAN(X) in extended precision; the checked forms reject 0 and NaN.
TEST(Cotan, ValuesAndTheUncheckedFormsAtZero) {
    const double x = 0.5;
    const float x4 = 0.5f;
    const long double expected = 1.0L / std::tan(0.5);
    EXPECT_EQ(expected, fi(_FIcotan, x));
    EXPECT_EQ(static_cast<double>(expected), _FXDCOTAN(&x));
    EXPECT_EQ(static_cast<float>(expected), _FXCOTAN(&x4));
    EXPECT_EQ(static_cast<double>(expected), _FXIDCOTAN(&x));
    // The unchecked forms divide by tan(0): infinities with the sign of the zero.
    const double plus_zero = 0.0, minus_zero = -0.0;
    EXPECT_EQ(std::numeric_limits<double>::infinity(), _FXIDCOTAN(&plus_zero));
    EXPECT_EQ(-std::numeric_limits<long double>::infinity(), fi(_FIIcotan, minus_zero));
}

TEST(Cotan, ZeroOrNaNIsADomainError) {
    // X = COTAN(0.0) through the by-reference form, and the checked routine itself.
    const std::function<void()> bodies[] = {
        [] { const float zero = 0.0f; (void)_FXCOTAN(&zero); },
        [] { const double nan = NAN; (void)_FXDCOTAN(&nan); },
        [] { (void)fi(_FIcotan, -0.0L); },
    };
    for (const auto& body : bodies) {
        test::child_result r = run_quiet(body);
        EXPECT_EQ(test::domain_report("COTAN"), r.err);
        EXPECT_EQ("", r.out);
        EXPECT_EQ(test::math_error_exit_code, r.exit_code);
    }
}

// R = X ** Y for real and integer bases with a real exponent.
TEST(RealPowers, PlatformPowerOfTheWidenedOperands) {
    EXPECT_EQ(static_cast<float>(std::pow(2.0, 0.5)), rpowr(2.0f, 0.5f));
    EXPECT_EQ(1024.0, dpowd(2.0, 10.0));
    EXPECT_EQ(0.5f, ipowr(2, -1.0f));
    EXPECT_EQ(std::pow(3.0, 0.25), ipowd(3, 0.25));
    EXPECT_TRUE(std::isnan(ipowd(-8, 1.0 / 3)));
    EXPECT_EQ(1024.0L, fi(_FIfexp, 2.0L, 10.0L));
    EXPECT_EQ(-8.0L, fi(_FIIfexp, -2.0L, 3.0L));
}

// _FIfexp_: a negative base, or a zero base with an exponent that is not positive, is a
// DOMAIN error; NaN operands go to the power function unchecked.
TEST(RealPowers, StrictRoutineChecksTheBase) {
    struct power_case {
        long double x, y;
    };
    const power_case domain_errors[] = {{-2.0L, 2.0L}, {-0.5L, 0.5L}, {0.0L, 0.0L}, {0.0L, -1.0L}};
    for (const power_case& c : domain_errors) {
        test::child_result r = run_quiet([&] { (void)fi(_FIfexp_, c.x, c.y); });
        EXPECT_EQ(test::domain_report("      "), r.err) << c.x << " ** " << c.y;
        EXPECT_EQ(test::math_error_exit_code, r.exit_code);
    }
    EXPECT_EQ(0.0L, fi(_FIfexp_, 0.0L, 2.0L));
    EXPECT_EQ(9.0L, fi(_FIfexp_, 3.0L, 2.0L));
    EXPECT_EQ(1.0L, fi(_FIfexp_, static_cast<long double>(NAN), 0.0L));
    EXPECT_TRUE(std::isnan(fi(_FIfexp_, -2.0L, static_cast<long double>(NAN))));
    // The unchecked entry does not look at the operands.
    EXPECT_EQ(4.0L, fi(_FIIfexp_, -2.0L, 2.0L));
    EXPECT_EQ(math_routine::none, current_math_routine.id);
}

}  // namespace
}  // namespace vornmd
