// The _FX family of bit intrinsics and its fast _FXI twins (integers by address, positions
// and counts from the low byte of their argument), IBITS by value (_FIibits) and ISHFTC
// with argument checks (ishftc).
#include <cstdint>

#include "vornmd/intrinsics.h"
#include "zizidi/intrinsics/argument_errors.hpp"
#include "zizidi/intrinsics/bits_common.hpp"

namespace vornmd {
namespace {

using bits::read;
using bits::read_count;
using bits::width;

// A position from the width upwards, or below 0, names no bit.
template <class T>
bool names_bit(int pos) { return pos >= 0 && pos < width<T>; }

// IBITS: 0 for a position past the top, every bit from pos up for a length of the width or
// more.
template <class T>
T fx_ibits(const T* i, const void* pos_at, const void* len_at) {
    const int pos = read_count(pos_at), len = read_count(len_at);
    if (!names_bit<T>(pos) || len <= 0) return 0;
    return bits::field(read<T>(i), pos, len >= width<T> ? width<T> : len);
}

template <class T>
T fx_ibset(const T* i, const void* pos_at) {
    const int pos = read_count(pos_at);
    if (!names_bit<T>(pos)) return read<T>(i);
    return bits::from_pattern<T>(bits::pattern(read<T>(i)) | uint64_t{1} << pos);
}

template <class T>
T fx_ibclr(const T* i, const void* pos_at) {
    const int pos = read_count(pos_at);
    if (!names_bit<T>(pos)) return read<T>(i);
    return bits::from_pattern<T>(bits::pattern(read<T>(i)) & ~(uint64_t{1} << pos));
}

template <class T>
T fx_ibchng(const T* i, const void* pos_at) {
    const int pos = read_count(pos_at);
    if (!names_bit<T>(pos)) return read<T>(i);
    return bits::from_pattern<T>(bits::pattern(read<T>(i)) ^ uint64_t{1} << pos);
}

template <class T>
int32_t fx_btest(const T* i, const void* pos_at) {
    const int pos = read_count(pos_at);
    return names_bit<T>(pos) && ((bits::pattern(read<T>(i)) >> pos) & 1u) ? -1 : 0;
}

template <class T>
T fx_ishft(const T* i, const void* count) { return bits::logical_shift(read<T>(i), read_count(count)); }

template <class T>
T fx_isha(const T* i, const void* count) { return bits::arithmetic_shift(read<T>(i), read_count(count)); }

// A circular shift of all the bits by the count modulo the width.
template <class T>
T fx_ishc(const T* i, const void* count_at) {
    const int count = read_count(count_at);
    const int turn = ((count % width<T>) + width<T>) % width<T>;
    return bits::rotate_low(read<T>(i), turn, width<T>);
}

template <class T> T fx_iand(const T* a, const T* b) { return static_cast<T>(read<T>(a) & read<T>(b)); }
template <class T> T fx_ior(const T* a, const T* b) { return static_cast<T>(read<T>(a) | read<T>(b)); }
template <class T> T fx_ieor(const T* a, const T* b) { return static_cast<T>(read<T>(a) ^ read<T>(b)); }
template <class T> T fx_not(const T* i) { return static_cast<T>(~read<T>(i)); }

// IBITS by value: the kind's value taken from the low bits of its 32-bit slot, shifted
// right arithmetically by pos (a negative pos shifts left), masked to len bits.
template <class T>
T fi_ibits(int32_t slot, int32_t pos, int32_t len) {
    const int64_t i = static_cast<T>(slot);
    int64_t shifted;
    if (pos >= 0) shifted = i >> (pos > 63 ? 63 : pos);
    else shifted = pos < -63 ? 0 : static_cast<int64_t>(static_cast<uint64_t>(i) << -pos);
    const uint64_t mask = len <= 0 ? 0 : bits::low_ones(len);
    return static_cast<T>(static_cast<uint64_t>(shifted) & mask);
}

}  // namespace
}  // namespace vornmd

using namespace vornmd;

// Each _FX entry and its _FXI twin run the same code.
#define VORNMD_FX_PAIR(type, name, fast_name, operation, parameters, arguments)            \
    FOR_EXPORT type FOR_FORTRAN_CALL name parameters { return operation arguments; }        \
    FOR_EXPORT type FOR_FORTRAN_CALL fast_name parameters { return operation arguments; }

