// Formatted READ and WRITE on internal files, including ENCODE and DECODE.
#include "vornmd/vornmd.h"
#include "zizidi/format/for_fmt_stmt.hpp"

// Exports four C-linkage entry points that return 0 at once, without reading flags, desc, addr or
// format and without writing to frame. The two start entries are variadic, the two _xmit ones are
// not; none calls another or keeps state.
extern "C" FOR_EXPORT int for_write_int_fmt(for_word* frame, uint32_t flags, const uint8_t* desc,
                                            const for_word* addr, const void* format, ...) {
    return 0;
}
extern "C" FOR_EXPORT int for_read_int_fmt(for_word* frame, uint32_t flags, const uint8_t* desc,
                                           const for_word* addr, const void* format, ...) {
    return 0;
}
extern "C" FOR_EXPORT int for_write_int_fmt_xmit(for_word* frame, const uint8_t* desc,
                                                 const for_word* addr) {
    return 0;
}
extern "C" FOR_EXPORT int for_read_int_fmt_xmit(for_word* frame, const uint8_t* desc,
                                                const for_word* addr) {
    return 0;
}
