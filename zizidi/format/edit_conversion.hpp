// Conversion of one data item under one data edit descriptor, both ways.
#pragma once

#include <cstdint>

#include <cstring>

#include "vornmd/abi.h"
#include "vornmd/cvt.h"
#include "vornmd/vornmd.h"
#include "zizidi/core/fast_path.hpp"
#include "zizidi/core/for_desc_item.hpp"
#include "zizidi/core/lub.hpp"
#include "zizidi/core/stmt_block.hpp"
#include "zizidi/diag/conditions.hpp"
#include "zizidi/format/for_intrp_fmt.hpp"
#include "zizidi/io/open_request.hpp"

namespace vornmd {

// Writes exactly block->fmt.w characters at `destination` for the value at item.address
// (item.type, item.element_length). The descriptor is block->fmt (opcode, w, d, e, scale,
// modes); block->edit_options carries the callers' marks. Returns 0, cond::type_mismatch,
// cond::output_conversion (error severity), cond::input_conversion or cond::invalid_argument.
// The minus sign of a negative zero is kept when the edit_option mark or the owning unit's
// device_flag::keep_negative_zero says so. G writes a zero in F form under the newer_rules
// mark (the statement's flags bit 18) unless the conversion is marked list-directed.
// Q writes nothing and returns 0.
for_status edit_output(stmt_block* block, const desc_item& item, uint8_t* destination);
// Reads exactly block->fmt.w characters at `field` into the item. Returns 0,
// cond::type_mismatch, cond::input_conversion or cond::invalid_argument. On
// cond::input_conversion a 1 or 2-byte item holds 0; other items hold what the conversion
// stored.
// Q stores nothing and returns 0 (the formatted statement counts the characters left).
for_status edit_input(stmt_block* block, const uint8_t* field, const desc_item& item);

// The format modes a statement starts in from its edit modes (lub::statement_modes): DC for
// DECIMAL='COMMA', the rounding mode of ROUND=, SP, SS or S for SIGN=.
inline uint32_t initial_edit_modes(const edit_modes& m) {
    uint32_t modes = 0;
    if (m.decimal == open_value::decimal::comma) modes |= edit_mode::dc;
    if (m.round <= open_value::round::processor_defined)
        modes |= uint32_t{m.round} << edit_mode::round_shift;
    switch (m.sign) {
    case open_value::sign::plus: modes |= edit_mode::sp; break;
    case open_value::sign::suppress: modes |= edit_mode::ss; break;
    case open_value::sign::processor_defined: modes |= edit_mode::s; break;
    default: break;
    }
    return modes;
}

// ---- REAL input: decided here for every caller ----
// edit_input's REAL descriptors, the formatted READ's field inside the record and the
// list-directed numeric value all convert a REAL field by edit_input_real. The short ways
// that convert without it name their reference: the common field of the conversion entries
// (general_text_to_ieee) and list-directed input's gathered digits (the conversion of the
// value's text); tests set each against it.

// Type codes edited as REAL(8) values.
constexpr bool is_real8_code(int32_t code) {
    return code == FOR_TYPE_COMPLEX16 || code == FOR_TYPE_COMPLEX16_INTERNAL ||
           code == FOR_TYPE_COMPLEX16_B || code == FOR_TYPE_REAL8 ||
           code == FOR_TYPE_REAL8_INTERNAL_B;
}
// D, E, EN, ES, F and G written with a width: edit_input converts a REAL item under each of
// them the same way, from the field as it stands.
constexpr bool is_real_op_with_width(uint8_t op) {
    constexpr uint64_t ops = (1ull << fmt_op::dw) | (1ull << fmt_op::ew) | (1ull << fmt_op::ewe) |
                             (1ull << fmt_op::fw) | (1ull << fmt_op::gw) | (1ull << fmt_op::gwe) |
                             (1ull << fmt_op::enwd) | (1ull << fmt_op::enwde) |
                             (1ull << fmt_op::eswd) | (1ull << fmt_op::eswde);
    return op < 64 && ((ops >> op) & 1) != 0;
}
// The marks that change the floating-point conversion (list-directed and NAMELIST input set
// them), and the input flags they give; the blank mode aside.
inline constexpr uint32_t float_input_marks =
    edit_option::no_dq_exponent | edit_option::no_sign_exponent | edit_option::report_overflow |
    edit_option::scale_with_exponent | edit_option::report_underflow;
constexpr int32_t float_input_flags_of_marks(uint32_t marks) {
    int32_t flags = 0;
    if (marks & edit_option::no_dq_exponent) flags |= CVT_FIN_NO_D_Q_EXPONENT;
    if (marks & edit_option::no_sign_exponent) flags |= CVT_FIN_NO_SIGN_EXPONENT;
    if (marks & edit_option::report_overflow) flags |= CVT_FIN_REPORT_OVERFLOW;
    if (marks & edit_option::scale_with_exponent) flags |= CVT_FIN_SCALE_WITH_EXPONENT;
    if (marks & edit_option::report_underflow) flags |= CVT_FIN_REPORT_UNDERFLOW;
    return flags;
}
// The input flags that the caller's edit_option marks ask for.
[[gnu::always_inline]] inline int32_t marked_input_flags(uint32_t marks) {
    if (fast_paths && (marks & float_input_marks) == 0) return 0;  // short way: no mark set
    return float_input_flags_of_marks(marks);
}
// The input flags of the decimal comma and of the RU, RD, RZ, RN, RC and RP modes: the
// engine's nearest takes a value halfway between two binary values away from zero, as RC
// asks (and as RN and RP may).
inline int32_t input_mode_flags(uint32_t modes) {
    int32_t flags = (modes & edit_mode::dc) ? CVT_FIN_DECIMAL_COMMA : 0;
    switch ((modes & edit_mode::round_mask) >> edit_mode::round_shift) {
    case open_value::round::up: flags |= CVT_FIN_ROUND_UP << CVT_FIN_ROUNDING_SHIFT; break;
    case open_value::round::down: flags |= CVT_FIN_ROUND_DOWN << CVT_FIN_ROUNDING_SHIFT; break;
    case open_value::round::zero:
        flags |= CVT_FIN_ROUND_TOWARD_ZERO << CVT_FIN_ROUNDING_SHIFT;
        break;
    default: break;
    }
    return flags;
}
// The input flags for the block's modes (BN, DC, the rounding mode) and marks.
[[gnu::always_inline]] inline int32_t float_input_flags(const stmt_block* block) {
    const uint32_t modes = block->fmt.modes;
    const int32_t blanks = (modes & edit_mode::bn) ? CVT_FIN_BLANKS_IGNORED : 0;
    const int32_t mode_flags = input_mode_flags(modes);
    const uint32_t marks = block->edit_options;
    if (fast_paths && (marks & float_input_marks) == 0)
        return blanks | mode_flags;  // short way: no mark set
    return blanks | mode_flags | float_input_flags_of_marks(marks);
}
// What a statement makes of an input conversion's status: 0, or cond::input_conversion.
[[gnu::always_inline]] constexpr for_status edit_input_status(int32_t s) {
    if (s == 0) return 0;
    return s == CVT_NAN || s == CVT_INFINITY ? 0 : cond::input_conversion;
}
// Converts the w characters at `field` into the REAL(8) (`bytes` 8) or REAL(4) (`bytes` 4)
// at `address` under the block's scale factor, d, modes and marks: edit_input's conversion
// of a REAL item under a REAL descriptor (not free-form). The item holds what the conversion
// stored, also on cond::input_conversion.
[[gnu::always_inline]] inline for_status edit_input_real(const stmt_block* block,
                                                        const uint8_t* field, int32_t w,
                                                        void* address, int32_t bytes) {
    const format_state& f = block->fmt;
    const auto* text = reinterpret_cast<const char*>(field);
    int32_t s;
    if (bytes == 8) {
        double v = 0.0;
        s = cvt_text_to_ieee_t(text, w, f.scale, f.d, float_input_flags(block), &v);
        std::memcpy(address, &v, 8);
    } else {
        float v = 0.0f;
        s = cvt_text_to_ieee_s(text, w, f.scale, f.d, float_input_flags(block), &v);
        std::memcpy(address, &v, 4);
    }
    return edit_input_status(s);
}

}  // namespace vornmd
