// The exception handler: for__nt_signal_handler turns an exception or software trap into a
// numbered condition (or fixes an underflow up) and tells the filter how to go on;
// for_raise_gentrap; the process's exception filter that start-up installs.
#include <cstring>

#include "vornmd/vornmd.h"
#include "zizidi/core/for_reentrancy.hpp"
#include "zizidi/diag/for_diags.hpp"
#include "zizidi/diag/for_exit_handler.hpp"
#include "zizidi/diag/fp_control.hpp"
#include "zizidi/diag/math_error.hpp"
#include "zizidi/platform/platform.hpp"

static_assert(sizeof(for_fpieee_record) == 112 && offsetof(for_fpieee_record, result) == 80,
              "the IEEE exception record is laid out as the system's");

namespace vornmd {
namespace {

namespace code = plat::exception_code;
namespace sig = plat::crt_signal;
using plat::filter_result::continue_execution;
using plat::filter_result::continue_search;
using plat::filter_result::execute_handler;

// The handler dispatches on the low 16 bits of the exception code.
constexpr uint32_t case_of(uint32_t exception_code) { return exception_code & 0xFFFFu; }

// Operations of the IEEE record (bits 5 to 16 of its first word) that a library math routine
// leaves to the platform's own treatment when it is the routine that is active.
constexpr uint32_t operation_shift = 5, operation_bits = 0xFFFu;
namespace fp_operation {
inline constexpr uint32_t square_root = 5, acos = 13, asin = 14, cosh = 19, exp = 20, fmod = 22,
                          log = 26, log10 = 27, sinh = 31;
}
struct platform_treated {
    int32_t routine;
    uint32_t operation;
};
constexpr platform_treated platform_treated_errors[] = {
    {math_routine::sqrt, fp_operation::square_root}, {math_routine::log, fp_operation::log},
    {math_routine::log10, fp_operation::log10},      {math_routine::acos, fp_operation::acos},
    {math_routine::cosh, fp_operation::cosh},        {math_routine::asin, fp_operation::asin},
    {math_routine::sinh, fp_operation::sinh},        {math_routine::exp, fp_operation::exp},
    {math_routine::amod, fp_operation::fmod},
};

bool platform_treats_it(const for_fpieee_record* ieee) {
    const int32_t active = current_math_routine.id;
    const uint32_t operation = (ieee->rounding_precision_operation >> operation_shift) & operation_bits;
    for (const platform_treated& p : platform_treated_errors)
        if (p.routine == active && p.operation == operation) return true;
    return false;
}

// Software trap codes (for_raise_gentrap).
namespace trap {
inline constexpr int32_t integer_overflow = -1, integer_divide_by_zero = -2,
                         floating_overflow = -3, floating_divide_by_zero = -4,
                         floating_underflow = -5, floating_invalid = -6, floating_inexact = -7;
// -8 to -17: decimal overflow to range error, the catalog's numbers 141 to 150 in order.
inline constexpr int32_t first_of_family = -8, last_of_family = -17;
inline constexpr int32_t index_out_of_bounds = -18;
// -19 to -25: the index out of bounds is -18 - code (1 to 7).
inline constexpr int32_t first_index = -19, last_index = -25;
}  // namespace trap

// One exception being handled: the context record's words and what the handler noted.
struct handling {
    exception_context* context;
    bool debugger;
};

void clear_words(handling& h) {
    if (h.context != nullptr) {
        h.context->exception_pointers = nullptr;
        h.context->continue_mark = 0;
    }
}
void set_continue_mark(handling& h) {
    if (h.context != nullptr) h.context->continue_mark = 1;
}
bool debugger_mark_set(const handling& h) {
    return h.context != nullptr && h.context->debugger_mark == 1;
}

// After a signalled condition: the debugger gets the exception (once marked), or the
// compiled program's handler block ends the program.
int finish(handling& h) {
    clear_words(h);
    if (h.debugger) {
        if (h.context != nullptr && h.context->debugger_mark == 0) h.context->debugger_mark = 1;
        return continue_search;
    }
    return execute_handler;
}

// The program's own handler of the signal gets the exception. The record's words are
// cleared: the exception is no longer this handler's.
int to_program(handling& h) {
    clear_words(h);
    return continue_search;
}

int severe(handling& h, for_status condition, int signal_number = 0) {
    if (signal_number != 0 && plat::program_signal_handler(signal_number)) return to_program(h);
    for__signal(condition, 0);
    return finish(h);
}

// Floating-point exceptions of error severity are shown with the continue mark set, so the
// message carries a traceback; the debugger, once it has had one, sees no more messages.
int floating(handling& h, for_status condition) {
    if (plat::program_signal_handler(sig::sigfpe)) return to_program(h);
    if (!debugger_mark_set(h)) {
        set_continue_mark(h);
        for__signal(condition, 0);
    }
    return finish(h);
}

int software_trap(handling& h, int32_t trap_code) {
    switch (trap_code) {
    case trap::integer_overflow: return severe(h, cond::integer_overflow);
    case trap::integer_divide_by_zero: return severe(h, cond::integer_divide_by_zero);
    case trap::floating_overflow:
    case trap::floating_divide_by_zero:
    case trap::floating_underflow:
    case trap::floating_invalid: {
        if (plat::program_signal_handler(sig::sigfpe)) return to_program(h);
        static constexpr for_status floating_conditions[] = {
            cond::floating_overflow, cond::floating_divide_by_zero, cond::floating_underflow,
            cond::floating_invalid};
        set_continue_mark(h);
        for__signal(floating_conditions[trap::floating_overflow - trap_code], 0);
        return finish(h);
    }
    case trap::floating_inexact:
        if (plat::program_signal_handler(sig::sigfpe)) return to_program(h);
        for__signal(cond::floating_inexact, 0);
        return finish(h);
    case trap::index_out_of_bounds: return severe(h, cond::index_out_of_bounds);
    default: break;
    }
    if (trap_code <= trap::first_of_family && trap_code >= trap::last_of_family)
        return severe(h, severe_condition(static_cast<uint32_t>(
                             error_number::decimal_overflow + (trap::first_of_family - trap_code))));
    if (trap_code <= trap::first_index && trap_code >= trap::last_index) {
        for__signal(cond::index_out_of_bounds_at, 1,
                    static_cast<int>(trap::index_out_of_bounds - trap_code));
        return finish(h);
    }
    // The code as a 32-bit value, in hexadecimal and as a signed number.
    for__signal(cond::gentrap, 2, static_cast<long>(static_cast<uint32_t>(trap_code)),
                static_cast<long>(trap_code));
    return finish(h);
}

// ---- The underflow fix-up ----

// The failing x87 instruction, as far as the fix-up needs to know it.
enum class x87_instruction { fscale, store_single, store_double, other };
constexpr uint8_t escape_d9 = 0xD9, escape_dd = 0xDD, fscale_second = 0xFD;
constexpr unsigned modrm_store_and_pop = 3;  // the /3 form of D9 and DD: FSTP to memory

bool is_prefix(uint8_t byte) {
    switch (byte) {
    case 0x26: case 0x2E: case 0x36: case 0x3E: case 0x64: case 0x65: case 0x66: case 0x67:
        return true;
    default:
#if defined(__x86_64__)
        return (byte & 0xF0u) == 0x40u;  // REX
#else
        return false;
#endif
    }
}

// FSCALE, and FSTP of a single or double to any memory operand: the data address the
// processor saved names the operand, so its addressing form does not matter.
x87_instruction classify(uintptr_t address) {
    uint8_t bytes[6];
    if (address == 0 || !plat::read_memory(address, bytes, sizeof bytes)) return x87_instruction::other;
    size_t at = 0;
    while (at < 4 && is_prefix(bytes[at])) ++at;
    const uint8_t first = bytes[at], second = bytes[at + 1];
    if (first == escape_d9 && second == fscale_second) return x87_instruction::fscale;
    const bool memory_operand = (second >> 6) != 3;
    if (memory_operand && ((second >> 3) & 7u) == modrm_store_and_pop) {
        if (first == escape_d9) return x87_instruction::store_single;
        if (first == escape_dd) return x87_instruction::store_double;
    }
    return x87_instruction::other;
}

// The status word without the given flags; the error summary and busy bits go too once no
// unmasked exception is pending, so the continued program does not meet it again.
uint16_t without_flags(uint16_t status, uint16_t control, uint16_t flags) {
    status = static_cast<uint16_t>(status & ~flags);
    if ((status & ~control & plat::x87::exception_bits) == 0)
        status = static_cast<uint16_t>(status & ~(plat::x87::error_summary | plat::x87::busy));
    return status;
}

constexpr uint16_t underflow_flags = plat::x87::underflow | plat::x87::precision;
constexpr uint16_t tag_zero = 1, tag_empty = 3;

int top_of(const plat::saved_fp_state& s) {
    return (s.status & plat::x87::top_mask) >> plat::x87::top_shift;
}
void set_tag(plat::saved_fp_state& s, int physical, uint16_t tag) {
    s.tag = static_cast<uint16_t>((s.tag & ~(3u << (2 * physical))) | (tag << (2 * physical)));
}

// FSCALE's result becomes zero.
void zero_scaled_result(plat::saved_fp_state& s) {
    std::memset(s.registers[0], 0, sizeof s.registers[0]);
    set_tag(s, top_of(s), tag_zero);
    s.status = without_flags(s.status, s.control, underflow_flags);
}

// FSTP stores zero and its pop is completed: the registers move down by one, the old ST(0)
// to the last slot, its physical register is marked empty and the stack top moves up.
bool store_zero_and_pop(plat::saved_fp_state& s, size_t size) {
    static constexpr uint8_t zero[8] = {};
    if (!plat::write_memory(s.data_offset, zero, size)) return false;
    uint8_t old_top[10];
    std::memcpy(old_top, s.registers[0], sizeof old_top);
    std::memmove(s.registers[0], s.registers[1], 7 * sizeof s.registers[0]);
    std::memcpy(s.registers[7], old_top, sizeof old_top);
    const int top = top_of(s);
    set_tag(s, top, tag_empty);
    s.status = static_cast<uint16_t>((s.status & ~plat::x87::top_mask) |
                                     (((top + 1) & 7) << plat::x87::top_shift));
    s.status = without_flags(s.status, s.control, underflow_flags);
    return true;
}

int underflow(handling& h, for_fpieee_record* ieee, plat::exception_pointers* pointers) {
    if (plat::program_signal_handler(sig::sigfpe)) return to_program(h);
    if (debugger_mark_set(h)) return finish(h);
    const uint32_t mode = fpe_mode_word();
    if (!(mode & fpe_mode::fix_up_underflow)) {
        count_one_underflow();
        set_continue_mark(h);
        for__signal(cond::floating_underflow, 0);
        return finish(h);
    }

    plat::saved_fp_state state;
    const bool have_state = plat::read_saved_fp_state(pointers, &state);
    const x87_instruction instruction = have_state && !state.simd_fault
                                            ? classify(state.error_offset)
                                            : x87_instruction::other;
    if (ieee != nullptr) {
        if (instruction != x87_instruction::other) {
            clear_words(h);
            return continue_search;
        }
        std::memset(ieee->result.value, 0, sizeof ieee->result.value);
    } else if (have_state) {
        bool changed = false;
        switch (instruction) {
        case x87_instruction::fscale:
            zero_scaled_result(state);
            changed = true;
            break;
        case x87_instruction::store_single: changed = store_zero_and_pop(state, 4); break;
        case x87_instruction::store_double: changed = store_zero_and_pop(state, 8); break;
        case x87_instruction::other:
            if (state.simd_fault) {
                // The SSE unit's instruction has not completed: it runs again with its
                // result flushed to zero.
                plat::step_with_underflow_flushed(pointers);
            } else {
                // The result stays as the instruction left it; the pending underflow goes,
                // so that the next x87 instruction does not raise it again.
                state.status = without_flags(state.status, state.control, underflow_flags);
                changed = true;
            }
            break;
        }
        if (changed) plat::write_saved_fp_state(pointers, state);
    }

    if (mode & fpe_mode::count_underflow) {
        const uint32_t count = count_one_underflow();
        if (count == 1 || count == 2) {
            if (h.context != nullptr) h.context->continue_mark = 0;
            for__signal(cond::floating_underflow, 0);
        }
    }
    clear_words(h);
    return continue_execution;
}

int dispatch(handling& h, uint32_t exception_code, int32_t trap_code, for_fpieee_record* ieee,
             plat::exception_pointers* pointers) {
    switch (case_of(exception_code)) {
    case case_of(code::datatype_misalignment): return severe(h, cond::datatype_misalignment);
    case case_of(code::breakpoint):
        if (h.debugger) {
            clear_words(h);
            return execute_handler;
        }
        return severe(h, cond::breakpoint);
    case case_of(code::single_step): return severe(h, cond::single_step);
    case case_of(code::access_violation): return severe(h, cond::access_violation, sig::sigsegv);
    case case_of(code::in_page_error): return severe(h, cond::in_page_error);
    case case_of(code::illegal_instruction):
        return severe(h, cond::illegal_instruction, sig::sigill);
    case case_of(code::noncontinuable_exception): return severe(h, cond::noncontinuable_exception);
    case case_of(code::invalid_disposition): return severe(h, cond::invalid_disposition);
    case case_of(code::array_bounds_exceeded): return severe(h, cond::array_bounds_exceeded);
    case case_of(code::float_denormal_operand):
        return severe(h, cond::denormal_operand, sig::sigfpe);
    case case_of(code::float_divide_by_zero): return floating(h, cond::floating_divide_by_zero);
    case case_of(code::float_inexact_result): return floating(h, cond::floating_inexact);
    case case_of(code::float_invalid_operation): return floating(h, cond::floating_invalid);
    case case_of(code::float_overflow): return floating(h, cond::floating_overflow);
    case case_of(code::float_stack_check): return severe(h, cond::floating_stack_check);
    case case_of(code::float_underflow): return underflow(h, ieee, pointers);
    case case_of(code::integer_divide_by_zero):
        return severe(h, cond::exception_integer_divide_by_zero);
    case case_of(code::integer_overflow): return severe(h, cond::exception_integer_overflow);
    case case_of(code::privileged_instruction): return severe(h, cond::privileged_instruction);
    case case_of(code::software_trap): return software_trap(h, trap_code);
    case case_of(code::stack_overflow): return severe(h, cond::exception_stack_overflow);
    default:
        // The whole code, in hexadecimal and as a signed number.
        for__signal(cond::exception_code, 2, static_cast<long>(exception_code),
                    static_cast<long>(static_cast<int32_t>(exception_code)));
        return finish(h);
    }
}

// The compiled program's handler block for a result of 1: the program ends in order (every
// unit written out and closed) with the exception's code as its exit code, as a process
// ends that an exception has ended.
[[noreturn]] void end_after_exception(uint32_t exception_code) {
    run_exit_handler();
    release_exception_context();
    plat::exit_process(exception_code);
}

int library_exception_filter(plat::exception_pointers* pointers) {
    const int decision = for__nt_signal_handler(nullptr, pointers);
    if (decision == execute_handler) end_after_exception(pointers->record->code);
    return decision;
}


}  // namespace

void install_exception_handling() { plat::install_exception_filter(library_exception_filter); }

}  // namespace vornmd

