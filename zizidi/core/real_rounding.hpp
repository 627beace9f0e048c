// Real results that are the same bits on every target. The x87 keeps values in registers
// with more precision than their type, and rounds to 64 bits before a store rounds again to
// 53: these helpers round once, to the type, as SSE2 arithmetic does.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace vornmd {

#if defined(__FLT_EVAL_METHOD__) && __FLT_EVAL_METHOD__ != 0
inline constexpr bool registers_keep_excess_precision = true;
#else
inline constexpr bool registers_keep_excess_precision = false;
#endif

// x rounded to its own type (a store to memory on the x87).
template <class Real>
inline Real rounded(Real x) {
    if constexpr (registers_keep_excess_precision) {
        volatile Real stored = x;
        return stored;
    } else {
        return x;
    }
}

// n × c rounded once to the nearest double, ties to even, computed in integers: the exact
// product of n and c's 53-bit significand has at most 85 bits. For a normal c whose product
// is normal; zeros, subnormals, infinities and NaNs are left to the processor.
inline double product_rounded_once_exactly(uint32_t n, double c) {
    uint64_t bits;
    std::memcpy(&bits, &c, sizeof bits);
    const int biased_exponent = static_cast<int>((bits >> 52) & 0x7FFu);
    if (n == 0 || biased_exponent == 0 || biased_exponent == 0x7FF) return rounded(static_cast<double>(n) * c);
    const uint64_t significand = (bits & 0xFFFFFFFFFFFFFull) | (uint64_t{1} << 52);
    // The product as high:low 64-bit words.
    const uint64_t low_part = (significand & 0xFFFFFFFFu) * n;
    const uint64_t high_part = (significand >> 32) * n;  // below 2^53
    const uint64_t low = low_part + (high_part << 32);
    const uint64_t high = (high_part >> 32) + (low < low_part ? 1u : 0u);
    const int width = high != 0 ? 64 + std::bit_width(high) : std::bit_width(low);
    const int dropped = width > 53 ? width - 53 : 0;
    uint64_t kept = low;
    if (dropped > 0) {
        kept = (low >> dropped) | (high << (64 - dropped));
        const uint64_t rest = low & ((uint64_t{1} << dropped) - 1);
        const uint64_t half = uint64_t{1} << (dropped - 1);
        if (rest > half || (rest == half && (kept & 1u) != 0)) ++kept;  // 2^53 is still exact
    }
    const double magnitude = std::ldexp(static_cast<double>(kept), dropped + biased_exponent - 1075);
    return (bits >> 63) != 0 ? -magnitude : magnitude;
}

// n × c as one SSE2 multiply gives it, on every target.
inline double product_rounded_once(uint32_t n, double c) {
    if constexpr (registers_keep_excess_precision) return product_rounded_once_exactly(n, c);
    else return static_cast<double>(n) * c;
}

}  // namespace vornmd
