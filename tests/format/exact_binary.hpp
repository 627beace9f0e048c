// Exact reference for decimal-to-binary conversion in tests: rational division on big integers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace exact_binary {

// Unsigned big integer, least significant 32-bit limb first, no leading zero limbs.
struct big {
    // Zero is the empty vector. bits() and cmp() depend on the top limb being nonzero, so code
    // that may leave zero limbs at the top calls trim() afterwards.
    std::vector<uint32_t> limbs;

    static big of(uint64_t v) {
        big r;
        while (v) {
            r.limbs.push_back(static_cast<uint32_t>(v));
            v >>= 32;
        }
        return r;
    }
    bool zero() const { return limbs.empty(); }
    void trim() {
        while (!limbs.empty() && limbs.back() == 0) limbs.pop_back();
    }
    int bits() const {
        if (limbs.empty()) return 0;
        // The top limb must be nonzero here because __builtin_clz is undefined for 0. Limbs {0, 1}
        // give 32 + (32 - 31) = 33 bits.
        return 32 * static_cast<int>(limbs.size() - 1) + (32 - __builtin_clz(limbs.back()));
    }
    void mul_add(uint32_t m, uint32_t a) {
        uint64_t carry = a;
        for (auto& l : limbs) {
            // Cannot overflow: (2^32 - 1)^2 plus a carry of at most 2^32 - 1 is still below 2^64,
            // and the new carry fits one limb. On an empty value the loop is skipped and only a is
            // stored.
            uint64_t t = uint64_t{l} * m + carry;
            l = static_cast<uint32_t>(t);
            carry = t >> 32;
        }
        if (carry) limbs.push_back(static_cast<uint32_t>(carry));
    }
    // Remainder of division by a small number; the quotient replaces the value.
    uint32_t div_small(uint32_t d) {
        uint64_t rem = 0;
        for (size_t i = limbs.size(); i-- > 0;) {
            // rem is below d, so cur / d fits in 32 bits; this is schoolbook division from the top
            // limb down.
            uint64_t cur = (rem << 32) | limbs[i];
            limbs[i] = static_cast<uint32_t>(cur / d);
            rem = cur % d;
        }
        trim();
        return static_cast<uint32_t>(rem);
    }
    void shl(int n) {
        if (zero() || n == 0) return;
        // One extra limb takes the bits pushed out of the top; trim() drops it if it stays zero.
        std::vector<uint32_t> out(limbs.size() + n / 32 + 1, 0);
        for (size_t i = 0; i < limbs.size(); ++i) {
            uint64_t v = uint64_t{limbs[i]} << (n % 32);
            // The low half shares its limb with the high half of the previous step, hence the OR.
            out[i + n / 32] |= static_cast<uint32_t>(v);
            out[i + n / 32 + 1] |= static_cast<uint32_t>(v >> 32);
        }
        limbs = out;
        trim();
    }
    bool bit(int i) const {
        size_t l = static_cast<size_t>(i) / 32;
        return l < limbs.size() && ((limbs[l] >> (i % 32)) & 1);
    }
};

inline int cmp(const big& a, const big& b) {
    // Comparing sizes first is valid only because neither operand has leading zero limbs.
    if (a.limbs.size() != b.limbs.size()) return a.limbs.size() < b.limbs.size() ? -1 : 1;
    for (size_t i = a.limbs.size(); i-- > 0;)
        if (a.limbs[i] != b.limbs[i]) return a.limbs[i] < b.limbs[i] ? -1 : 1;
    return 0;
}

inline void sub(big& a, const big& b) {  // a -= b, a >= b
    int64_t borrow = 0;
    for (size_t i = 0; i < a.limbs.size(); ++i) {
        int64_t t = int64_t{a.limbs[i]} - (i < b.limbs.size() ? b.limbs[i] : 0) - borrow;
        borrow = t < 0;
        // Adding 2^32 after a borrow brings t back into limb range; the next limb pays for it.
        a.limbs[i] = static_cast<uint32_t>(t + (borrow << 32));
    }
    a.trim();
}

inline big pow_small(uint32_t base, int n) {  // base^n, base <= 10
    uint32_t step = 1;
    int per_step = 0;
    while (per_step < 9) {  // base^9 <= 10^9 fits a limb
        step *= base;
        ++per_step;
    }
    big r = big::of(1);
    // Uses base^9 while nine or more factors remain, then single ones: 10^20 takes two steps of
    // 10^9 and two of 10.
    for (; n >= per_step; n -= per_step) r.mul_add(step, 0);
    for (; n > 0; --n) r.mul_add(base, 0);
    return r;
}

