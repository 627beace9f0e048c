// Formatted WRITE (module for_wseq_fmt): the sequential entries and the output side of every
// formatted statement (fields, text, records).
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "vornmd/vornmd.h"
#include "zizidi/core/extra_flags.hpp"
#include "zizidi/format/edit_conversion.hpp"
#include "zizidi/format/format_statement.hpp"
#include "zizidi/format/format_statement_fast.hpp"
#include "zizidi/format/for_intrp_fmt.hpp"
#include "zizidi/io/for_put.hpp"

namespace vornmd {
namespace {

constexpr uint32_t growth_step = 512;
constexpr int32_t scratch_on_stack = 512;

transfer_medium medium_of(const fmt_call& c) {
    return static_cast<transfer_medium>(c.block->formatted.medium);
}

// Positions passed over since the furthest byte written are blanks (a grown buffer is not).
inline void fill_gap(lub* u) {
    if (u->record_high < u->record_cursor) {
        std::memset(u->record_high, ' ', static_cast<size_t>(u->record_cursor - u->record_high));
        u->record_high = u->record_cursor;
    }
}

inline void advance(lub* u, int32_t bytes) {
    u->record_cursor += bytes;
    if (u->record_high < u->record_cursor) u->record_high = u->record_cursor;
}

// Writes a sequential record; "$" editing leaves off its terminator.
for_status emit_sequential(fmt_call& c) {
    lub* u = c.unit;
    formatted_statement_state& s = c.block->formatted;
    if (s.dollar) {
        s.dollar = false;
        u->option_flags |= option_flag::nonadvancing_pending;
        if (u->carriage_control == carriage::fortran) {
            uint8_t* control = fortran_control_byte(u);
            if (u->record_high <= control) {
                if (u->record_high < control) std::memset(u->record_high, ' ', control - u->record_high);
                *control = ' ';
                u->record_high = control + 1;
            }
            if (*control == ' ') *control = '$';
            else if (*control == '+') *control = 0;
        }
    } else {
        u->option_flags &= ~option_flag::nonadvancing_pending;
    }
    const for_status st = write_formatted_record(u);
    if (file_node* node = u->node; node != nullptr && node->pending_writer == u) {
        node->record_pending = 0;
        node->pending_writer = nullptr;
    }
    if (st) return st;
    u->record_number += 1;
    u->option_flags &= ~option_flag::position_asis;
    return 0;
}

// Every position the record passes over is blanked by fill_gap, so the area is not filled.
void begin_record(lub* u) { begin_unfilled_formatted_record(u); }

// Enlarges the record of a sequential WRITE for fmt_output_room.
[[gnu::noinline]] for_status grow_output_record(fmt_call& c, int64_t end, int64_t limit) {
    lub* u = c.unit;
    if (medium_of(c) != transfer_medium::sequential) return cond::record_overflow;
    int64_t grow = end - limit;
    if (grow < growth_step) grow = growth_step;
    if (grow < u->record_length / 8) grow = u->record_length / 8;
    if (grow > 0x7FFFFFFF || grow_record(u, static_cast<uint32_t>(grow)) != 0)
        return cond::record_overflow;
    return 0;
}

inline for_status room_for(fmt_call& c, int32_t bytes) {
    const lub* u = c.unit;
    const int64_t end = (u->record_cursor - u->record_start) + static_cast<int64_t>(bytes);
    const int64_t limit = u->record_limit - u->record_start;
    if (end <= limit) return 0;
    return grow_output_record(c, end, limit);
}

}  // namespace

for_status fmt_output_room(fmt_call& c, int32_t bytes) { return room_for(c, bytes); }

for_status fmt_output_text(fmt_call& c, const char* text, int32_t length) {
    if (length <= 0) return 0;
    if (for_status st = fmt_output_room(c, length)) return st;
    lub* u = c.unit;
    fill_gap(u);
    std::memcpy(u->record_cursor, text, static_cast<size_t>(length));
    advance(u, length);
    return 0;
}

namespace {

// A zero width: the shortest field that holds the value, converted wide and stripped of its
// leading blanks. The conversion's status, or the failure to make room.
[[gnu::noinline]] for_status output_shortest(fmt_call& c, const desc_item& item,
                                             int32_t scratch_width) {
    lub* u = c.unit;
    uint8_t stack[scratch_on_stack];
    uint8_t* scratch = stack;
    if (scratch_width > scratch_on_stack) {
        scratch = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(scratch_width)));
        if (scratch == nullptr) return cond::no_memory;
    }
    c.block->fmt.w = scratch_width;
    const for_status st = edit_output(c.block, item, scratch);
    if (st == 0 || condition_number(st) == error_number::output_conversion) {
        int32_t first = 0;
        while (first < scratch_width && scratch[first] == ' ') ++first;
        int32_t last = scratch_width;
        // The F form of G ends in blanks where an exponent would stand: G0.d drops them too.
        const uint8_t op = c.block->fmt.opcode;
        if (op == fmt_op::gw || op == fmt_op::gwe)
            while (last > first && scratch[last - 1] == ' ') --last;
        const int32_t n = last - first;
        if (for_status room = room_for(c, n)) {
            if (scratch != stack) std::free(scratch);
            return room;
        }
        fill_gap(u);
        std::memcpy(u->record_cursor, scratch + first, static_cast<size_t>(n));
        advance(u, n);
    }
    if (scratch != stack) std::free(scratch);
    return st;
}

}  // namespace

