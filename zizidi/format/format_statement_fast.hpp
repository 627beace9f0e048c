// The formatted statements' short ways that their callers inline: the REAL(8) field read
// inside the record, and the width question a format of one data descriptor has answered.
#pragma once

#include <cstdint>

#include "zizidi/core/fast_path.hpp"
#include "zizidi/format/edit_conversion.hpp"
#include "zizidi/format/format_statement.hpp"

namespace vornmd {

// The short way of fmt_input_value for a REAL(8) under D, E, EN, ES, F or G with a width
// whose field lies inside the record: no padding and no record end to check, only a
// separator that ends the field early. False, with nothing done, for every other value or
// field (and always in the general build); else the status in *status (0 or 64).
// Reference: fmt_input_field, which reads the same value with the same status and cursor.
[[gnu::always_inline]] inline bool fmt_input_real8_in_record(fmt_call& c, const fmt_value& v,
                                                              for_status* status) {
    if (!fast_paths) return false;
    stmt_block* b = c.block;
    format_state& f = b->fmt;
    formatted_statement_state& s = b->formatted;
    if (!is_real_op_with_width(f.opcode) || !is_real8_code(v.type) || v.length != 8 ||
        (s.flags & FOR_SF_REINTERPRET) != 0 || (b->edit_options & edit_option::free_form) != 0)
        return false;
    lub* u = c.unit;
    const int32_t w = f.w > 0 ? f.w : 0;
    const uint8_t* cursor = u->record_cursor;
    if (u->record_limit - cursor < w) return false;
    int32_t field_width = w;
    int32_t consumed = w;
    if (w > 0) {
        // The semicolon separates when the comma is the decimal symbol.
        const int separator = (f.modes & edit_mode::dc) ? ';' : ',';
        if (const void* comma = __builtin_memchr(cursor, separator, static_cast<size_t>(w))) {
            field_width = static_cast<int32_t>(static_cast<const uint8_t*>(comma) - cursor);
            consumed = field_width + 1;
        }
    }
    f.w = field_width;
    if ((*status = edit_input_real(b, cursor, field_width, v.address, 8)) != 0) return true;
    u->record_cursor += consumed;
    if (s.counting_size) s.size_count += consumed;
    return true;
}

// is_widthless of the descriptor the format step returned: known from the statement's start
// for a format of one data descriptor (for_intrp_fmt_fast.hpp), asked of the descriptor
// otherwise.
inline bool returned_widthless(const format_state& f) {
    if (fast_paths && f.single_end != nullptr && f.opcode == f.single_opcode)
        return f.single_widthless;
    return is_widthless(f.opcode);
}

}  // namespace vornmd