inline big from_digits(const std::string& digits) {
    big r;
    size_t i = 0;
    // Nine digits stay below 10^9, so a chunk fits a limb.
    for (; i + 9 <= digits.size(); i += 9) {
        uint32_t chunk = 0;
        for (size_t k = i; k < i + 9; ++k) chunk = chunk * 10 + static_cast<uint32_t>(digits[k] - '0');
        r.mul_add(1000000000, chunk);
    }
    for (; i < digits.size(); ++i) r.mul_add(10, static_cast<uint32_t>(digits[i] - '0'));
    return r;
}

// Decimal digits of v ("0" for zero).
inline std::string to_digits(big v) {
    if (v.zero()) return "0";
    std::string s;
    while (!v.zero()) {
        uint32_t chunk = v.div_small(1000000000);
        // Each chunk yields nine digits, lowest first, so inner zeros are kept. The padding of the
        // last chunk ends up at the back of s and is stripped before the reversal.
        for (int i = 0; i < 9; ++i, chunk /= 10) s.push_back(static_cast<char>('0' + chunk % 10));
    }
    while (s.size() > 1 && s.back() == '0') s.pop_back();
    return std::string(s.rbegin(), s.rend());
}

// Quotient (must fit 64 bits) and remainder of num / den, by binary long division.
inline uint64_t divide(big num, const big& den, big& rem) {
    uint64_t q = 0;
    // Aligns the top bits, so the quotient has at most shift + 1 bits. For 7 / 2 the shift is 1: 7
    // - 4 = 3 sets the first bit, 3 - 2 = 1 the second, giving 3 remainder 1.
    int shift = num.bits() - den.bits();
    if (shift < 0) {
        rem = num;
        return 0;
    }
    big d = den;
    d.shl(shift);
    for (int i = shift; i >= 0; --i) {
        q <<= 1;
        if (cmp(num, d) >= 0) {
            sub(num, d);
            q |= 1;
        }
        // Exact, since d started as den shifted left by shift and is halved only that many times.
        if (i > 0) {  // d >>= 1
            uint32_t carry = 0;
            for (size_t k = d.limbs.size(); k-- > 0;) {
                uint32_t next = d.limbs[k] & 1;
                d.limbs[k] = (d.limbs[k] >> 1) | (carry << 31);
                carry = next;
            }
            d.trim();
        }
    }
    rem = num;
    return q;
}

struct format {
    // precision counts the implicit leading bit. The decimal limits are compared with the position
    // of the first nonzero digit, not with a power of ten directly.
    int precision, min_exponent, max_exponent, bias, min_decimal, max_decimal, total_bits;
};
inline constexpr format single_format{24, -126, 127, 127, -45, 39, 32};
inline constexpr format double_format{53, -1022, 1023, 1023, -323, 309, 64};

enum class mode { nearest_away, toward_zero, away_from_zero };

struct result {
    uint64_t bits;  // magnitude, sign bit clear
    bool overflow;
    bool underflow;
};

