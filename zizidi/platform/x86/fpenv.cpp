// The x87 control and status words and MXCSR on every x86 target: one control word in the
// run-time library's abstract form applied to both units.
#include "zizidi/platform/fpenv.hpp"

namespace vornmd::plat {
namespace {

namespace mx {
inline constexpr uint32_t flags = 0x003Fu;
inline constexpr uint32_t denormals_are_zero = 0x0040u;
inline constexpr uint32_t mask_shift = 7;
inline constexpr uint32_t masks = 0x003Fu << mask_shift;
inline constexpr uint32_t rounding_shift = 13, rounding = 3u << rounding_shift;
inline constexpr uint32_t flush_to_zero = 0x8000u;
}  // namespace mx

bool have_sse() {
#if defined(__x86_64__)
    return true;
#else
    static const bool present = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("sse") != 0;
    }();
    return present;
#endif
}

uint16_t read_control() {
    uint16_t cw;
    __asm__ volatile("fnstcw %0" : "=m"(cw));
    return cw;
}
void write_control(uint16_t cw) { __asm__ volatile("fldcw %0" : : "m"(cw)); }

// The abstract exception masks and the hardware's (the same five, and the denormal one).
struct mask_pair {
    uint32_t abstract;
    uint16_t hardware;
};
constexpr mask_pair masks[] = {
    {fp_control::em_invalid, x87::invalid},       {fp_control::em_denormal, x87::denormal},
    {fp_control::em_zerodivide, x87::zero_divide}, {fp_control::em_overflow, x87::overflow},
    {fp_control::em_underflow, x87::underflow},   {fp_control::em_inexact, x87::precision},
};

uint32_t abstract_of(uint16_t cw, uint32_t sse) {
    uint32_t word = 0;
    for (const mask_pair& m : masks)
        if (cw & m.hardware) word |= m.abstract;
    // Rounding: the hardware's 2-bit field, in the same order.
    word |= static_cast<uint32_t>((cw >> x87::rounding_shift) & 3u) << 8;
    switch ((cw >> x87::precision_shift) & 3u) {
    case 0: word |= fp_control::pc_24; break;
    case 2: word |= fp_control::pc_53; break;
    default: break;  // 64 bits
    }
    if (cw & x87::infinity_control) word |= fp_control::ic_affine;
    bool daz = (sse & mx::denormals_are_zero) != 0, ftz = (sse & mx::flush_to_zero) != 0;
    if (daz && ftz) word |= fp_control::dn_flush;
    else if (daz) word |= fp_control::dn_flush_operands;
    else if (ftz) word |= fp_control::dn_flush_results;
    return word;
}

uint16_t hardware_of(uint32_t word, uint16_t cw) {
    cw = static_cast<uint16_t>(cw & ~(x87::exception_bits | (3u << x87::rounding_shift) |
                                      (3u << x87::precision_shift) | x87::infinity_control));
    for (const mask_pair& m : masks)
        if (word & m.abstract) cw |= m.hardware;
    cw |= static_cast<uint16_t>(((word >> 8) & 3u) << x87::rounding_shift);
    uint16_t precision = 3;
    if ((word & fp_control::mcw_pc) == fp_control::pc_24) precision = 0;
    else if ((word & fp_control::mcw_pc) == fp_control::pc_53) precision = 2;
    cw |= static_cast<uint16_t>(precision << x87::precision_shift);
    if (word & fp_control::ic_affine) cw |= x87::infinity_control;
    return cw;
}

// MXCSR follows the x87 masks and rounding; its denormal controls follow the abstract word.
uint32_t sse_of(uint16_t cw, uint32_t word, uint32_t sse) {
    sse &= ~(mx::masks | mx::rounding | mx::denormals_are_zero | mx::flush_to_zero);
    sse |= static_cast<uint32_t>(cw & x87::exception_bits) << mx::mask_shift;
    sse |= static_cast<uint32_t>((cw >> x87::rounding_shift) & 3u) << mx::rounding_shift;
    switch (word & fp_control::mcw_dn) {
    case fp_control::dn_flush: sse |= mx::denormals_are_zero | mx::flush_to_zero; break;
    case fp_control::dn_flush_operands: sse |= mx::denormals_are_zero; break;
    case fp_control::dn_flush_results: sse |= mx::flush_to_zero; break;
    default: break;
    }
    return sse;
}

}  // namespace

uint32_t mxcsr() {
    if (!have_sse()) return 0;
    uint32_t value;
    __asm__ volatile("stmxcsr %0" : "=m"(value));
    return value;
}

void load_mxcsr(uint32_t value) {
    if (have_sse()) __asm__ volatile("ldmxcsr %0" : : "m"(value));
}

uint32_t control87(uint32_t value, uint32_t mask) {
    const uint16_t cw = read_control();
    const uint32_t sse = mxcsr();
    const uint32_t word = (abstract_of(cw, sse) & ~mask) | (value & mask);
    const uint16_t new_cw = hardware_of(word, cw);
    write_control(new_cw);
    if (have_sse()) load_mxcsr(sse_of(new_cw, word, sse));
    return abstract_of(new_cw, mxcsr());
}

uint16_t x87_control_word() {
    uint16_t cw;
    __asm__ volatile("fwait\n\tfnstcw %0" : "=m"(cw));
    return cw;
}

void load_x87_control_word(uint16_t control) {
    write_control(control);
    if (!have_sse()) return;
    // The SSE unit's denormal controls have no x87 counterpart and stay as they are.
    uint32_t sse = mxcsr() & ~(mx::masks | mx::rounding);
    sse |= static_cast<uint32_t>(control & x87::exception_bits) << mx::mask_shift;
    sse |= static_cast<uint32_t>((control >> x87::rounding_shift) & 3u) << mx::rounding_shift;
    load_mxcsr(sse);
}

uint16_t x87_status_word() {
    uint16_t sw;
    __asm__ volatile("fnstsw %0" : "=m"(sw));
    return static_cast<uint16_t>(sw | (mxcsr() & mx::flags));
}

void clear_fp_exception_flags() {
    __asm__ volatile("fnclex");
    if (have_sse()) load_mxcsr(mxcsr() & ~mx::flags);
}

void enter_quiet_fp_environment(fp_environment* saved) {
    // FNSTENV masks every x87 exception once it has stored the environment.
    __asm__ volatile("fnstenv %0\n\tfnclex" : "=m"(saved->x87));
    saved->mxcsr = mxcsr();
    if (have_sse()) load_mxcsr((saved->mxcsr | mx::masks) & ~mx::flags);
}

void restore_fp_environment(const fp_environment& saved) {
    __asm__ volatile("fldenv %0" : : "m"(saved.x87));
    if (have_sse()) load_mxcsr(saved.mxcsr);
}

void clear_fp_exception_flags(uint16_t flags) {
    // The x87 environment's status word, without the flags; the error summary and busy bits
    // go once no unmasked flag is left.
    struct {
        uint32_t control, status, tag, rest[4];
    } environment;
    __asm__ volatile("fnstenv %0" : "=m"(environment));
    uint32_t status = environment.status & ~static_cast<uint32_t>(flags & x87::exception_bits);
    if ((status & ~environment.control & x87::exception_bits) == 0)
        status &= ~static_cast<uint32_t>(x87::error_summary | x87::busy);
    environment.status = status;
    __asm__ volatile("fldenv %0" : : "m"(environment));
    if (have_sse()) load_mxcsr(mxcsr() & ~static_cast<uint32_t>(flags & mx::flags));
}

}  // namespace vornmd::plat
