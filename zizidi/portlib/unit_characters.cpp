// Reading and writing one character on a unit outside statements. Characters read come
// from the unit's read-ahead buffer, so READ statements that follow go on after them;
// characters written on a formatted sequential unit join its output record as a
// non-advancing WRITE leaves it, so the statements that follow see that record as theirs.
#include "vornmd/portlib.h"
#include "zizidi/core/for_lub_mgt.hpp"
#include "zizidi/diag/for_diags.hpp"
#include "zizidi/io/for_get.hpp"
#include "zizidi/io/for_put.hpp"
#include "zizidi/portlib/unit_access.hpp"

namespace vornmd {
namespace {

constexpr uint8_t line_feed = '\n';
constexpr uint8_t carriage_return = '\r';
constexpr int32_t end_of_input = -2;
constexpr int32_t failed = -1;
constexpr uint32_t growth_step = 512;
// FORTRAN carriage control of a record the character routines begin: single spacing, a
// continued line (no line feed first), a line after an owed line end (no carriage return
// last), overprinting (no line feed, a carriage return last).
constexpr uint8_t control_single = ' ', control_continue = 0, control_prompt = '$',
                  control_overprint = '+';

bool is_stream(const lub* u) { return u->record_type == record_type::stream; }

// ---- Reading ----

// The next byte read ahead, taken (or only looked at) when there is one.
bool next_read_ahead(lub* u, uint8_t* byte, bool take) {
    if ((u->open_flags & open_flag::readahead_pending) == 0) return false;
    if (is_stream(u)) {
        if (u->record_cursor == nullptr || u->record_cursor >= u->record_limit) return false;
        *byte = *u->record_cursor;
        if (take) ++u->record_cursor;
        return true;
    }
    if (u->readahead_next == nullptr || u->readahead_count == 0) return false;
    *byte = *u->readahead_next;
    if (take) {
        ++u->readahead_next;
        --u->readahead_count;
    }
    return true;
}

// Fills the buffer with one read of its capacity: 0, end_of_file or read_error.
for_status refill(lub* u) {
    if (u->buffer_base == nullptr || u->buffer_size == 0) return cond::read_error;
    uint32_t got = 0;
    if (!low_level_read(u->os_handle, u->buffer_base, u->buffer_size, &got, false, false,
                        u->std_output))
        return read_failure_status(u, plat::last_error());
    if (got == 0) return cond::end_of_file;
    uint8_t* base = u->buffer_base;
    u->open_flags |= open_flag::readahead_pending;
    if (is_stream(u)) {
        // As the record input layer keeps a STREAM block: the block is the current record.
        u->record_cursor = base;
        u->record_limit = base + got;
        u->readahead_next = u->record_limit;
        u->readahead_count = 0;
        u->readahead_end = u->record_limit;
    } else {
        u->record_cursor = base;
        u->record_limit = base;
        u->readahead_next = base;
        u->readahead_count = got;
        u->readahead_end = base + got;
    }
    return 0;
}

// The next byte of the unit, or end_of_input, or failed (with the condition in *failure).
int32_t read_byte(lub* u, for_status* failure) {
    uint8_t byte = 0;
    if (!next_read_ahead(u, &byte, true)) {
        const for_status st = refill(u);
        if (st == cond::end_of_file) return end_of_input;
        if (st != 0) {
            *failure = st;
            return failed;
        }
        next_read_ahead(u, &byte, true);
    }
    // Text lines: a carriage return before a line feed is dropped. What follows another
    // carriage return stays for the next call.
    const bool text = (u->open_flags & open_flag::disk_file) == 0 || is_formatted_sequential(u);
    if (byte == carriage_return && text) {
        uint8_t after = 0;
        if (!next_read_ahead(u, &after, false) && refill(u) == 0) next_read_ahead(u, &after, false);
        if (after == line_feed && next_read_ahead(u, &after, true)) byte = line_feed;
    }
    return byte;
}

// ---- Writing ----

// The unit's own output record is waiting (left as a non-advancing WRITE leaves it).
bool record_waiting(const lub* u) {
    if (u->node != nullptr) return u->node->record_pending != 0 && u->node->pending_writer == u;
    return (u->option_flags & option_flag::nonadvancing_pending) != 0;
}

void begin_record(lub* u, int control) {
    if (u->node != nullptr) u->node->needs_reposition = 0;
    begin_unfilled_formatted_record(u);
    if (u->carriage_control == carriage::fortran) {
        *u->record_start = static_cast<uint8_t>(control);
        u->record_cursor = u->record_high = u->record_start + 1;
    }
}

void mark_waiting(lub* u) {
    u->option_flags |= option_flag::nonadvancing_pending;
    if (u->node != nullptr) {
        u->node->record_pending = 1;
        u->node->pending_writer = u;
    }
}

void clear_waiting(lub* u) {
    if (u->node != nullptr && u->node->pending_writer == u) {
        u->node->record_pending = 0;
        u->node->pending_writer = nullptr;
    }
}

// Writes the record; with its line end unless `line_stays_open`.
for_status write_record(lub* u, bool line_stays_open) {
    clear_waiting(u);
    if (line_stays_open) u->option_flags |= option_flag::nonadvancing_pending;
    else u->option_flags &= ~option_flag::nonadvancing_pending;
    return write_formatted_record(u);
}

// Adds the byte at the end of the record; a full record that cannot grow is written as a
// line of its own and the byte begins the next.
for_status append(lub* u, uint8_t byte, int control_of_next) {
    uint8_t* at = u->record_high > u->record_cursor ? u->record_high : u->record_cursor;
    if (at >= u->record_limit) {
        if (grow_record(u, growth_step) != 0) {
            if (for_status st = write_record(u, false)) return st;
            begin_record(u, control_of_next);
        }
        at = u->record_high > u->record_cursor ? u->record_high : u->record_cursor;
    }
    *at++ = byte;
    u->record_cursor = at;
    u->record_high = at;
    return 0;
}

// A formatted sequential file: the byte joins the output record, which waits for more; a
// line feed is not stored but ends the record's line.
for_status put_in_record(lub* u, uint8_t byte) {
    if (!record_waiting(u)) begin_record(u, control_single);
    if (byte == line_feed) return write_record(u, false);
    if (for_status st = append(u, byte, control_single)) return st;
    mark_waiting(u);
    return 0;
}

// The console: the byte joins the output record, which is written at once without ending
// its line; a line feed ends the line.
for_status put_on_console(lub* u, uint8_t byte) {
    const file_node* node = u->node;
    const bool fortran = u->carriage_control == carriage::fortran;
    const bool waiting = record_waiting(u);
    if (byte == line_feed) {
        // A line the character routines left open needs only its carriage return.
        if (!waiting) begin_record(u, node != nullptr && node->line_open_after_prompt ? control_overprint
                                                                           : control_single);
        return write_record(u, false);
    }
    if (waiting) {
        // A waiting prompt goes out with the byte; its line stays open.
        if (fortran) {
            uint8_t* control = fortran_control_byte(u);
            if (u->record_high <= control) {
                *control = control_single;
                u->record_high = control + 1;
                if (u->record_cursor < u->record_high) u->record_cursor = u->record_high;
            }
            if (*control == control_single) *control = control_prompt;
            else if (*control == control_overprint) *control = control_continue;
        }
    } else {
        // Continue the line the console shows, paying a line end it is owed first.
        begin_record(u, node != nullptr && node->line_open_after_cr ? control_prompt : control_continue);
    }
    if (for_status st = append(u, byte, control_continue)) return st;
    return write_record(u, true);
}

}  // namespace
}  // namespace vornmd

