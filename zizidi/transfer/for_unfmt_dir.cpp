// Unformatted direct-access READ and WRITE (placeholder bodies until the transfer lands).
#include "vornmd/vornmd.h"

extern "C" {
// Returns 0 from the direct-access entry points without looking at frame, descriptor or addresses;
// no data moves. The _i8 forms differ from the plain ones in taking a 64-bit last named argument
// instead of a 32-bit one.
FOR_EXPORT int for_write_dir_i8(for_word*, int32_t, uint32_t, const uint8_t*, const for_word*, int64_t, ...) { return 0; }
FOR_EXPORT int for_write_dir(for_word*, int32_t, uint32_t, const uint8_t*, const for_word*, int32_t, ...) { return 0; }
FOR_EXPORT int for_write_dir_xmit(for_word*, const uint8_t*, const for_word*) { return 0; }
FOR_EXPORT int for_read_dir_i8(for_word*, int32_t, uint32_t, const uint8_t*, const for_word*, int64_t, ...) { return 0; }
FOR_EXPORT int for_read_dir(for_word*, int32_t, uint32_t, const uint8_t*, const for_word*, int32_t, ...) { return 0; }
FOR_EXPORT int for_read_dir_xmit(for_word*, const uint8_t*, const for_word*) { return 0; }
}