for_status fmt_output_value(fmt_call& c, const fmt_value& v) {
    stmt_block* b = c.block;
    format_state& f = b->fmt;
    formatted_statement_state& s = b->formatted;
    lub* u = c.unit;
    const uint8_t op = f.opcode;
    const int32_t type = (s.flags & FOR_SF_REINTERPRET) ? reinterpreted_type(op, v.type) : v.type;
    const desc_item item{v.address, v.length, type, v.length};
    int32_t scratch_width = 0;
    if (returned_widthless(f)) {
        const fmt_widths d = default_widths(op, type, v.length);
        f.w = d.w;
        if (d.real_form) {
            f.d = static_cast<uint16_t>(d.d);
            f.e = static_cast<uint16_t>(d.e);
        }
    } else if (f.w == 0) {
        // The statement restores d before the descriptor is used again.
        if ((op == fmt_op::gw || op == fmt_op::gwe) && f.d == 0)
            f.d = static_cast<uint16_t>(g0_digits(type, v.length));
        scratch_width = zero_width_scratch(op, type, v.length, f.d);
        // G0.d of a character item is A: the item's own length.
        if (scratch_width == 0 && (op == fmt_op::gw || op == fmt_op::gwe)) f.w = v.length;
    }

    for_status st;
    if (scratch_width == 0) {
        const int32_t w = f.w;
        if (for_status room = room_for(c, w)) return room;
        fill_gap(u);
        st = edit_output(b, item, u->record_cursor);
        if (st == 0 || condition_number(st) == error_number::output_conversion) advance(u, w);
    } else {
        st = output_shortest(c, item, scratch_width);
    }
    if (st == 0) return 0;
    if (condition_number(st) == error_number::output_conversion) {
        // The remaining items are still written; the error is reported at the end.
        if (s.deferred_error == 0) s.deferred_error = st;
        return 0;
    }
    return st;
}

for_status fmt_next_output_record(fmt_call& c) {
    lub* u = c.unit;
    switch (medium_of(c)) {
    case transfer_medium::sequential:
        if (for_status st = emit_sequential(c)) return st;
        begin_record(u);
        return 0;
    case transfer_medium::direct:
        if (for_status st = write_direct_record(u)) return st;
        u->record_number += 1;
        begin_record(u);
        return 0;
    case transfer_medium::internal:
        return fmt_internal_next_record(c);
    }
    return 0;
}

for_status fmt_end_output(fmt_call& c) {
    lub* u = c.unit;
    formatted_statement_state& s = c.block->formatted;
    switch (medium_of(c)) {
    case transfer_medium::sequential:
        if (s.nonadvancing) {
            // The record waits for the next WRITE on the unit, or for the next statement on
            // the file, which writes it without ending the line.
            u->option_flags |= option_flag::nonadvancing_pending;
            if (u->node != nullptr) {
                u->node->record_pending = 1;
                u->node->pending_writer = u;
            }
            return 0;
        }
        return emit_sequential(c);
    case transfer_medium::direct:
        if (for_status st = write_direct_record(u)) return st;
        u->record_number += 1;
        return 0;
    case transfer_medium::internal:
        return 0;
    }
    return 0;
}

// Prepares a blank direct-access output record.
void fmt_begin_direct_output(lub* u) { begin_record(u); }

}  // namespace vornmd

using namespace vornmd;

extern "C" FOR_EXPORT int for_write_seq_fmt(for_word* frame, int32_t unit, uint32_t flags,
                                            const uint8_t* desc, const for_word* addr,
                                            const void* format, ...) {
    VORNMD_EXTRA_ARGUMENTS(extra, specifiers, flags, format);
    return fmt_start<family::write_seq_formatted>(frame, unit, flags, extra, specifiers, desc, addr,
                                                  format);
}

extern "C" FOR_EXPORT int for_write_seq_fmt_xmit(for_word* frame, const uint8_t* desc,
                                                 const for_word* addr) {
    return fmt_xmit(frame, desc, addr);
}
