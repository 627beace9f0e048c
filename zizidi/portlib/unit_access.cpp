// Unit-level access outside statements: the unit's handle and file name, its byte position,
// positioning it, and committing its data; with the steps these routines and the character
// routines share.
#include <cstdint>
#include <cstring>

#include "vornmd/portlib.h"
#include "zizidi/core/for_lub_mgt.hpp"
#include "zizidi/diag/for_diags.hpp"
#include "zizidi/diag/last_error.hpp"
#include "zizidi/io/for_open.hpp"
#include "zizidi/io/for_put.hpp"
#include "zizidi/io/positioning.hpp"
#include "zizidi/portlib/unit_access.hpp"

namespace vornmd {
namespace {

constexpr uint8_t blocked_end_mark = 130;  // the last byte of a blocked-format file
constexpr uint8_t line_feed = '\n';
constexpr int32_t origin_begin = 0, origin_current = 1, origin_end = 2;

}  // namespace

lub* hold_unit(int32_t unit, uint8_t kind) {
    lub* u = nullptr;
    if (for_status failed = acquire_unit(unit, &u, nullptr, kind)) {
        write_last_error({static_cast<int32_t>(failed), 0, 0, unit, 0});
        return nullptr;
    }
    // These routines read and move the file pointer, and hand the handle to the program.
    if (!settle_record_position(u)) {
        write_last_error({static_cast<int32_t>(cond::needs_seek), 0, 0, unit, 0});
        let_go(u);
        return nullptr;
    }
    return u;
}

void let_go(lub* u) { release_unit(u->unit_number, false); }

int32_t fail_quietly(lub* u, for_status failure, bool reset) {
    // The routine handles its own errors: the error exit records them and shows nothing.
    u->open_flags = (u->open_flags | open_flag::err_handled) & ~open_flag::has_end;
    u->option_flags &= ~option_flag::has_eor;
    for__io_error(reset ? io_action::reset : io_action::release, failure, failure, u);
    return -1;
}

bool connect_default_unit(lub* u) {
    if (u->open_flags & open_flag::connected) return true;
    const int32_t number = u->unit_number;
    if (number != FOR_UNIT_ERROR && number != FOR_UNIT_INPUT && number != FOR_UNIT_OUTPUT) {
        fail_quietly(u, cond::unit_not_connected);
        return false;
    }
    if (for_status failed = implicit_open(u, open_access::sequential, open_status::unknown,
                                          open_form::formatted)) {
        fail_quietly(u, failed, true);
        return false;
    }
    return true;
}

for_status end_console_prompt(lub* u) {
    file_node* node = u->node;
    if (node == nullptr || u->device_class != device_class::fmt_seq_device) return 0;
    // A line is open when a line feed is owed (the last record left it without its end), or
    // when a prompt went out for input to end its line (as the connection of a unit to the
    // console writes the record waiting there).
    bool line_open = line_feed_owed(node) || node->line_ended_by_input != 0;
    if (node->record_pending != 0 && node->pending_writer != nullptr) {
        // The waiting record goes out first; a failure of its unit is this routine's, so
        // it is recorded and not shown.
        lub* writer = node->pending_writer;
        const uint32_t statement_bits = writer->open_flags & (open_flag::err_handled | open_flag::has_end);
        writer->open_flags = (writer->open_flags | open_flag::err_handled) & ~open_flag::has_end;
        const for_status failed = complete_pending_record(node);
        writer->open_flags =
            (writer->open_flags & ~(open_flag::err_handled | open_flag::has_end)) | statement_bits;
        if (failed != 0) return failed;
        line_open = true;
    }
    if (!line_open) return 0;
    lub* writer = node->last_writer != nullptr ? node->last_writer : u;
    if (low_level_write(writer, &line_feed, 1) < 0) {
        u->system_error = plat::last_error();
        return cond::write_error;
    }
    close_open_line(node);
    node->line_ended_by_input = 0;
    return 0;
}

for_status settle_unit(lub* u) {
    if (u->device_flags & device_flag::compat_end_mark_owed) {
        u->device_flags &= ~device_flag::compat_end_mark_owed;
        if (low_level_write(u, &blocked_end_mark, 1) < 0) {
            u->system_error = plat::last_error();
            return cond::write_error;
        }
    }
    return write_held_back(u);
}

for_status write_held_back(lub* u) {
    if ((u->open_flags & open_flag::held_back) && low_level_write(u, nullptr, 0) < 0) {
        u->system_error = plat::last_error();
        return cond::write_error;
    }
    return 0;
}

}  // namespace vornmd

