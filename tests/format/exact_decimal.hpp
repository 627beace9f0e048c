// Exact decimal expansion of binary floating-point values with big integers: the test reference.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace exact_decimal {

// A non-negative big integer in base 10^9 limbs, least significant first.
struct big_uint {
    std::vector<uint32_t> limbs;

    static big_uint of(uint64_t v) {
        big_uint b;
        while (v != 0) {
            b.limbs.push_back(static_cast<uint32_t>(v % 1000000000u));
            v /= 1000000000u;
        }
        return b;
    }
    bool is_zero() const { return limbs.empty(); }
    void multiply(uint32_t factor) {
        uint64_t carry = 0;
        for (uint32_t& limb : limbs) {
            uint64_t t = uint64_t(limb) * factor + carry;
            limb = static_cast<uint32_t>(t % 1000000000u);
            carry = t / 1000000000u;
        }
        while (carry != 0) {
            limbs.push_back(static_cast<uint32_t>(carry % 1000000000u));
            carry /= 1000000000u;
        }
    }
    // Multiplies by base^count (base 2 or 5), in chunks that keep a limb product in 64 bits.
    void multiply_pow(uint32_t base, int count) {
        int chunk = base == 2 ? 29 : 13;
        uint32_t chunk_factor = 1;
        for (int i = 0; i < chunk; ++i) chunk_factor *= base;
        for (; count >= chunk; count -= chunk) multiply(chunk_factor);
        for (; count > 0; --count) multiply(base);
    }
    std::string decimal() const {
        if (limbs.empty()) return "0";
        std::string s = std::to_string(limbs.back());
        for (size_t i = limbs.size() - 1; i-- > 0;) {
            std::string part = std::to_string(limbs[i]);
            s.append(9 - part.size(), '0');
            s += part;
        }
        return s;
    }
};

// value = (negative ? -1 : 1) * 0.digits * 10^exponent; digits has no leading or trailing
// zeros; a zero value has empty digits.
struct decimal {
    bool negative = false;
    std::string digits;
    int exponent = 0;
};

// The exact decimal value of mantissa * 2^binary_exponent.
inline decimal of_binary(bool negative, uint64_t mantissa, int binary_exponent) {
    decimal d;
    d.negative = negative;
    if (mantissa == 0) return d;
    big_uint b = big_uint::of(mantissa);
    int decimal_shift = 0;  // value = b * 10^decimal_shift
    if (binary_exponent >= 0) {
        b.multiply_pow(2, binary_exponent);
    } else {
        b.multiply_pow(5, -binary_exponent);  // m / 2^n = m * 5^n / 10^n
        decimal_shift = binary_exponent;
    }
    std::string s = b.decimal();
    d.exponent = static_cast<int>(s.size()) + decimal_shift;
    size_t last = s.find_last_not_of('0');
    d.digits = s.substr(0, last + 1);
    return d;
}

inline decimal of_double(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    bool negative = (bits >> 63) != 0;
    int biased = static_cast<int>((bits >> 52) & 0x7FF);
    uint64_t fraction = bits & ((uint64_t(1) << 52) - 1);
    if (biased == 0) return of_binary(negative, fraction, -1074);
    return of_binary(negative, fraction | (uint64_t(1) << 52), biased - 1075);
}

inline decimal of_float(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    bool negative = (bits >> 31) != 0;
    int biased = static_cast<int>((bits >> 23) & 0xFF);
    uint32_t fraction = bits & ((1u << 23) - 1);
    if (biased == 0) return of_binary(negative, fraction, -149);
    return of_binary(negative, fraction | (1u << 23), biased - 150);
}

// Compares magnitudes: -1, 0 or 1.
inline int compare_magnitude(const decimal& a, const decimal& b) {
    if (a.digits.empty() || b.digits.empty()) {
        return a.digits.empty() ? (b.digits.empty() ? 0 : -1) : 1;
    }
    if (a.exponent != b.exponent) return a.exponent < b.exponent ? -1 : 1;
    int c = a.digits.compare(b.digits);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// 10^q as a decimal.
inline decimal power_of_ten(int q) {
    decimal d;
    d.digits = "1";
    d.exponent = q + 1;
    return d;
}

enum class rounding { nearest_even, toward_zero, down, up, nearest_away };

// The magnitude rounded once, in the given mode, to the digit whose place value is
// 10^place; digits of the result are given with exactly (exponent - place) digits when
// that is positive (leading digit nonzero), or none when the result is zero.
struct rounded {
    std::string digits;  // significant digits, possibly with trailing zeros
    int exponent = 0;    // value = 0.digits * 10^exponent
    bool zero = true;
    bool exact = true;   // the value needed no rounding
};

inline rounded round_at_place(const decimal& d, int place, rounding mode) {
    rounded r;
    if (d.digits.empty()) return r;
    int keep = d.exponent - place;  // number of kept significant digits
    std::string kept;
    int kept_exponent = d.exponent;
    // Classify the discarded part: 0 none, 1 below half, 2 exactly half, 3 above half.
    int rest = 0;
    if (keep >= static_cast<int>(d.digits.size())) {
        kept = d.digits + std::string(keep - d.digits.size(), '0');
    } else if (keep >= 0) {
        kept = d.digits.substr(0, keep);
        std::string tail = d.digits.substr(keep);
        if (tail[0] > '5') rest = 3;
        else if (tail[0] < '5') rest = 1;
        else rest = tail.size() > 1 ? 3 : 2;
    } else {
        rest = 1;  // the value is below 10^(place - 1): less than half a unit
    }
    r.exact = rest == 0;
    bool odd = !kept.empty() && ((kept.back() - '0') & 1);
    bool up = false;
    switch (mode) {
        case rounding::nearest_even: up = rest == 3 || (rest == 2 && odd); break;
        case rounding::nearest_away: up = rest >= 2; break;
        case rounding::toward_zero: up = false; break;
        case rounding::down: up = rest != 0 && d.negative; break;
        case rounding::up: up = rest != 0 && !d.negative; break;
    }
    if (keep < 0) {
        keep = 0;
        kept_exponent = place;
    }
    if (up) {
        int i = static_cast<int>(kept.size()) - 1;
        while (i >= 0 && kept[i] == '9') kept[i--] = '0';
        if (i >= 0) {
            ++kept[i];
        } else {
            kept.insert(kept.begin(), '1');
            ++kept_exponent;
        }
    }
    if (kept.find_first_not_of('0') == std::string::npos) return r;  // rounded to zero
    r.zero = false;
    r.digits = kept;
    r.exponent = kept_exponent;
    return r;
}

// The magnitude rounded to n significant digits (n >= 1).
inline rounded round_significant(const decimal& d, int n, rounding mode) {
    if (d.digits.empty()) return rounded{};
    return round_at_place(d, d.exponent - n, mode);
}

}  // namespace exact_decimal
