// Formatted READ on external sequential units (module for_rseq_fmt).
#include "vornmd/vornmd.h"
#include "zizidi/format/for_fmt_stmt.hpp"

extern "C" FOR_EXPORT int for_read_seq_fmt(for_word* frame, int32_t unit, uint32_t flags,
                                           const uint8_t* desc, const for_word* addr,
                                           const void* format, ...) {
    return 0;
}
extern "C" FOR_EXPORT int for_read_seq_fmt_xmit(for_word* frame, const uint8_t* desc,
                                                const for_word* addr) {
    return 0;
}
