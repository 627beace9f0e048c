// Keyboard input without Fortran I/O: one key without echo, whether a key is waiting, and a
// line read character by character from unit 5.
#include "vornmd/portlib.h"
#include "zizidi/core/for_lub_mgt.hpp"
#include "zizidi/platform/platform.hpp"
#include "zizidi/portlib/port_text.hpp"
#include "zizidi/portlib/unit_access.hpp"

namespace vornmd {
namespace {

constexpr int32_t line_feed = '\n';
// GETSTRQQ stores at most two characters fewer than this many (its buffer's length up to
// this bound).
constexpr int32_t longest_line_room = 127;

// Unit 5 is made ready for the keyboard: connected, and a prompt still waiting on its
// console shown and ended. Failures are recorded, not shown; the key is read regardless.
void prepare_console_input() {
    lub* u = hold_unit(FOR_UNIT_INPUT, statement_kind::remove);
    if (u == nullptr || !connect_default_unit(u)) return;
    if (for_status st = end_console_prompt(u)) {
        fail_quietly(u, st);
        return;
    }
    let_go(u);
}

}  // namespace
}  // namespace vornmd

using namespace vornmd;

extern "C" {

FOR_EXPORT void FOR_FORTRAN_CALL GETCHARQQ(char* result, int32_t result_length) {
    prepare_console_input();
    const int key = plat::console_read_key();
    const char character = static_cast<char>(key >= 0 ? key : 0);
    store_text(result, result_length, &character, 1);
}

FOR_EXPORT int32_t FOR_FORTRAN_CALL PEEKCHARQQ(void) { return plat::console_key_waiting() ? 1 : 0; }

FOR_EXPORT int32_t FOR_FORTRAN_CALL GETSTRQQ(char* buffer, int32_t buffer_length) {
    const int32_t room = buffer_length > longest_line_room - 1 ? longest_line_room : buffer_length;
    const int32_t most = room - 2;
    char line[longest_line_room];
    int32_t stored = 0;
    for (;;) {
        const int32_t c = __msportlib_d_readchar(FOR_UNIT_INPUT);
        if (c < 0 || c == line_feed) break;
        // The character read once the line is full is dropped.
        if (stored >= most) break;
        line[stored++] = static_cast<char>(c);
    }
    store_text(buffer, buffer_length, line, static_cast<size_t>(stored));
    return stored;
}

}  // extern "C"
