// The underflow fix-up: a trapped underflow gives zero and the program goes on, in the SSE
// unit (x86-64) and in the x87 unit (FSTP to memory completes its store and pop, FSCALE's
// result becomes zero, any other instruction leaves no pending exception behind), and with
// an IEEE record from the compiled program's filter.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "support/child.hpp"
#include "vornmd/vornmd.h"
#include "zizidi/platform/platform.hpp"

namespace vornmd {
namespace {

using test::child_result;
using test::quiet_diagnostics;
using test::run_child;
using test::unset_env;

test::child_options plain() { return quiet_diagnostics({{"FOR_IGNORE_EXCEPTIONS", unset_env}}); }

void fix_up_underflows() {
    const uint32_t mode = FOR_FPE_TRAP_UNDERFLOW | FOR_FPE_FIX_UP_UNDERFLOW;
    for_set_fpe_(&mode);
}

// The x87 stack top, which a completed or skipped pop shows.
int stack_top() {
    uint16_t status = 0;
    SSWRQQ(&status);
    return (status >> 11) & 7;
}

volatile double tiny = 1e-300;
volatile float tiny_single = 1e-30f;

// X = TINY * TINY with underflows trapped and fixed up: X is 0 and the program goes on,
// silently.
TEST(UnderflowFixUp, ProductInTheProgramsOwnArithmeticBecomesZero) {
    SKIP_UNDER_THREAD_CHECKER();
    child_result r = run_child([] {
        fix_up_underflows();
        volatile double x = tiny * tiny;
        volatile float y = tiny_single * tiny_single;
        std::printf("%g %g\n", static_cast<double>(x), static_cast<double>(y));
        volatile double z = tiny * 2.0;
        std::printf("%g\n", static_cast<double>(z));
    }, plain());
    EXPECT_EQ("0 0\n2e-300\n", r.out);
    EXPECT_EQ("", r.err);
    EXPECT_EQ(0, r.exit_code);
}

// FSTP of a double and of a single to memory: zero is stored, the register is popped.
TEST(UnderflowFixUp, X87StoreToMemoryStoresZeroAndPops) {
    SKIP_UNDER_THREAD_CHECKER();
    child_result r = run_child([] {
        fix_up_underflows();
        volatile long double extended_tiny = 1e-320L * 1e-300L;
        double stored = 1.0;
        float stored_single = 1.0f;
        const int top = stack_top();
        __asm__ volatile("fldt %1\n\tfstpl %0\n\tfwait" : "=m"(stored) : "m"(extended_tiny));
        const int after_double = stack_top();
        __asm__ volatile("fldt %1\n\tfstps %0\n\tfwait" : "=m"(stored_single) : "m"(extended_tiny));
        std::printf("%g %g %d %d\n", stored, static_cast<double>(stored_single),
                    after_double == top, stack_top() == top);
    }, plain());
    EXPECT_EQ("0 0 1 1\n", r.out);
    EXPECT_EQ("", r.err);
}

// FSCALE far below the extended range: its result is zero, the stack as the program left it.
TEST(UnderflowFixUp, X87ScaleResultBecomesZero) {
    SKIP_UNDER_THREAD_CHECKER();
    child_result r = run_child([] {
        fix_up_underflows();
        const long double base = 1.0L, scale = -20000.0L;
        long double result = 1.0L;
        const int top = stack_top();
        __asm__ volatile("fldt %2\n\tfldt %1\n\tfscale\n\tfstpt %0\n\tfstp %%st(0)\n\tfwait"
                         : "=m"(result)
                         : "m"(base), "m"(scale));
        std::printf("%Lg %d\n", result, stack_top() == top);
    }, plain());
    EXPECT_EQ("0 1\n", r.out);
    EXPECT_EQ("", r.err);
}

// Another x87 instruction (a multiply into a register): its result stays as the processor
// left it, and the pending underflow is gone, so the program goes on instead of meeting it
// again at every instruction.
TEST(UnderflowFixUp, OtherX87InstructionsLeaveNoPendingUnderflow) {
    SKIP_UNDER_THREAD_CHECKER();
    test::child_options options = plain();
    options.timeout_seconds = 10;
    child_result r = run_child([] {
        fix_up_underflows();
        const long double factor = 1e-4000L;
        long double result = 0.0L;
        __asm__ volatile("fldt %1\n\tfldt %1\n\tfmulp\n\tfstpt %0\n\tfwait"
                         : "=m"(result)
                         : "m"(factor));
        uint16_t status = 0;
        SSWRQQ(&status);
        std::printf("continued %x\n", status & 0x90u);
    }, options);
    EXPECT_EQ("continued 0\n", r.out);
    EXPECT_EQ("", r.err);
}

// With an IEEE record (the compiled program's filter) and no instruction to recognize, the
// record's result is made zero, the underflow counted and execution goes on.
TEST(UnderflowFixUp, IeeeRecordResultIsZeroed) {
    child_result r = run_child([] {
        const uint32_t mode = FOR_FPE_TRAP_UNDERFLOW | FOR_FPE_FIX_UP_UNDERFLOW | FOR_FPE_COUNT_UNDERFLOW;
        for_set_fpe_(&mode);
        for_fpieee_record ieee;
        std::memset(&ieee, 0xA5, sizeof ieee);
        plat::exception_record record{};
        record.code = plat::exception_code::float_underflow;
        plat::exception_pointers pointers{&record, nullptr};
        const int decision = for__nt_signal_handler(&ieee, &pointers);
        bool zeroed = true;
        for (uint8_t byte : ieee.result.value) zeroed = zeroed && byte == 0;
        uint32_t count = 0;
        for_get_fpe_counts_(1, &count);
        std::printf("%d %d %d %u\n", decision, zeroed, ieee.result.valid_and_format == 0xA5A5A5A5u,
                    count);
    }, plain());
    EXPECT_EQ("-1 1 1 1\n", r.out);
    EXPECT_EQ("zizidi: error (74): floating underflow\r\n", r.err);
}

}  // namespace
}  // namespace vornmd
