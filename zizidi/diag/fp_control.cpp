// The floating-point mode word and the trap counters (for_set_fpe_ and relatives), the
// processor's control word that follows the mode word, the report of the counts at exit, the
// x87 control and status word routines, and the check of the processor's divider.
#include "zizidi/diag/fp_control.hpp"

#include <atomic>

#include "zizidi/core/real_rounding.hpp"
#include "zizidi/diag/for_diags.hpp"
#include "zizidi/platform/platform.hpp"

namespace vornmd {
namespace {

namespace fpc = plat::fp_control;

std::atomic<uint32_t> mode_word{0};
std::atomic<uint32_t> counters[fpe_counter::count] = {};

// The part of the control word that the mode word decides: the exception masks and the
// denormal control.
constexpr uint32_t mode_control_mask = fpc::mcw_em | fpc::mcw_dn;

// Each trap mode bit and the exception mask it clears.
struct trap_mask {
    uint32_t mode_bit;
    uint32_t mask;
};
constexpr trap_mask trap_masks[] = {
    {fpe_mode::trap_underflow, fpc::em_underflow},
    {fpe_mode::trap_overflow, fpc::em_overflow},
    {fpe_mode::trap_divide_by_zero, fpc::em_zerodivide},
    {fpe_mode::trap_invalid, fpc::em_invalid},
};

// Each exception mask and the status flag of its exception.
struct flag_of_mask {
    uint32_t mask;
    uint16_t flag;
};
constexpr flag_of_mask flags_of_masks[] = {
    {fpc::em_inexact, plat::x87::precision},     {fpc::em_underflow, plat::x87::underflow},
    {fpc::em_overflow, plat::x87::overflow},     {fpc::em_zerodivide, plat::x87::zero_divide},
    {fpc::em_invalid, plat::x87::invalid},
};

// The counts reported at exit, in the order of the report.
struct count_report {
    int counter;
    uint32_t mode_bit;
    for_status message;
};
constexpr count_report count_reports[] = {
    {fpe_counter::underflow, fpe_mode::count_underflow, cond::underflow_trap_count},
    {fpe_counter::overflow, fpe_mode::report_overflow, cond::overflow_trap_count},
    {fpe_counter::divide_by_zero, fpe_mode::report_divide_by_zero, cond::divide_by_zero_trap_count},
    {fpe_counter::invalid, fpe_mode::report_invalid, cond::invalid_trap_count},
    {fpe_counter::inexact, fpe_mode::report_inexact, cond::inexact_trap_count},
};

// The operands whose quotient the flawed divider got wrong.
constexpr double flawed_dividend = 4195835.0, flawed_divisor = 3145727.0;

}  // namespace

uint32_t fpe_mode_word() { return mode_word.load(); }

uint32_t count_one_underflow() {
    std::atomic<uint32_t>& counter = counters[fpe_counter::underflow];
    const uint32_t next = counter.load() + 1;
    counter.exchange(next);
    return next;
}

uint32_t load_control_word_from_mode() {
    const uint32_t mode = fpe_mode_word();
    uint32_t word = fpc::em_inexact | fpc::em_underflow | fpc::em_overflow |
                    fpc::em_zerodivide | fpc::em_invalid;
    if (mode & fpe_mode::trap_inexact) word &= ~fpc::em_inexact;
    for (const trap_mask& t : trap_masks)
        if (mode & t.mode_bit) word ^= t.mask;
    // Underflows fixed up without being counted may as well never trap as denormals.
    if ((mode & fpe_mode::fix_up_underflow) && !(mode & fpe_mode::count_underflow))
        word |= fpc::dn_flush;
    // The denormal-operand exception stays masked: no mode bit asks for it, and unmasked it
    // would end every program at its first denormal operand.
    word |= fpc::em_denormal;
    // An exception that happened while it was masked does not trap once its trap is set:
    // its flag goes first (the x87 unit would raise it at its next instruction).
    const uint32_t unmasked = ~word & (fpc::mcw_em & ~fpc::em_denormal);
    uint16_t stale = 0;
    for (const flag_of_mask& f : flags_of_masks)
        if (unmasked & f.mask) stale = static_cast<uint16_t>(stale | f.flag);
    plat::clear_fp_exception_flags(stale);
    return plat::control87(word, mode_control_mask);
}

void clear_fp_status() { plat::clear_fp_exception_flags(); }

void report_fp_counts() {
    const uint32_t mode = fpe_mode_word();
    for (const count_report& r : count_reports) {
        const uint32_t count = counters[r.counter].load();
        if ((mode & r.mode_bit) && count != 0) for__signal(r.message, 1, static_cast<int>(count));
    }
}

// x - (x / y) * y in double precision: 0 on a sound divider.
bool divider_is_flawed(double dividend, double divisor) {
    volatile double x = dividend, y = divisor;
    const double quotient = rounded(x / y);
    const double product = rounded(quotient * y);
    return rounded(x - product) != 0.0;
}

void check_divider(double dividend, double divisor) {
    if (divider_is_flawed(dividend, divisor) && !for_check_env_name("FOR_RUN_FLAWED_PENTIUM"))
        for__signal(cond::flawed_pentium, 0);
}

}  // namespace vornmd

using namespace vornmd;

extern "C" FOR_EXPORT uint32_t for_set_fpe_(const uint32_t* mode) {
    if (mode == nullptr) return fpe_mode_word();
    const uint32_t previous = mode_word.exchange(*mode);
    // The traps the word asks for are the library's to report, also where a language
    // run-time's start-up has put its own fault handlers in since the library's start-up.
    plat::reclaim_fault_signals();
    load_control_word_from_mode();
    return previous;
}

extern "C" FOR_EXPORT uint32_t for_get_fpe_(void) { return fpe_mode_word(); }

extern "C" FOR_EXPORT void for_enable_underflow(void) {
    mode_word.fetch_or(fpe_mode::trap_underflow | fpe_mode::count_underflow |
                       fpe_mode::fix_up_underflow);
}

extern "C" FOR_EXPORT void for_get_fpe_counts_(int32_t n, uint32_t* counts) {
    if (counts == nullptr) return;
    for (int32_t i = 0; i < n && i < fpe_counter::count; ++i) counts[i] = counters[i].load();
}

extern "C" FOR_EXPORT void for_check_flawed_pentium(void) {
    check_divider(flawed_dividend, flawed_divisor);
}

extern "C" FOR_EXPORT void FOR_FORTRAN_CALL SCWRQQ(uint16_t* control) {
    if (control != nullptr) *control = plat::x87_control_word();
}

extern "C" FOR_EXPORT void FOR_FORTRAN_CALL LCWRQQ(const uint16_t* control) {
    if (control != nullptr) plat::load_x87_control_word(*control);
}

extern "C" FOR_EXPORT void FOR_FORTRAN_CALL SSWRQQ(uint16_t* status) {
    if (status != nullptr) *status = plat::x87_status_word();
}

extern "C" FOR_EXPORT void FOR_FORTRAN_CALL CLEARSTATUSFPQQ(void) {
    plat::clear_fp_exception_flags();
}

extern "C" FOR_EXPORT void* FOR_FORTRAN_CALL GETEXCEPTIONPTRSQQ(void) {
    return plat::delivered_exception_pointers();
}
