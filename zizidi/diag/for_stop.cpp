// The STOP and PAUSE statements.
#include <cstring>
#include <initializer_list>

#include "vornmd/vornmd.h"
#include "zizidi/core/for_lub_mgt.hpp"
#include "zizidi/core/for_reentrancy.hpp"
#include "zizidi/diag/for_diags.hpp"
#include "zizidi/diag/for_exit_handler.hpp"
#include "zizidi/io/for_open.hpp"
#include "zizidi/io/for_put.hpp"
#include "zizidi/platform/platform.hpp"

namespace vornmd {
namespace {

volatile int32_t stop_lock = 0;
volatile int32_t stopping = 0;

constexpr char announce_text[] = "Stop - Program terminated.";
constexpr char return_code_text[] = "Return code ";

[[noreturn]] void end_stop(uint32_t code) {
    run_exit_handler();
    global_lock_release(&stop_lock);
    plat::exit_process(code);
}

// Connection-time options of the statement flags, as a WRITE copies them into a unit
// that is not yet connected.
void copy_connection_flags(lub* unit, uint32_t flags, uint32_t extra) {
    if (flags & FOR_SF_ERR_HANDLED) unit->open_flags |= open_flag::err_handled;
    if (flags & FOR_SF_BLANK_ZERO) unit->open_flags |= open_flag::default_option;
    if (flags & FOR_SF_NEWER_RULES) unit->option_flags |= option_flag::newer_rules;
    if (flags & FOR_SF_NO_BLANK_BEFORE_CHAR) unit->option_flags |= option_flag::no_blank_before_char;
    if (flags & FOR_SF_COMPAT) {
        unit->option_flags |= option_flag::compat | option_flag::compat_errors;
        unit->device_flags |= device_flag::compat_scratch_here;
    }
    if (flags & FOR_SF_PROMPT_BLANK_NAME) unit->device_flags |= device_flag::prompt_for_name;
    if (flags & FOR_SF_COMPAT_WIDTHS)
        unit->device_flags |= device_flag::compat_widths | device_flag::compat_layout_default;
    if (flags & FOR_SF_EXTRA) {
        if (extra & FOR_XF_KEEP_NEGATIVE_ZERO) unit->device_flags |= device_flag::keep_negative_zero;
        if (extra & FOR_XF_BUFFERED) unit->device_flags |= device_flag::buffered_default;
        const uint32_t cc = (extra & FOR_XF_CARRIAGE_MASK) >> FOR_XF_CARRIAGE_SHIFT;
        unit->device_flags |= cc << device_flag::carriage_default_shift;
    }
}

// Places `parts` one after another in a fresh record of the unit and writes it.
for_status write_stop_record(lub* unit, const char* const* parts, const size_t* lengths, int count) {
    if (unit->record_type == record_type::segmented && unit->device_class == device_class::fmt_seq_device)
        return severe_condition(44);
    if (unit->record_type < record_type::fixed || unit->record_type > record_type::stream_cr) {
        for__internal_error("for_stop", __LINE__);
        return cond::internal_error;
    }
    if (unit->buffer_base == nullptr) return cond::write_error;
    begin_formatted_record(unit);
    size_t total = unit->carriage_control == carriage::fortran ? 1 : 0;
    for (int i = 0; i < count; ++i) total += lengths[i];
    while (unit->record_cursor + total > unit->record_limit) {
        const size_t missing = total - static_cast<size_t>(unit->record_limit - unit->record_cursor);
        if (grow_record(unit, static_cast<uint32_t>(missing)) != 0) break;
    }
    uint8_t* at = unit->record_cursor;
    auto room = [&] { return static_cast<size_t>(unit->record_limit - at); };
    // Under FORTRAN carriage control the first character is the control character:
    // a blank, so the whole text shows on a line of its own.
    if (unit->carriage_control == carriage::fortran && room() > 0) *at++ = ' ';
    for (int i = 0; i < count; ++i) {
        const size_t n = lengths[i] < room() ? lengths[i] : room();
        std::memcpy(at, parts[i], n);
        at += n;
    }
    unit->record_cursor = at;
    unit->record_high = nullptr;
    return write_formatted_record(unit);
}

}  // namespace
}  // namespace vornmd

using namespace vornmd;

