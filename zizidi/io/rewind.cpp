// The REWIND statement: output still owed goes out, the read-ahead is given back, and the
// file stands at its start as its first record.
#include <cstdint>

#include "vornmd/vornmd.h"
#include "zizidi/diag/for_diags.hpp"
#include "zizidi/io/positioning.hpp"

namespace vornmd {
namespace {

int rewind_statement(for_word* frame, int32_t number, uint32_t flags) {
    int result = 0;
    lub* unit = begin_positioning(frame, number, flags, statement_kind::rewind, &result);
    if (unit == nullptr) return result;
    if (!(unit->open_flags & open_flag::connected)) return end_positioning(frame, unit);
    if (unit->open_flags & open_flag::keyed) return fail_positioning(unit, cond::rewind_error);
    if (write_held_output(unit) != 0 || write_owed_end_mark(unit) != 0 ||
        settle_owed_line(unit) != 0 || !give_back_read_ahead(unit) || !seek_to(unit, 0))
        return fail_positioning(unit, cond::rewind_error);
    unit->record_number = 1;
    unit->open_flags &= ~(open_flag::append | open_flag::end_of_file);
    unit->option_flags &= ~option_flag::position_asis;
    // The blocked layout's 0x4B is expected (or written) again.
    if (is_blocked_layout(unit)) unit->device_flags |= device_flag::compat_at_start;
    mark_truncate_after_write(unit);
    return end_positioning(frame, unit);
}

}  // namespace
}  // namespace vornmd

using namespace vornmd;

extern "C" FOR_EXPORT int for_rewind(for_word* frame, int32_t unit, uint32_t flags) {
    return rewind_statement(frame, unit, flags);
}
