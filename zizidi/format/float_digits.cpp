// Digit generator: exact decimal digits of a binary value, rounded once in any rounding mode.
//
// std::to_chars with a precision gives the exact value rounded to nearest, ties to even.
// The other modes need the truncated digits and the class of the discarded rest (zero,
// below, exactly or above half a unit). Whether the rest is zero or exactly half is decided
// on the binary integers; the truncated digits come from a nearest rounding three digits
// further, whose last three digits show the rest unless they read 000 or 500, when the
// exact expansion (at most 767 significant digits for a double) settles it. The public
// generators first try the fast one-multiply path and come here when it cannot decide.
#include "zizidi/format/float_digits.hpp"

#include <bit>
#include <charconv>
#include <cstring>

#include "vornmd/cvt.h"
#include "zizidi/core/fast_path.hpp"
#include "zizidi/format/float_digits_fast.hpp"

namespace vornmd {
namespace {

constexpr uint64_t fraction_mask = (uint64_t(1) << 52) - 1;
constexpr int exact_expansion_precision = 770;  // beyond the longest exact expansion
constexpr int extra_digits = 3;                 // digits looked at beyond the rounding place

uint64_t bits_of(double v) { return std::bit_cast<uint64_t>(v); }

// The value as odd_mantissa * 2^exponent.
struct odd_binary {
    uint64_t mantissa;
    int exponent;
};

odd_binary odd_binary_of(double magnitude) {
    uint64_t bits = bits_of(magnitude);
    int biased = static_cast<int>(bits >> 52);
    uint64_t m = bits & fraction_mask;
    int e = -1074;
    if (biased != 0) {
        m |= uint64_t(1) << 52;
        e = biased - 1075;
    }
    int tz = std::countr_zero(m);
    return {m >> tz, e + tz};
}

enum class scaled_kind { other, integer, half_integer };

// What magnitude * 10^shift is: an integer, an odd multiple of one half, or neither.
scaled_kind classify_scaled(const odd_binary& b, int shift) {
    uint64_t m = b.mantissa;
    int two_exponent = b.exponent + shift;
    if (shift < 0) {
        // m * 2^(e+shift) / 5^-shift: only possible when 5^-shift divides the odd m.
        if (shift < -22) return scaled_kind::other;  // 5^23 > 2^53 > m
        for (int i = 0; i < -shift; ++i) {
            if (m % 5 != 0) return scaled_kind::other;
            m /= 5;
        }
    }
    if (two_exponent >= 0) return scaled_kind::integer;
    if (two_exponent == -1) return scaled_kind::half_integer;
    return scaled_kind::other;
}

// The nearest-even digits at buffer, as a writable pointer into it.
char* nearest_digits(double magnitude, int count, char* buffer, size_t size, int& q) {
    return buffer + (nearest_even_digits(magnitude, count, buffer, size, q) - buffer);
}

// The first `count` (>= 0) digits of the magnitude, truncated, and the class of the rest.
// p is the decimal exponent of the magnitude.
rest_class truncated_digits(double magnitude, int p, int count, char* digits) {
    odd_binary b = odd_binary_of(magnitude);
    char longer[max_generated_digits + extra_digits + 16];
    int q;
    switch (classify_scaled(b, count - p)) {
        case scaled_kind::integer:  // exact in count digits (count >= 1 as magnitude > 0)
            std::memcpy(digits, nearest_digits(magnitude, count, longer, sizeof longer, q),
                        static_cast<size_t>(count));
            return rest_class::zero;
        case scaled_kind::half_integer:  // exact in count + 1 digits, the last one a 5
            std::memcpy(digits, nearest_digits(magnitude, count + 1, longer, sizeof longer, q),
                        static_cast<size_t>(count));
            return rest_class::half;
        case scaled_kind::other:
            break;
    }
    const char* near = nearest_digits(magnitude, count + extra_digits, longer, sizeof longer, q);
    if (q != p) {
        // Rounding carried into a new leading digit: the kept digits are all 9 and the
        // rest is at least 1 - 10^-extra_digits / 2 of a unit.
        std::memset(digits, '9', static_cast<size_t>(count));
        return rest_class::above_half;
    }
    int tail = 0;
    for (int i = 0; i < extra_digits; ++i) tail = tail * 10 + (near[count + i] - '0');
    constexpr int half_tail = 500;
    if (tail != 0 && tail != half_tail) {
        std::memcpy(digits, near, static_cast<size_t>(count));
        return tail < half_tail ? rest_class::below_half : rest_class::above_half;
    }
    // The nearest rounding hides which side of 000 or 500 the rest lies: take the exact
    // expansion, whose digits after the last significant one are all "0".
    char expansion[exact_expansion_precision + 16];
    const char* exact =
        nearest_digits(magnitude, exact_expansion_precision + 1, expansion, sizeof expansion, q);
    std::memcpy(digits, exact, static_cast<size_t>(count));
    char first = exact[count];
    if (first > '5') return rest_class::above_half;
    if (first < '5') return rest_class::below_half;  // rest is nonzero: not exact here
    return rest_class::above_half;  // a 5 then more: exactly half was ruled out above
}

// Rounds the positive magnitude (decimal exponent p, which nearest-even rounding to one
// or more digits does not need) to `count` digits (0..37): count 0 gives either zero or
// one unit at 10^p.
int32_t round_to_count(double magnitude, bool negative, int p, int count, digit_rounding mode,
                       decimal_digits& out) {
    out.exponent = p;
    if (mode == digit_rounding::nearest_even && count >= 1) {
        static_assert(sizeof out.storage >= max_generated_digits + 8);
        const char* digits =
            nearest_digits(magnitude, count, out.storage, sizeof out.storage, out.exponent);
        out.first = static_cast<int>(digits - out.storage);
        out.count = count;
        // With the result's exponent: after a carry the value needs more digits anyway.
        out.exact = classify_scaled(odd_binary_of(magnitude), count - out.exponent) ==
                    scaled_kind::integer;
        return CVT_OK;
    }
    out.first = 0;
    char* digits = out.storage;
    rest_class rest = truncated_digits(magnitude, p, count, digits);
    out.count = count;
    out.exact = rest == rest_class::zero;
    bool last_odd = count > 0 && ((digits[count - 1] - '0') & 1) != 0;
    if (rounds_away_from_zero(mode, negative, rest, last_odd)) {
        int i = count - 1;
        while (i >= 0 && digits[i] == '9') digits[i--] = '0';
        if (i >= 0) {
            ++digits[i];
        } else {  // carry into a new leading digit: the result is 10^p
            digits[0] = '1';
            out.count = 1;
            out.exponent = p + 1;
        }
    } else if (count == 0) {
        return CVT_ZERO;
    }
    return CVT_OK;
}

// Fixed notation with at most this many fraction digits fits the digit storage.
constexpr int fixed_fraction_limit = 40;

void set_zero(decimal_digits& out);

// Nearest-even digits down to 10^-fraction_digits from the fixed notation, which is
// cheaper than the scientific one for the same digits: "iii.fff" or "0.000fff".
int32_t nearest_fixed_digits(double magnitude, int fraction_digits, decimal_digits& out) {
    // "0." and the fraction, or at most 37 digits and the point.
    static_assert(sizeof out.storage >= 2 + fixed_fraction_limit);
    char* buffer = out.storage;
    auto r = std::to_chars(buffer, buffer + sizeof out.storage, magnitude,
                           std::chars_format::fixed, fraction_digits);
    int length = static_cast<int>(r.ptr - buffer);
    int integer_length = fraction_digits > 0 ? length - fraction_digits - 1 : length;
    out.exact = classify_scaled(odd_binary_of(magnitude), fraction_digits) == scaled_kind::integer;
    if (integer_length == 1 && buffer[0] == '0') {
        int first = fraction_digits > 0 ? 2 : length;
        while (first < length && buffer[first] == '0') ++first;
        if (first == length) {
            set_zero(out);
            out.exact = false;  // a nonzero value shown as zero
            return CVT_ZERO;
        }
        out.first = first;
        out.count = length - first;
        out.exponent = 2 - first;
        return CVT_OK;
    }
    // Close the gap of the point by moving the integer digits one place right.
    if (fraction_digits > 0) {
        for (int i = integer_length; i > 0; --i) buffer[i] = buffer[i - 1];
        out.first = 1;
    } else {
        out.first = 0;
    }
    out.count = integer_length + fraction_digits;
    out.exponent = integer_length;
    return CVT_OK;
}

void set_zero(decimal_digits& out) {
    out.first = 0;
    out.count = 0;
    out.exponent = 0;
    out.exact = true;
}

}  // namespace

int decimal_exponent(double magnitude) {
    return float_digits_detail::decimal_exponent_of(magnitude);
}

int32_t generate_significant_digits_exactly(double magnitude, bool negative, int count,
                                            digit_rounding mode, decimal_digits& out) {
    if ((bits_of(magnitude) << 1) == 0) {  // zero, decided on the bits
        set_zero(out);
        return CVT_ZERO;
    }
    if (count > max_generated_digits) count = max_generated_digits;
    if (count < 1) count = 1;
    // Nearest-even rounding takes the exponent from the conversion itself.
    int p = mode == digit_rounding::nearest_even ? 0 : decimal_exponent(magnitude);
    return round_to_count(magnitude, negative, p, count, mode, out);
}

int32_t generate_fraction_digits(double magnitude, bool negative, int fraction_digits,
                                 digit_rounding mode, decimal_digits& out) {
    if ((bits_of(magnitude) << 1) == 0) {  // zero, decided on the bits
        set_zero(out);
        return CVT_ZERO;
    }
    return generate_fraction_digits(magnitude, negative, decimal_exponent(magnitude),
                                    fraction_digits, mode, out);
}

int32_t generate_fraction_digits_exactly(double magnitude, bool negative, int p,
                                         int fraction_digits, digit_rounding mode,
                                         decimal_digits& out) {
    if ((bits_of(magnitude) << 1) == 0) {  // zero, decided on the bits
        set_zero(out);
        return CVT_ZERO;
    }
    long long count = static_cast<long long>(p) + fraction_digits;
    if (mode == digit_rounding::nearest_even && count <= max_generated_digits &&
        fraction_digits >= 0 && fraction_digits <= fixed_fraction_limit) {
        return nearest_fixed_digits(magnitude, fraction_digits, out);
    }
    if (count > max_generated_digits) count = max_generated_digits;
    if (count < 0) {
        // Below a tenth of the last place: zero, unless rounding away from zero.
        bool away = (mode == digit_rounding::up && !negative) ||
                    (mode == digit_rounding::down && negative);
        if (!away) {
            set_zero(out);
            out.exact = false;
            return CVT_ZERO;
        }
        out.first = 0;
        out.storage[0] = '1';
        out.count = 1;
        out.exponent = 1 - fraction_digits;
        out.exact = false;
        return CVT_OK;
    }
    int32_t status = round_to_count(magnitude, negative, p, static_cast<int>(count), mode, out);
    if (status == CVT_ZERO) {
        out.count = 0;
        out.exponent = 0;
    }
    return status;
}

int32_t generate_significant_digits(double magnitude, bool negative, int count,
                                    digit_rounding mode, decimal_digits& out) {
    if (fast_paths && count >= 1 && count <= fast_digit_limit && (bits_of(magnitude) << 1) != 0) {
        // A carry leaves count digits "100..." after nearest-even rounding, one digit "1"
        // after the others, as the exact generator does.
        int carry_count = mode == digit_rounding::nearest_even ? count : 1;
        if (fast_rounded_digits(magnitude, negative, decimal_exponent(magnitude), count, mode,
                                carry_count, out)) {
            return CVT_OK;
        }
    }
    return generate_significant_digits_exactly(magnitude, negative, count, mode, out);
}

int32_t generate_fraction_digits(double magnitude, bool negative, int p, int fraction_digits,
                                 digit_rounding mode, decimal_digits& out) {
    long long count = static_cast<long long>(p) + fraction_digits;
    if (fast_paths && count >= 1 && count <= fast_digit_limit && (bits_of(magnitude) << 1) != 0) {
        // The carry keeps the exact generator's digit count: every place down to
        // 10^-fraction_digits where it takes the fixed notation, count digits where the
        // scientific one, one digit in the other modes.
        int carry_count = static_cast<int>(count);
        if (mode != digit_rounding::nearest_even) {
            carry_count = 1;
        } else if (fraction_digits >= 0 && fraction_digits <= fixed_fraction_limit) {
            carry_count = static_cast<int>(count) + 1;
        }
        if (fast_rounded_digits(magnitude, negative, p, static_cast<int>(count), mode,
                                carry_count, out)) {
            return CVT_OK;
        }
    }
    return generate_fraction_digits_exactly(magnitude, negative, p, fraction_digits, mode, out);
}

}  // namespace vornmd
