// Support routines of compiled code: 64-bit multiplication, division, remainders and
// shifts, bit fields at any bit offset, byte fills and moves. No state, no errors.
#include <cstdint>
#include <cstring>
#include <limits>

#include "vornmd/intrinsics.h"
#include "zizidi/intrinsics/bits_common.hpp"

namespace vornmd {
namespace {

// A zero divisor is not checked: the division is carried out and raises the processor's
// integer divide exception, as compiled code's own divisions do.
template <class T>
__attribute__((no_sanitize("integer-divide-by-zero"))) T divide_by_zero(T a) {
    volatile T zero = 0;
    return static_cast<T>(a / zero);
}

// The one quotient that does not fit, the most negative value over -1, wraps to itself.
int64_t signed_quotient(int64_t a, int64_t b) {
    if (b == 0) return divide_by_zero(a);
    if (b == -1) return static_cast<int64_t>(uint64_t{0} - static_cast<uint64_t>(a));
    return a / b;
}

int64_t signed_remainder(int64_t a, int64_t b) {
    if (b == 0) return divide_by_zero(a);
    if (b == -1) return 0;
    return a % b;
}

template <class T>
uint64_t unsigned_division(uint64_t a, uint64_t b, bool remainder) {
    if (b == 0) return divide_by_zero(a);
    return remainder ? a % b : a / b;
}

int64_t shift_left(int64_t a, uint32_t count) {
    return count >= 64 ? 0 : static_cast<int64_t>(static_cast<uint64_t>(a) << count);
}
int64_t shift_right(int64_t a, uint32_t count) { return a >> (count >= 64 ? 63 : count); }
uint64_t shift_right_unsigned(uint64_t a, uint32_t count) { return count >= 64 ? 0 : a >> count; }

// A bit field: its first byte and the bit within it. The bit offset counts from bit 0 of
// the byte at base and may be negative. The field's bits form one little-endian bit string
// across words, so only the (at most five) bytes holding the field are read or written.
struct bit_field {
    unsigned char* first;
    int bit;
    int size;
    int bytes() const { return (bit + size + 7) / 8; }
};

bit_field locate(const void* base, int32_t bit_offset, int32_t size) {
    bit_field f;
    f.first = const_cast<unsigned char*>(static_cast<const unsigned char*>(base)) + (bit_offset >> 3);
    f.bit = bit_offset & 7;
    f.size = size < 0 ? 0 : (size > 32 ? 32 : size);
    return f;
}

uint64_t field_bits(const bit_field& f) {
    uint64_t word = 0;
    std::memcpy(&word, f.first, static_cast<size_t>(f.bytes()));
    return (word >> f.bit) & bits::low_ones(f.size);
}

}  // namespace
}  // namespace vornmd

using namespace vornmd;

FOR_EXPORT int64_t _OtsMultiply64(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}
FOR_EXPORT int64_t _OtsDivide64(int64_t a, int64_t b) { return signed_quotient(a, b); }
FOR_EXPORT uint64_t _OtsDivide64Unsigned(uint64_t a, uint64_t b) {
    return unsigned_division<uint64_t>(a, b, false);
}
FOR_EXPORT int64_t _OtsRemainder64(int64_t a, int64_t b) { return signed_remainder(a, b); }
FOR_EXPORT uint64_t _OtsRemainder64Unsigned(uint64_t a, uint64_t b) {
    return unsigned_division<uint64_t>(a, b, true);
}

// MODULO: the remainder takes the sign of b.
FOR_EXPORT int64_t _OtsModulus64(int64_t a, int64_t b) {
    const int64_t r = signed_remainder(a, b);
    if (r != 0 && ((r < 0) != (b < 0)))
        return static_cast<int64_t>(static_cast<uint64_t>(r) + static_cast<uint64_t>(b));
    return r;
}

FOR_EXPORT int64_t _OtsShiftLeft64(int64_t a, uint32_t count) { return shift_left(a, count); }
FOR_EXPORT int64_t _OtsShiftRight64(int64_t a, uint32_t count) { return shift_right(a, count); }
FOR_EXPORT uint64_t _OtsShiftRight64Unsigned(uint64_t a, uint32_t count) {
    return shift_right_unsigned(a, count);
}

FOR_EXPORT int64_t _OtsShift64(int64_t a, int32_t count) {
    const int n = static_cast<int8_t>(count);
    return n >= 0 ? shift_left(a, static_cast<uint32_t>(n)) : shift_right(a, static_cast<uint32_t>(-n));
}

FOR_EXPORT uint64_t _OtsShift64Unsigned(uint64_t a, int32_t count) {
    const int n = static_cast<int8_t>(count);
    return n >= 0 ? static_cast<uint64_t>(shift_left(static_cast<int64_t>(a), static_cast<uint32_t>(n)))
                  : shift_right_unsigned(a, static_cast<uint32_t>(-n));
}

FOR_EXPORT int32_t _OtsFieldExtractSigned(const void* base, int32_t bit_offset, int32_t size) {
    const bit_field f = locate(base, bit_offset, size);
    if (f.size == 0) return 0;
    const uint64_t value = field_bits(f);
    const uint64_t sign = uint64_t{1} << (f.size - 1);
    return static_cast<int32_t>(static_cast<int64_t>((value ^ sign) - sign));
}

FOR_EXPORT uint32_t _OtsFieldExtractUnsigned(const void* base, int32_t bit_offset, int32_t size) {
    const bit_field f = locate(base, bit_offset, size);
    if (f.size == 0) return 0;
    return static_cast<uint32_t>(field_bits(f));
}

FOR_EXPORT void _OtsFieldInsert(void* base, int32_t bit_offset, int32_t size, uint32_t value) {
    const bit_field f = locate(base, bit_offset, size);
    if (f.size == 0) return;
    const size_t n = static_cast<size_t>(f.bytes());
    uint64_t word = 0;
    std::memcpy(&word, f.first, n);
    const uint64_t mask = bits::low_ones(f.size) << f.bit;
    word = (word & ~mask) | ((uint64_t{value} << f.bit) & mask);
    std::memcpy(f.first, &word, n);
}

FOR_EXPORT void _Ots_Fill(void* destination, int32_t length, int32_t byte) {
    if (length > 0) std::memset(destination, byte & 0xFF, static_cast<size_t>(length));
}
FOR_EXPORT void _OtsFill(void* destination, int32_t length, int32_t byte) {
    _Ots_Fill(destination, length, byte);
}

FOR_EXPORT void _Ots_Move(void* destination, int32_t length, const void* source) {
    if (length > 0) std::memmove(destination, source, static_cast<size_t>(length));
}
FOR_EXPORT void _OtsMove(void* destination, int32_t length, const void* source) {
    _Ots_Move(destination, length, source);
}

FOR_EXPORT void _Ots_Move_Minimum(void* destination, int32_t destination_length,
                                  const void* source, int32_t source_length) {
    if (destination_length <= 0 || source_length <= 0) return;
    _Ots_Move(destination, destination_length < source_length ? destination_length : source_length,
              source);
}
FOR_EXPORT void _OtsMoveMinimum(void* destination, int32_t destination_length,
                                const void* source, int32_t source_length) {
    _Ots_Move_Minimum(destination, destination_length, source, source_length);
}
