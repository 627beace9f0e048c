// The CLOSE statement and the close-and-remove of a unit that the error exit and the exit
// handler use.
#include <cstring>

#include "vornmd/vornmd.h"
#include "zizidi/core/for_desc_item.hpp"
#include "zizidi/core/for_lub_mgt.hpp"
#include "zizidi/diag/for_diags.hpp"
#include "zizidi/io/for_open.hpp"
#include "zizidi/io/open_request.hpp"

namespace vornmd {
namespace {

// Decodes the one specifier CLOSE has, the disposition; the last one given wins.
for_status decode_close_specifiers(const uint8_t* desc, const for_word* addr, uint32_t* disposition) {
    item_cursor cursor{desc, addr};
    for (;;) {
        desc_item item;
        array_shape shape;
        int8_t keyword = 0;
        bool at_end = false;
        if (for_status s = next_keyword_item(&cursor, &item, &shape, &keyword, &at_end)) return s;
        if (at_end) return 0;
        if (keyword != open_key::disposition) return cond::invalid_argument;
        if (item.type == FOR_TYPE_CHARACTER) {
            uint32_t value = match_keyword_value(open_key::disposition,
                                                 static_cast<const char*>(item.address), item.length);
            if (value == 0) return cond::open_keyword_value;
            *disposition = value;
        } else {
            *disposition = static_cast<uint32_t>(keyword_item_integer(item));
        }
    }
}

// After a failed close the block stays in the table, unconnected and cleared, with the
// statement's error marks kept for the error exit.
void reset_after_failed_close(lub* u) {
    const uint32_t of = u->open_flags & open_flag::err_handled;
    const uint32_t op = u->option_flags & (option_flag::compat | option_flag::compat_errors);
    clear_unit_block(u);
    u->open_flags = of;
    u->option_flags = op;
}

int close_statement(for_word* frame, int32_t number, uint32_t flags, const uint8_t* desc,
                    const for_word* addr) {
    // Unit -5 is a statement's internal file, to which no file is ever connected: acquiring
    // it would push a block on the thread's internal stack that removing the unit (which
    // acquires and releases one of its own) never pops.
    if (number == FOR_UNIT_INTERNAL) return for__error_before_unit(cond::invalid_unit, flags, number);
    lub* u = nullptr;
    if (for_status s = acquire_unit(number, &u, frame, statement_kind::close))
        return for__error_before_unit(s, flags, number);
    if (!(u->open_flags & open_flag::connected)) {
        // A unit that was never opened leaves no block behind.
        if (for_status s = remove_unit(number)) return for__error_before_unit(s, flags, number);
        if (frame) frame[FOR_FRAME_LUB] = 0;
        return 0;
    }
    if (flags & FOR_SF_ERR_HANDLED) u->open_flags |= open_flag::err_handled;
    else u->open_flags &= ~open_flag::err_handled;

    uint32_t disposition = 0;
    if (for_status s = decode_close_specifiers(desc, addr, &disposition))
        return for__io_error(io_action::release, s, s, u);

    // The name is kept for a message shown after the block has gone.
    char name[2 * max_file_name + 8];
    const char* current = u->file_name ? u->file_name : "";
    std::strncpy(name, current, sizeof name - 1);
    name[sizeof name - 1] = '\0';

    u->option_flags |= option_flag::keep_contents;
    for_status s = disconnect(u, disposition);
    if (s != 0 && condition_severity(s) != severity::info) {
        reset_after_failed_close(u);
        return for__io_error(io_action::release, s, s, u);
    }
    if (for_status r = remove_unit(number)) {
        reset_after_failed_close(u);
        return for__io_error(io_action::release, r, r, u);
    }
    if (frame) frame[FOR_FRAME_LUB] = 0;
    // A disposition that could not be carried out in full is reported, and CLOSE succeeds.
    if (s != 0) for__signal(s, 2, static_cast<int>(number), name);
    return 0;
}

}  // namespace

for_status close_unit(lub* u, bool remove) {
    const int32_t number = u->unit_number;
    if (remove) u->option_flags |= option_flag::keep_contents;
    for_status s = disconnect(u, 0);
    if (s != 0 && condition_severity(s) != severity::info) {
        if (remove) reset_after_failed_close(u);
        return s;
    }
    if (remove) {
        if (for_status r = remove_unit(number)) return r;
    }
    return s;
}

}  // namespace vornmd

using namespace vornmd;

extern "C" FOR_EXPORT int for_close(for_word* frame, int32_t unit, uint32_t flags,
                                    const uint8_t* desc, const for_word* addr) {
    return close_statement(frame, unit, flags, desc, addr);
}
