// The format interpreter: the next-descriptor step over a compiled format.
#include "zizidi/format/for_intrp_fmt.hpp"

#include "zizidi/diag/for_diags.hpp"

namespace vornmd {

void start_format(format_state* fmt, const uint8_t* code) {
    fmt->origin = code;
    fmt->base = code;
    fmt->current = code;
}

for_status next_descriptor(lub* unit) { return 0xC000003Eu; }

}  // namespace vornmd
