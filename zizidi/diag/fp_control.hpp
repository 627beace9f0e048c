// The floating-point mode word, the trap counters and the processor's control word that
// follows them; the exception filter and the console control handler that start-up installs.
#pragma once

#include <cstdint>

#include "vornmd/vornmd.h"

namespace vornmd {

// Bits of the mode word.
namespace fpe_mode {
inline constexpr uint32_t trap_underflow = FOR_FPE_TRAP_UNDERFLOW;
inline constexpr uint32_t trap_overflow = FOR_FPE_TRAP_OVERFLOW;
inline constexpr uint32_t trap_divide_by_zero = FOR_FPE_TRAP_DIVIDE_BY_ZERO;
inline constexpr uint32_t trap_invalid = FOR_FPE_TRAP_INVALID;
inline constexpr uint32_t trap_inexact = FOR_FPE_TRAP_INEXACT;
inline constexpr uint32_t report_overflow = FOR_FPE_REPORT_OVERFLOW;
inline constexpr uint32_t count_underflow = FOR_FPE_COUNT_UNDERFLOW;
inline constexpr uint32_t report_divide_by_zero = FOR_FPE_REPORT_DIVIDE_BY_ZERO;
inline constexpr uint32_t report_invalid = FOR_FPE_REPORT_INVALID;
inline constexpr uint32_t report_inexact = FOR_FPE_REPORT_INEXACT;
inline constexpr uint32_t fix_up_underflow = FOR_FPE_FIX_UP_UNDERFLOW;
}  // namespace fpe_mode

// The trap counters, in the order of for_get_fpe_counts_.
namespace fpe_counter {
inline constexpr int underflow = 0, overflow = 1, divide_by_zero = 2, invalid = 3, inexact = 4;
inline constexpr int count = 5;
}  // namespace fpe_counter

uint32_t fpe_mode_word();
// Adds one to the underflow counter (read, then exchange in the value plus one) and returns
// the new count.
uint32_t count_one_underflow();

// Loads the processor's control word from the mode word (start-up and for_set_fpe_) and
// returns it in the run-time library's abstract form.
uint32_t load_control_word_from_mode();
// Clears the processor's floating-point exception flags (start-up).
void clear_fp_status();
// The exit handler's first step: an info message for each enabled, non-zero counter.
void report_fp_counts();

// The divider check with given operands (for_check_flawed_pentium uses the ones the flawed
// divider got wrong): error 201 when x - (x / y) * y is not 0, unless FOR_RUN_FLAWED_PENTIUM.
bool divider_is_flawed(double dividend, double divisor);
void check_divider(double dividend, double divisor);

// Start-up: the process's exception filter (for__nt_signal_handler) and the console
// control handler (control-C, control-BREAK, closing the console).
void install_exception_handling();
void install_console_control_handler();
// The console control handler: control-C, control-BREAK and closing the console end the
// program (error 200, the event as exit status); false for an event it leaves alone.
bool handle_console_event(uint32_t event);

}  // namespace vornmd