using namespace vornmd;

extern "C" FOR_EXPORT int for__nt_signal_handler(for_fpieee_record* ieee, void* exception_pointers) {
    if (for_check_env_name("FOR_IGNORE_EXCEPTIONS")) return continue_search;
    auto* pointers = static_cast<plat::exception_pointers*>(exception_pointers);
    if (pointers == nullptr || pointers->record == nullptr) return continue_search;
    const plat::exception_record& record = *pointers->record;

    int32_t trap_code = 0;
    if (case_of(record.code) == case_of(code::software_trap) && record.parameter_count >= 1)
        trap_code = static_cast<int32_t>(static_cast<intptr_t>(record.parameters[0]));
    if (case_of(record.code) != case_of(code::float_underflow) && ieee != nullptr &&
        platform_treats_it(ieee))
        return continue_execution;

    handling h{exception_context_record(), false};
    if (h.context != nullptr) h.context->exception_pointers = pointers;
    if (for_check_env_name("FOR__IS_DEBUGGER_PRESENT")) {
        set_continue_mark(h);
        h.debugger = true;
    }
    return dispatch(h, record.code, trap_code, ieee, pointers);
}

extern "C" FOR_EXPORT void for_raise_gentrap(int32_t code) {
    const uintptr_t argument = static_cast<uintptr_t>(static_cast<intptr_t>(code));
    plat::raise_software_exception(code::software_trap, plat::exception_noncontinuable, 1, &argument);
    // The trap cannot be continued; should control come back all the same, the process ends.
    plat::exit_process(code::software_trap);
}
