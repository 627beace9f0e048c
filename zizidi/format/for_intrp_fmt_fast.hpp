// The short way of the format step for a format of one data descriptor, (D), that
// start_format recognised: its two steps from the recorded descriptor, without reading the
// elements again. Reference: next_descriptor's interpretation of the same elements.
#pragma once

#include "zizidi/core/fast_path.hpp"
#include "zizidi/format/for_intrp_fmt.hpp"

namespace vornmd {

// The two steps through a format of one data descriptor, (D), exactly what next_descriptor
// does there. At its start: D is returned. D has no VFE references, so the step never keeps
// a stop request.
[[gnu::always_inline]] inline void single_step_to_descriptor(format_state& f) {
    f.marks = (f.marks & ~(format_mark::vfe_held | format_mark::stop_request)) |
              format_mark::data_seen;
    f.reversion = 0;
    f.base = f.current;
    f.current = f.single_end;
    f.opcode = f.single_opcode;
    f.r = f.single_r;
    f.w = f.single_w;
    f.d = f.single_d;
    f.e = f.single_e;
}
// At its end: the format end is returned and the position goes back to the start.
[[gnu::always_inline]] inline void single_step_to_end(format_state& f) {
    f.marks &= ~(format_mark::vfe_held | format_mark::stop_request);
    f.opcode = fmt_op::format_end;
    f.r = 0;
    f.w = 0;
    f.d = 0;
    f.e = 0;
    f.depth = 0;
    f.current = f.base + f.reversion;
}
// Either step where the position allows it; false, with nothing changed, for any other
// format or position (and always in the general build, where start_format plans nothing).
[[gnu::always_inline]] inline bool single_descriptor_step(format_state& f) {
    if (!fast_paths || f.single_end == nullptr) return false;
    if (f.current == f.origin) {
        single_step_to_descriptor(f);
        return true;
    }
    if (f.current == f.single_end) {
        single_step_to_end(f);
        return true;
    }
    return false;
}

// next_descriptor for the statements' item loop, with the single-descriptor step inline.
inline for_status format_step(lub* unit, format_state& f) {
    if (single_descriptor_step(f)) return 0;
    return next_descriptor(unit);
}

}  // namespace vornmd
