// Fast digit generator: up to 19 correctly rounded digits from one 64x128-bit multiply.
//
// The value m * 2^e times 10^k is taken as m times a 128-bit power of ten, truncated, from
// a table. For 0 <= k <= 55 the table entry is exact and so is the product. Otherwise the
// true value lies in [computed, computed + 2^-63) of a unit of the integer part, and the
// rounding is decided only when the computed fraction is farther than that from 0, 1/2 and
// 1; everything else (ties, exact values, counts past 19) is left to the exact generator.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "zizidi/format/float_digits.hpp"
#include "zizidi/format/float_pow10_128_table.hpp"
#include "zizidi/format/float_pow10_table.hpp"

namespace vornmd {

// The discarded rest of a rounding, as a fraction of one unit of the last kept digit.
enum class rest_class : uint8_t { zero, below_half, half, above_half };

// Whether the kept digits go up by one unit: last_odd is the parity of the last one.
inline bool rounds_away_from_zero(digit_rounding mode, bool negative, rest_class rest,
                                  bool last_odd) {
    switch (mode) {
        case digit_rounding::nearest_even:
            return rest == rest_class::above_half || (rest == rest_class::half && last_odd);
        case digit_rounding::nearest_away:
            return rest == rest_class::above_half || rest == rest_class::half;
        case digit_rounding::toward_zero:
            return false;
        case digit_rounding::down:
            return negative && rest != rest_class::zero;
        case digit_rounding::up:
            return !negative && rest != rest_class::zero;
    }
    return false;
}

// Most digits the fast generator makes: the integer part then stays below 2^64.
inline constexpr int fast_digit_limit = 19;

namespace float_digits_detail {

struct uint128_parts {
    uint64_t high;
    uint64_t low;
};

inline uint128_parts multiply_wide(uint64_t a, uint64_t b) {
#ifdef __SIZEOF_INT128__
    unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
    return {static_cast<uint64_t>(product >> 64), static_cast<uint64_t>(product)};
#else
    uint64_t a0 = static_cast<uint32_t>(a), a1 = a >> 32;
    uint64_t b0 = static_cast<uint32_t>(b), b1 = b >> 32;
    uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    uint64_t middle = (p00 >> 32) + static_cast<uint32_t>(p01) + static_cast<uint32_t>(p10);
    return {p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32),
            (middle << 32) | static_cast<uint32_t>(p00)};
#endif
}

// The decimal exponent p of a positive finite value: 10^(p-1) <= magnitude < 10^p.
inline int decimal_exponent_of(double magnitude) {
    uint64_t bits = std::bit_cast<uint64_t>(magnitude);
    int biased = static_cast<int>(bits >> 52);
    int binary_exponent =
        biased != 0 ? biased - 1023
                    : 63 - std::countl_zero(bits & ((uint64_t(1) << 52) - 1)) - 1074;
    // floor(binary_exponent * log10 2); the value lies in [10^t, 10^(t+2)).
    int t = (binary_exponent * 78913) >> 18;
    bool at_least_next = bits >= pow10_ceiling_bits[t + 1 - pow10_ceiling_min_exponent];
    return t + 1 + (at_least_next ? 1 : 0);
}

inline constexpr uint64_t powers_of_ten[20] = {1ULL,
                                               10ULL,
                                               100ULL,
                                               1000ULL,
                                               10000ULL,
                                               100000ULL,
                                               1000000ULL,
                                               10000000ULL,
                                               100000000ULL,
                                               1000000000ULL,
                                               10000000000ULL,
                                               100000000000ULL,
                                               1000000000000ULL,
                                               10000000000000ULL,
                                               100000000000000ULL,
                                               1000000000000000ULL,
                                               10000000000000000ULL,
                                               100000000000000000ULL,
                                               1000000000000000000ULL,
                                               10000000000000000000ULL};

inline constexpr auto digit_pairs = [] {
    struct table {
        char text[200];
    } t{};
    for (int i = 0; i < 100; ++i) {
        t.text[2 * i] = static_cast<char>('0' + i / 10);
        t.text[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return t;
}();

// Four digits of n < 10^4 at dst.
[[gnu::always_inline]] inline void write_four_digits(char* dst, uint32_t n) {
    uint32_t high = n / 100, low = n % 100;
    std::memcpy(dst, digit_pairs.text + 2 * high, 2);
    std::memcpy(dst + 2, digit_pairs.text + 2 * low, 2);
}

// Eight digits of n < 10^8 at dst. On a little-endian machine the digits are formed in the
// lanes of one word: two halves of four digits, four pairs, eight digits, the first digit
// in the lowest byte; v * 10486 >> 20 is v / 100 for v < 10^4 and v * 103 >> 10 is v / 10
// for v < 100.
[[gnu::always_inline]] inline void write_eight_digits(char* dst, uint32_t n) {
    if constexpr (std::endian::native == std::endian::little) {
        uint64_t halves = (n / 10000) | (uint64_t(n % 10000) << 32);
        uint64_t hundreds = ((halves * 10486) >> 20) & 0x0000007F0000007FULL;
        uint64_t pairs = hundreds | ((halves - hundreds * 100) << 16);
        uint64_t tens = ((pairs * 103) >> 10) & 0x000F000F000F000FULL;
        uint64_t digits = tens | ((pairs - tens * 10) << 8);
        digits += 0x3030303030303030ULL;
        std::memcpy(dst, &digits, 8);
    } else {
        write_four_digits(dst, n / 10000);
        write_four_digits(dst + 4, n % 10000);
    }
}

// All twenty places of n (< 2^64) at dst, with leading zeros.
[[gnu::always_inline]] inline void write_twenty_digits(char* dst, uint64_t n) {
    uint64_t top = n / 10000000000000000ULL;
    uint64_t rest = n % 10000000000000000ULL;
    write_four_digits(dst, static_cast<uint32_t>(top));
    write_eight_digits(dst + 4, static_cast<uint32_t>(rest / 100000000));
    write_eight_digits(dst + 12, static_cast<uint32_t>(rest % 100000000));
}

// Seventeen places of n < 10^17 at dst, with leading zeros.
[[gnu::always_inline]] inline void write_seventeen_digits(char* dst, uint64_t n) {
    uint64_t rest = n % 10000000000000000ULL;
    dst[0] = static_cast<char>('0' + n / 10000000000000000ULL);
    write_eight_digits(dst + 1, static_cast<uint32_t>(rest / 100000000));
    write_eight_digits(dst + 9, static_cast<uint32_t>(rest % 100000000));
}

}  // namespace float_digits_detail

// The class of an exact fraction whose first 64 bits are `fraction`, `later` being nonzero
// when any bit after them is set.
inline rest_class exact_fraction_class(uint64_t fraction, uint64_t later) {
    constexpr uint64_t half = uint64_t(1) << 63;
    if (fraction < half) return (fraction | later) == 0 ? rest_class::zero : rest_class::below_half;
    return fraction == half && later == 0 ? rest_class::half : rest_class::above_half;
}

// magnitude * 10^k split into its integer part and the class of its fraction.
struct scaled_value {
    uint64_t integer;
    rest_class rest;
};

// Computes magnitude * 10^k (magnitude positive and finite) when its integer part is below
// 2^63 or so and the truncated power of ten decides the class of the fraction; false
// otherwise.
inline bool scale_by_power_of_ten(double magnitude, int k, scaled_value& out) {
    using namespace float_digits_detail;
    if (k < pow10_128_min_k || k > pow10_128_max_k) return false;
    uint64_t bits = std::bit_cast<uint64_t>(magnitude);
    int biased = static_cast<int>(bits >> 52);
    uint64_t m = bits & ((uint64_t(1) << 52) - 1);
    int e = -1074;
    if (biased != 0) {
        m |= uint64_t(1) << 52;
        e = biased - 1075;
    }
    // Normalized so that the 192-bit product has its top bit at 190 or 191.
    int z = std::countl_zero(m);
    m <<= z;
    e -= z;
    const pow10_128_entry& ten = pow10_128[k - pow10_128_min_k];
    uint128_parts low = multiply_wide(m, ten.low);
    uint128_parts high = multiply_wide(m, ten.high);
    uint64_t p0 = low.low;
    uint64_t p1 = high.low + low.high;
    uint64_t p2 = high.high + (p1 < low.high ? 1 : 0);
    // The value is p2:p1:p0 * 2^-shift; with shift in 128..191 the integer part is in p2.
    unsigned b = static_cast<unsigned>(-(e + pow10_128_binary_shift(k)) - 128);
    if (b > 63) return false;
    uint64_t integer = p2 >> b;
    // The fraction's first 64 bits, and whether any later one is set.
    uint64_t fraction = ((p2 << (63 - b)) << 1) | (p1 >> b);
    uint64_t later = ((p1 << (63 - b)) << 1) | p0;
    constexpr uint64_t half = uint64_t(1) << 63;
    out.integer = integer;
    if (static_cast<unsigned>(k) <= static_cast<unsigned>(pow10_128_exact_max_k)) {
        out.rest = exact_fraction_class(fraction, later);  // the product is exact
        return true;
    }
    // The true fraction lies in [fraction, fraction + 2) / 2^64: undecided next to
    // 0 (fraction 0), 1/2 (2^63 - 1 and 2^63) and 1 (2^64 - 1).
    if (((fraction + 1) << 1) <= 2) return false;
    out.rest = fraction < half ? rest_class::below_half : rest_class::above_half;
    return true;
}

// Rounds the positive magnitude, whose decimal exponent is p, to `count` significant
// digits (1..fast_digit_limit) in the mode: out gets the digits, their exponent and
// whether they are exact. A rounding that carries into a new decade gives carry_count
// (1..20) digits "100..." with exponent p + 1. False, with out unspecified, when the fast
// computation cannot decide.
[[gnu::always_inline]] inline bool fast_rounded_digits(double magnitude, bool negative, int p, int count,
                                digit_rounding mode, int carry_count, decimal_digits& out) {
    using namespace float_digits_detail;
    scaled_value scaled;
    if (!scale_by_power_of_ten(magnitude, count - p, scaled)) return false;
    uint64_t n = scaled.integer;
    out.exponent = p;
    out.count = count;
    if (rounds_away_from_zero(mode, negative, scaled.rest, (n & 1) != 0)) {
        ++n;
        if (n == powers_of_ten[count]) {
            n = powers_of_ten[carry_count - 1];
            out.count = carry_count;
            out.exponent = p + 1;
        }
    }
    out.exact = scaled.rest == rest_class::zero;
    // All twenty places of n, the digits being the last out.count of them.
    static_assert(sizeof out.storage >= 20);
    write_twenty_digits(out.storage, n);
    out.first = 20 - out.count;
    return true;
}

}  // namespace vornmd
