// The window-library entry points of a console program: each ends the program with the severe
// error 655; GETHWNDQQ answers 0.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/child.hpp"
#include "vornmd/vornmd.h"

namespace vornmd::test {
namespace {

// Runs each routine of a table in a child process, since the call ends the program that makes it,
// then compares the child's exit code and its two output streams with fixed expectations. The one
// lookup that does return is called directly in the test process.
constexpr char window_library_line[] =
    "zizidi: severe (655): Using Casement is illegal in console application\r\n";

TEST(WindowHooks, EachRoutineEndsTheProgramWithError655) {
    // Static storage lets the lambdas below name these variables without capturing them.
    static int32_t unit = 6, request = 0;
    static intptr_t window = 0;
    static int16_t small = 1;
    static char record[16];
    static const char text[] = "text";
    struct hook_case {
        const char* name;
        std::function<void()> call;
    } cases[] = {
        {"FOCUSQQ", [] { FOCUSQQ(&unit); }},
        {"INQFOCUSQQ", [] { INQFOCUSQQ(&unit); }},
        {"GETHANDLEQQ", [] { GETHANDLEQQ(&unit); }},
        {"GETUNITQQ", [] { GETUNITQQ(&window); }},
        {"SETWSIZEQQ", [] { SETWSIZEQQ(&unit, record); }},
        {"GETWSIZEQQ", [] { GETWSIZEQQ(&unit, &request, record); }},
        {"_FQclearscreen", [] { _FQclearscreen(&small); }},
        {"_FQdisplaycursor", [] { _FQdisplaycursor(&small); }},
        {"_FQscrolltextwindow", [] { _FQscrolltextwindow(&small); }},
        {"_fq_outtext", [] { _fq_outtext(text, 4); }},
        {"_fq_gettextposition", [] { _fq_gettextposition(record); }},
        {"_fq_settextposition", [] { _fq_settextposition(&small, &small, record); }},
    };
    for (const hook_case& c : cases) {
        child_result r = run_child(
            [&c] {
                c.call();
                // Reached only if the routine comes back; the text then shows up in r.out and
                // fails the empty-output check.
                std::printf("returned");
            },
            quiet_diagnostics({{"FOR_DISABLE_STACK_TRACE", "true"}}));
        // 0xC000028F: the severe condition's value; a POSIX status keeps its low byte.
        EXPECT_EQ(0x8F, r.exit_code) << c.name;
#ifdef _WIN32
        EXPECT_EQ(0xC000028Fu, r.system_exit_code) << c.name;
#endif
        EXPECT_EQ("", r.out) << c.name;
        // Position 0 means the message must open the error stream; text after it is accepted, and
        // npos fails the comparison when it is absent.
        EXPECT_EQ(0u, r.err.find(window_library_line)) << c.name << ": " << r.err;
    }
}

TEST(WindowHooks, NoUnitHasAWindow) {
    const int32_t unit = 6;
    EXPECT_EQ(0, GETHWNDQQ(&unit));
}

}  // namespace
}  // namespace vornmd::test
