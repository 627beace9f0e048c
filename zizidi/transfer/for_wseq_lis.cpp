// List-directed output (module for_wseq_lis): WRITE (u,*), PRINT * and internal-file WRITE.
#include "vornmd/vornmd.h"

extern "C" FOR_EXPORT int for_write_seq_lis(for_word* frame, int32_t unit, uint32_t flags,
                                            const uint8_t* desc, const for_word* addr, ...) {
    return 0;
}
extern "C" FOR_EXPORT int for_write_seq_lis_xmit(for_word* frame, const uint8_t* desc,
                                                 const for_word* addr) {
    return 0;
}
extern "C" FOR_EXPORT int for_write_int_lis(for_word* frame, uint32_t flags, const uint8_t* desc,
                                            const for_word* addr, ...) {
    return 0;
}
extern "C" FOR_EXPORT int for_write_int_lis_xmit(for_word* frame, const uint8_t* desc,
                                                 const for_word* addr) {
    return 0;
}
