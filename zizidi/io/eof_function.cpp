// The EOF(unit) function: whether the unit stands at (or beyond) the end of its file.
#include <cstdint>

#include "vornmd/vornmd.h"
#include "zizidi/diag/for_diags.hpp"
#include "zizidi/io/positioning.hpp"
#include "zizidi/platform/platform.hpp"

namespace vornmd {
namespace {

// Bytes read from the file ahead of where the program stands.
int64_t unread_bytes(const lub* unit) {
    if ((unit->open_flags & open_flag::readahead_pending) == 0) return 0;
    if (normalized_record_type(unit) == record_type::stream)
        return unit->record_limit > unit->record_cursor ? unit->record_limit - unit->record_cursor
                                                        : 0;
    return unit->readahead_count;
}

// The position is at the end of the file, or beyond it; the file does not move.
bool at_end_of_file(lub* unit) {
    int64_t size = 0, at = 0;
    if (!plat::file_size(unit->os_handle, &size) || !file_position(unit, &at)) return false;
    int64_t end = size;
    // The blocked layout's last byte is its end mark, once written.
    if (is_blocked_layout(unit) && !(unit->device_flags & device_flag::compat_end_mark_owed) &&
        end > 0)
        --end;
    return at - unread_bytes(unit) >= end;
}

int eof_function(for_word* frame, int32_t number, uint32_t flags) {
    int result = 0;
    lub* unit = begin_positioning(frame, number, flags, statement_kind::eof, &result);
    if (unit == nullptr) return result;
    if (!(unit->open_flags & open_flag::connected)) return fail_positioning(unit, cond::unknown_unit);
    if (plat::get_file_type(unit->os_handle) == plat::file_type::character)
        return fail_positioning(unit, cond::eof_on_terminal);
    if (write_held_output(unit) != 0) return fail_positioning(unit, cond::write_error);
    const bool at_end = (unit->open_flags & open_flag::end_of_file) || at_end_of_file(unit);
    const int truth = (unit->device_flags & device_flag::eof_returns_one) ? 1 : -1;
    if (const int released = end_positioning(frame, unit)) return released;
    return at_end ? truth : 0;
}

}  // namespace
}  // namespace vornmd

using namespace vornmd;

extern "C" FOR_EXPORT int for_eof(for_word* frame, int32_t unit, uint32_t flags) {
    return eof_function(frame, unit, flags);
}