extern "C" FOR_EXPORT int for_stop_core(const char* text, int length, uint32_t flags, int32_t code,
                                        int32_t code_flag, uint32_t extra) {
    global_lock_acquire(&stop_lock);
    if (stopping) {
        global_lock_release(&stop_lock);
        plat::exit_process(0);
    }
    stopping = 1;
    const bool announce = (flags & FOR_SF_COMPAT) != 0;
    const uint32_t exit_code = code_flag == 1 ? static_cast<uint32_t>(code) : 0u;
    if (length <= 0 && !announce) end_stop(0);

    const char* parts[2];
    size_t lengths[2];
    int count = 0;
    if (code_flag) {
        parts[count] = return_code_text;
        lengths[count++] = sizeof return_code_text - 1;
    }
    if (length > 0) {
        parts[count] = text;
        lengths[count++] = static_cast<size_t>(length);
    } else if (!code_flag) {
        parts[count] = announce_text;
        lengths[count++] = sizeof announce_text - 1;
    }

    const int32_t number = announce ? FOR_UNIT_OUTPUT : FOR_UNIT_ERROR;
    lub* unit = nullptr;
    if (for_status s = acquire_unit(number, &unit, nullptr, statement_kind::stop)) {
        stopping = 0;
        global_lock_release(&stop_lock);
        return for__error_before_unit(s, flags, number);
    }
    if (!(unit->open_flags & open_flag::connected)) {
        copy_connection_flags(unit, flags, extra);
        if (for_status s = implicit_open(unit, open_access::sequential, open_status::unknown,
                                         open_form::formatted)) {
            stopping = 0;
            global_lock_release(&stop_lock);
            return for__io_error(io_action::reset, s, s, unit);
        }
    }
    if (for_status s = write_stop_record(unit, parts, lengths, count)) {
        stopping = 0;
        global_lock_release(&stop_lock);
        return for__io_error(io_action::release, s, s, unit);
    }
    release_unit(number, false);
    end_stop(exit_code);
}

extern "C" FOR_EXPORT void for_stop(const char* text, int length) {
    for_stop_core(text, length, 0, 0, 0, 0);
}

namespace {

// Ends a partly written console line before the PAUSE prompt appears.
void pause_fresh_line() {
    const plat::handle out = plat::std_handle(plat::std_stream::output);
    for (int32_t number : {FOR_UNIT_OUTPUT, FOR_UNIT_TYPE, FOR_UNIT_ERROR, FOR_UNIT_PRINT}) {
        if (find_unit(number) == nullptr) continue;
        lub* unit = nullptr;
        if (acquire_unit(number, &unit, nullptr, statement_kind::pause) != 0) continue;
        file_node* node = unit->node;
        const bool owed = node && (node->line_open || node->line_open_2) && unit->os_handle == out;
        if (owed) {
            uint32_t done = 0;
            plat::write_file(unit->os_handle, "\n", 1, &done);
            node->line_open = 0;
            node->line_open_2 = 0;
        }
        release_unit(number, false);
        if (owed) return;
    }
}

// One line from standard input, at most `size` - 1 bytes; false at end of input.
bool read_raw_line(char* line, size_t size) {
    const plat::handle in = plat::std_handle(plat::std_stream::input);
    size_t n = 0;
    for (;;) {
        char c;
        uint32_t got = 0;
        if (!plat::read_file(in, &c, 1, &got) || got == 0) {
            line[n] = '\0';
            return n > 0;
        }
        if (n + 1 < size) line[n++] = c;
        if (c == '\n') break;
    }
    line[n] = '\0';
    return true;
}

bool all_digits(const char* text, int length) {
    for (int i = 0; i < length; ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return length > 0;
}

}  // namespace

extern "C" FOR_EXPORT void for_pause(const char* text, int length) {
    constexpr size_t prompt_size = 1024;
    static constexpr char no_text[] = "Fortran Pause - Enter command<CR> or <CR> to continue.\n";
    static constexpr char digits_prefix[] = "Fortran Pause - ";
    char prompt[prompt_size];
    size_t n = 0;
    auto append = [&](const char* s, size_t len) {
        const size_t room = prompt_size - n;
        const size_t take = len < room ? len : room;
        std::memcpy(prompt + n, s, take);
        n += take;
    };
    pause_fresh_line();
    if (length <= 0) {
        append(no_text, sizeof no_text - 1);
    } else {
        if (all_digits(text, length)) append(digits_prefix, sizeof digits_prefix - 1);
        append(text, static_cast<size_t>(length) < prompt_size - 1 ? length : prompt_size - 1);
        append("\n", 1);
    }
    const plat::handle out = plat::std_handle(plat::std_stream::output);
    char line[prompt_size + 1];
    for (;;) {
        uint32_t done = 0;
        plat::write_file(out, prompt, static_cast<uint32_t>(n), &done);
        // End of input continues the program, as an empty line does: nothing more can
        // be typed, and waiting for it would hang.
        if (!read_raw_line(line, sizeof line)) return;
        if (line[0] == '\r' || line[0] == '\n') return;
        plat::run_command(line);
    }
}
