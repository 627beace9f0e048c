// LLT, LLE, LGT and LGE in their four argument orders and logical conventions: the shorter
// string is extended with blanks, and bytes order as signed 8-bit values.
#include <cstdint>

#include "vornmd/intrinsics.h"
#include "zizidi/intrinsics/character_scan.hpp"

namespace vornmd {
namespace {

using strings::byte;

// Orders two counted strings as if the shorter one went on in blanks, then turns that order into
// four relational tests. One comparison function does the work and returns a signed number, and a
// macro wraps it in the exported entry points, which differ only in argument order and in the
// value returned for true. Bytes count as signed, so 0x80 to 0xFF sort before the whole ASCII
// range. No state is kept between calls.
constexpr int signed_byte(byte c) { return static_cast<int8_t>(c); }

// Below 0 when a orders before b, 0 when they are equal under blank padding, above 0 after.
int lexical_order(const char* a_text, int32_t a_length, const char* b_text, int32_t b_length) {
    const byte* a = strings::bytes(a_text);
    const byte* b = strings::bytes(b_text);
    const size_t la = strings::span(a_length), lb = strings::span(b_length);
    const size_t common = la < lb ? la : lb;
    // A result equal to common means the shared part is identical, and the tail of the longer
    // string decides.
    const size_t i = strings::first_mismatch(a, b, common);
    // Both bytes widen to int before the subtraction, so it cannot overflow. Byte 0xE9 against 'z'
    // gives -23 - 122 = -145, and a orders first.
    if (i < common) return signed_byte(a[i]) - signed_byte(b[i]);
    if (lb > common) {
        // Blanks in b's tail equal a's padding, so its first other byte decides. "AB" against "AB"
        // and a tab gives 32 - 9 = 23, so a orders after b.
        const size_t j = strings::first_other(b + common, lb - common, ' ');
        if (j < lb - common) return ' ' - signed_byte(b[common + j]);
    } else if (la > common) {
        // The mirror case swaps the operands, which keeps the sign relative to a.
        const size_t j = strings::first_other(a + common, la - common, ' ');
        if (j < la - common) return signed_byte(a[common + j]) - ' ';
    }
    return 0;
}

// Logical results: -1 for true in the plain forms, 1 in the _msf_ forms.
constexpr int32_t fortran_true = -1, msf_true = 1;

}  // namespace
}  // namespace vornmd

// The holds argument is pasted into each body and reads the local named order, so that name must
// match the uses below. The _ssll forms take both pointers before both lengths.
#define VORNMD_LEXICAL(op, holds)                                                          \
    FOR_EXPORT int32_t for_##op(const char* a, int32_t la, const char* b, int32_t lb) {    \
        const int order = vornmd::lexical_order(a, la, b, lb);                             \
        return (holds) ? vornmd::fortran_true : 0;                                         \
    }                                                                                      \
    FOR_EXPORT int32_t for_##op##_ssll(const char* a, const char* b, int32_t la, int32_t lb) { \
        const int order = vornmd::lexical_order(a, la, b, lb);                             \
        return (holds) ? vornmd::fortran_true : 0;                                         \
    }                                                                                      \
    FOR_EXPORT int32_t for_##op##_msf_slsl(const char* a, int32_t la, const char* b,       \
                                           int32_t lb) {                                   \
        const int order = vornmd::lexical_order(a, la, b, lb);                             \
        return (holds) ? vornmd::msf_true : 0;                                             \
    }                                                                                      \
    FOR_EXPORT int32_t for_##op##_msf_ssll(const char* a, const char* b, int32_t la,       \
                                           int32_t lb) {                                   \
        const int order = vornmd::lexical_order(a, la, b, lb);                             \
        return (holds) ? vornmd::msf_true : 0;                                             \
    }

VORNMD_LEXICAL(llt, order < 0)
VORNMD_LEXICAL(lle, order <= 0)
VORNMD_LEXICAL(lgt, order > 0)
VORNMD_LEXICAL(lge, order >= 0)