using namespace vornmd;

extern "C" {

FOR_EXPORT int32_t __msportlib_d_readchar(int32_t unit) {
    lub* u = hold_unit(unit, statement_kind::getc);
    if (u == nullptr || !connect_default_unit(u)) return failed;
    if (for_status st = settle_unit(u)) return fail_quietly(u, st);
    if (for_status st = end_console_prompt(u)) return fail_quietly(u, st);
    u->record_number = record_number_unknown;
    for_status failure = 0;
    const int32_t byte = read_byte(u, &failure);
    if (byte == failed) return fail_quietly(u, failure);
    let_go(u);
    return byte;
}

FOR_EXPORT int32_t __msportlib_d_writechar(int32_t unit, int32_t value) {
    lub* u = hold_unit(unit, statement_kind::write_seq_fmt);
    if (u == nullptr || !connect_default_unit(u)) return failed;
    if (for_status st = prepare_for_output(u, 0)) return fail_quietly(u, st);
    if (for_status st = settle_unit(u)) return fail_quietly(u, st);
    u->record_number = record_number_unknown;
    const uint8_t byte = static_cast<uint8_t>(value);
    for_status st = 0;
    if (is_formatted_sequential(u)) {
        if (u->record_type == record_type::segmented) return fail_quietly(u, cond::inconsistent_record_type);
        st = u->device_class == device_class::fmt_seq_device ? put_on_console(u, byte)
                                                             : put_in_record(u, byte);
    } else if (low_level_write(u, &byte, 1) < 0) {
        u->system_error = plat::last_error();
        st = cond::write_error;
    }
    if (st != 0) return fail_quietly(u, st);
    let_go(u);
    return 0;
}

}  // extern "C"
