// Formatted WRITE on external sequential units (module for_wseq_fmt).
#include <cstdarg>

#include "vornmd/vornmd.h"
#include "zizidi/format/for_fmt_stmt.hpp"

namespace vornmd {
int fmt_start(const fmt_start_args&) { return 0; }
int fmt_xmit(for_word*, const uint8_t*, const for_word*) { return 0; }
}  // namespace vornmd

extern "C" FOR_EXPORT int for_write_seq_fmt(for_word* frame, int32_t unit, uint32_t flags,
                                            const uint8_t* desc, const for_word* addr,
                                            const void* format, ...) {
    return 0;
}
extern "C" FOR_EXPORT int for_write_seq_fmt_xmit(for_word* frame, const uint8_t* desc,
                                                 const for_word* addr) {
    return 0;
}
