// The exit handler that every ending path runs, and the plain ending entries
// (return from the main program, EXIT).
#include "zizidi/diag/for_exit_handler.hpp"

#include <atomic>
#include <cstdio>

#include "vornmd/vornmd.h"
#include "zizidi/core/for_lub_mgt.hpp"
#include "zizidi/core/for_reentrancy.hpp"
#include "zizidi/diag/for_diags.hpp"
#include "zizidi/diag/fp_control.hpp"
#include "zizidi/io/for_open.hpp"
#include "zizidi/platform/platform.hpp"

namespace vornmd {
namespace {

std::atomic<int> exiting_flag{0};
std::atomic<int> units_opened{0};
once_control mutexes_closed{};

// Where the visit of the unit table stands. A unit that cannot be closed is reported,
// and a severe report ends the process through this handler again; that inner run goes
// on from here, so the units after the failing one are still closed, each exactly once.
int32_t visit_cursor = -1;
bool visit_finished = false;
// Set on the thread whose exit handler is visiting the units.
thread_local bool visiting_here = false;

void close_mutexes_once() { close_table_mutexes(); }

constexpr char unknown_file[] = "\"Unknown\"";

// Visits the rest of the unit table in table order and disconnects the connected units
// with their dispositions. A unit held by the statement that is failing (error 40) is
// skipped: its statement is the one ending the process.
void close_remaining_units() {
    while (!visit_finished) {
        lub* unit = nullptr;
        const for_status s = next_unit(&unit, &visit_cursor, statement_kind::close);
        if (s == cond::recursive_io && visit_cursor != -1) continue;
        if (s != 0 || unit == nullptr || visit_cursor == -1) visit_finished = true;
        if (s == cond::recursive_io) break;
        if (s != 0) {
            for__internal_error("for_exit_handler", __LINE__);
            break;
        }
        if (unit == nullptr) break;

        const int32_t number = unit->unit_number;
        for_status failed = 0;
        // The name is kept before the disconnection gives the block's name back.
        char name[2 * max_file_name + 8];
        std::snprintf(name, sizeof name, "%s",
                      unit->file_name != nullptr ? unit->file_name : unknown_file);
        if (unit->open_flags & open_flag::connected) {
            failed = disconnect_unit(unit, /*at_exit=*/true, /*after_error=*/false);
            if (failed) unit->open_flags &= ~open_flag::connected;
        }
        if (release_unit(number, false) != 0) for__internal_error("for_exit_handler", __LINE__);
        if (failed) for__signal(failed, 2, number, name);
    }
}

}  // namespace

void run_exit_handler() {
    report_fp_counts();
    exiting_flag.store(1);
    if (visiting_here) {
        // Run again from inside the visit (a unit that could not be closed was reported
        // as a severe condition): finish the visit, then the rest of the handler.
        close_remaining_units();
    } else {
        if (units_opened.exchange(0) == 0) return;
        // The PC speaker is only reachable on the consumer Windows line; nothing to do here.
        visiting_here = true;
        visit_cursor = -1;
        visit_finished = false;
        close_remaining_units();
        visiting_here = false;
    }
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
