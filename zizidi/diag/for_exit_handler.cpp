// The exit handler that every ending path runs, and the plain ending entries
// (return from the main program, EXIT).
#include "zizidi/diag/for_exit_handler.hpp"

#include <atomic>

#include "vornmd/vornmd.h"
#include "zizidi/core/for_lub_mgt.hpp"
#include "zizidi/core/for_reentrancy.hpp"
#include "zizidi/diag/for_diags.hpp"
#include "zizidi/io/for_open.hpp"
#include "zizidi/platform/platform.hpp"

namespace vornmd {
namespace {

std::atomic<int> exiting_flag{0};
std::atomic<int> units_opened{0};
once_control mutexes_closed{};

void close_mutexes_once() { close_table_mutexes(); }

// Visits every unit in table order and disconnects the connected ones with their
// dispositions. A unit held by the statement that is failing (error 40) is skipped.
void close_all_units() {
    int32_t cursor = -1;
    for (;;) {
        lub* unit = nullptr;
        for_status s = next_unit(&unit, &cursor, statement_kind::close);
        if (s == cond::recursive_io) {
            if (cursor == -1) break;
            continue;
        }
        if (s != 0) {
            for__internal_error("for_exit_handler", __LINE__);
            break;
        }
        if (unit == nullptr) break;
        const int32_t number = unit->unit_number;
        if (unit->open_flags & open_flag::connected) {
            if (for_status e = disconnect_unit(unit, /*at_exit=*/true, /*after_error=*/false)) {
                unit->open_flags &= ~open_flag::connected;
                const char* name = unit->file_name ? unit->file_name : "\"Unknown\"";
                for__signal(e, 2, number, name);
            }
        }
        if (release_unit(number, false) != 0) for__internal_error("for_exit_handler", __LINE__);
        if (cursor == -1) break;
    }
}

}  // namespace

void run_exit_handler() {
    // The floating-point trap report comes first; trap counters are kept by the
    // exception handling, which reports only enabled, non-zero counters.
    exiting_flag.store(1);
    if (units_opened.exchange(0) == 0) return;
    // The PC speaker is only reachable on the consumer Windows line; nothing to do here.
    close_all_units();
    release_exception_context();
    run_once(&mutexes_closed, close_mutexes_once);
}

bool exiting() { return exiting_flag.load() != 0; }
void note_unit_opened() { units_opened.store(1); }

}  // namespace vornmd

using namespace vornmd;

extern "C" FOR_EXPORT int for_rtl_finish_(void) {
    run_exit_handler();
    return 0;
}

extern "C" FOR_EXPORT void for_exit(int32_t* status) {
    run_exit_handler();
    plat::exit_process(status ? static_cast<uint32_t>(*status) : 0u);
}

extern "C" FOR_EXPORT int for_active_processes(void) { return 1; }