#define VORNMD_FX_BITS_OF(kind, T)                                                         \
    VORNMD_FX_PAIR(T, _FXIBITS##kind, _FXIIBITS##kind, fx_ibits<T>,                        \
                   (const T* i, const void* pos, const void* len), (i, pos, len))          \
    VORNMD_FX_PAIR(T, _FXIBSET##kind, _FXIIBSET##kind, fx_ibset<T>,                        \
                   (const T* i, const void* pos), (i, pos))                                \
    VORNMD_FX_PAIR(T, _FXIBCLR##kind, _FXIIBCLR##kind, fx_ibclr<T>,                        \
                   (const T* i, const void* pos), (i, pos))                                \
    VORNMD_FX_PAIR(int32_t, _FXBTEST##kind, _FXIBTEST##kind, fx_btest<T>,                  \
                   (const T* i, const void* pos), (i, pos))                                \
    VORNMD_FX_PAIR(T, _FXIAND##kind, _FXIIAND##kind, fx_iand<T>, (const T* a, const T* b), (a, b)) \
    VORNMD_FX_PAIR(T, _FXIOR##kind, _FXIIOR##kind, fx_ior<T>, (const T* a, const T* b), (a, b))    \
    VORNMD_FX_PAIR(T, _FXIEOR##kind, _FXIIEOR##kind, fx_ieor<T>, (const T* a, const T* b), (a, b)) \
    VORNMD_FX_PAIR(T, _FXNOT##kind, _FXINOT##kind, fx_not<T>, (const T* i), (i))           \
    VORNMD_FX_PAIR(T, _FXISHFT##kind, _FXIISHFT##kind, fx_ishft<T>,                        \
                   (const T* i, const void* shift), (i, shift))

#define VORNMD_FX_BITS_SHORT_OF(kind, T)                                                   \
    VORNMD_FX_PAIR(T, _FXIBCHNG##kind, _FXIIBCHNG##kind, fx_ibchng<T>,                     \
                   (const T* i, const void* pos), (i, pos))                                \
    VORNMD_FX_PAIR(T, _FXISHL##kind, _FXIISHL##kind, fx_ishft<T>,                          \
                   (const T* i, const void* shift), (i, shift))                            \
    VORNMD_FX_PAIR(T, _FXISHA##kind, _FXIISHA##kind, fx_isha<T>,                           \
                   (const T* i, const void* shift), (i, shift))                            \
    VORNMD_FX_PAIR(T, _FXISHC##kind, _FXIISHC##kind, fx_ishc<T>,                           \
                   (const T* i, const void* shift), (i, shift))

VORNMD_FX_BITS_OF(2, int16_t)
VORNMD_FX_BITS_OF(4, int32_t)
VORNMD_FX_BITS_OF(8, int64_t)
VORNMD_FX_BITS_SHORT_OF(2, int16_t)
VORNMD_FX_BITS_SHORT_OF(4, int32_t)

FOR_EXPORT int8_t _FIibits1(int32_t i, int32_t pos, int32_t len) { return fi_ibits<int8_t>(i, pos, len); }
FOR_EXPORT int16_t _FIibits2(int32_t i, int32_t pos, int32_t len) { return fi_ibits<int16_t>(i, pos, len); }
FOR_EXPORT int32_t _FIibits4(int32_t i, int32_t pos, int32_t len) { return fi_ibits<int32_t>(i, pos, len); }

// ISHFTC of the low `bits` bits of i (8 or 16; any other value means 32), the result
// sign-extended from the top of that width.
FOR_EXPORT int32_t ishftc(int32_t i, int32_t shift, int32_t size, int32_t bit_size) {
    const int b = bit_size == 8 || bit_size == 16 ? bit_size : 32;
    if (size < 1 || size > b) {
        signal_argument_error(error_number::ishftc_size, size);
        return i;
    }
    if (shift > size || shift < -size) {
        signal_argument_error(error_number::ishftc_shift, shift);
        return i;
    }
    const uint32_t value = static_cast<uint32_t>(i) & static_cast<uint32_t>(bits::low_ones(b));
    const int turn = shift >= 0 ? shift % size : (size + shift) % size;
    const uint32_t rotated = static_cast<uint32_t>(bits::pattern(bits::rotate_low(value, turn, size)));
    if (b == 8) return static_cast<int8_t>(rotated);
    if (b == 16) return static_cast<int16_t>(rotated);
    return static_cast<int32_t>(rotated);
}
