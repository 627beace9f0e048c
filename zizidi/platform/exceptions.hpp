// Hardware exceptions and software exceptions as the system's exception records, the
// process's exception filter, console control events, and the saved floating-point state of
// an exception. On POSIX the fault signals arrive as the same records (Windows exception
// codes) with the signal's ucontext_t as the context, and SIGINT, SIGQUIT and SIGHUP arrive as
// the console events control-C, control-BREAK and close.
#pragma once

#include <cstddef>
#include <cstdint>

#include "zizidi/platform/stack.hpp"

namespace vornmd::plat {

// Exception codes of the system.
namespace exception_code {
inline constexpr uint32_t datatype_misalignment = 0x80000002u;   // not a condition
inline constexpr uint32_t breakpoint = 0x80000003u;              // not a condition
inline constexpr uint32_t single_step = 0x80000004u;             // not a condition
inline constexpr uint32_t access_violation = 0xC0000005u;        // not a condition
inline constexpr uint32_t in_page_error = 0xC0000006u;           // not a condition
inline constexpr uint32_t illegal_instruction = 0xC000001Du;     // not a condition
inline constexpr uint32_t noncontinuable_exception = 0xC0000025u;  // not a condition
inline constexpr uint32_t invalid_disposition = 0xC0000026u;     // not a condition
inline constexpr uint32_t array_bounds_exceeded = 0xC000008Cu;   // not a condition
inline constexpr uint32_t float_denormal_operand = 0xC000008Du;  // not a condition
inline constexpr uint32_t float_divide_by_zero = 0xC000008Eu;    // not a condition
inline constexpr uint32_t float_inexact_result = 0xC000008Fu;    // not a condition
inline constexpr uint32_t float_invalid_operation = 0xC0000090u; // not a condition
inline constexpr uint32_t float_overflow = 0xC0000091u;          // not a condition
inline constexpr uint32_t float_stack_check = 0xC0000092u;       // not a condition
inline constexpr uint32_t float_underflow = 0xC0000093u;         // not a condition
inline constexpr uint32_t integer_divide_by_zero = 0xC0000094u;  // not a condition
inline constexpr uint32_t integer_overflow = 0xC0000095u;        // not a condition
inline constexpr uint32_t privileged_instruction = 0xC0000096u;  // not a condition
inline constexpr uint32_t software_trap = 0xC00000AAu;           // not a condition
inline constexpr uint32_t stack_overflow = 0xC00000FDu;          // not a condition
}  // namespace exception_code

// Exception record flags.
inline constexpr uint32_t exception_noncontinuable = 1u;

// What an exception filter tells the system.
namespace filter_result {
inline constexpr int continue_execution = -1;  // go on at the point of the exception
inline constexpr int continue_search = 0;      // pass the exception on
inline constexpr int execute_handler = 1;      // run the handler block (the program ends)
}  // namespace filter_result

// The process's exception filter: sees every exception no one else handled (Windows: the
// unhandled-exception filter; POSIX: the fault signals' actions) and answers -1 or 0; a
// filter that ends the program does not return.
using exception_filter = int (*)(exception_pointers* pointers);
// Installs the filter once (later calls change nothing). A stack overflow can still be
// reported: on POSIX the calling thread gets an alternate signal stack; on Windows the filter
// runs on a thread of its own for it. The filter runs with every floating-point exception
// masked; the program's modes come back when it returns.
void install_exception_filter(exception_filter filter);
// POSIX: makes the library's signal actions current again where a later action has replaced
// them; the replacing action becomes the one an exception or event is passed on to. Nothing
// on Windows, where the program's signal handlers are consulted, not replaced.
void reclaim_fault_signals();
// Gives the calling thread an alternate signal stack for its faults (POSIX; nothing on
// Windows, where the system reserves the room).
void prepare_thread_for_faults();

// Raises a software exception (RaiseException) with up to 15 arguments. The filter sees it
// as it sees a hardware exception; the call returns when the filter continues execution.
// A noncontinuable one that the filter tries to continue raises the noncontinuable-exception
// exception. One that nobody handles ends the process with its code, as on Windows.
void raise_software_exception(uint32_t code, uint32_t flags, uint32_t count,
                              const uintptr_t* arguments);

// Signal numbers of the run-time library (the same on every target).
namespace crt_signal {
inline constexpr int sigint = 2, sigill = 4, sigfpe = 8, sigsegv = 11, sigterm = 15,
                     sigbreak = 21, sigabrt = 22;
}
// Whether the program has a signal handler of its own for the run-time library's signal
// (anything but the default, ignoring, and the library's own handling), read without
// changing it. On POSIX SIGBREAK stands for SIGQUIT.
bool program_signal_handler(int crt_signal_number);
// The exception pointers of the signal being delivered to the program's own handler on the
// calling thread (the run-time library's per-thread exception-information pointer); null
// outside such a delivery.
exception_pointers* delivered_exception_pointers();

// Console control events and the handler that receives them (true: handled).
namespace console_event {
inline constexpr uint32_t control_c = 0, control_break = 1, close = 2;
}
using console_handler = bool (*)(uint32_t event);
// Registers the handler with the system (SetConsoleCtrlHandler). On POSIX SIGINT, SIGQUIT
// and SIGHUP are the three events; the handler runs on the thread the signal interrupts,
// and an event it does not handle goes to the action in force before.
void install_console_control_handler(console_handler handler);

// Reads or writes memory that may not be there (false then), without faulting.
bool read_memory(uintptr_t address, void* out, size_t count);
bool write_memory(uintptr_t address, const void* data, size_t count);

// The floating-point state saved with an exception, as the x87 unit's FSAVE lays it out,
// with MXCSR where the processor has an SSE unit.
struct saved_fp_state {
    uint16_t control, status;
    uint16_t tag;                // two bits per physical register, 3 = empty
    uintptr_t error_offset;      // the failing x87 instruction
    uintptr_t data_offset;       // its memory operand
    uint8_t registers[8][10];    // ST(0) to ST(7)
    bool has_mxcsr;
    uint32_t mxcsr;
    bool simd_fault;             // the exception was raised by the SSE unit
};
bool read_saved_fp_state(const exception_pointers* pointers, saved_fp_state* out);
// Writes the state back into the context, so that execution goes on with it.
bool write_saved_fp_state(exception_pointers* pointers, const saved_fp_state& state);
// For an underflow raised by the SSE unit: the faulting instruction is run again once with
// underflows masked and results flushed to zero, then the SSE unit's modes and flags are
// those it had, without the underflow and precision flags. False where this cannot be done.
bool step_with_underflow_flushed(exception_pointers* pointers);

}  // namespace vornmd::plat
