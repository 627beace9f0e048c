// Floating-point input: the digit runs and exponents of a decimal field, shared by the field
// scanner and by callers that scan a value's text themselves (list-directed input).
#pragma once

#include <cstdint>

#include <fast_float/fast_float.h>

namespace vornmd::cvt {

// Exponents with more significant digits than this overflow or underflow by their sign alone.
inline constexpr int exponent_digits_max = 6;
inline constexpr int64_t exponent_out_of_range = int64_t{1} << 40;

// A run of plain digits at p, eight at a time where possible. The first 19 significant digits
// accumulate into w; `count` counts them all.
__attribute__((always_inline)) inline const char* digit_run(const char* p, const char* end,
                                                           uint64_t& w, int64_t& count,
                                                           bool& nonzero_beyond) {
    constexpr uint64_t high = 0xF0F0F0F0F0F0F0F0ull, threes = 0x3030303030303030ull;
    constexpr uint64_t sixes = 0x0606060606060606ull;
    static constexpr uint64_t scale[8] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
    while (end - p >= 8 && count <= 11) {
        const uint64_t eight = fast_float::read_u64(p);  // the first character lowest
        // A byte's high nibble is nonzero in `other` unless it is a digit; the carries of the
        // addition only leave bytes after the first that is not.
        const uint64_t other = ((eight & high) ^ threes) | (((eight + sixes) & high) ^ threes);
        if (other == 0) {
            w = w * 100000000 + fast_float::parse_eight_digits_unrolled(eight);
            p += 8;
            count += 8;
            continue;
        }
        // The run ends within these eight: its n digits (n < 8, and the 19 places still hold
        // them) moved to the top with '0's below, converted at once.
        const int n = __builtin_ctzll(other) >> 3;
        if (n == 1) {  // a lone digit, as before a decimal character
            w = w * 10 + ((eight & 0xFF) - '0');
        } else if (n > 1) {
            const uint64_t digits = (eight << (8 * (8 - n))) | (threes >> (8 * n));
            w = w * scale[n] + fast_float::parse_eight_digits_unrolled(digits);
        }
        count += n;
        return p + n;
    }
    if (end - p <= 19 - count) {  // the rest fits: no digit goes past the first 19
        const char* const run = p;
        for (; p < end; ++p) {
            const unsigned digit = static_cast<unsigned char>(*p) - '0';
            if (digit > 9) break;
            w = w * 10 + digit;
        }
        count += p - run;
        return p;
    }
    for (; p < end; ++p) {
        const unsigned digit = static_cast<unsigned char>(*p) - '0';
        if (digit > 9) break;
        if (count < 19)
            w = w * 10 + digit;
        else
            nonzero_beyond |= digit != 0;
        ++count;
    }
    return p;
}

// The digits of an exponent at p (after its letter and sign): their value, or
// exponent_out_of_range beyond six significant digits. Returns where the digits end.
__attribute__((always_inline)) inline const char* exponent_run(const char* p, const char* end,
                                                              int64_t& value) {
    const char* const digits_begin = p;
    // Up to six digits, leading zeros among them, are the value as they stand.
    const char* const short_end = end - p > exponent_digits_max ? p + exponent_digits_max : end;
    value = 0;
    for (; p < short_end; ++p) {
        const unsigned digit = static_cast<unsigned char>(*p) - '0';
        if (digit > 9) break;
        value = value * 10 + digit;
    }
    if (p == short_end && p < end && static_cast<unsigned>(*p - '0') <= 9) {
        // A longer run: its leading zeros passed over, six significant digits at most.
        p = digits_begin;
        while (p < end && *p == '0') ++p;
        const char* const significant_begin = p;
        value = 0;
        for (; p < end; ++p) {
            const unsigned digit = static_cast<unsigned char>(*p) - '0';
            if (digit > 9) break;
            if (p - significant_begin < exponent_digits_max) value = value * 10 + digit;
        }
        if (p - significant_begin > exponent_digits_max) value = exponent_out_of_range;
    }
    return p;
}

}  // namespace vornmd::cvt
