// What every family of bit intrinsics shares: integers of 8 to 64 bits handled as unsigned
// 64-bit patterns of their width, fields, shifts and rotations of them, and argument reads
// from any byte address.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace vornmd::bits {

template <class T>
inline constexpr int width = 8 * static_cast<int>(sizeof(T));

// All ones in the low n bits (n from 0 to 64).
constexpr uint64_t low_ones(int n) { return n >= 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1; }

// The integer's bit pattern, zero-extended, and back (the conversion keeps the low bits).
template <class T>
constexpr uint64_t pattern(T i) { return static_cast<std::make_unsigned_t<T>>(i); }
template <class T>
constexpr T from_pattern(uint64_t p) { return static_cast<T>(static_cast<std::make_unsigned_t<T>>(p)); }

// An argument passed by address, which need not be aligned for its type.
template <class T>
inline T read(const void* address) {
    T value;
    std::memcpy(&value, address, sizeof value);
    return value;
}

// The low byte of a count argument of any kind, as a signed count.
inline int read_count(const void* address) { return read<int8_t>(address); }

// The len bits from bit pos upwards (pos < width, pos + len may pass the top), right-justified.
template <class T>
constexpr T field(T i, int pos, int len) {
    return from_pattern<T>((pattern(i) >> pos) & low_ones(len));
}

// Logical shift of the whole width with zero fill; a count of width or more gives 0.
template <class T>
constexpr T logical_shift(T i, int count) {
    const int magnitude = count < 0 ? -count : count;
    if (magnitude >= width<T>) return 0;
    return from_pattern<T>(count >= 0 ? pattern(i) << magnitude : pattern(i) >> magnitude);
}

// Right shifts copy the sign bit; a count of width or more gives 0 (left) or the sign fill.
template <class T>
constexpr T arithmetic_shift(T i, int count) {
    if (count >= 0) return logical_shift(i, count);
    const int magnitude = -count;
    const int64_t wide = i;
    return static_cast<T>(wide >> (magnitude >= width<T> ? width<T> - 1 : magnitude));
}

// Rotates the low `size` bits (1 to width) left by `count` (0 <= count < size); the bits
// above them are kept.
template <class T>
constexpr T rotate_low(T i, int count, int size) {
    const uint64_t p = pattern(i), low = low_ones(size);
    const uint64_t part = p & low;
    const uint64_t turned = count == 0 ? part : ((part << count) | (part >> (size - count))) & low;
    return from_pattern<T>((p & ~low) | turned);
}

}  // namespace vornmd::bits
