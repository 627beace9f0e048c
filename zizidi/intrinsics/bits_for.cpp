// The for_ family of bit intrinsics: every argument by address (at any byte address), the
// kind given by the name, and a defined fallback result for arguments out of range.
#include <cstdint>

#include "vornmd/intrinsics.h"
#include "zizidi/intrinsics/bits_common.hpp"

namespace vornmd {
namespace {

using bits::read;
using bits::width;

// Extracts len bits from pos upwards, right-justified with zeros above; arguments that do not
// describe a field inside the integer give i back unchanged. For 16 bits, i = -4096 with pos 12
// and len 4 gives 15, while len 5 passes the top and gives -4096.
template <class T>
T ibits(const T* i_at, const T* pos_at, const T* len_at) {
    const T i = read<T>(i_at);
    // Widened to 64 bits so that the sum and the comparisons below are exact for the 16-bit and
    // 32-bit kinds that use this.
    const int64_t pos = read<T>(pos_at), len = read<T>(len_at), b = width<T>;
    // A position equal to the width is refused even for a length of 0, because field needs pos
    // below the width.
    if (pos < 0 || len < 0 || pos >= b || len > b || pos + len > b) return i;
    return bits::field(i, static_cast<int>(pos), static_cast<int>(len));
}

// Takes the full 64-bit position, so the test comes before any narrowing. The single-bit
// operations rely on it to keep their shift counts within 0 to width - 1, as C++ leaves a shift by
// 64 or more undefined.
template <class T>
bool in_width(int64_t pos) { return pos >= 0 && pos < width<T>; }

// A position outside the integer gives 0, not the unchanged operand that ibits returns.
template <class T>
T ibset(const T* i_at, const T* pos_at) {
    const int64_t pos = read<T>(pos_at);
    if (!in_width<T>(pos)) return 0;
    // Works on the unsigned pattern so that the top bit can be set as well: 0 with position 15 in
    // 16 bits becomes -32768.
    return bits::from_pattern<T>(bits::pattern(read<T>(i_at)) | uint64_t{1} << pos);
}

template <class T>
T ibclr(const T* i_at, const T* pos_at) {
    const int64_t pos = read<T>(pos_at);
    if (!in_width<T>(pos)) return 0;
    // The complement also has ones above the width of T, but the pattern is zero-extended there,
    // so they add nothing. Clearing bit 0 of -1 gives -2.
    return bits::from_pattern<T>(bits::pattern(read<T>(i_at)) & ~(uint64_t{1} << pos));
}

template <class T>
bool btest(const T* i_at, const T* pos_at) {
    const int64_t pos = read<T>(pos_at);
    // The && keeps the shift from being evaluated for a position out of range, which simply tests
    // false.
    return in_width<T>(pos) && ((bits::pattern(read<T>(i_at)) >> pos) & 1u);
}

// A positive shift moves left and a negative one right, with zeros filled in: -1 shifted by -4 in
// 16 bits gives 4095.
template <class T>
T ishft(const T* i_at, const T* shift_at) {
    const int64_t shift = read<T>(shift_at);
    // Checked on the 64-bit value, before the cast to int could cut it. A shift of exactly the
    // width passes and logical_shift turns it into 0.
    if (shift < -width<T> || shift > width<T>) return 0;
    return bits::logical_shift(read<T>(i_at), static_cast<int>(shift));
}

// The shift's magnitude is taken modulo size, in the direction of its sign.
template <class T>
T ishftc_checked(const T* i_at, const T* shift_at, const T* size_at) {
    // Read first because it is also the result for a size out of range and for a rotation that
    // changes nothing.
    const T i = read<T>(i_at);
    const int64_t shift = read<T>(shift_at), size = read<T>(size_at);
    // Also keeps a size of 0 away from the modulo below.
    if (size <= 0 || size > width<T>) return i;
    // The magnitude of the most negative INTEGER(8) needs one more bit than the type has.
    const uint64_t magnitude = shift < 0 ? uint64_t{0} - static_cast<uint64_t>(shift) : static_cast<uint64_t>(shift);
    // Lies in 0 to size - 1; a shift of 11 with size 8 turns by 3.
    const int turn = static_cast<int>(magnitude % static_cast<uint64_t>(size));
    // Needed before the negative case: s - 0 would pass a count equal to the size, which
    // rotate_low does not accept.
    if (turn == 0) return i;
    const int s = static_cast<int>(size);
    // A right turn is done as the left turn that completes the circle: size 8 and shift -3 rotate
    // left by 5. Bits above the size stay as they were.
    return bits::rotate_low(i, shift > 0 ? turn : s - turn, s);
}

// Positions outside the integers leave TO unchanged; a move that runs past the top of TO
// stores only the bits that fall inside it, never into the memory beyond.
template <class T>
void mvbits(const T* from_at, const T* frompos_at, const T* len_at, T* to_at, const T* topos_at) {
    // All arguments are read before the one store at the end, so TO may share its memory with
    // FROM.
    const int64_t frompos = read<T>(frompos_at), len = read<T>(len_at), topos = read<T>(topos_at);
    const int64_t b = width<T>;
    // topos equal to the width passes here and is dealt with by the test for stored == 0.
    if (len < 1 || frompos < 0 || topos < 0 || frompos + len > b || topos > b) return;
    // For 16 bits, topos 12 and len 8 store only 4 bits, the lowest four of the source field.
    const int stored = static_cast<int>(len < b - topos ? len : b - topos);
    // Happens only when topos equals the width; going on would shift a 64-bit pattern by 64.
    if (stored == 0) return;
    const uint64_t moved = bits::pattern(bits::field(read<T>(from_at), static_cast<int>(frompos), stored));
    const uint64_t place = bits::low_ones(stored) << topos;
    const uint64_t to = bits::pattern(read<T>(to_at));
    // Clears the target window, then puts the field in; moved has at most stored bits, so it
    // cannot touch bits outside the window.
    const T result = bits::from_pattern<T>((to & ~place) | (moved << topos));
    // Stored bytewise because to_at need not be aligned for T.
    std::memcpy(to_at, &result, sizeof result);
}

// The plain and _msf test entries share btest and differ only in which of these values stands for
// true.
constexpr int32_t fortran_true = -1, msf_true = 1;

}  // namespace
}  // namespace vornmd

