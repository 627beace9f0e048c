// The floating-point mode word and the control words it loads, the x87 control and status
// word routines, the trap counters and their report at exit, and the divider check.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/child.hpp"
#include "vornmd/vornmd.h"
#include "zizidi/diag/fp_control.hpp"
#include "zizidi/platform/platform.hpp"

namespace vornmd {
namespace {

using test::child_result;
using test::quiet_diagnostics;
using test::run_child;
using test::unset_env;

test::child_options plain() { return quiet_diagnostics({{"FOR_IGNORE_EXCEPTIONS", unset_env}}); }

// MXCSR's masks and rounding, and its denormal controls.
constexpr uint32_t mxcsr_masks_shift = 7, mxcsr_rounding_shift = 13;
constexpr uint32_t mxcsr_daz = 0x40u, mxcsr_ftz = 0x8000u;
uint16_t sse_masks() { return static_cast<uint16_t>((plat::mxcsr() >> mxcsr_masks_shift) & 0x3Fu); }

uint16_t control_word() {
    uint16_t cw = 0;
    SCWRQQ(&cw);
    return cw;
}

// CALL FOR_SET_FPE(mode): the traps asked for are unmasked in the x87 unit and the SSE unit
// alike; the denormal mask stays set; the fix-up without counting flushes SSE denormals.
TEST(FpMode, ControlWordsFollowTheModeWord) {
    struct mode_case {
        uint32_t mode;
        uint16_t masks;  // the six x87 exception masks expected
        bool flush;
    };
    const mode_case cases[] = {
        {0, 0x3F, false},
        {FOR_FPE_TRAP_DIVIDE_BY_ZERO, 0x3B, false},
        {FOR_FPE_TRAP_UNDERFLOW | FOR_FPE_TRAP_OVERFLOW | FOR_FPE_TRAP_INVALID, 0x26, false},
        {FOR_FPE_TRAP_INEXACT, 0x1F, false},
        {FOR_FPE_FIX_UP_UNDERFLOW, 0x3F, true},
        {FOR_FPE_FIX_UP_UNDERFLOW | FOR_FPE_COUNT_UNDERFLOW, 0x3F, false},
        // Report bits alone change no mask.
        {FOR_FPE_REPORT_OVERFLOW | FOR_FPE_REPORT_INVALID | FOR_FPE_REPORT_INEXACT, 0x3F, false},
    };
    for (const mode_case& c : cases) {
        child_result r = run_child([&] {
            const uint32_t previous = for_set_fpe_(&c.mode);
            std::printf("%u %x %u %x", previous, control_word() & 0x3Fu, for_get_fpe_() == c.mode,
                        sse_masks());
            const uint32_t sse = plat::mxcsr();
            std::printf(" %d\n", (sse & mxcsr_daz) && (sse & mxcsr_ftz));
            // Nothing may trap on the way out.
            uint32_t none = 0;
            for_set_fpe_(&none);
        }, plain());
        char expected[64];
        std::snprintf(expected, sizeof expected, "0 %x 1 %x %d\n", c.masks, c.masks, c.flush);
        EXPECT_EQ(expected, r.out) << std::hex << c.mode;
        EXPECT_EQ("", r.err);
    }
}

// for_enable_underflow adds trap, count and fix-up, and leaves the control word alone.
TEST(FpMode, EnableUnderflowSetsItsBitsWithoutReloading) {
    child_result r = run_child([] {
        const uint32_t mode = FOR_FPE_TRAP_DIVIDE_BY_ZERO;
        for_set_fpe_(&mode);
        const uint16_t before = control_word();
        for_enable_underflow();
        std::printf("%x %d\n", for_get_fpe_(), control_word() == before);
        uint32_t none = 0;
        std::printf("%x\n", for_set_fpe_(&none));
    }, plain());
    EXPECT_EQ("10205 1\n10205\n", r.out);
}

// LCWRQQ then SCWRQQ gives every field back as loaded: each exception mask, the precision
// and rounding controls and the infinity bit; the SSE unit takes the masks and rounding.
TEST(X87Words, ControlWordRoundTripsEveryField) {
    child_result r = run_child([] {
        CLEARSTATUSFPQQ();
        const uint16_t initial = control_word();
        std::string failures;
        auto check = [&](uint16_t cw) {
            LCWRQQ(&cw);
            const uint16_t back = control_word();
            const uint32_t sse = plat::mxcsr();
            const bool sse_follows = ((sse >> mxcsr_masks_shift) & 0x3Fu) == (cw & 0x3Fu) &&
                                     ((sse >> mxcsr_rounding_shift) & 3u) == ((cw >> 10) & 3u);
            if (back != cw || (sse != 0 && !sse_follows)) {
                char line[80];
                std::snprintf(line, sizeof line, "%04x gave %04x, mxcsr %08x\n", cw, back, sse);
                failures += line;
            }
        };
        for (uint16_t bit = 0; bit < 6; ++bit) check(static_cast<uint16_t>(0x037F & ~(1u << bit)));
        for (uint16_t precision : {0, 2, 3}) check(static_cast<uint16_t>(0x007F | (precision << 8)));
        for (uint16_t rounding = 0; rounding < 4; ++rounding)
            check(static_cast<uint16_t>(0x037F | (rounding << 10)));
        check(0x137F);  // infinity control
        LCWRQQ(&initial);
        std::printf("%s%d\n", failures.c_str(), control_word() == initial);
    }, plain());
    EXPECT_EQ("1\n", r.out);
}

volatile double one = 1.0, zero = 0.0, quotient = 0.0;

// A masked divide by zero leaves its flag in the status word (the SSE unit's flags count as
// the x87 unit's); CLEARSTATUSFPQQ clears it.
TEST(X87Words, StatusWordShowsMaskedExceptionsUntilCleared) {
    child_result r = run_child([] {
        CLEARSTATUSFPQQ();
        uint16_t before = 0, after = 0, cleared = 0;
        SSWRQQ(&before);
        quotient = one / zero;
        SSWRQQ(&after);
        CLEARSTATUSFPQQ();
        SSWRQQ(&cleared);
        std::printf("%x %x %x\n", before & 0x3Fu, after & 0x3Fu, cleared & 0x3Fu);
    }, plain());
    EXPECT_EQ("0 4 0\n", r.out);
}

// Masked exceptions count nothing; for_get_fpe_counts_ stores only the counters asked for.
TEST(TrapCounts, MaskedExceptionsCountNothingAndOnlyNCountersAreStored) {
    child_result r = run_child([] {
        volatile double big = 1e308, tiny = 1e-300, sink = 0.0;
        sink = one / zero;
        sink = big * big;
        sink = zero / zero;
        sink = tiny * tiny;
        sink = one / 3.0;
        (void)sink;
        uint32_t counts[6] = {9, 9, 9, 9, 9, 9};
        for_get_fpe_counts_(5, counts);
        uint32_t two[3] = {9, 9, 9};
        for_get_fpe_counts_(2, two);
        std::printf("%u %u %u %u %u %u / %u %u %u\n", counts[0], counts[1], counts[2], counts[3],
                    counts[4], counts[5], two[0], two[1], two[2]);
    }, plain());
    EXPECT_EQ("0 0 0 0 0 9 / 0 0 9\n", r.out);
}

// The exit handler reports an enabled counter that is not zero and nothing else. With
// underflows trapped but not counted the first ends the program, and no count is shown.
TEST(TrapCounts, ExitReportShowsEnabledCountsOnly) {
    SKIP_UNDER_THREAD_CHECKER();
    child_result counted = run_child([] {
        const uint32_t mode = FOR_FPE_TRAP_UNDERFLOW | FOR_FPE_FIX_UP_UNDERFLOW |
                              FOR_FPE_COUNT_UNDERFLOW | FOR_FPE_REPORT_OVERFLOW;
        for_set_fpe_(&mode);
        volatile double tiny = 1e-300, sink = 0.0;
        for (int i = 0; i < 3; ++i) sink = tiny * tiny;
        std::printf("%g\n", sink);
        uint32_t counts[5] = {};
        for_get_fpe_counts_(5, counts);
        std::printf("%u %u\n", counts[0], counts[1]);
        for_rtl_finish_();
    }, plain());
    EXPECT_EQ("0\n3 0\n", counted.out);
    EXPECT_EQ("zizidi: error (74): floating underflow\r\n"
              "zizidi: error (74): floating underflow\r\n"
              "zizidi: info (300): 3 floating underflow traps\r\n",
              counted.err);
    EXPECT_EQ(0, counted.exit_code);

    child_result uncounted = run_child([] {
        const uint32_t mode = FOR_FPE_TRAP_UNDERFLOW;
        for_set_fpe_(&mode);
        volatile double tiny = 1e-300, sink = tiny * tiny;
        std::printf("returned %g\n", sink);
    }, plain());
    EXPECT_EQ("zizidi: error (74): floating underflow\r\n", uncounted.err);
    EXPECT_EQ("", uncounted.out);
}

// The divider check: silent on this processor; a divider that leaves a remainder ends the
// program with error 201 unless FOR_RUN_FLAWED_PENTIUM says go on.
TEST(FlawedDivider, CheckEndsTheProgramOnlyForAFlawedDivider) {
    child_result sound = run_child([] {
        for_check_flawed_pentium();
        std::printf("returned\n");
    }, plain());
    EXPECT_EQ("returned\n", sound.out);
    EXPECT_EQ("", sound.err);

    // 1 - (1 / 49) * 49 is not 0 in double precision: the check's arithmetic sees a flaw.
    ASSERT_TRUE(divider_is_flawed(1.0, 49.0));
    child_result flawed = run_child([] {
        check_divider(1.0, 49.0);
        std::printf("returned\n");
    }, plain());
    EXPECT_EQ("zizidi: severe (201): Pentium fdiv flaw detected, please update the processor\r\n",
              flawed.err);
    EXPECT_EQ("", flawed.out);
    EXPECT_EQ(201, flawed.exit_code);

    child_result allowed = run_child([] {
        check_divider(1.0, 49.0);
        std::printf("returned\n");
    }, quiet_diagnostics({{"FOR_RUN_FLAWED_PENTIUM", "yes"}}));
    EXPECT_EQ("returned\n", allowed.out);
    EXPECT_EQ("", allowed.err);
}

}  // namespace
}  // namespace vornmd
