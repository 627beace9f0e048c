// Formatted READ (module for_rseq_fmt): the sequential entries and the input side of every
// formatted statement (fields, strings, Q, records).
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "vornmd/vornmd.h"
#include "zizidi/core/extra_flags.hpp"
#include "zizidi/format/edit_conversion.hpp"
#include "zizidi/format/format_statement.hpp"
#include "zizidi/format/format_statement_fast.hpp"
#include "zizidi/format/for_intrp_fmt.hpp"
#include "zizidi/io/for_get.hpp"

namespace vornmd {
namespace {

constexpr int32_t scratch_on_stack = 512;

// A field that runs past the end of a padded record is read as if filled out with blanks.
// Only as many of those blanks are made as can change the value: a character item takes at
// most its own length from the field's right end; for every other descriptor, blanks beyond
// these many (read as zeros under BZ) can only make a value that already overflows or is zero,
// so a field of any width needs no more memory than this.
constexpr int32_t padding_that_matters = 8192;

int32_t padding_to_make(bool is_a, int32_t item_length, int32_t missing) {
    const int32_t bound = is_a ? item_length : padding_that_matters;
    return missing < bound ? missing : bound;
}

transfer_medium medium_of(const fmt_call& c) {
    return static_cast<transfer_medium>(c.block->formatted.medium);
}

// Characters of the record from the current position to the end of its data.
inline int64_t available(const lub* u) {
    const int64_t n = u->record_limit - u->record_cursor;
    return n > 0 ? n : 0;
}

}  // namespace

for_status fmt_input_value(fmt_call& c, const fmt_value& v, bool* eor_after) {
    if (for_status st = 0; fmt_input_real8_in_record(c, v, &st)) return st;
    return fmt_input_field(c, v, eor_after);
}

for_status fmt_input_field(fmt_call& c, const fmt_value& v, bool* eor_after) {
    stmt_block* b = c.block;
    format_state& f = b->fmt;
    formatted_statement_state& s = b->formatted;
    lub* u = c.unit;
    const uint8_t op = f.opcode;
    const int32_t type = (s.flags & FOR_SF_REINTERPRET) ? reinterpreted_type(op, v.type) : v.type;
    const desc_item item{v.address, v.length, type, v.length};
    const bool widthless = returned_widthless(f);
    int32_t w = f.w;
    if (widthless) {
        const fmt_widths d = default_widths(op, type, v.length);
        w = d.w;
        if (d.real_form) {
            f.d = static_cast<uint16_t>(d.d);
            f.e = static_cast<uint16_t>(d.e);
        } else if (is_integral_type(type)) {
            f.d = 0;
            f.e = 0;
        }
    }
    if (w < 0) w = 0;
    const bool is_a = op == fmt_op::a || op == fmt_op::aw;
    const uint8_t* cursor = u->record_cursor;
    const int64_t avail = available(u);
    const int32_t reach = avail < w ? static_cast<int32_t>(avail) : w;

    const uint8_t* field = cursor;
    int32_t field_width = w;
    int64_t consumed = w;
    int32_t counted = w;
    uint8_t stack[scratch_on_stack];
    uint8_t* scratch = nullptr;

    // Under DC the comma is the decimal symbol and a semicolon separates values instead.
    const int separator = (f.modes & edit_mode::dc) ? ';' : ',';
    const void* comma = !is_a && reach > 0 ? std::memchr(cursor, separator, static_cast<size_t>(reach))
                                           : nullptr;
    if (comma != nullptr) {
        // A separator ends the field early and is consumed with it.
        field_width = static_cast<int32_t>(static_cast<const uint8_t*>(comma) - cursor);
        consumed = field_width + 1;
        counted = field_width + 1;
    } else if (avail < w) {
        if (s.pad) {
            const int32_t blanks = padding_to_make(is_a, v.length, w - reach);
            field_width = reach + blanks;
            scratch = field_width <= scratch_on_stack
                          ? stack
                          : static_cast<uint8_t*>(std::malloc(static_cast<size_t>(field_width)));
            if (scratch == nullptr) return cond::no_memory;
            if (reach > 0) std::memcpy(scratch, cursor, static_cast<size_t>(reach));
            std::memset(scratch + reach, ' ', static_cast<size_t>(blanks));
            field = scratch;
            const int64_t pending = int64_t{f.pending_columns} + (w - reach);
            f.pending_columns = static_cast<int32_t>(pending > INT32_MAX ? INT32_MAX : pending);
            consumed = reach;
            counted = reach;
            if (s.nonadvancing) *eor_after = true;
        } else if (s.newer_rules) {
            return s.nonadvancing ? cond::end_of_record : cond::too_much_data;
        } else {
            field_width = reach;
            counted = reach;
            // Under the older rules A without a width moves by the item's length regardless.
            consumed = is_a && widthless ? w : reach;
        }
    }
    f.w = field_width;
    const for_status st = edit_input(b, field, item);
    if (scratch != nullptr && scratch != stack) std::free(scratch);
    if (st) return st;
    u->record_cursor += consumed;
    if (s.counting_size) s.size_count += counted;
    return 0;
}

for_status fmt_input_string(fmt_call& c) {
    format_state& f = c.block->fmt;
    lub* u = c.unit;
    const int32_t w = f.w > 0 ? f.w : 0;
    const int64_t avail = available(u);
    const int32_t reach = avail < w ? static_cast<int32_t>(avail) : w;
    // The record's characters replace the text of the format's own string element.
    char* text = const_cast<char*>(f.text);
    if (text != nullptr) {
        if (reach > 0) std::memcpy(text, u->record_cursor, static_cast<size_t>(reach));
        if (w > reach) std::memset(text + reach, ' ', static_cast<size_t>(w - reach));
    }
    u->record_cursor += reach;
    if (c.block->formatted.counting_size) c.block->formatted.size_count += reach;
    return 0;
}

for_status fmt_input_q(fmt_call& c, const fmt_value& v) {
    if (!is_integral_type(v.type) || !(v.length == 1 || v.length == 2 || v.length == 4 || v.length == 8))
        return cond::type_mismatch;
    const int64_t left = available(c.unit);
    switch (v.length) {
    case 1: { int8_t n = static_cast<int8_t>(left); std::memcpy(v.address, &n, 1); break; }
    case 2: { int16_t n = static_cast<int16_t>(left); std::memcpy(v.address, &n, 2); break; }
    case 4: { int32_t n = static_cast<int32_t>(left); std::memcpy(v.address, &n, 4); break; }
    default: std::memcpy(v.address, &left, 8); break;
    }
    return 0;
}

for_status fmt_next_input_record(fmt_call& c) {
    lub* u = c.unit;
    switch (medium_of(c)) {
    case transfer_medium::sequential:
        return fmt_next_sequential_record(c);
    case transfer_medium::direct:
        if (for_status st = read_direct_record(u)) return st;
        fmt_input_record_taken(c);
        return 0;
    case transfer_medium::internal:
        return fmt_internal_next_record(c);
    }
    return 0;
}

}  // namespace vornmd

using namespace vornmd;

extern "C" FOR_EXPORT int for_read_seq_fmt(for_word* frame, int32_t unit, uint32_t flags,
                                           const uint8_t* desc, const for_word* addr,
                                           const void* format, ...) {
    VORNMD_EXTRA_ARGUMENTS(extra, specifiers, flags, format);
    return fmt_start<family::read_seq_formatted>(frame, unit, flags, extra, specifiers, desc, addr,
                                                 format);
}

extern "C" FOR_EXPORT int for_read_seq_fmt_xmit(for_word* frame, const uint8_t* desc,
                                                const for_word* addr) {
    return fmt_xmit(frame, desc, addr);
}
