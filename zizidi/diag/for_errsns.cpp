// The exported error routines and the per-thread last-error record they read and write.
#include "vornmd/vornmd.h"
#include "zizidi/diag/for_diags.hpp"

extern "C" {
// Holds the exported error routines with empty bodies: a call returns at once, reads none of its
// arguments and leaves the caller's buffers and variables as they were, so a caller must set its
// outputs beforehand.
FOR_EXPORT void for_emit_diagnostic(int32_t code, const char* format, int reserved, ...) {}
FOR_EXPORT void __FF_error(int index, int message_class, ...) {}
FOR_EXPORT void __FF_puterr(int number, const char* format, int message_class, ...) {}
FOR_EXPORT void for__gerror(char* buffer, int length) {}
FOR_EXPORT void for_errsns(int32_t* number, int32_t* system_code, int32_t* reserved1,
                           int32_t* unit, int32_t* reserved2) {}
FOR_EXPORT void for_errsns_w(int16_t* number, int16_t* system_code, int16_t* reserved1,
                             int16_t* unit, int16_t* reserved2) {}
}