using namespace vornmd;

// The pointer types select T, so position and length are read at the width of i, two bytes each
// here.
FOR_EXPORT int16_t for_iibits(const int16_t* i, const int16_t* pos, const int16_t* len) { return ibits(i, pos, len); }
FOR_EXPORT int32_t for_jibits(const int32_t* i, const int32_t* pos, const int32_t* len) { return ibits(i, pos, len); }
FOR_EXPORT int16_t for_iibset(const int16_t* i, const int16_t* pos) { return ibset(i, pos); }
FOR_EXPORT int32_t for_jibset(const int32_t* i, const int32_t* pos) { return ibset(i, pos); }
FOR_EXPORT int16_t for_iibclr(const int16_t* i, const int16_t* pos) { return ibclr(i, pos); }
FOR_EXPORT int32_t for_jibclr(const int32_t* i, const int32_t* pos) { return ibclr(i, pos); }
FOR_EXPORT int32_t for_bitest(const int16_t* i, const int16_t* pos) { return btest(i, pos) ? fortran_true : 0; }
FOR_EXPORT int32_t for_bjtest(const int32_t* i, const int32_t* pos) { return btest(i, pos) ? fortran_true : 0; }
FOR_EXPORT int32_t for_bktest(const int64_t* i, const int64_t* pos) { return btest(i, pos) ? fortran_true : 0; }
FOR_EXPORT int32_t for_bitest_msf(const int16_t* i, const int16_t* pos) { return btest(i, pos) ? msf_true : 0; }
FOR_EXPORT int32_t for_bjtest_msf(const int32_t* i, const int32_t* pos) { return btest(i, pos) ? msf_true : 0; }
FOR_EXPORT int32_t for_bktest_msf(const int64_t* i, const int64_t* pos) { return btest(i, pos) ? msf_true : 0; }
FOR_EXPORT int16_t for_iishft(const int16_t* i, const int16_t* shift) { return ishft(i, shift); }
FOR_EXPORT int32_t for_jishft(const int32_t* i, const int32_t* shift) { return ishft(i, shift); }
// size is read without a null test, so the caller passes it even to rotate the whole integer, as 8
// for this kind.
FOR_EXPORT int8_t for_i1shftc(const int8_t* i, const int8_t* shift, const int8_t* size) {
    return ishftc_checked(i, shift, size);
}
FOR_EXPORT int16_t for_iishftc(const int16_t* i, const int16_t* shift, const int16_t* size) {
    return ishftc_checked(i, shift, size);
}
FOR_EXPORT int32_t for_jishftc(const int32_t* i, const int32_t* shift, const int32_t* size) {
    return ishftc_checked(i, shift, size);
}
FOR_EXPORT int64_t for_kishftc(const int64_t* i, const int64_t* shift, const int64_t* size) {
    return ishftc_checked(i, shift, size);
}
FOR_EXPORT void for_imvbits(const int16_t* from, const int16_t* frompos, const int16_t* len,
                            int16_t* to, const int16_t* topos) {
    mvbits(from, frompos, len, to, topos);
}
FOR_EXPORT void for_jmvbits(const int32_t* from, const int32_t* frompos, const int32_t* len,
                            int32_t* to, const int32_t* topos) {
    mvbits(from, frompos, len, to, topos);
}
FOR_EXPORT void for_kmvbits(const int64_t* from, const int64_t* frompos, const int64_t* len,
                            int64_t* to, const int64_t* topos) {
    mvbits(from, frompos, len, to, topos);
}
