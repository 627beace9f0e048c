// Decimal-to-binary engine of floating-point input: correctly rounded in every mode, on integers only.
// Included by the scanner so that the common path compiles into one function.
//
// The value V = w x 10^q is located on the grid of half-units B = 2^(e_ulp - 1) of its binade:
// V lies in [j B, (j + 1) B), exactly at j B or strictly inside. Even j are representable values,
// odd j the halfway points between them, so j and exactness decide every rounding mode.
// Small exponents give V exactly in 128 bits. Otherwise a 64 x 128-bit product with the table of
// powers of five bounds V inside an interval far narrower than B; only when a grid point falls
// inside that interval does an exact big-integer comparison decide.
#pragma once

#include <fast_float/fast_float.h>

#include "zizidi/format/cvt_float_in.hpp"

namespace vornmd::cvt {
namespace float_in_detail {

struct u128 {
    uint64_t hi;
    uint64_t lo;
};

inline u128 multiply(uint64_t a, uint64_t b) {
    fast_float::value128 p = fast_float::full_multiplication(a, b);
    return {p.high, p.low};
}

inline int bit_length(u128 v) {
    if (v.hi != 0) return 128 - __builtin_clzll(v.hi);
    if (v.lo != 0) return 64 - __builtin_clzll(v.lo);
    return 0;
}

// v >> s for 0 < s < 128, low 64 bits of the result.
inline uint64_t shift_right_low(u128 v, int s) {
    if (s >= 64) return v.hi >> (s - 64);
    return (v.lo >> s) | (v.hi << (64 - s));
}

// The bits of v below position s are all zero (0 < s < 128).
inline bool low_bits_zero(u128 v, int s) {
    if (s >= 64) return v.lo == 0 && (s == 64 || (v.hi << (128 - s)) == 0);
    return (v.lo << (64 - s)) == 0;
}

inline bool add_overflows(u128& a, u128 b) {
    const uint64_t lo = a.lo + b.lo;
    const uint64_t hi = a.hi + b.hi;
    const uint64_t hi_carried = hi + (lo < a.lo);
    const bool overflow = hi < a.hi || hi_carried < hi;
    a = {hi_carried, lo};
    return overflow;
}

// Powers of five that fit 64 bits, with their inverses modulo 2^64 and the largest quotient
// (for the exact-division test: w is a multiple of 5^s iff w * inverse <= limit).
struct five_powers {
    uint64_t power[28];
    uint64_t inverse[28];
    uint64_t limit[28];
};

constexpr five_powers make_five_powers() {
    five_powers t{};
    uint64_t p = 1;
    for (int s = 0; s < 28; ++s) {
        t.power[s] = p;
        uint64_t x = p;  // Newton iteration for the inverse of an odd number modulo 2^64
        for (int i = 0; i < 6; ++i) x *= 2 - p * x;
        t.inverse[s] = x;
        t.limit[s] = UINT64_MAX / p;
        p *= 5;
    }
    return t;
}
inline constexpr five_powers fives = make_five_powers();

// floor(q * log2(10)) for |q| below 400.
constexpr int floor_log2_pow10(int q) { return ((152170 + 65536) * q) >> 16; }

struct grid_location {
    uint64_t j;
    bool exact;
    int e_ulp;  // binary exponent of the last significand bit
};

enum class outcome { located, overflow, ambiguous };

// Grid position of the exact value H x 2^e (H nonzero).
template <const ieee_format& f>
inline outcome locate_exact(u128 h, int e, grid_location& loc) {
    const int e2 = bit_length(h) - 1 + e;
    if (e2 > f.max_exponent) return outcome::overflow;
    loc.e_ulp = (e2 > f.min_exponent ? e2 : f.min_exponent) - (f.precision - 1);
    const int b = loc.e_ulp - 1 - e;
    if (b <= 0) {
        loc.j = h.lo << -b;
        loc.exact = true;
    } else if (b >= 128) {
        loc.j = 0;
        loc.exact = false;
    } else {
        loc.j = shift_right_low(h, b);
        loc.exact = low_bits_zero(h, b);
    }
    return outcome::located;
}

// Rounds the located magnitude and builds the bits.
template <const ieee_format& f>
inline binary_result finish(grid_location loc, magnitude_rounding rounding) {
    const uint64_t hidden = uint64_t{1} << (f.precision - 1);
    const uint64_t infinity = ((uint64_t{1} << (f.total_bits - f.precision)) - 1)
                              << (f.precision - 1);
    if (loc.j >= hidden << 2) {  // landed on the next binade's grid
        loc.exact = loc.exact && (loc.j & 1) == 0;
        loc.j >>= 1;
        loc.e_ulp += 1;
    }
    uint64_t m = loc.j >> 1;
    const bool half = (loc.j & 1) != 0;
    switch (rounding) {
        case magnitude_rounding::nearest_away: m += half; break;
        case magnitude_rounding::toward_zero: break;
        case magnitude_rounding::away_from_zero: m += half || !loc.exact; break;
    }
    int e_ulp = loc.e_ulp;
    if (m == hidden << 1) {
        m = hidden;
        e_ulp += 1;
    }
    if (e_ulp + f.precision - 1 > f.max_exponent) return {infinity, CVT_FIN_CODE_OVERFLOW};
    if (m < hidden) return {m, CVT_FIN_CODE_UNDERFLOW};  // subnormal or zero
    const uint64_t biased = static_cast<uint64_t>(e_ulp + f.precision - 1 + f.exponent_bias);
    return {(biased << (f.precision - 1)) | (m - hidden), CVT_FIN_CODE_OK};
}

template <const ieee_format& f>
inline binary_result overflowed() {
    return {((uint64_t{1} << (f.total_bits - f.precision)) - 1) << (f.precision - 1),
            CVT_FIN_CODE_OVERFLOW};
}

// Bounds of V from the table: V lies strictly inside (low, high) x 2^e.
struct approximation {
    u128 low;
    u128 high;
    int e;
    bool high_overflow;
};

// With `precise`, both words of the table entry take part: the exact product lies within
// (h - 1, h + 2) in units of 2^64 of the 192-bit product. Without it, only the high word: the
// low word's share is below 2^64 units, so the bounds are (h - 1, h + 2^64 + 2).
inline approximation approximate(const decimal_number& n, bool precise) {
    using powers = fast_float::powers_template<>;
    const int q = static_cast<int>(n.q);
    const int index = 2 * (q - powers::smallest_power_of_five);
    const uint64_t t_hi = powers::power_of_five_128[index];
    const int lz = __builtin_clzll(n.w);
    const uint64_t wn = n.w << lz;
    u128 h = multiply(wn, t_hi);
    approximation r{};
    r.e = floor_log2_pow10(q) - 63 - lz;
    u128 margin{0, 2};
    if (precise) {
        const u128 b = multiply(wn, powers::power_of_five_128[index + 1]);
        h.lo += b.hi;
        h.hi += h.lo < b.hi;
    } else {
        margin.hi = 1;
    }
    r.low = h.lo != 0 ? u128{h.hi, h.lo - 1} : u128{h.hi - 1, UINT64_MAX};
    r.high = h;
    r.high_overflow = add_overflows(r.high, margin);
    if (n.truncated) {
        // (w + 1) x 10^q bounds the digits that follow; its product is larger by at most
        // (t_hi + 1) x 2^lz in the same units.
        u128 inc{0, t_hi};
        r.high_overflow |= add_overflows(inc, u128{0, 1});
        inc = lz == 0 ? inc : u128{(inc.hi << lz) | (inc.lo >> (64 - lz)), inc.lo << lz};
        r.high_overflow |= add_overflows(r.high, inc);
    }
    return r;
}

// Places V on the grid from its bounds. Returns false when a grid point lies inside them (or
// they left 128 bits); then `j_top` is that point. The bounds are narrower than one grid step.
template <const ieee_format& f>
inline bool locate_in_bounds(const approximation& a, grid_location& loc, uint64_t& j_top) {
    const int e2 = bit_length(a.low) - 1 + a.e;
    loc.e_ulp = (e2 > f.min_exponent ? e2 : f.min_exponent) - (f.precision - 1);
    const int b = loc.e_ulp - 1 - a.e;  // at least 70: the grid is far coarser than the bounds
    const uint64_t j_low = b >= 128 ? 0 : shift_right_low(a.low, b);
    u128 last = a.high;  // largest integer below the exclusive upper bound
    if (last.lo-- == 0) last.hi -= 1;
    const uint64_t j_high = b >= 128 ? 0 : shift_right_low(last, b);
    loc.exact = false;
    loc.j = j_low;
    j_top = a.high_overflow ? j_low + 1 : j_high;
    return !a.high_overflow && j_low == j_high;
}

}  // namespace float_in_detail

// The product path entered directly for w x 10^q (w nonzero, the digits complete, q inside
// the table) whose result is a normal value: one 64 x 128-bit product with the high word of
// the table entry bounds V as `approximate` does, and the bounds' high words alone place it on
// the grid. Returns false, with nothing stored, when a grid point may lie inside the bounds
// (so V may be exact) or the value may leave the normal range; decimal_to_binary decides then.
template <const ieee_format& f>
__attribute__((always_inline)) inline bool decimal_to_binary_direct(uint64_t w, int q,
                                                                   magnitude_rounding rounding,
                                                                   uint64_t& bits) {
    using namespace float_in_detail;
    using powers = fast_float::powers_template<>;
    constexpr uint64_t hidden = uint64_t{1} << (f.precision - 1);
    const uint64_t t_hi = powers::power_of_five_128[2 * (q - powers::smallest_power_of_five)];
    const int lz = __builtin_clzll(w);
    const u128 h = multiply(w << lz, t_hi);
    // V lies strictly inside (h - 1, h + 2^64 + 2) x 2^e. With h.lo away from both ends of its
    // word, the lower bound's high word is h.hi and the upper bound's last integer's h.hi + 1.
    if (h.lo == 0 || h.lo >= UINT64_MAX - 1) return false;
    const int top = __builtin_clzll(h.hi);  // 0 or 1: both factors have their top bit set
    const int e2 = 127 - top + floor_log2_pow10(q) - 63 - lz;
    if (e2 <= f.min_exponent || e2 > f.max_exponent) return false;
    // h.hi's bits below the grid of half units: the grid position is j, unless the upper
    // bound reaches the next grid point.
    const int s = 63 - f.precision - top;
    const uint64_t j = h.hi >> s;
    if (((h.hi + 1) >> s) != j) return false;
    uint64_t m = j >> 1;  // V is never on the grid here: its rest is never zero
    switch (rounding) {
        case magnitude_rounding::nearest_away: m += j & 1; break;
        case magnitude_rounding::toward_zero: break;
        case magnitude_rounding::away_from_zero: m += 1; break;
    }
    int e_ulp = e2 - (f.precision - 1);
    if (m == hidden << 1) {
        m = hidden;
        e_ulp += 1;
    }
    if (e_ulp + f.precision - 1 > f.max_exponent) return false;  // rounds up to the overflow
    bits = (static_cast<uint64_t>(e_ulp + f.precision - 1 + f.exponent_bias) << (f.precision - 1)) |
           (m - hidden);
    return true;
}

// The bits of the exact value h x 2^e (h nonzero) when it is a normal value: h's top
// `precision` bits rounded by the bit below them and the rest, as the grid of half units
// would round them. Returns false, with nothing stored, for a value outside the normal range.
template <const ieee_format& f>
__attribute__((always_inline)) inline bool exact_to_binary_direct(float_in_detail::u128 h, int e,
                                                                  magnitude_rounding rounding,
                                                                  uint64_t& bits) {
    using namespace float_in_detail;
    constexpr uint64_t hidden = uint64_t{1} << (f.precision - 1);
    const int length = bit_length(h);
    int e2 = length - 1 + e;
    if (e2 <= f.min_exponent || e2 > f.max_exponent) return false;
    uint64_t m;
    bool half = false, rest = false;
    if (length <= f.precision) {
        m = h.lo << (f.precision - length);
    } else {
        const int s = length - f.precision;
        m = shift_right_low(h, s);
        half = ((s - 1 >= 64 ? h.hi >> (s - 1 - 64) : h.lo >> (s - 1)) & 1) != 0;
        rest = s > 1 && !low_bits_zero(h, s - 1);
    }
    switch (rounding) {
        case magnitude_rounding::nearest_away: m += half; break;
        case magnitude_rounding::toward_zero: break;
        case magnitude_rounding::away_from_zero: m += half || rest; break;
    }
    if (m == hidden << 1) {
        m = hidden;
        e2 += 1;
    }
    if (e2 > f.max_exponent) return false;
    bits = (static_cast<uint64_t>(e2 + f.exponent_bias) << (f.precision - 1)) | (m - hidden);
    return true;
}

template <const ieee_format& f>
__attribute__((always_inline)) inline binary_result decimal_to_binary(const decimal_number& n,
                                                                     magnitude_rounding rounding) {
    using namespace float_in_detail;
    grid_location loc{};
    if (!n.truncated && n.q >= -27 && n.q <= 27) {
        // Exact when w x 5^q is an integer: always for q >= 0, for q < 0 when 5^-q divides w.
        // Otherwise V is not a dyadic number and never lies on the grid.
        bool exact = true;
        u128 h{};
        if (n.q >= 0) {
            h = multiply(n.w, fives.power[n.q]);
        } else {
            const uint64_t quotient = n.w * fives.inverse[-n.q];
            exact = quotient <= fives.limit[-n.q];
            h = {0, quotient};
        }
        if (exact) {
            if (locate_exact<f>(h, static_cast<int>(n.q), loc) == outcome::overflow)
                return overflowed<f>();
            return finish<f>(loc, rounding);
        }
    }

    // V is at least the lower bound, so an exponent beyond the range there is an overflow.
    approximation a = approximate(n, false);
    if (bit_length(a.low) - 1 + a.e > f.max_exponent) return overflowed<f>();
    uint64_t j_top = 0;
    if (locate_in_bounds<f>(a, loc, j_top)) return finish<f>(loc, rounding);
    a = approximate(n, true);
    if (locate_in_bounds<f>(a, loc, j_top)) return finish<f>(loc, rounding);
    // A grid point lies inside the bounds: one exact comparison places V.
    const int c = compare_decimal_with_binary(n, j_top, loc.e_ulp - 1);
    if (c >= 0) {
        loc.j = j_top;
        loc.exact = c == 0;
    } else {
        loc.j = j_top - 1;
    }
    return finish<f>(loc, rounding);
}

}  // namespace vornmd::cvt
