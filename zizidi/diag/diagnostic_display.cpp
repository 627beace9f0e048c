// Showing a composed diagnostic: the log file, the display switch and standard error.
#include "zizidi/diag/diagnostic_display.hpp"

#include <atomic>
#include <cstring>

#include "vornmd/vornmd.h"
#include "zizidi/core/for_reentrancy.hpp"
#include "zizidi/diag/for_diags.hpp"
#include "zizidi/platform/platform.hpp"

namespace vornmd {
namespace {

// Guards only the one-time FORT0 decision.
volatile int32_t diagnostic_lock = 0;
std::atomic<int> redirection_decided{0};
// Set when standard error was reopened on the FORT0 file: every write goes to its end.
std::atomic<int> standard_error_appends{0};

bool write_all(plat::handle h, const char* text, size_t length) {
    while (length > 0) {
        uint32_t chunk = length > 0x40000000u ? 0x40000000u : static_cast<uint32_t>(length);
        uint32_t done = 0;
        if (!plat::write_file(h, text, chunk, &done) || done == 0) return false;
        text += done;
        length -= done;
    }
    return true;
}

// Appends text to the named file (open, write at the end, close); failures are ignored.
void append_to_file(const char* name, const char* text, size_t length) {
    plat::handle h = plat::open_file(name, plat::access::write, plat::share::both,
                                     plat::creation::open_always, plat::attribute::normal);
    if (!plat::is_valid(h)) return;
    int64_t end = 0;
    if (plat::seek(h, 0, plat::seek_from::end, &end)) write_all(h, text, length);
    plat::close_handle(h);
}

}  // namespace

void redirect_standard_error_once() {
    if (redirection_decided.load(std::memory_order_acquire)) return;
    // The redirection runs even when the lock could not be had.
    global_lock_acquire(&diagnostic_lock);
    if (!redirection_decided.load(std::memory_order_relaxed)) {
        const char* name = plat::get_env("FORT0");
        if (name != nullptr) {
            plat::handle h = plat::open_file(name, plat::access::write, plat::share::both,
                                             plat::creation::open_always,
                                             plat::attribute::normal);
            if (plat::is_valid(h) && plat::set_std_handle(plat::std_stream::error, h))
                standard_error_appends.store(1);
        }
        redirection_decided.store(1, std::memory_order_release);
    }
    global_lock_release(&diagnostic_lock);
}

bool write_standard_error(const char* text, size_t length) {
    plat::handle h = plat::std_handle(plat::std_stream::error);
    if (!plat::is_valid(h)) return false;
    if (standard_error_appends.load()) {
        int64_t end = 0;
        plat::seek(h, 0, plat::seek_from::end, &end);
    }
    return write_all(h, text, length);
}

void display_diagnostic(bool compat_form, const char* text) {
    size_t length = std::strlen(text);
    if (const char* log = plat::get_env("FOR_DIAGNOSTIC_LOG_FILE")) append_to_file(log, text, length);
    if (for_check_env_name("FOR_DISABLE_DIAGNOSTIC_DISPLAY")) return;
    // A windowed program has no console: its diagnostics come in a message box, and on
    // standard error only when the box cannot be shown.
    const char* caption = compat_form ? "run-time error " : "Kestrel Fortran run-time error";
    if (plat::main_program_is_windowed() && plat::show_message_box(text, caption)) return;
    write_standard_error(text, length);
}

}  // namespace vornmd
