// List-directed READ on external units and internal files (placeholder bodies).
#include <cstdarg>

#include "vornmd/vornmd.h"
#include "zizidi/diag/for_diags.hpp"

using namespace vornmd;

// Answers the list-directed read entry points, both first calls and continuations, with the
// condition number of internal_error. The arguments are not looked at, so frame and variables keep
// their contents and a continuation does not depend on an earlier call.
extern "C" FOR_EXPORT int for_read_seq_lis(for_word*, int32_t, uint32_t, const uint8_t*,
                                           const for_word*, ...) {
    return condition_number(cond::internal_error);
}
extern "C" FOR_EXPORT int for_read_seq_lis_xmit(for_word*, const uint8_t*, const for_word*) {
    return condition_number(cond::internal_error);
}
extern "C" FOR_EXPORT int for_read_int_lis(for_word*, uint32_t, const uint8_t*, const for_word*,
                                           ...) {
    return condition_number(cond::internal_error);
}
extern "C" FOR_EXPORT int for_read_int_lis_xmit(for_word*, const uint8_t*, const for_word*) {
    return condition_number(cond::internal_error);
}
