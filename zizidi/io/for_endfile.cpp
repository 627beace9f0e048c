// Module for_endfile: the ENDFILE statement. The file is cut at the unit's position, or, on
// a sequential file connected with the record-marker option, ends with an end-file record.
#include <cstdarg>
#include <cstdint>
#include <cstring>

#include "vornmd/vornmd.h"
#include "zizidi/core/extra_flags.hpp"
#include "zizidi/diag/for_diags.hpp"
#include "zizidi/io/for_open.hpp"
#include "zizidi/io/for_put.hpp"
#include "zizidi/io/positioning.hpp"
#include "zizidi/io/transfer_statement.hpp"
#include "zizidi/platform/platform.hpp"

namespace vornmd {
namespace {

constexpr uint8_t end_file_byte = 26;
constexpr uint8_t compat_file_mark = 0x4B;

bool is_unformatted_like(const lub* unit) {
    return (unit->open_flags & open_flag::unformatted) ||
           (unit->option_flags & (option_flag::compat_layout | option_flag::binary));
}

// Units whose files ENDFILE can end: a connection with an access mode; unformatted files
// only in layouts that a reader ends cleanly.
bool endfile_allowed(const lub* unit) {
    if ((unit->open_flags & (open_flag::sequential | open_flag::direct | open_flag::keyed)) == 0)
        return false;
    if (!is_unformatted_like(unit)) return true;
    const uint8_t type = normalized_record_type(unit);
    if (type == record_type::segmented || type == record_type::variable) return true;
    if (direct_allows_sequential(unit)) return true;
    return (unit->option_flags & (option_flag::compat_layout | option_flag::binary)) &&
           type == record_type::stream;
}

bool write_bytes(lub* unit, const uint8_t* bytes, uint32_t count) {
    unit->system_error = 0;
    if (low_level_write(unit, bytes, count) >= 0) return true;
    if (unit->system_error == 0) unit->system_error = plat::last_error();
    return false;
}

// The blocked layout's end-file record: one block holding the byte 26 (after the file's
// 0x4B when nothing was written before it); the file's end mark is then owed.
for_status write_blocked_end_file(lub* unit) {
    uint8_t record[4];
    uint32_t n = 0;
    if (unit->device_flags & device_flag::compat_at_start) record[n++] = compat_file_mark;
    record[n++] = 1;
    record[n++] = end_file_byte;
    record[n++] = 1;
    if (!write_bytes(unit, record, n) || !plat::set_end_of_file(unit->os_handle)) {
        if (unit->system_error == 0) unit->system_error = plat::last_error();
        return cond::endfile_error;
    }
    unit->open_flags &= ~open_flag::truncate_after_write;
    unit->device_flags &= ~device_flag::compat_at_start;
    unit->device_flags |= device_flag::compat_end_mark_owed;
    return 0;
}

// An end-file record in the unit's record type: the single data byte 26.
for_status write_end_file_record(lub* unit) {
    if (is_blocked_layout(unit)) return write_blocked_end_file(unit);
    const uint8_t type = normalized_record_type(unit);
    for_status s = 0;
    if (is_unformatted_like(unit)) {
        uint32_t data = 0;  // where the record's data starts after its framing
        if (type == record_type::variable) data = variable_length_word;
        if (type == record_type::segmented) data = 2;  // the count; 26 stands as the control
        uint8_t* base = unit->buffer_base;
        base[data] = end_file_byte;
        unit->record_base = nullptr;
        unit->record_high = nullptr;
        unit->record_start = base + data;
        unit->record_cursor = base + data + 1;
        s = write_unformatted_record(unit);
    } else {
        if (type == record_type::segmented) return cond::inconsistent_record_type;
        begin_formatted_record(unit);
        uint8_t* at = unit->record_start;
        if (unit->carriage_control == carriage::fortran) *at++ = ' ';
        *at++ = end_file_byte;
        unit->record_cursor = at;
        s = write_formatted_record(unit);
    }
    return s != 0 ? cond::endfile_error : 0;
}

// Cuts the file at the unit's position. The blocked layout then owes its end mark again.
for_status cut_file(lub* unit) {
    if (!plat::set_end_of_file(unit->os_handle)) {
        unit->system_error = plat::last_error();
        return cond::endfile_error;
    }
    if (is_blocked_layout(unit)) {
        if ((unit->device_flags & device_flag::compat_at_start) &&
            !write_bytes(unit, &compat_file_mark, 1))
            return cond::endfile_error;
        unit->device_flags &= ~device_flag::compat_at_start;
        unit->device_flags |= device_flag::compat_end_mark_owed;
    }
    unit->open_flags |= open_flag::end_of_file;
    return 0;
}

int endfile_statement(for_word* frame, int32_t number, uint32_t flags, uint32_t extra) {
    int result = 0;
    lub* unit = begin_positioning(frame, number, flags, statement_kind::endfile, &result);
    if (unit == nullptr) return result;
    if (write_held_output(unit) != 0) return fail_positioning(unit, cond::endfile_error);
    if (!(unit->open_flags & open_flag::connected)) {
        copy_connection_flags(unit, flags, extra);
        if (for_status s = implicit_open(unit, open_access::sequential, open_status::unknown,
                                         open_form::unformatted))
            return for__io_error(io_action::reset, s, s, unit);
    }
    if (!endfile_allowed(unit)) return fail_positioning(unit, cond::endfile_error);
    if (settle_owed_line(unit) != 0 || !give_back_read_ahead(unit))
        return fail_positioning(unit, cond::endfile_error);
    const bool marker_record = (unit->open_flags & open_flag::default_option) &&
                               unit->organization != organization::relative &&
                               !(unit->open_flags & open_flag::direct);
    if (!marker_record) {
        if (for_status s = cut_file(unit)) return fail_positioning(unit, s);
        return end_positioning(frame, unit);
    }
    // The end-file record is the file's last record.
    unit->open_flags |= open_flag::truncate_after_write;
    if (for_status s = write_end_file_record(unit)) return fail_positioning(unit, s);
    ++unit->record_number;
    return end_positioning(frame, unit);
}

}  // namespace
}  // namespace vornmd

using namespace vornmd;

extern "C" FOR_EXPORT int for_endfile(for_word* frame, int32_t unit, uint32_t flags, ...) {
    VORNMD_EXTRA_FLAGS(extra, flags, flags);
    return endfile_statement(frame, unit, flags, extra);
}