using namespace vornmd;

extern "C" {

FOR_EXPORT intptr_t __msportlib_d_gethandle(int32_t unit, char* name, int32_t* name_length) {
    lub* u = hold_unit(unit, statement_kind::handle_query);
    if (u == nullptr) return -1;
    if ((u->open_flags & open_flag::connected) == 0) {
        let_go(u);
        return -1;
    }
    const intptr_t handle = plat::system_handle_value(u->os_handle);
    if (name_length != nullptr) {
        const size_t length = u->file_name != nullptr ? std::strlen(u->file_name) : 0;
        if (name != nullptr && u->file_name != nullptr && *name_length > 0 &&
            length < static_cast<size_t>(*name_length)) {
            std::memcpy(name, u->file_name, length + 1);
            *name_length = static_cast<int32_t>(length);
        } else {
            *name_length = 0;
        }
    }
    let_go(u);
    return handle;
}

FOR_EXPORT int64_t __msportlib_d_curpos_i8(int32_t unit) {
    lub* u = hold_unit(unit, statement_kind::ftell);
    if (u == nullptr) return -1;
    int64_t at = -1;
    if (!(u->open_flags & open_flag::connected) || !program_position(u, &at)) at = -1;
    let_go(u);
    return at;
}

FOR_EXPORT int32_t __msportlib_d_curpos(int32_t unit) {
    const int64_t at = __msportlib_d_curpos_i8(unit);
    return at >= 0 && at <= INT32_MAX ? static_cast<int32_t>(at) : -1;
}

FOR_EXPORT int32_t __msportlib_d_fseek_i8(int32_t unit, uint32_t offset_low, int32_t offset_high,
                                          int32_t origin) {
    if (origin != origin_begin && origin != origin_current && origin != origin_end) return -1;
    lub* u = hold_unit(unit, statement_kind::fseek);
    if (u == nullptr) return -1;
    if ((u->open_flags & open_flag::connected) == 0) {
        let_go(u);
        return -1;
    }
    // A file that cannot be positioned keeps what was read ahead from it.
    int64_t here = 0;
    if (!plat::seek(u->os_handle, 0, plat::seek_from::current, &here) || settle_unit(u) != 0 ||
        end_console_prompt(u) != 0 || prepare_for_output(u, 0) != 0) {
        let_go(u);
        return -1;
    }
    const int64_t offset = static_cast<int64_t>(
        (static_cast<uint64_t>(static_cast<uint32_t>(offset_high)) << 32) | offset_low);
    int64_t at = 0;
    const bool stays = offset == 0 && origin == origin_current;
    const plat::seek_from from = origin == origin_begin     ? plat::seek_from::begin
                                 : origin == origin_current ? plat::seek_from::current
                                                            : plat::seek_from::end;
    if (!plat::seek(u->os_handle, stays ? 0 : offset, stays ? plat::seek_from::current : from, &at)) {
        u->system_error = plat::last_error();
        let_go(u);
        return -1;
    }
    u->open_flags &= ~(open_flag::end_of_file | open_flag::end_seen);
    if (is_direct(u) && u->record_length != 0)
        u->record_number = at / static_cast<int64_t>(u->record_length);
    else
        u->record_number = record_number_unknown;
    if (is_blocked_format(u) && at == 0) u->device_flags |= device_flag::compat_at_start;
    // The next sequential WRITE cuts the file after its record, except on a direct-access
    // unit that also takes sequential statements.
    if (!(is_direct(u) && (u->option_flags & option_flag::compat)))
        u->open_flags |= open_flag::truncate_after_write;
    let_go(u);
    return 0;
}

FOR_EXPORT int32_t __msportlib_d_fseek(int32_t unit, int32_t offset, int32_t origin) {
    const int64_t wide = offset;
    return __msportlib_d_fseek_i8(unit, static_cast<uint32_t>(wide),
                                  static_cast<int32_t>(wide >> 32), origin);
}

FOR_EXPORT int32_t FOR_FORTRAN_CALL COMMITQQ(const int32_t* unit) {
    lub* u = hold_unit(*unit, statement_kind::remove);
    if (u == nullptr) return 0;
    if ((u->open_flags & open_flag::connected) == 0) {
        let_go(u);
        return 0;
    }
    bool committed = write_held_back(u) == 0;
    if (u->open_flags & open_flag::disk_file) {
        committed = prepare_for_output(u, 0) == 0 && committed;
        committed = plat::flush_file(u->os_handle) && committed;
    }
    let_go(u);
    return committed ? 1 : 0;
}

}  // extern "C"
