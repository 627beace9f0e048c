// Module for_diags: signalling a condition, composing its message, the error exit of I/O.
#include "zizidi/diag/for_diags.hpp"

namespace vornmd {

void for__signal(for_status condition, int count, ...) {}
void for__message(const message_request& request, va_list args) {}
int16_t for__io_error(int action, for_status shown, for_status returned, lub* unit) {
    return static_cast<int16_t>(condition_number(returned));
}
int for__error_before_unit(for_status condition, uint32_t statement_flags, int32_t unit) {
    return condition_number(condition);
}
void for__internal_error(const char* module, int line) {}
void for__system_message(const char* prefix, uint32_t system_code) {}

}  // namespace vornmd
