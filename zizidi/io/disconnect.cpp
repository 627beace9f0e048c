// Module for_nt_open_proc, disconnection: the owed line end, the handle, and the close
// dispositions (keep, delete, print, submit).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "zizidi/core/for_lub_mgt.hpp"
#include "zizidi/diag/for_diags.hpp"
#include "zizidi/diag/for_exit_handler.hpp"
#include "zizidi/io/for_open.hpp"
#include "zizidi/io/for_put.hpp"
#include "zizidi/io/open_request.hpp"
#include "zizidi/platform/platform.hpp"

namespace vornmd {
namespace {

// The name a closed unit shows; never freed (its length is kept 0).
char unknown_name[] = "\"Unknown\"";

constexpr uint8_t compat_end_mark = 130;
constexpr uint32_t disposition_bits =
    open_flag::delete_at_close | open_flag::print_at_close | open_flag::submit_at_close;

void remember(for_status* first, for_status s) {
    if (*first == 0) *first = s;
}

bool is_standard_handle(plat::handle h) {
    return h == plat::std_handle(plat::std_stream::input) ||
           h == plat::std_handle(plat::std_stream::output) ||
           h == plat::std_handle(plat::std_stream::error);
}

// PRINT: the file goes to the print command, which the library waits for. On POSIX the
// command is "lpr [-P printer] file": the printer is FOR_DEFAULT_PRINT_DEVICE, and the
// default "PRN" means the system's default printer. The name is one argument of the
// program, never text for a command interpreter.
// Returns 0, error_number::close_error (the command could not be started) or -1 (the
// command reported failure).
int print_file(const char* name, uint32_t* system_error) {
    const char* printer = plat::get_env("FOR_DEFAULT_PRINT_DEVICE");
    if (printer == nullptr || *printer == '\0') printer = "PRN";
#ifdef _WIN32
    // On Windows the system's own command interpreter copies the file to the printer.
    char command[2 * plat::max_path + 64];
    int length = std::snprintf(command, sizeof command, "Cmd.exe /C COPY \"%s\" %s", name, printer);
    if (length < 0 || static_cast<size_t>(length) >= sizeof command) {
        *system_error = plat::win_error::filename_exceeds_range;
        return error_number::close_error;
    }
    int status = plat::run_command_line_and_wait(command);
#else
    const char* with_printer[] = {"lpr", "-P", printer, name, nullptr};
    const char* default_printer[] = {"lpr", name, nullptr};
    bool named = !(printer[0] == 'P' || printer[0] == 'p') || std::strlen(printer) != 3 ||
                 (printer[1] != 'R' && printer[1] != 'r') || (printer[2] != 'N' && printer[2] != 'n');
    int status = plat::run_program(named ? with_printer : default_printer, true);
#endif
    if (status < 0) {
        *system_error = plat::last_error();
        return error_number::close_error;
    }
    if (status != 0) {
        *system_error = plat::last_error() ? plat::last_error() : plat::win_error::io_device;
        return -1;
    }
    return 0;
}

// SUBMIT: the file is run by the command interpreter without waiting; with delete, the
// file is removed once it has run successfully. The name reaches the interpreter as a
// positional parameter, never as command text.
bool submit_file(const char* name, bool then_delete) {
#ifdef _WIN32
    // The file itself is the command line, or "<file> && DEL <file>" with the delete.
    char command[2 * plat::max_path + 16];
    int length = then_delete ? std::snprintf(command, sizeof command, "%s && DEL %s", name, name)
                             : std::snprintf(command, sizeof command, "%s", name);
    if (length < 0 || static_cast<size_t>(length) >= sizeof command) {
        plat::set_last_error(plat::win_error::filename_exceeds_range);
        return false;
    }
    return plat::start_process(command);
#else
    const char* run[] = {"/bin/sh", name, nullptr};
    const char* run_and_delete[] = {"/bin/sh", "-c", "/bin/sh \"$1\" && rm -f -- \"$1\"", "sh",
                                    name, nullptr};
    return plat::run_program(then_delete ? run_and_delete : run, false) == 0;
#endif
}

}  // namespace

for_status disconnect(lub* u, uint32_t disposition) {
    for_status first = 0;
    uint32_t& of = u->open_flags;

    // 1-2. PAD mode; the end mark of the compatibility layout.
    u->option_flags &= ~option_flag::pad;
    if (u->device_flags & device_flag::compat_end_mark_owed) {
        if (low_level_write(u, &compat_end_mark, 1) < 0) remember(&first, cond::close_error);
        u->device_flags &= ~device_flag::compat_end_mark_owed;
    }
    // 3. The line end owed under FORTRAN carriage control.
    file_node* node = u->node;
    if (u->carriage_control == carriage::fortran && node != nullptr && line_feed_owed(node)) {
        lub* writer = node->last_writer ? node->last_writer : u;
        if (low_level_write(writer, "\n", 1) < 0) {
            u->system_error = writer->system_error ? writer->system_error : plat::last_error();
            remember(&first, cond::close_error);
        }
        close_open_line(node);
    }
    // 4. The table of open files.
    if ((of & open_flag::formatted) && node != nullptr) {
        node->record_pending = 0;
        node->needs_reposition = 0;
        unregister_file(u);
    }
    u->node = nullptr;

    // 5. A disposition given at close replaces the one chosen at open, even one that
    // contradicts the file (the error is reported, the file closed all the same); a value
    // out of range leaves it.
    const bool scratch = (of & open_flag::scratch) != 0;
    if (disposition != 0) {
        uint32_t close_marks = 0;
        const for_status s = disposition_marks(disposition, of, &close_marks);
        if (disposition <= open_value::disposition::submit_delete)
            of = (of & ~disposition_bits) | close_marks;
        remember(&first, s);
    }

    // 6. Held-back output, then the handle (the standard handles stay open).
    if (of & open_flag::held_back) {
        if (low_level_write(u, nullptr, 0) < 0) remember(&first, cond::close_error);
    }
    plat::handle h = u->os_handle;
    // The dispositions act on a disk file the unit opened by its name. A device or a
    // standard handle (whatever it is redirected to) is no file to submit, print or delete,
    // and its name may belong to an unrelated file of the current directory.
    const bool file_of_its_name =
        (of & open_flag::disk_file) && plat::is_valid(h) && !is_standard_handle(h);
    if (plat::is_valid(h)) {
        if (!is_standard_handle(h)) {
            if (!plat::close_handle(h)) {
                u->system_error = plat::last_error();
                remember(&first, cond::close_error);
            }
        } else if (h == plat::std_handle(plat::std_stream::input) &&
                   (of & open_flag::readahead_pending) && u->readahead_count > 0 &&
                   plat::get_file_type(h) == plat::file_type::disk) {
            // Input read ahead beyond the current record goes back to the standard input,
            // so the program's successor reads it.
            int64_t at = 0;
            if (!plat::seek(h, -static_cast<int64_t>(u->readahead_count), plat::seek_from::current,
                            &at)) {
                u->system_error = plat::last_error();
                remember(&first, cond::close_error);
            }
        }
    }
    u->os_handle = plat::no_handle;

    const char* name = u->file_name;
    const bool has_name = name != nullptr && u->file_name_length != 0;
    const bool disposable = has_name && file_of_its_name;
    // 7. SUBMIT.
    if ((of & open_flag::submit_at_close) && disposable) {
        bool then_delete = (of & open_flag::delete_at_close) != 0;
        if (!submit_file(name, then_delete)) {
            // The file was not taken: it stays, whatever the disposition said.
            u->system_error = plat::last_error();
            of &= ~open_flag::delete_at_close;
            remember(&first, cond::close_error);
        } else if (then_delete) {
            of &= ~open_flag::delete_at_close;
        }
    }
    // 8. PRINT.
    if ((of & open_flag::print_at_close) && disposable) {
        int printed = print_file(name, &u->system_error);
        if (printed == error_number::close_error) {
            // Printing could not start: the file is kept for the user to print.
            of &= ~open_flag::delete_at_close;
            remember(&first, cond::close_error);
        } else if (printed < 0 && (of & open_flag::delete_at_close)) {
            of &= ~open_flag::delete_at_close;
            remember(&first, cond::disposition_modified_not_deleted);
        }
    }
    // 9. DELETE (a scratch file is gone already).
    if ((of & open_flag::delete_at_close) && !scratch && disposable) {
        if (!plat::delete_file(name)) {
            u->system_error = plat::last_error();
            remember(&first, cond::close_error);
        }
    }

    // 10. Name, buffer and statement block.
    if (has_name) std::free(u->file_name);
    u->file_name = unknown_name;
    u->file_name_length = 0;
    std::free(u->buffer_base);
    u->buffer_base = u->record_cursor = u->record_base = u->record_limit = nullptr;
    u->record_start = u->record_high = u->readahead_end = nullptr;
    if (u->statement_block != nullptr) {
        if (u->statement_block->flags & stmt_block_allocated_buffer)
            std::free(u->statement_block->allocated_buffer);
        if (u->list_state == u->statement_block) u->list_state = nullptr;
        std::free(u->statement_block);
        u->statement_block = nullptr;
    }

    // 11. The block: only the connected bit, or everything after the chain words.
    if (u->option_flags & option_flag::keep_contents) {
        of &= ~open_flag::connected;
    } else {
        clear_unit_block(u);
    }
    return first;
}

void clear_unit_block(lub* u) {
    // The unit number, the statement's frame and kind belong to the statement in progress.
    const int32_t number = u->unit_number;
    for_word* frame = u->statement_frame;
    const uint8_t kind = u->statement_kind;
    char* first = reinterpret_cast<char*>(&u->buffer_base);
    std::memset(first, 0, sizeof(lub) - static_cast<size_t>(first - reinterpret_cast<char*>(u)));
    u->unit_number = number;
    u->statement_frame = frame;
    u->statement_kind = kind;
}

for_status disconnect_unit(lub* unit, bool at_exit, bool after_error) {
    if (at_exit) unit->option_flags |= option_flag::keep_contents;
    return disconnect(unit, 0);
}

}  // namespace vornmd
