// Where a diagnostic goes: the log file, the display switch, and standard error reopened
// once on the file FORT0 names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/child.hpp"
#include "support/tempdir.hpp"
#include "zizidi/diag/for_diags.hpp"
#include "zizidi/platform/platform.hpp"

namespace vornmd {
namespace {

using test::child_result;
using test::quiet_diagnostics;
using test::run_child;

constexpr char line_63[] = "zizidi: error (63): output conversion error, unit 6, file out\r\n";
constexpr char line_24[] = "zizidi: severe (24): end-of-file during read, unit 5, file in\r\n";

TEST(Display, LogFileIsAppendedAndTheDisplaySwitchSilencesOnlyTheScreen) {
    test::TempDir dir;
    std::string log = dir.path("diag.log");
    ASSERT_TRUE(test::write_file(log, "earlier\n"));

    child_result off = run_child([] {
        for__signal(cond::output_conversion, 2, 6, "out");
        for__signal(cond::end_of_file, 2, 5, "in");
    }, quiet_diagnostics({{"FOR_DIAGNOSTIC_LOG_FILE", log},
                          {"FOR_DISABLE_DIAGNOSTIC_DISPLAY", "yes"}}));
    EXPECT_EQ("", off.err);
    EXPECT_EQ(24, off.exit_code);
    EXPECT_EQ(std::string("earlier\n") + line_63 + line_24, test::read_file(log));

    // With the display on, both receive the line.
    child_result on = run_child([] { for__signal(cond::output_conversion, 2, 6, "out"); },
                                quiet_diagnostics({{"FOR_DIAGNOSTIC_LOG_FILE", log},
                                                   {"FOR_DISABLE_DIAGNOSTIC_DISPLAY", "0"}}));
    EXPECT_EQ(line_63, on.err);
    EXPECT_EQ(std::string("earlier\n") + line_63 + line_24 + line_63, test::read_file(log));
}

TEST(Display, LogFileThatCannotBeOpenedIsSkipped) {
    test::TempDir dir;
    child_result r = run_child([] { for__signal(cond::output_conversion, 2, 6, "out"); },
                               quiet_diagnostics({{"FOR_DIAGNOSTIC_LOG_FILE",
                                                   dir.path("no/such/dir.log")}}));
    EXPECT_EQ(line_63, r.err);
    EXPECT_EQ(0, r.exit_code);
}

TEST(Display, Fort0RedirectsStandardErrorOnceInAppendMode) {
    test::TempDir dir;
    std::string first = dir.path("first.err"), second = dir.path("second.err");
    ASSERT_TRUE(test::write_file(first, "kept\n"));

    child_result r = run_child([&] {
        for__signal(cond::output_conversion, 2, 6, "out");
        // A later change of FORT0 has no effect: the decision was taken at the first message.
        setenv("FORT0", second.c_str(), 1);
        for__system_message("zizidi", 5);
        for__signal(cond::end_of_file, 2, 5, "in");
    }, quiet_diagnostics({{"FORT0", first}}));
    EXPECT_EQ("", r.err);
    EXPECT_EQ(24, r.exit_code);
    // The system's own text for code 5 ("Access is denied." on Windows; Wine words it
    // differently): what matters here is the file the line goes to.
    char access_denied[256];
    ASSERT_TRUE(plat::system_error_text(5, access_denied, sizeof access_denied));
    EXPECT_EQ(std::string("kept\n") + line_63 + "zizidi: " + access_denied + line_24,
              test::read_file(first));
    EXPECT_FALSE(test::file_exists(second));
}

TEST(Display, Fort0DecisionIsTakenEvenWhenUnset) {
    test::TempDir dir;
    std::string late = dir.path("late.err");
    child_result r = run_child([&] {
        for__signal(cond::output_conversion, 2, 6, "out");
        setenv("FORT0", late.c_str(), 1);
        for__signal(cond::output_conversion, 2, 6, "out");
    }, quiet_diagnostics());
    EXPECT_EQ(std::string(line_63) + line_63, r.err);
    EXPECT_FALSE(test::file_exists(late));
}

}  // namespace
}  // namespace vornmd
