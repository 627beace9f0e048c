// The console control handler: control-C, control-BREAK and closing the console end the
// program with error 200 and the event's number as the exit status.
#include "vornmd/vornmd.h"
#include "zizidi/diag/for_diags.hpp"
#include "zizidi/diag/fp_control.hpp"
#include "zizidi/platform/platform.hpp"

namespace vornmd {

namespace event = plat::console_event;

// A program with its own handler of the event's signal gets the event (not handled here).
bool handle_console_event(uint32_t kind) {
    const char* name = nullptr;
    switch (kind) {
    case event::control_c:
        if (plat::program_signal_handler(plat::crt_signal::sigint)) return false;
        name = "control-C";
        break;
    case event::control_break:
        if (plat::program_signal_handler(plat::crt_signal::sigbreak)) return false;
        name = "control-BREAK";
        break;
    case event::close: name = "window-CLOSE"; break;
    default: return false;
    }
    for__signal(cond::aborting_on_event, 1, name);
    int32_t status = static_cast<int32_t>(kind);
    for_exit(&status);
    return true;
}

void install_console_control_handler() {
    plat::install_console_control_handler(handle_console_event);
}

}  // namespace vornmd
