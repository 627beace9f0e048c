// Module for_diags: signalling a condition, composing its message, the error exit of I/O.
#include "zizidi/diag/for_diags.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "vornmd/vornmd.h"
#include "zizidi/core/for_lub_mgt.hpp"
#include "zizidi/core/for_reentrancy.hpp"
#include "zizidi/diag/message_catalog.hpp"
#include "zizidi/diag/diagnostic_display.hpp"
#include "zizidi/diag/traceback.hpp"
#include "zizidi/diag/last_error.hpp"
#include "zizidi/diag/for_exit_handler.hpp"
#include "zizidi/io/for_open.hpp"
#include "zizidi/io/for_put.hpp"

namespace vornmd {
namespace {

constexpr size_t template_capacity = 393;
constexpr size_t message_text_capacity = 396;  // 395 characters and the terminator
constexpr size_t system_text_capacity = 1024;
// The code of the software exception that stops an attached debugger at a severe error.
constexpr uint32_t debug_exception_code = plat::exception_code::noncontinuable_exception;
constexpr uint32_t exception_noncontinuable = 1u;
// The console units are looked at the way INQUIRE does: their pending records stay as
// they are and their positioning marks are kept.
constexpr uint8_t look_kind = statement_kind::inquire;

bool is_traceback_kind(for_status condition) {
    return condition == cond::emitted_plain_traceback ||
           condition == cond::emitted_info_traceback ||
           condition == cond::emitted_warning_traceback ||
           condition == cond::emitted_error_traceback;
}

// The prefix of a caller-given template follows the severity given with it.
const char* prefix_for(const message_request& request, uint32_t severity_bits,
                       int16_t number) {
    if (request.template_text == nullptr) return severity_prefix(request.condition);
    return severity_prefix(make_condition(severity_bits, static_cast<uint16_t>(number)));
}

// Composes the diagnostic into `buffer` when there is one, else into an exactly sized
// allocation, else into `fallback` (the number alone). Returns the text to show and sets
// *owned when it was allocated here.
char* compose(char* buffer, bool compat, const char* prefix, int16_t number,
              const char* text, char* fallback, size_t fallback_size, bool* owned) {
    *owned = false;
    if (compat) {
        static constexpr char form[] = "\r\nrun-time error M%d: MATH\r\n- %s\r\n";
        if (buffer != nullptr) {
            std::snprintf(buffer, diagnostic_buffer_size, form, number, text);
            return buffer;
        }
        int needed = std::snprintf(nullptr, 0, form, number, text);
        if (needed >= 0) {
            if (char* exact = static_cast<char*>(std::malloc(static_cast<size_t>(needed) + 1))) {
                std::snprintf(exact, static_cast<size_t>(needed) + 1, form, number, text);
                *owned = true;
                return exact;
            }
        }
        // The letter M and at most four digits.
        std::snprintf(fallback, fallback_size, "M%d", number);
        if (fallback_size > 5) fallback[5] = '\0';
        return fallback;
    }
    static constexpr char form[] = "%s (%i): %s";
    if (buffer != nullptr) {
        std::snprintf(buffer, diagnostic_buffer_size, form, prefix, number, text);
        return buffer;
    }
    int needed = std::snprintf(nullptr, 0, form, prefix, number, text);
    if (needed >= 0) {
        if (char* exact = static_cast<char*>(std::malloc(static_cast<size_t>(needed) + 1))) {
            std::snprintf(exact, static_cast<size_t>(needed) + 1, form, prefix, number, text);
            *owned = true;
            return exact;
        }
    }
    std::snprintf(fallback, fallback_size, "%d", number);
    return fallback;
}

const plat::exception_pointers* exception_pointers_of(const exception_context* context) {
    return static_cast<const plat::exception_pointers*>(context->exception_pointers);
}

// The end of the process after a severe diagnostic has been shown.
[[noreturn]] void end_after_severe(uint32_t exit_code) {
    run_exit_handler();
    release_exception_context();
    if (for_check_env_name("FOR__IS_DEBUGGER_PRESENT")) plat::debug_break();
    if (for_check_env_name("f77_dump_flag") || for_check_env_name("qelfort_dump_flag"))
        plat::abort_process();
    plat::exit_process(exit_code);
}

}  // namespace

void for__message(const message_request& request, va_list args) {
    bool no_traceback = for_check_env_name("FOR_DISABLE_STACK_TRACE") != 0;
    char* buffer = static_cast<char*>(std::calloc(1, diagnostic_buffer_size));

    bool caller_template = request.template_text != nullptr;
    uint32_t severity_bits =
        caller_template ? (request.template_severity & 3u) : condition_severity(request.condition);
    int16_t number = static_cast<int16_t>(
        request.replace_number ? request.number : condition_number(request.condition));

    char template_copy[template_capacity];
    const char* source = caller_template ? request.template_text : catalog_text(request.condition);
    if (source == nullptr) source = message_not_found;
    std::snprintf(template_copy, sizeof template_copy, "%s", source);

    char text[message_text_capacity];
    if (request.arg_count >= 1) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        std::vsnprintf(text, sizeof text, template_copy, args);
#pragma GCC diagnostic pop
    } else {
        std::snprintf(text, sizeof text, "%s", template_copy);
    }

