// Unformatted sequential WRITE (module for_wseq) (placeholder bodies until the transfer lands).
#include "vornmd/vornmd.h"

extern "C" {
FOR_EXPORT int for_write_seq(for_word*, int32_t, uint32_t, const uint8_t*, const for_word*, ...) { return 0; }
FOR_EXPORT int for_write_seq_xmit(for_word*, const uint8_t*, const for_word*) { return 0; }
}
