// Module for_rewrite: unformatted REWRITE, which replaces the record last transferred in
// place; its items travel as those of a direct-access WRITE.
#include <cstdint>

#include "vornmd/vornmd.h"
#include "zizidi/diag/for_diags.hpp"
#include "zizidi/io/for_put.hpp"
#include "zizidi/io/positioning.hpp"

namespace vornmd {
namespace {

int rewrite_statement(for_word* frame, int32_t number, uint32_t flags, const uint8_t* desc,
                      const for_word* addr) {
    int result = 0;
    lub* unit = begin_positioning(frame, number, flags, statement_kind::rewrite, &result);
    if (unit == nullptr) return result;
    const uint32_t open = unit->open_flags;
    if (!(open & open_flag::connected)) return fail_positioning(unit, cond::no_current_record);
    if (open & open_flag::read_only) return fail_positioning(unit, cond::write_readonly);
    if (open & open_flag::formatted)
        return fail_positioning(unit, cond::unformatted_on_formatted, cond::mixed_access);
    if (open & open_flag::sequential) return fail_positioning(unit, cond::mixed_access);
    // The current record is the one last transferred.
    if (unit->record_number > 1) --unit->record_number;
    if (unit->record_number <= 0) return fail_positioning(unit, cond::record_out_of_range);
    if (for_status s = prepare_for_output(unit, 0)) return fail_positioning(unit, s);
    lub::unformatted_state& st = unit->unformatted;
    st.items = 0;
    st.single_item = 0;
    st.writing_through = 0;
    begin_direct_output_record(unit);
    return for_write_dir_xmit(frame, desc, addr);
}

}  // namespace
}  // namespace vornmd

using namespace vornmd;

extern "C" FOR_EXPORT int for_rewrite(for_word* frame, int32_t unit, uint32_t flags,
                                      const uint8_t* desc, const for_word* addr) {
    return rewrite_statement(frame, unit, flags, desc, addr);
}

// The same operation as the direct-access WRITE's transfer call.
extern "C" FOR_EXPORT int for_rewrite_xmit(for_word* frame, const uint8_t* desc,
                                           const for_word* addr) {
    return for_write_dir_xmit(frame, desc, addr);
}
