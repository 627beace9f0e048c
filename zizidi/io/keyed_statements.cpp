// FIND, DELETE and UNLOCK: statements that act on one record of a direct-access or
// relative file without transferring data.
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

bool in_range(const lub* unit, int64_t record) {
    return record >= 1 && (unit->max_record == 0 || record <= static_cast<int64_t>(unit->max_record));
}

// Where record `record` starts in the file; false when that is beyond any file.
bool record_offset(const lub* unit, int64_t record, int64_t* at) {
    return !__builtin_mul_overflow(record - 1, static_cast<int64_t>(unit->record_length), at);
}

int find_statement(for_word* frame, int32_t number, uint32_t flags, int64_t record,
                   uint32_t extra) {
    int result = 0;
    lub* unit = begin_positioning(frame, number, flags, statement_kind::find, &result);
    if (unit == nullptr) return result;
    if (!(unit->open_flags & open_flag::connected)) {
        // A unit that DEFINE FILE described is connected by its first statement.
        if (!(unit->open_flags & open_flag::define_file))
            return fail_positioning(unit, cond::open_or_define_file_required);
        copy_connection_flags(unit, flags, extra);
        if (for_status s = implicit_open(unit, open_access::direct, open_status::unknown,
                                         open_form::unformatted))
            return for__io_error(io_action::reset, s, s, unit);
    }
    if (!(unit->open_flags & open_flag::direct))
        return fail_positioning(unit, cond::open_or_define_file_required);
    if (!in_range(unit, record)) return fail_positioning(unit, cond::record_out_of_range);
    int64_t at = 0;
    if (!give_back_read_ahead(unit) || !record_offset(unit, record, &at) || !seek_to(unit, at))
        return fail_positioning(unit, cond::find_error);
    unit->record_number = record;
    if (for_status s = store_associated_variable(unit)) return fail_positioning(unit, s);
    return end_positioning(frame, unit);
}

// Overwrites record `record` as deleted: blanks on a formatted unit, zero bytes otherwise,
// the first byte the deletion mark of a relative file with marks. The file position is
// where it was before.
bool overwrite_as_deleted(lub* unit, int64_t record) {
    const uint32_t length = unit->record_length;
    if (length == 0 || length > unit->buffer_size) return false;
    int64_t resume = 0, at = 0;
    if (!give_back_read_ahead(unit) || !file_position(unit, &resume) ||
        !record_offset(unit, record, &at) || !seek_to(unit, at))
        return false;
    uint8_t* bytes = unit->buffer_base;
    std::memset(bytes, (unit->open_flags & open_flag::formatted) ? ' ' : 0, length);
    if (has_deletion_marks(unit)) bytes[0] = record_deleted_mark;
    uint32_t done = 0;
    if (!plat::write_file(unit->os_handle, bytes, length, &done) || done != length) {
        unit->system_error = plat::last_error();
        return false;
    }
    return seek_to(unit, resume);
}

int delete_statement(for_word* frame, int32_t number, uint32_t flags, int64_t record) {
    int result = 0;
    lub* unit = begin_positioning(frame, number, flags, statement_kind::delete_record, &result);
    if (unit == nullptr) return result;
    const uint32_t open = unit->open_flags;
    if (open & open_flag::read_only) return fail_positioning(unit, cond::write_readonly);
    const bool current = (flags & FOR_SF_CURRENT_RECORD) != 0;
    if (current && (open & (open_flag::direct | open_flag::keyed)))
        return fail_positioning(unit, cond::delete_error);
    if (unit->organization != organization::relative)
        return fail_positioning(unit, cond::delete_error);
    if (current) {
        // A sequential relative file: the record the last READ delivered.
        const int64_t last = unit->record_number - 1;
        if (last < 1) return fail_positioning(unit, cond::no_current_record);
        if (!overwrite_as_deleted(unit, last)) return fail_positioning(unit, cond::delete_error);
        return end_positioning(frame, unit);
    }
    if (!(open & open_flag::direct)) return fail_positioning(unit, cond::open_or_define_file_required);
    if (!in_range(unit, record)) return fail_positioning(unit, cond::record_out_of_range);
    if (!overwrite_as_deleted(unit, record)) return fail_positioning(unit, cond::delete_error);
    unit->record_number = record + 1;
    if (for_status s = store_associated_variable(unit)) return fail_positioning(unit, s);
    return end_positioning(frame, unit);
}

int unlock_statement(for_word* frame, int32_t number, uint32_t flags) {
    // Records are never locked by this library: the statement only owns the unit a moment.
    int result = 0;
    lub* unit = begin_positioning(frame, number, flags, statement_kind::unlock, &result);
    if (unit == nullptr) return result;
    return end_positioning(frame, unit);
}

}  // namespace
}  // namespace vornmd

using namespace vornmd;

extern "C" FOR_EXPORT int for_find_i8(for_word* frame, int32_t unit, uint32_t flags,
                                      int64_t record, ...) {
    VORNMD_EXTRA_FLAGS(extra, flags, record);
    return find_statement(frame, unit, flags, record, extra);
}

extern "C" FOR_EXPORT int for_find(for_word* frame, int32_t unit, uint32_t flags, int32_t record,
                                   ...) {
    // The 64-bit form is always handed an extra flags byte: the caller's, or 0.
    VORNMD_EXTRA_FLAGS(extra, flags, record);
    return for_find_i8(frame, unit, flags | FOR_SF_EXTRA, int64_t{record}, extra);
}

extern "C" FOR_EXPORT int for_delete_i8(for_word* frame, int32_t unit, uint32_t flags,
                                        int64_t record, ...) {
    return delete_statement(frame, unit, flags, record);
}

extern "C" FOR_EXPORT int for_delete(for_word* frame, int32_t unit, uint32_t flags,
                                     int32_t record, ...) {
    VORNMD_EXTRA_FLAGS(extra, flags, record);
    return for_delete_i8(frame, unit, flags | FOR_SF_EXTRA, int64_t{record}, extra);
}

extern "C" FOR_EXPORT int for_unlock(for_word* frame, int32_t unit, uint32_t flags) {
    return unlock_statement(frame, unit, flags);
}
