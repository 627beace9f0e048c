// The traceback appended to a diagnostic: not produced yet, the diagnostic ends at its line.
#include "zizidi/diag/diagnostic_display.hpp"

namespace vornmd {

void append_traceback(void* exception_pointers, char* buffer, size_t capacity) {
    // The stack walk and the PC-correlation reader will append their table here.
    (void)exception_pointers;
    (void)buffer;
    (void)capacity;
}

}  // namespace vornmd
