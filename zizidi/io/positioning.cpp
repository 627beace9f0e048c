// The steps the positioning and record-access statements share: owning the unit, output
// still owed to the file, the read-ahead given back, and moving the file.
#include "zizidi/io/positioning.hpp"

#include <cstring>

#include "zizidi/core/for_lub_mgt.hpp"
#include "zizidi/diag/for_diags.hpp"
#include "zizidi/io/for_put.hpp"
#include "zizidi/platform/platform.hpp"

namespace vornmd {
namespace {

// A single byte that write_owed_end_mark sends once the held output is out.
constexpr uint8_t compat_end_mark = 130;
// The two marks belong to one statement: begin_positioning replaces them and end_positioning
// clears them.
constexpr uint32_t statement_marks = open_flag::err_handled | open_flag::has_end;

// The first code wins: callers zero system_error before the operation, so a code stored during it
// is kept, and the system's last error only fills a gap.
void keep_system_error(lub* unit) {
    if (unit->system_error == 0) unit->system_error = plat::last_error();
}

}  // namespace

// After a null return the caller holds no unit: either none was acquired, or the error exit was
// told to release it. It must return *result directly, without end_positioning or
// fail_positioning.
lub* begin_positioning(for_word* frame, int32_t unit_number, uint32_t flags, uint8_t kind,
                       int* result) {
    lub* unit = nullptr;
    if (for_status s = acquire_unit(unit_number, &unit, frame, kind)) {
        *result = for__error_before_unit(s, flags, unit_number);
        return nullptr;
    }
    if (!settle_record_position(unit)) {
        *result = for__io_error(io_action::release, cond::needs_seek, cond::needs_seek, unit);
        return nullptr;
    }
    uint32_t marks = 0;
    if (flags & FOR_SF_ERR_HANDLED) marks |= open_flag::err_handled;
    if (flags & FOR_SF_END) marks |= open_flag::has_end;
    // Both marks are dropped before the new ones go in, so a mark from an earlier statement cannot
    // survive into this one.
    unit->open_flags = (unit->open_flags & ~statement_marks) | marks;
    unit->option_flags &= ~option_flag::has_eor;
    *result = 0;
    return unit;
}

int end_positioning(for_word* frame, lub* unit) {
    // The marks are cleared while the unit is still owned; after the release another statement may
    // take it.
    unit->open_flags &= ~statement_marks;
    const for_status s = release_unit(unit->unit_number, false);
    if (frame != nullptr) frame[FOR_FRAME_LUB] = 0;
    return condition_number(s);
}

int fail_positioning(lub* unit, for_status shown, for_status returned) {
    return for__io_error(io_action::release, shown, returned, unit);
}

for_status write_held_output(lub* unit) {
    if ((unit->open_flags & open_flag::held_back) == 0) return 0;
    unit->system_error = 0;
    // The call brings no bytes of its own; it is made only to push out what the unit holds back.
    if (low_level_write(unit, nullptr, 0) < 0) {
        keep_system_error(unit);
        return cond::write_error;
    }
    return 0;
}

for_status write_owed_end_mark(lub* unit) {
    if ((unit->device_flags & device_flag::compat_end_mark_owed) == 0) return 0;
    // Held output goes first, so that the mark lands after it in the file. If that write fails,
    // the mark stays owed.
    if (for_status s = write_held_output(unit)) return s;
    unit->device_flags &= ~device_flag::compat_end_mark_owed;
    unit->system_error = 0;
    if (low_level_write(unit, &compat_end_mark, 1) < 0) {
        keep_system_error(unit);
        return cond::write_error;
    }
    return 0;
}

bool give_back_read_ahead(lub* unit) {
    unit->system_error = 0;
    if (prepare_for_output(unit, 0) != 0) {
        keep_system_error(unit);
        return false;
    }
    // A record left part-read by a non-advancing READ is gone with the read-ahead.
    if (unit->node != nullptr) unit->node->needs_reposition = 0;
    return true;
}

bool file_position(lub* unit, int64_t* at) {
    // A move of zero bytes from the current place changes nothing and reports the position.
    if (plat::seek(unit->os_handle, 0, plat::seek_from::current, at)) return true;
    unit->system_error = plat::last_error();
    return false;
}

namespace {

// Output accepted and held back in the buffer, not yet in the file.
uint32_t held_back_bytes(const lub* u) {
    if ((u->open_flags & open_flag::held_back) == 0 || u->record_base == nullptr) return 0;
    // Counts only the bytes before the current record's start: with record_base 300 bytes past
    // buffer_base, the result is 300.
    return static_cast<uint32_t>(u->record_base - u->buffer_base);
}

// Bytes read ahead from the file and not yet delivered. A STREAM unit's read-ahead is its
// current block; the other types keep it after the current record.
uint32_t unused_read_ahead(const lub* u) {
    if ((u->open_flags & open_flag::readahead_pending) == 0) return 0;
    if (normalized_record_type(u) == record_type::stream)
        return u->record_cursor != nullptr && u->record_limit > u->record_cursor
                   ? static_cast<uint32_t>(u->record_limit - u->record_cursor)
                   : 0;
    return u->readahead_next != nullptr ? u->readahead_count : 0;
}

}  // namespace

// Starts from the handle's real pointer, so an owed record position must be settled first. With
// the file at 8192 and 1000 bytes read ahead but undelivered, the result is 7192; with the file at
// 4096 and 300 bytes held back, it is 4396.
bool program_position(lub* unit, int64_t* at) {
    if (!file_position(unit, at)) return false;
    *at = *at - unused_read_ahead(unit) + held_back_bytes(unit);
    return true;
}

bool settle_record_position_generally(lub* unit) {
    unit->device_flags &= ~device_flag::record_position_owed;
    // Record numbers start at 1: record 5 with length 80 has 4 records before it, so the file
    // moves to 320. Numbers 0 and 1 both give the start of the file.
    const int64_t before = unit->record_number > 1 ? unit->record_number - 1 : 0;
    return seek_to(unit, before * static_cast<int64_t>(unit->record_length));
}

bool seek_to(lub* unit, int64_t at) {
    if (plat::seek(unit->os_handle, at, plat::seek_from::begin, nullptr)) return true;
    unit->system_error = plat::last_error();
    return false;
}

for_status settle_owed_line(lub* unit) {
    file_node* node = unit->node;
    if (node == nullptr) return 0;
    if (unit->carriage_control == carriage::fortran && line_feed_owed(node)) {
        static constexpr uint8_t line_feed = '\n';
        // The line feed goes through the unit that last wrote to this file, which may differ from
        // the one being positioned.
        lub* writer = node->last_writer != nullptr ? node->last_writer : unit;
        unit->system_error = 0;
        if (low_level_write(writer, &line_feed, 1) < 0) {
            // The failure is reported on the statement's own unit, so the writer's code is copied
            // there.
            unit->system_error = writer->system_error != 0 ? writer->system_error
                                                           : plat::last_error();
            return cond::write_error;
        }
    }
    // Reached also when no line feed was due, so the line state is reset in either case; a failed
    // write returns earlier and leaves it as it was.
    close_open_line(node);
    node->line_ended_by_input = 0;
    return 0;
}

void mark_truncate_after_write(lub* unit) {
    if (!direct_allows_sequential(unit)) unit->open_flags |= open_flag::truncate_after_write;
}

for_status position_stream_unit(lub* unit, int64_t position, for_status failure) {
    // Held output and the owed line end belong at the old position, so both are written before the
    // file moves. Their failures return their own condition; only a failed give-back or seek
    // returns `failure`.
    if (for_status s = write_held_output(unit)) return s;
    if (for_status s = settle_owed_line(unit)) return s;
    // POS= counts from 1 and the seek from 0, so position 1 becomes offset 0.
    if (!give_back_read_ahead(unit) || !seek_to(unit, position - 1)) return failure;
    // An end of file met at the old position says nothing about the new one.
    unit->open_flags &= ~(open_flag::end_of_file | open_flag::end_seen);
    unit->record_number = record_number_unknown;
    // A formatted stream file ends after the record the next WRITE puts there.
    mark_truncate_after_write(unit);
    return 0;
}

bool store_by_type_code(void* variable, int32_t type_code, int64_t value) {
    switch (type_code) {
    case FOR_TYPE_INT1: case FOR_TYPE_UINT1: case FOR_TYPE_LOGICAL1: {
        const int8_t v = static_cast<int8_t>(value);
        // Copying bytes asks no alignment of the program's variable. A value too large keeps its
        // low bits: 300 stored in one byte becomes 44.
        std::memcpy(variable, &v, sizeof v);
        return true;
    }
    case FOR_TYPE_INT2: case FOR_TYPE_UINT2: case FOR_TYPE_LOGICAL2: {
        const int16_t v = static_cast<int16_t>(value);
        std::memcpy(variable, &v, sizeof v);
        return true;
    }
    case FOR_TYPE_INT4: case FOR_TYPE_UINT4: case FOR_TYPE_LOGICAL_INT4: case FOR_TYPE_LOGICAL4: {
        const int32_t v = static_cast<int32_t>(value);
        std::memcpy(variable, &v, sizeof v);
        return true;
    }
    case FOR_TYPE_INT8: case FOR_TYPE_UINT8: case FOR_TYPE_LOGICAL8:
        std::memcpy(variable, &value, sizeof value);
        return true;
    default:
        return false;
    }
}

for_status store_associated_variable(lub* unit) {
    if (unit->assoc_variable == nullptr) return 0;
    // Only the type code can make this fail. A record number too large for the variable is cut
    // without an error: 40000 in a two-byte integer reads back as -25536.
    return store_by_type_code(unit->assoc_variable, unit->assoc_kind, unit->record_number)
               ? 0 : cond::invalid_argument;
}

}  // namespace vornmd