// digits x 10^q (digits a string of decimal digits, possibly with leading zeros), rounded.
inline result round_decimal(const std::string& digits, int q, const format& f, mode m) {
    // All exponent bits set and a zero fraction: for single_format, eight ones shifted by 23, or
    // 0x7F800000.
    const uint64_t infinity = ((uint64_t{1} << (f.total_bits - f.precision)) - 1)
                              << (f.precision - 1);
    size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) return {0, false, false};
    // The value lies in [10^(leading - 1), 10^leading). "00123" with q = -2 is 1.23 and gives 5 -
    // 2 - 2 = 1.
    const int leading = static_cast<int>(digits.size() - first) + q;
    if (leading > f.max_decimal) return {infinity, true, false};
    if (leading < f.min_decimal) return {0, false, true};
    big num = from_digits(digits.substr(first));
    big den = big::of(1);
    if (q >= 0) {
        big scale = pow_small(10, q);
        big product;  // num * scale
        product.limbs.assign(num.limbs.size() + scale.limbs.size(), 0);
        for (size_t i = 0; i < num.limbs.size(); ++i) {
            uint64_t carry = 0;
            for (size_t k = 0; k < scale.limbs.size(); ++k) {
                uint64_t t = uint64_t{num.limbs[i]} * scale.limbs[k] + product.limbs[i + k] + carry;
                product.limbs[i + k] = static_cast<uint32_t>(t);
                carry = t >> 32;
            }
            // Row i is the first to reach this limb, so plain assignment loses nothing.
            product.limbs[i + scale.limbs.size()] = static_cast<uint32_t>(carry);
        }
        product.trim();
        num = product;
    } else {
        den = pow_small(10, -q);
    }
    // e2 = floor(log2(num / den))
    int e2 = num.bits() - den.bits();
    auto at_least_pow2 = [&](int e) {  // num / den >= 2^e
        big a = num, b = den;
        if (e >= 0) b.shl(e); else a.shl(-e);
        return cmp(a, b) >= 0;
    };
    while (!at_least_pow2(e2)) --e2;
    while (at_least_pow2(e2 + 1)) ++e2;
    if (e2 > f.max_exponent) return {infinity, true, false};
    // Clamping at min_exponent gives all subnormals the same unit, 2^-1074 for double_format, so
    // they simply get fewer significant bits.
    int e_ulp = (e2 > f.min_exponent ? e2 : f.min_exponent) - (f.precision - 1);
    big n2 = num, d2 = den;
    // Scales one side so that n2 / d2 is the value counted in units of 2^e_ulp; its integer part
    // is the significand.
    if (e_ulp >= 0) d2.shl(e_ulp); else n2.shl(-e_ulp);
    big rem;
    uint64_t sig = divide(n2, d2, rem);
    big twice = rem;
    twice.shl(1);
    // Compares the discarded part with half a unit without a fraction: negative is below, 0 a tie,
    // positive above.
    const int half = cmp(twice, d2);
    switch (m) {
        case mode::nearest_away: sig += half >= 0; break;
        case mode::toward_zero: break;
        case mode::away_from_zero: sig += !rem.zero(); break;
    }
    const uint64_t hidden = uint64_t{1} << (f.precision - 1);
    // Rounding up an all-ones significand carries into a new bit: 0xFFFFFF becomes 0x1000000,
    // stored as 0x800000 with the exponent one higher.
    if (sig == 2 * hidden) {
        sig = hidden;
        ++e_ulp;
    }
    // Checked again because that carry can push the largest finite value past max_exponent.
    if (e_ulp + f.precision - 1 > f.max_exponent) return {infinity, true, false};
    // Only possible at the clamped exponent. The exponent field is zero, so sig itself is the
    // encoding; a subnormal rounded up to hidden goes on below and gets biased exponent 1.
    if (sig < hidden) return {sig, false, true};
    uint64_t biased = static_cast<uint64_t>(e_ulp + f.precision - 1 + f.bias);
    return {(biased << (f.precision - 1)) | (sig - hidden), false, false};
}

// Exact decimal expansion of the positive finite value with the given magnitude bits, as
// digits and exponent (value = digits x 10^q). With `half_above`, the point halfway to the
// next larger value instead.
inline std::string exact_digits(uint64_t bits, const format& f, bool half_above, int& q) {
    const int fraction_bits = f.precision - 1;
    uint64_t fraction = bits & ((uint64_t{1} << fraction_bits) - 1);
    int biased = static_cast<int>(bits >> fraction_bits);
    uint64_t m = biased == 0 ? fraction : fraction | (uint64_t{1} << fraction_bits);
    // Subnormals use the exponent of biased value 1, which keeps the spacing continuous across the
    // smallest normal.
    int e = (biased == 0 ? 1 : biased) - f.bias - fraction_bits;
    if (half_above) {
        // m + 1/2 units equals 2m + 1 half units, so the midpoint stays an integer times a power
        // of two.
        m = 2 * m + 1;
        e -= 1;
    }
    big v = big::of(m);
    if (e >= 0) {
        v.shl(e);
        q = 0;
    } else {
        // m / 2^n equals m * 5^n / 10^n, so the digits are exact with q = -n. Trailing zeros stay:
        // 1.0 in double_format gives 1 followed by 52 zeros and q = -52.
        big five = pow_small(5, -e);
        big product;
        product.limbs.assign(five.limbs.size() + 2, 0);
        for (size_t k = 0; k < five.limbs.size(); ++k) {  // five * m, m below 2^55
            uint64_t carry = 0;
            for (size_t i = 0; i < v.limbs.size(); ++i) {
                uint64_t t = uint64_t{five.limbs[k]} * v.limbs[i] + product.limbs[i + k] + carry;
                product.limbs[i + k] = static_cast<uint32_t>(t);
                carry = t >> 32;
            }
            product.limbs[k + v.limbs.size()] += static_cast<uint32_t>(carry);
        }
        product.trim();
        v = product;
        q = e;
    }
    return to_digits(v);
}

}  // namespace exact_binary
