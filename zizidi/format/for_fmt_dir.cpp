// Formatted READ and WRITE on direct-access units, and formatted REWRITE.
#include "vornmd/vornmd.h"
#include "zizidi/format/for_fmt_stmt.hpp"

// Exports the C-linkage entry points for these transfers: start entries, which take a unit, a
// format and, except in the rewrite, a record number, and _xmit entries, which take only frame,
// desc and addr. Each body returns 0 at once: it reads none of its arguments, writes nothing
// through frame and calls nothing, so no state passes from one entry to another.
extern "C" FOR_EXPORT int for_write_dir_fmt_i8(for_word* frame, int32_t unit, uint32_t flags,
                                               const uint8_t* desc, const for_word* addr,
                                               int64_t record, const void* format, ...) {
    return 0;
}
extern "C" FOR_EXPORT int for_read_dir_fmt_i8(for_word* frame, int32_t unit, uint32_t flags,
                                              const uint8_t* desc, const for_word* addr,
                                              int64_t record, const void* format, ...) {
    return 0;
}
// The record number is 32 bits wide here and 64 bits wide in the _i8 entries, so a caller has to
// pick the entry that matches the width it passes.
extern "C" FOR_EXPORT int for_write_dir_fmt(for_word* frame, int32_t unit, uint32_t flags,
                                            const uint8_t* desc, const for_word* addr,
                                            int32_t record, const void* format, ...) {
    return 0;
}
extern "C" FOR_EXPORT int for_read_dir_fmt(for_word* frame, int32_t unit, uint32_t flags,
                                           const uint8_t* desc, const for_word* addr,
                                           int32_t record, const void* format, ...) {
    return 0;
}
extern "C" FOR_EXPORT int for_rewrite_fmt(for_word* frame, int32_t unit, uint32_t flags,
                                          const uint8_t* desc, const for_word* addr,
                                          const void* format) {
    return 0;
}
extern "C" FOR_EXPORT int for_write_dir_fmt_xmit(for_word* frame, const uint8_t* desc,
                                                 const for_word* addr) {
    return 0;
}
extern "C" FOR_EXPORT int for_read_dir_fmt_xmit(for_word* frame, const uint8_t* desc,
                                                const for_word* addr) {
    return 0;
}
extern "C" FOR_EXPORT int for_rewrite_fmt_xmit(for_word* frame, const uint8_t* desc,
                                               const for_word* addr) {
    return 0;
}