    redirect_standard_error_once();

    char fallback[16];
    bool owned = false;
    char* shown = compose(buffer, request.compat_form, prefix_for(request, severity_bits, number),
                          number, text, fallback, sizeof fallback, &owned);

    exception_context* context = exception_context_record();
    bool continue_mark = context != nullptr && context->continue_mark != 0;
    auto release = [&] {
        if (owned) std::free(shown);
        std::free(buffer);
    };

    if (severity_bits == severity::severe) {
        if (for_check_env_name("FOR_GENERATE_DEBUG_EXCEPTION") &&
            request.condition != cond::noncontinuable_exception && context != nullptr &&
            !continue_mark) {
            // Stops an attached debugger here. Where control comes back (no debugger
            // catches it on this system), the diagnostic is still shown and the program
            // ends: a severe error never goes on silently.
            plat::raise_exception(debug_exception_code, exception_noncontinuable);
        }
        if (!no_traceback && context != nullptr && buffer != nullptr)
            append_traceback(exception_pointers_of(context), buffer, diagnostic_buffer_size);
        display_diagnostic(request.compat_form, shown);
        release();
        if (continue_mark) return;
        // A caller-given template ends the process with its severity as the exit code.
        end_after_severe(caller_template ? request.template_severity : request.condition);
    }

    if (!no_traceback && context != nullptr && buffer != nullptr &&
        (continue_mark || (!caller_template && is_traceback_kind(request.condition))))
        append_traceback(exception_pointers_of(context), buffer, diagnostic_buffer_size);
    display_diagnostic(request.compat_form, shown);
    release();
}

void for__signal(for_status condition, int count, ...) {
    message_request request{};
    request.condition = condition;
    request.arg_count = count;
    va_list args;
    va_start(args, count);
    for__message(request, args);
    va_end(args);
}

void for__system_message(const char* prefix, uint32_t system_code) {
    char text[system_text_capacity];
    if (!plat::system_error_text(system_code, text, sizeof text))
        std::snprintf(text, sizeof text, "FormatMessage failed for sysmem message number %i",
                      static_cast<int>(system_code));
    // The line always ends: a system text without its own line end gets CR LF.
    size_t length = std::strlen(text);
    const char* line_end = (length > 0 && text[length - 1] == '\n') ? "" : "\r\n";
    char line[system_text_capacity + 64];
    int written = std::snprintf(line, sizeof line, "%s: %s%s", prefix, text, line_end);
    if (written < 0) return;
    redirect_standard_error_once();
    size_t count = static_cast<size_t>(written) < sizeof line ? static_cast<size_t>(written)
                                                              : sizeof line - 1;
    write_standard_error(line, count);
}

int for__error_before_unit(for_status condition, uint32_t statement_flags, int32_t unit) {
    static constexpr char no_file[] = "unknown";
    const int result = condition_number(condition);
    remember_io_message(condition, result, unit, no_file);
    if ((statement_flags & 1u) == 0) for__signal(condition, 2, unit, no_file);
    return result;
}

void for__internal_error(const char* module, int line) {
    for__signal(cond::internal_error, 2, module, line);
}

