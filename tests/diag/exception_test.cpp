// Exceptions of a running program as the library reports them: each kind the processor
// raises, the software traps, codes outside the table, the filter's decisions for the
// switches and the program's own signal handlers, and the console control events.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "io/connect_support.hpp"
#include "support/child.hpp"
#include "support/tempdir.hpp"
#include "vornmd/vornmd.h"
#include "zizidi/core/for_reentrancy.hpp"
#include "zizidi/diag/fp_control.hpp"
#include "zizidi/diag/math_error.hpp"
#include "zizidi/platform/platform.hpp"

namespace vornmd {
namespace {

using test::child_options;
using test::child_result;
using test::quiet_diagnostics;
using test::run_child;
using test::unset_env;

constexpr char traceback_header[] =
    "Image              PC        Routine            Line        Source             \n";

child_options without_traceback() { return quiet_diagnostics({{"FOR_IGNORE_EXCEPTIONS", unset_env}}); }
child_options with_traceback() {
    return quiet_diagnostics(
        {{"FOR_IGNORE_EXCEPTIONS", unset_env}, {"FOR_DISABLE_STACK_TRACE", unset_env}});
}

// The process ended with the system's 32-bit code (a POSIX status keeps its low 8 bits).
void expect_exit_code(const child_result& r, uint32_t code, const std::string& what) {
#ifdef _WIN32
    EXPECT_EQ(code, r.system_exit_code) << what;
#else
    const int low = static_cast<int>(code & 0xFFu);
    EXPECT_EQ(low != 0 ? low : 255, r.exit_code) << what;
#endif
}

void set_mode(uint32_t mode) { for_set_fpe_(&mode); }
// The x87 unit raises an exception at its next instruction: SCWRQQ waits for it.
void wait_for_x87() {
    uint16_t control = 0;
    SCWRQQ(&control);
}

volatile int int_zero = 0, int_seven = 7, int_result = 0;
volatile double real_zero = 0.0, real_one = 1.0, real_big = 1e308, real_tiny = 1e-300;
volatile double real_result = 0.0;
int* volatile bad_address = reinterpret_cast<int*>(16);

void divide_by_zero() {
    int quotient = int_seven;
    const int divisor = int_zero;
    __asm__ volatile("cltd\n\tidivl %1" : "+a"(quotient) : "r"(divisor) : "edx");
    int_result = quotient;
}

// Recursion without end (the depth never reaches the limit the compiler cannot rule out).
volatile int recursion_limit = -1;
[[gnu::noinline]] int run_into_the_stack_end(int depth) {
    volatile char frame[512];
    frame[0] = static_cast<char>(depth);
    if (depth == recursion_limit) return 0;
    return run_into_the_stack_end(depth + 1) + frame[0];
}

struct fault_case {
    const char* what;
    std::function<void()> body;
    const char* line;
    uint32_t exit_code;
};

// Each exception the processor raises, in a program that has written a record to a buffered
// unit first: the diagnostic line, its traceback, the exit code, and the record in its file.
TEST(Exceptions, EachProcessorExceptionIsReportedWithItsTraceback) {
    SKIP_UNDER_THREAD_CHECKER();
    const fault_case cases[] = {
        // N = 7 / IZERO, the processor's division (no sanitizer check before it)
        {"integer divide by zero", [] { divide_by_zero(); },
         "zizidi: severe (164): Program Exception - integer divide by zero\r\n", 0xC00000A4u},
        // CALL FOR_SET_FPE(trap divide by zero); X = 1D0 / ZERO
        {"floating divide by zero",
         [] {
             set_mode(FOR_FPE_TRAP_DIVIDE_BY_ZERO);
             real_result = real_one / real_zero;
             wait_for_x87();
         },
         "zizidi: error (73): floating divide by zero\r\n", plat::exception_code::float_divide_by_zero},
        {"floating overflow",
         [] {
             set_mode(FOR_FPE_TRAP_OVERFLOW);
             real_result = real_big * real_big;
             wait_for_x87();
         },
         "zizidi: error (72): floating overflow\r\n", plat::exception_code::float_overflow},
        {"floating invalid",
         [] {
             set_mode(FOR_FPE_TRAP_INVALID);
             real_result = real_zero / real_zero;
             wait_for_x87();
         },
         "zizidi: error (65): floating invalid\r\n", plat::exception_code::float_invalid_operation},
        {"floating underflow, no fix-up",
         [] {
             set_mode(FOR_FPE_TRAP_UNDERFLOW);
             real_result = real_tiny * real_tiny;
             wait_for_x87();
         },
         "zizidi: error (74): floating underflow\r\n", plat::exception_code::float_underflow},
        {"access violation", [] { *bad_address = 1; },
         "zizidi: severe (157): Program Exception - access violation\r\n", 0xC000009Du},
        {"illegal instruction", [] { __builtin_trap(); },
         "zizidi: severe (168): Program Exception - illegal instruction\r\n", 0xC00000A8u},
        {"breakpoint", [] { __asm__ volatile("int3"); },
         "zizidi: severe (159): Program Exception - breakpoint\r\n", 0xC000009Fu},
        {"stack overflow", [] { run_into_the_stack_end(0); },
         "zizidi: severe (170): Program Exception - stack overflow\r\n", 0xC00000AAu},
    };
    for (const fault_case& c : cases) {
        test::TempDir dir;
        child_options options = with_traceback();
        options.cwd = dir.path();
        options.env.emplace_back("FORT_BUFFERED", "yes");
        child_result r = run_child([&] {
            test::Keys k;
            test::file_key(k, "kept.txt").end();
            ASSERT_EQ(0, test::open_stmt(11, k));
            // WRITE (11, *) 'before'
            static const char text[] = "before";
            test::Items it;
            it.chars(text, 6).end();
            ASSERT_EQ(0, for_write_seq_lis(it.frame(), 11, 0, it.desc(), it.addr()));
            c.body();
            std::printf("returned\n");
        }, options);
        EXPECT_EQ(0u, r.err.find(c.line)) << c.what << ":\n" << r.err << r.out << r.exit_code;
        EXPECT_EQ(std::strlen(c.line), r.err.find(traceback_header)) << c.what << ":\n" << r.err;
        EXPECT_EQ("", r.out) << c.what;
        expect_exit_code(r, c.exit_code, c.what);
        EXPECT_EQ(" before\r\n", test::read_file(dir.path("kept.txt"))) << c.what;
    }
}

// CALL FOR_RAISE_GENTRAP(code): the trap's condition, severe ones ending with their value,
// the others through the handler block with the trap's exception code.
TEST(Exceptions, SoftwareTrapCodes) {
    SKIP_UNDER_THREAD_CHECKER();
    struct trap_case {
        int32_t code;
        const char* line;
        uint32_t exit_code;
        bool traceback;
    };
    const uint32_t trap = plat::exception_code::software_trap;
    const trap_case cases[] = {
        {-1, "zizidi: severe (70): integer overflow\r\n", 0xC0000046u, true},
        {-2, "zizidi: severe (71): integer divide by zero\r\n", 0xC0000047u, true},
        {-3, "zizidi: error (72): floating overflow\r\n", trap, true},
        {-4, "zizidi: error (73): floating divide by zero\r\n", trap, true},
        {-5, "zizidi: error (74): floating underflow\r\n", trap, true},
        {-6, "zizidi: error (65): floating invalid\r\n", trap, true},
        // Inexact is shown without the continue mark, so without a traceback.
        {-7, "zizidi: error (140): floating inexact\r\n", trap, false},
        {-8, "zizidi: severe (141): decimal overflow\r\n", 0xC000008Du, true},
        {-14, "zizidi: severe (147): stack overflow\r\n", 0xC0000093u, true},
        {-17, "zizidi: severe (150): range error\r\n", 0xC0000096u, true},
        {-18, "zizidi: severe (154): array index out of bounds\r\n", 0xC000009Au, true},
        {-19, "zizidi: severe (155): array index out of bounds for index 1\r\n", 0xC000009Bu, true},
        {-20, "zizidi: severe (155): array index out of bounds for index 2\r\n", 0xC000009Bu, true},
        {-25, "zizidi: severe (155): array index out of bounds for index 7\r\n", 0xC000009Bu, true},
        {-26, "zizidi: severe (156): GENTRAP code = 0xffffffe6 (-26)\r\n", 0xC000009Cu, true},
        {5, "zizidi: severe (156): GENTRAP code = 0x5 (5)\r\n", 0xC000009Cu, true},
    };
    for (const trap_case& c : cases) {
        child_result r = run_child([&] {
            for_raise_gentrap(c.code);
            std::printf("returned\n");
        }, with_traceback());
        const std::string what = "GENTRAP " + std::to_string(c.code);
        EXPECT_EQ(0u, r.err.find(c.line)) << what << ":\n" << r.err;
        if (c.traceback)
            EXPECT_EQ(std::strlen(c.line), r.err.find(traceback_header)) << what;
        else
            EXPECT_EQ(c.line, r.err) << what;
        EXPECT_EQ("", r.out) << what;
        expect_exit_code(r, c.exit_code, what);
    }
}

// An exception whose code the table does not name: 172 with the whole code, in hexadecimal
// and as a signed number.
TEST(Exceptions, CodeOutsideTheTableIsShownWhole) {
    child_result r = run_child([] {
        plat::raise_software_exception(0xE0000001u, 0, 0, nullptr);
        std::printf("returned\n");
    }, without_traceback());
    EXPECT_EQ("zizidi: severe (172): Program Exception - exception code = 0xe0000001 (-536870911)\r\n",
              r.err);
    expect_exit_code(r, 0xC00000ACu, "code outside the table");
}

// The handler called as a compiled program's filter calls it, with records made here.
struct filter_call {
    plat::exception_record record{};
    plat::exception_pointers pointers{&record, nullptr};
    explicit filter_call(uint32_t code) { record.code = code; }
    int operator()(for_fpieee_record* ieee = nullptr) {
        return for__nt_signal_handler(ieee, &pointers);
    }
};

TEST(Exceptions, IgnoreExceptionsPassesEveryExceptionOnSilently) {
    child_result r = run_child([] {
        for (uint32_t code : {plat::exception_code::access_violation,
                              plat::exception_code::float_divide_by_zero, 0xE0000001u})
            std::printf("%d\n", filter_call(code)());
    }, quiet_diagnostics({{"FOR_IGNORE_EXCEPTIONS", "yes"}}));
    EXPECT_EQ("0\n0\n0\n", r.out);
    EXPECT_EQ("", r.err);
    EXPECT_EQ(0, r.exit_code);
}

// A floating-point error of a library math routine that the platform's own routine treats
// (the IEEE record names the active routine's operation) is dismissed: execution goes on.
TEST(Exceptions, PlatformTreatedMathErrorsAreDismissed) {
    child_result r = run_child([] {
        for_fpieee_record ieee{};
        auto with_operation = [&](uint32_t operation) {
            ieee.rounding_precision_operation = operation << 5;
            return &ieee;
        };
        constexpr uint32_t square_root = 5, log = 26;
        math_enter(math_kind::real, math_routine::sqrt, -1.0);
        std::printf("sqrt active, square root: %d\n",
                    filter_call(plat::exception_code::float_invalid_operation)(with_operation(square_root)));
        math_leave();
        math_enter(math_kind::real, math_routine::log, -1.0);
        std::printf("log active, log: %d\n",
                    filter_call(plat::exception_code::float_invalid_operation)(with_operation(log)));
        std::fflush(stdout);
        // Another operation than the active routine's is reported.
        std::printf("log active, square root: %d\n",
                    filter_call(plat::exception_code::float_invalid_operation)(with_operation(square_root)));
    }, without_traceback());
    EXPECT_EQ("sqrt active, square root: -1\nlog active, log: -1\nlog active, square root: 1\n", r.out);
    EXPECT_EQ("zizidi: error (65): floating invalid\r\n", r.err);
}

// FOR__IS_DEBUGGER_PRESENT: the first floating-point exception is shown and passed on to the
// debugger, which is marked; later ones are passed on without a message. A breakpoint goes
// to the handler block at once. The record's words are cleared each time.
TEST(Exceptions, DebuggerGetsTheExceptionAfterItsFirstMessage) {
    child_result r = run_child([] {
        filter_call divide(plat::exception_code::float_divide_by_zero);
        const int first = divide();
        const uint32_t mark = exception_context_record()->debugger_mark;
        const int second = divide();
        const int breakpoint = filter_call(plat::exception_code::breakpoint)();
        exception_context* context = exception_context_record();
        std::printf("%d %u %d %d %d %u\n", first, mark, second, breakpoint,
                    context->exception_pointers == nullptr, context->continue_mark);
    }, quiet_diagnostics({{"FOR_IGNORE_EXCEPTIONS", unset_env}, {"FOR__IS_DEBUGGER_PRESENT", "1"}}));
    EXPECT_EQ("0 1 0 1 1 0\n", r.out);
    EXPECT_EQ("zizidi: error (73): floating divide by zero\r\n", r.err);
}

// A program with its own SIGFPE handler gets the floating-point exception: the filter passes
// it on without a message, and the handler sees the exception's pointers.
TEST(Exceptions, ProgramsOwnSignalHandlerGetsTheException) {
    static plat::exception_record* seen = nullptr;
    child_result r = run_child([] {
        std::signal(SIGFPE, [](int) {
            auto* pointers = static_cast<plat::exception_pointers*>(GETEXCEPTIONPTRSQQ());
            seen = pointers ? pointers->record : nullptr;
        });
        std::printf("outside: %d\n", GETEXCEPTIONPTRSQQ() == nullptr);
        plat::raise_software_exception(plat::exception_code::float_divide_by_zero, 0, 0, nullptr);
        std::printf("handler saw %08x\n", seen ? seen->code : 0u);
    }, without_traceback());
    EXPECT_EQ("outside: 1\nhandler saw c000008e\n", r.out);
    EXPECT_EQ("", r.err);
    EXPECT_EQ(0, r.exit_code);
}

// A noncontinuable exception that the filter continues (an underflow it fixes up) becomes
// the noncontinuable-exception exception (169).
TEST(Exceptions, ContinuedNoncontinuableExceptionIsReported) {
    child_result r = run_child([] {
        set_mode(FOR_FPE_TRAP_UNDERFLOW | FOR_FPE_FIX_UP_UNDERFLOW);
        plat::raise_software_exception(plat::exception_code::float_underflow,
                                       plat::exception_noncontinuable, 0, nullptr);
        std::printf("returned\n");
    }, without_traceback());
    EXPECT_EQ("zizidi: severe (169): Program Exception - noncontinuable exception\r\n", r.err);
    EXPECT_EQ("", r.out);
    expect_exit_code(r, 0xC00000A9u, "noncontinuable");
}

// Control-C, control-BREAK and closing the console end the program with error 200 and the
// event's number as the exit status; other events are left alone.
TEST(ConsoleEvents, EachEventEndsTheProgramWithItsNumber) {
    struct event_case {
        uint32_t event;
        const char* line;
    };
    const event_case cases[] = {
        {plat::console_event::control_c, "zizidi: error (200): program aborting due to control-C event\r\n"},
        {plat::console_event::control_break, "zizidi: error (200): program aborting due to control-BREAK event\r\n"},
        {plat::console_event::close, "zizidi: error (200): program aborting due to window-CLOSE event\r\n"},
    };
    for (const event_case& c : cases) {
        child_result r = run_child([&] {
            handle_console_event(c.event);
            std::printf("returned\n");
        }, without_traceback());
        EXPECT_EQ(c.line, r.err);
        EXPECT_EQ("", r.out);
        EXPECT_EQ(static_cast<int>(c.event), r.exit_code) << c.event;
    }
    child_result logoff = run_child([] { std::printf("%d\n", handle_console_event(5)); },
                                    without_traceback());
    EXPECT_EQ("0\n", logoff.out);
    EXPECT_EQ("", logoff.err);
}

#ifndef _WIN32
// kill -INT, -QUIT and -HUP are the three console events; a program's own SIGINT handler
// takes control-C instead.
TEST(ConsoleEvents, InterruptSignalsArriveAsConsoleEvents) {
    SKIP_UNDER_THREAD_CHECKER();
    const std::pair<int, const char*> cases[] = {
        {SIGINT, "zizidi: error (200): program aborting due to control-C event\r\n"},
        {SIGQUIT, "zizidi: error (200): program aborting due to control-BREAK event\r\n"},
        {SIGHUP, "zizidi: error (200): program aborting due to window-CLOSE event\r\n"},
    };
    int expected_status = 0;
    for (const auto& [event_signal, line] : cases) {
        const int signal_number = event_signal;
        child_result r = run_child([signal_number] {
            std::raise(signal_number);
            std::printf("returned\n");
        }, without_traceback());
        EXPECT_EQ(line, r.err);
        EXPECT_EQ("", r.out);
        EXPECT_EQ(expected_status++, r.exit_code) << signal_number;
    }
    child_result own = run_child([] {
        std::signal(SIGINT, [](int) { std::printf("own handler\n"); });
        std::raise(SIGINT);
        std::printf("returned\n");
    }, without_traceback());
    EXPECT_EQ("own handler\nreturned\n", own.out);
    EXPECT_EQ("", own.err);
}
#endif

}  // namespace
}  // namespace vornmd
