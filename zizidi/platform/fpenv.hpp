// The processor's floating-point modes: the x87 control and status words and MXCSR, kept in
// step (x86-64 computes in SSE, the 32-bit targets in the x87 unit).
#pragma once

#include <cstdint>

namespace vornmd::plat {

// The run-time library's abstract control word (_control87): exception masks (a set bit
// masks the exception), precision, rounding, infinity and denormal control.
namespace fp_control {
inline constexpr uint32_t em_inexact = 0x1u;
inline constexpr uint32_t em_underflow = 0x2u;
inline constexpr uint32_t em_overflow = 0x4u;
inline constexpr uint32_t em_zerodivide = 0x8u;
inline constexpr uint32_t em_invalid = 0x10u;
inline constexpr uint32_t em_denormal = 0x00080000u;
inline constexpr uint32_t mcw_em = 0x0008001Fu;  // every exception mask
inline constexpr uint32_t rc_down = 0x100u, rc_up = 0x200u, rc_chop = 0x300u;
inline constexpr uint32_t mcw_rc = 0x300u;
inline constexpr uint32_t pc_53 = 0x00010000u, pc_24 = 0x00020000u;  // 0: 64 bits
inline constexpr uint32_t mcw_pc = 0x00030000u;
inline constexpr uint32_t ic_affine = 0x00040000u;
inline constexpr uint32_t mcw_ic = 0x00040000u;
// Denormal control of the SSE unit: flush operands and results, operands only, results only.
inline constexpr uint32_t dn_flush = 0x01000000u;
inline constexpr uint32_t dn_flush_operands = 0x02000000u;
inline constexpr uint32_t dn_flush_results = 0x03000000u;
inline constexpr uint32_t mcw_dn = 0x03000000u;
}  // namespace fp_control

// The x87 words' fields, as the hardware lays them out.
namespace x87 {
// Exception bits: masks in the control word, flags in the status word.
inline constexpr uint16_t invalid = 0x0001u, denormal = 0x0002u, zero_divide = 0x0004u,
                          overflow = 0x0008u, underflow = 0x0010u, precision = 0x0020u;
inline constexpr uint16_t exception_bits = 0x003Fu;
inline constexpr uint16_t stack_fault = 0x0040u;       // status: the invalid was a stack fault
inline constexpr uint16_t error_summary = 0x0080u;     // status: an unmasked flag is pending
inline constexpr uint16_t busy = 0x8000u;              // status
inline constexpr uint16_t top_shift = 11, top_mask = 0x3800u;  // status: stack top
inline constexpr uint16_t precision_shift = 8, rounding_shift = 10;  // control
inline constexpr uint16_t infinity_control = 0x1000u;  // control
}  // namespace x87

// Applies `value` under `mask` to the processor's modes, the x87 unit and the SSE unit alike,
// and returns the new abstract control word (_control87).
uint32_t control87(uint32_t value, uint32_t mask);

// The x87 control word (FSTCW after waiting for pending operations).
uint16_t x87_control_word();
// Loads the x87 control word; the SSE unit takes the same exception masks and rounding.
void load_x87_control_word(uint16_t control);
// The x87 status word; on a processor with SSE its exception flags include those the SSE
// unit has raised (the bits are the same).
uint16_t x87_status_word();
// Clears the exception flags of both units, without waiting (FNCLEX).
void clear_fp_exception_flags();
// Clears the given exception flags (x87:: exception bits) of both units.
void clear_fp_exception_flags(uint16_t flags);
// MXCSR (0 where the processor has no SSE unit), and loading it.
uint32_t mxcsr();
void load_mxcsr(uint32_t value);

// The floating-point environment of both units (modes, flags, the x87 unit's pointers).
struct fp_environment {
    uint32_t x87[7];  // FNSTENV's 32-bit image
    uint32_t mxcsr;
};
// Keeps the calling thread's environment and goes on with every exception masked and no flag
// pending, rounding and precision as they were: an exception's handler runs there, so that
// the program's traps cannot fire in the diagnostic, the traceback or the system's routines.
void enter_quiet_fp_environment(fp_environment* saved);
// Puts a kept environment back.
void restore_fp_environment(const fp_environment& saved);

}  // namespace vornmd::plat
