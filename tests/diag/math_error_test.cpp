// The active math routine and the math-error report: what entry saves, how a nested
// routine leaves the report to the outer one, the report's texts and exit code, and one
// record per thread.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <thread>

#include "support/child.hpp"
#include "zizidi/diag/math_error.hpp"

namespace vornmd {
namespace {

using test::child_result;

child_result run_quiet(std::function<void()> body) {
    return test::run_child([&] {
        body();
        std::printf("returned\n");
    }, test::quiet_diagnostics());
}

std::string domain_report(const std::string& text) {
    return "\r\nrun-time error M6201: MATH\r\n- " + text + ": DOMAIN error\r\n";
}

TEST(MathRoutine, EntrySavesKindAndOperandsAndLeaveClearsTheId) {
    const math_routine_record& r = current_math_routine;
    math_enter(math_kind::complex, math_routine::complex_divide, 1.0, -2.0, 3.5, 0.25L);
    EXPECT_EQ(math_routine::complex_divide, r.id);
    EXPECT_EQ(math_kind::complex, r.kind);
    ASSERT_EQ(4, r.operand_count);
    EXPECT_EQ(1.0, r.operands[0]);
    EXPECT_EQ(-2.0, r.operands[1]);
    EXPECT_EQ(3.5, r.operands[2]);
    EXPECT_EQ(0.25, r.operands[3]);
    math_leave();
    EXPECT_EQ(math_routine::none, r.id);
}

TEST(MathRoutine, NestedRoutineLeavesTheReportToTheOuterOne) {
    const math_routine_record& r = current_math_routine;
    // SIN active, then SIGN entered inside it: the id reads negative, SIGN's own operands
    // are not saved, and SIGN's error returns 0.0 without a report.
    math_enter(math_kind::real, math_routine::sin, 0.5);
    math_enter(math_kind::real, math_routine::sign, 1.0, NAN);
    EXPECT_EQ(-math_routine::sin, r.id);
    EXPECT_EQ(1, r.operand_count);
    math_enter(math_kind::real, math_routine::dim, 2.0, 3.0);  // a third one stays nested
    EXPECT_EQ(-math_routine::sin, r.id);
    math_error_value v = math_domain_error(math_routine::sign);
    EXPECT_EQ(0.0, v.re);
    EXPECT_EQ(0.0, v.im);
    EXPECT_EQ(-math_routine::sin, r.id);
    math_leave();

    // The outer routine's own error is reported.
    child_result outer = run_quiet([] {
        math_enter(math_kind::real, math_routine::sign, 1.0, NAN);
        math_enter(math_kind::real, math_routine::dim, 2.0, 3.0);
        math_domain_error(math_routine::sign);
    });
    EXPECT_EQ(domain_report("sign"), outer.err);
    EXPECT_EQ("", outer.out);
    EXPECT_EQ(3, outer.exit_code);
}

TEST(MathErrorReport, NamesTheRoutineOrShowsItsBlankNameField) {
    struct report_case {
        int32_t id;
        const char* text;
    };
    const report_case cases[] = {
        {math_routine::cotan, "COTAN"},  {math_routine::sign, "sign"},
        {math_routine::nint, "nint"},    {math_routine::cabs, "cabs"},
        {math_routine::complex_power, "cpow"},
        {math_routine::complex_divide, "      "},  // no name: six blanks
        {math_routine::power, "      "},
    };
    for (const report_case& c : cases) {
        child_result r = run_quiet([&] {
            math_enter(math_kind::real, c.id, 0.0);
            math_domain_error(c.id);
        });
        EXPECT_EQ(domain_report(c.text), r.err) << c.id;
        EXPECT_EQ("", r.out) << c.id;
        EXPECT_EQ(3, r.exit_code) << c.id;
    }
}

TEST(MathErrorReport, AnotherThreadsRoutineDoesNotHideThisThreadsError) {
    // A routine left active on another thread is that thread's: this thread's COTAN error
    // is its own outermost routine and is reported.
    child_result r = run_quiet([] {
        std::thread other([] { math_enter(math_kind::real, math_routine::sin, 1.0); });
        other.join();
        math_enter(math_kind::real, math_routine::cotan, 0.0);
        math_domain_error(math_routine::cotan);
    });
    EXPECT_EQ(domain_report("COTAN"), r.err);
    EXPECT_EQ(3, r.exit_code);
}

}  // namespace
}  // namespace vornmd
