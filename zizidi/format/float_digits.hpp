// Digit generator: a binary floating-point value to correctly rounded decimal digits.
#pragma once

#include <bit>
#include <charconv>
#include <cstddef>
#include <cstdint>

namespace vornmd {

// How the exact decimal value is rounded at the last requested digit.
enum class digit_rounding : uint8_t { nearest_even, toward_zero, down, up, nearest_away };

enum class float_class : uint8_t { zero, subnormal, normal, infinity, nan };

// A decoded IEEE value. Singles are widened to double, which is exact, so one generator
// serves both precisions; the class is that of the original format.
struct binary_value {
    double magnitude;  // |value|, finite classes only
    bool negative;
    float_class cls;
};

inline binary_value decode_ieee_double(uint64_t bits) {
    binary_value v;
    v.negative = (bits >> 63) != 0;
    uint64_t magnitude_bits = bits & ~(uint64_t(1) << 63);
    v.magnitude = std::bit_cast<double>(magnitude_bits);
    int biased = static_cast<int>(magnitude_bits >> 52);
    if (biased == 0x7FF) {
        bool payload = (magnitude_bits & ((uint64_t(1) << 52) - 1)) != 0;
        v.cls = payload ? float_class::nan : float_class::infinity;
    } else if (biased != 0) {
        v.cls = float_class::normal;
    } else {
        v.cls = magnitude_bits != 0 ? float_class::subnormal : float_class::zero;
    }
    return v;
}

inline binary_value decode_ieee_single(uint32_t bits) {
    binary_value v;
    v.negative = (bits >> 31) != 0;
    uint32_t magnitude_bits = bits & 0x7FFFFFFFu;
    v.magnitude = static_cast<double>(std::bit_cast<float>(magnitude_bits));
    uint32_t biased = magnitude_bits >> 23;
    if (biased == 0xFF) {
        v.cls = (magnitude_bits & 0x7FFFFFu) != 0 ? float_class::nan : float_class::infinity;
    } else if (biased != 0) {
        v.cls = float_class::normal;
    } else {
        v.cls = magnitude_bits != 0 ? float_class::subnormal : float_class::zero;
    }
    return v;
}

// More significant digits than this are never generated; further digits are "0".
inline constexpr int max_generated_digits = 37;

// Result of the generator: the value is 0.d1d2d3... x 10^exponent, with digits[0..count)
// the significant digits and every digit after them "0".
struct decimal_digits {
    // The digits start at storage[first]; the room after them lets the generator convert
    // in place and lets readers copy whole words.
    char storage[64];
    int first;
    int count;
    int exponent;
    bool exact;  // the digits (followed by zeros) are the exact value

    const char* digits() const { return storage + first; }
};

// Nearest-even rounding to `count` (1..max_generated_digits) significant digits, straight
// from std::to_chars: converts into buffer and returns where the digits start in it; q
// receives the decimal exponent of the result (0.d1d2... x 10^q).
inline const char* nearest_even_digits(double magnitude, int count, char* buffer, std::size_t size,
                                       int& q) {
    auto r = std::to_chars(buffer, buffer + size, magnitude, std::chars_format::scientific,
                           count - 1);
    // "d.ddde+XX" becomes "dddd" by moving the first digit over the point.
    const char* digits = buffer;
    const char* p = buffer + 1;
    if (count > 1) {
        buffer[1] = buffer[0];
        digits = buffer + 1;
        p = buffer + 1 + count;
    }
    ++p;  // 'e'
    bool negative_exponent = *p++ == '-';
    // Two or three exponent digits, read without a loop (the buffer has room for p[2]).
    int exponent = (p[0] - '0') * 10 + (p[1] - '0');
    int three = exponent * 10 + (p[2] - '0');
    exponent = r.ptr - p == 3 ? three : exponent;
    q = (negative_exponent ? -exponent : exponent) + 1;
    return digits;
}

// The first `count` significant digits (count >= 1, capped at max_generated_digits).
// Returns 0, or 11 (CVT_ZERO) for a zero value. Where the fast paths are on, up to 19 digits
// come from the fast generator of float_digits_fast.hpp when it can decide the rounding.
int32_t generate_significant_digits(double magnitude, bool negative, int count,
                                    digit_rounding mode, decimal_digits& out);

// Digits down to the place 10^-fraction_digits (a negative count rounds left of the point);
// at most max_generated_digits significant digits, the rounding made at the last of them.
// Returns 0, or 11 (CVT_ZERO) when the value is zero or every requested digit is 0.
int32_t generate_fraction_digits(double magnitude, bool negative, int fraction_digits,
                                 digit_rounding mode, decimal_digits& out);

// The same, given the decimal exponent p of the magnitude (from decimal_exponent).
int32_t generate_fraction_digits(double magnitude, bool negative, int p, int fraction_digits,
                                 digit_rounding mode, decimal_digits& out);

// The significant digits and the digits with the decimal exponent given, from the exact
// conversion alone: what the fast path of the two above falls back to, and the reference
// it must agree with.
int32_t generate_significant_digits_exactly(double magnitude, bool negative, int count,
                                            digit_rounding mode, decimal_digits& out);
int32_t generate_fraction_digits_exactly(double magnitude, bool negative, int p,
                                         int fraction_digits, digit_rounding mode,
                                         decimal_digits& out);

// The decimal exponent p of a positive finite value: 10^(p-1) <= magnitude < 10^p.
int decimal_exponent(double magnitude);

}  // namespace vornmd
