// The STOP and PAUSE statements.
#include <atomic>
#include <cstring>
#include <initializer_list>

#include "vornmd/vornmd.h"
#include "zizidi/core/for_desc_item.hpp"
#include "zizidi/core/for_lub_mgt.hpp"
#include "zizidi/core/for_reentrancy.hpp"
#include "zizidi/diag/for_diags.hpp"
#include "zizidi/diag/for_exit_handler.hpp"
#include "zizidi/io/for_open.hpp"
#include "zizidi/io/for_put.hpp"
#include "zizidi/platform/platform.hpp"
#include "zizidi/io/transfer_statement.hpp"

namespace vornmd {
namespace {

// The stop record: single entry into STOP for the whole process. The lock is held from
// the start of STOP to the end of the process, so a STOP in another thread waits while the
// first one writes its record and closes the units; the thread holding it is remembered,
// so that STOP reached again on that thread (from inside termination) ends at once.
volatile int32_t stop_lock = 0;
std::atomic<int32_t> stopping{0};
std::atomic<uint32_t> stop_owner{0};

constexpr char announce_text[] = "Stop - Program terminated.";
constexpr char return_code_text[] = "Return code ";

[[noreturn]] void end_stop(uint32_t code) {
    run_exit_handler();
    global_lock_release(&stop_lock);
    plat::exit_process(code);
}

// A STOP that returns an error to its caller leaves the stop record as it found it, so a
// later STOP still ends the program.
int leave_stop(int result) {
    stop_owner.store(0);
    stopping = 0;
    global_lock_release(&stop_lock);
    return result;
}

inline void copy_bit(uint32_t& word, uint32_t bit, bool on) {
    word = on ? (word | bit) : (word & ~bit);
}

// Prepares a fresh output record in the unit's buffer as a formatted WRITE does.
for_status start_stop_record(lub* unit) {
    const uint8_t type = unit->record_type;
    if (type < record_type::fixed || type > record_type::stream_cr) {
        for__internal_error("for_stop", __LINE__);
        return cond::internal_error;
    }
    if (type == record_type::segmented && unit->device_class == device_class::fmt_seq_device)
        return cond::inconsistent_record_type;
    if (unit->buffer_base == nullptr) return cond::write_error;
    if (prepare_for_output(unit, 0) != 0) return cond::write_error;
    if (unit->node != nullptr) unit->node->needs_reposition = 0;
    begin_formatted_record(unit);
    return 0;
}

// Places `parts` one after another in the fresh record and writes it out.
for_status write_stop_record(lub* unit, const char* const* parts, const size_t* lengths, int count) {
    size_t total = unit->carriage_control == carriage::fortran ? 1 : 0;
    for (int i = 0; i < count; ++i) total += lengths[i];
    // A record too long for the unit is cut at its end, as far as it cannot grow.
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
    unit->option_flags &= ~option_flag::nonadvancing_pending;
    return write_formatted_record(unit);
}

}  // namespace
}  // namespace vornmd

using namespace vornmd;

extern "C" FOR_EXPORT int for_stop_core(const char* text, int length, uint32_t flags, int32_t code,
                                        int32_t code_flag, uint32_t extra) {
    const uint32_t self = plat::current_thread_id();
    if (stopping && stop_owner.load() == self) plat::exit_process(0);
    if (for_status s = global_lock_acquire(&stop_lock)) for__signal(s, 0);
    if (stopping) {
        global_lock_release(&stop_lock);
        plat::exit_process(0);
    }
    stopping = 1;
    stop_owner.store(self);
    const bool announce = (flags & FOR_SF_COMPAT) != 0;
    if (length <= 0 && !announce) end_stop(0);

    // The record: the announcement when there is no text, else the text, after
    // "Return code " for a numeric code.
    const char* parts[2];
    size_t lengths[2];
    int count = 0;
    if (length <= 0) {
        parts[count] = announce_text;
        lengths[count++] = sizeof announce_text - 1;
    } else {
        if (code_flag) {
            parts[count] = return_code_text;
            lengths[count++] = sizeof return_code_text - 1;
        }
        parts[count] = text;
        lengths[count++] = static_cast<size_t>(length);
    }

    const int32_t number = announce ? FOR_UNIT_OUTPUT : FOR_UNIT_ERROR;
    lub* unit = nullptr;
    if (for_status s = acquire_unit(number, &unit, nullptr, statement_kind::stop))
        return leave_stop(for__error_before_unit(s, flags, number));
    // IOSTAT= or ERR= of this statement decides what an error does, whatever the unit's
    // earlier statements said.
    copy_bit(unit->open_flags, open_flag::err_handled, flags & FOR_SF_ERR_HANDLED);
    if (!(unit->open_flags & open_flag::connected)) {
        // Bit 27 of STOP's flags is its announce bit, not the compatibility mode of a
        // WRITE: the announcement goes to the console, never to a scratch file.
        copy_connection_flags(unit, flags & ~FOR_SF_COMPAT, extra);
        if (for_status s = implicit_open(unit, open_access::sequential, open_status::unknown,
                                         open_form::formatted))
            return leave_stop(for__io_error(io_action::reset, s, s, unit));
    }
    if (for_status s = start_stop_record(unit))
        return leave_stop(for__io_error(io_action::release, s, s, unit));
    if (for_status s = write_stop_record(unit, parts, lengths, count))
        return leave_stop(for__io_error(io_action::release, s, s, unit));
    release_unit(number, false);
    end_stop(code_flag == 1 ? static_cast<uint32_t>(code) : 0u);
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
        const bool owed = node && line_feed_owed(node) && unit->os_handle == out;
        if (owed) {
            uint32_t done = 0;
            plat::write_file(unit->os_handle, "\n", 1, &done);
            close_open_line(node);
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