namespace {

constexpr char unknown_name[] = "\"Unknown\"";

bool is_end_of_file(for_status c) { return c == cond::end_of_file || c == cond::end_of_file_alt; }
bool is_end_of_record(for_status c) {
    return c == cond::end_of_record || c == cond::end_of_record_alt;
}

// Ends a partly written line on the console before the message: the first of the units
// 6, -2, 0 and -1 that is connected to standard error with an open line gets a line feed.
void start_fresh_line(int32_t own_unit) {
    static constexpr int32_t console_units[] = {6, -2, 0, -1};
    plat::handle error_handle = plat::std_handle(plat::std_stream::error);
    for (int32_t number : console_units) {
        lub* candidate = find_unit(number);
        if (candidate == nullptr) continue;
        bool locked_here = false;
        if (number != own_unit) {
            if (acquire_unit(number, &candidate, nullptr, look_kind) != 0) continue;
            locked_here = true;
        }
        bool done = false;
        file_node* node = candidate->node;
        if ((candidate->open_flags & open_flag::connected) && node != nullptr &&
            line_feed_owed(node) && candidate->os_handle == error_handle) {
            static constexpr char line_feed = '\n';
            if (low_level_write(candidate, &line_feed, 1) < 0)
                for__system_message("zizidi", plat::last_error());
            close_open_line(node);
            done = true;
        }
        if (locked_here) release_unit(number, false);
        if (done) return;
    }
}

// Returns the unit to the unconnected state: its buffers, name and handle go, every field
// from chain_next on is cleared except the chain words, the unit number and the frame.
void reset_unit(lub* unit) {
    if (stmt_block* block = unit->statement_block) {
        if (block->flags & stmt_block_allocated_buffer) std::free(block->allocated_buffer);
        std::free(block);
    }
    std::free(unit->buffer_base);
    if (unit->file_name_length != 0) std::free(unit->file_name);
    if (plat::is_valid(unit->os_handle)) plat::close_handle(unit->os_handle);

    lub* chain_next = unit->chain_next;
    uint32_t chain_spare = unit->chain_spare;
    int32_t unit_number = unit->unit_number;
    for_word* frame = unit->statement_frame;
    char* from = reinterpret_cast<char*>(&unit->chain_next);
    std::memset(from, 0, sizeof(lub) - static_cast<size_t>(from - reinterpret_cast<char*>(unit)));
    unit->chain_next = chain_next;
    unit->chain_spare = chain_spare;
    unit->unit_number = unit_number;
    unit->statement_frame = frame;
}

}  // namespace

int16_t for__io_error(int action, for_status shown, for_status returned, lub* unit) {
    int32_t unit_number = unit->unit_number;

    // The name is copied: the block may be reset or closed before the message.
    char name_stack[512];
    char* name = name_stack;
    bool name_owned = false;
    if (unit->file_name == nullptr) {
        std::memcpy(name_stack, unknown_name, sizeof unknown_name);
    } else {
        size_t length = std::strlen(unit->file_name);
        if (length < sizeof name_stack) {
            std::memcpy(name_stack, unit->file_name, length + 1);
        } else if (char* copy = static_cast<char*>(std::malloc(length + 1))) {
            std::memcpy(copy, unit->file_name, length + 1);
            name = copy;
            name_owned = true;
        } else {
            std::memcpy(name_stack, unit->file_name, sizeof name_stack - 1);
            name_stack[sizeof name_stack - 1] = '\0';
        }
    }

    // No half-built record of the failed statement is flushed later.
    if ((unit->open_flags & open_flag::formatted) && shown != cond::output_conversion &&
        unit->node != nullptr) {
        unit->node->record_pending = 0;
        unit->node->needs_reposition = 0;
    }

    last_error_record record{static_cast<int32_t>(returned),
                             static_cast<int32_t>(unit->system_error), 0, unit_number, 0};
    if (for_status failed = write_last_error(record)) for__signal(failed, 0);

    bool handled = (unit->open_flags & open_flag::err_handled) && !is_end_of_file(shown) &&
                   !is_end_of_record(shown);
    bool quiet = (unit->option_flags & option_flag::quiet_conversion) &&
                 shown == cond::output_conversion;
    bool end_taken = (unit->open_flags & open_flag::has_end) &&
                     (is_end_of_file(shown) || shown == cond::too_many_records);
    bool eor_taken = (unit->option_flags & option_flag::has_eor) && is_end_of_record(shown);

    int16_t result;
    bool message_due = false;
    if (handled || quiet) {
        unit->system_error = 0;
        result = static_cast<int16_t>(condition_number(returned));
    } else if (end_taken || eor_taken) {
        unit->system_error = 0;
        bool at_end = (unit->open_flags & open_flag::end_seen) ||
                      !(unit->open_flags & open_flag::default_option);
        if (at_end) unit->open_flags |= open_flag::end_of_file;
        else unit->open_flags &= ~open_flag::end_of_file;
        result = end_taken ? -1 : -2;
    } else {
        message_due = true;
        result = static_cast<int16_t>(condition_number(shown));
        start_fresh_line(unit_number);
        if (unit->system_error != 0) {
            for__system_message("zizidi", unit->system_error);
            unit->system_error = 0;
        }
    }

    switch (action) {
    case io_action::none:
        break;
    case io_action::release:
        release_unit(unit_number, false);
        break;
    case io_action::reset:
        reset_unit(unit);
        release_unit(unit_number, false);
        break;
    case io_action::close:
        disconnect_unit(unit, false, true);
        release_unit(unit_number, true);
        break;
    default:
        for__internal_error("for_diags", __LINE__);
        break;
    }

    remember_io_message(shown, result, unit_number, name);
    if (message_due) for__signal(shown, 2, unit_number, name);
    if (name_owned) std::free(name);
    return result;
}

}  // namespace vornmd
