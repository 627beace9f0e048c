// Exact comparison of a decimal input number with a binary grid point, in fixed-size big integers.
#include <cstring>

#include "zizidi/format/cvt_float_in.hpp"

namespace vornmd::cvt {
namespace {

// Significant digits kept exactly. Every value that rounding can land on or halfway between
// (in single or double) has at most 768 significant digits, so digits beyond this many only
// matter as "some nonzero digit follows", which a final digit 1 stands for exactly.
constexpr int64_t kept_digits = 780;

// Unsigned integer of up to 160 x 32 bits, least significant limb first. The comparisons below
// need at most about 2700 bits (781 digits against 5^1104 times a 55-bit significand).
struct big_integer {
    static constexpr int capacity = 160;
    uint32_t limb[capacity];
    int size;  // limbs in use; no leading zero limb

    void set(uint64_t v) {
        size = 0;
        while (v != 0) {
            limb[size++] = static_cast<uint32_t>(v);
            v >>= 32;
        }
    }

    void multiply_add(uint32_t factor, uint32_t addend) {
        uint64_t carry = addend;
        for (int i = 0; i < size; ++i) {
            const uint64_t t = uint64_t{limb[i]} * factor + carry;
            limb[i] = static_cast<uint32_t>(t);
            carry = t >> 32;
        }
        if (carry != 0 && size < capacity) limb[size++] = static_cast<uint32_t>(carry);
    }

    void multiply_power_of_five(int64_t e) {
        constexpr uint32_t five13 = 1220703125;  // 5^13, the largest power of five in 32 bits
        for (; e >= 13; e -= 13) multiply_add(five13, 0);
        uint32_t rest = 1;
        for (; e > 0; --e) rest *= 5;
        if (rest != 1) multiply_add(rest, 0);
    }

    void shift_left(int64_t bits) {
        if (size == 0 || bits == 0) return;
        const int limbs = static_cast<int>(bits / 32);
        const int rest = static_cast<int>(bits % 32);
        int new_size = size + limbs + 1;
        if (new_size > capacity) new_size = capacity;  // cannot happen within the value range
        for (int i = new_size - 1; i >= limbs; --i) {
            const int src = i - limbs;
            uint64_t v = src < size ? uint64_t{limb[src]} << rest : 0;
            if (rest != 0 && src >= 1 && src - 1 < size) v |= limb[src - 1] >> (32 - rest);
            limb[i] = static_cast<uint32_t>(v);
        }
        for (int i = 0; i < limbs && i < new_size; ++i) limb[i] = 0;
        size = new_size;
        while (size > 0 && limb[size - 1] == 0) --size;
    }
};

int compare(const big_integer& a, const big_integer& b) {
    if (a.size != b.size) return a.size < b.size ? -1 : 1;
    for (int i = a.size - 1; i >= 0; --i)
        if (a.limb[i] != b.limb[i]) return a.limb[i] < b.limb[i] ? -1 : 1;
    return 0;
}

// The significant digits of the mantissa as an integer, and the count of digits it holds.
int64_t read_digits(const decimal_number& n, big_integer& out) {
    const bool blanks_ignored = (n.flags & CVT_FIN_BLANKS_IGNORED) != 0;
    out.set(0);
    int64_t count = 0;
    uint32_t chunk = 0;
    int chunk_digits = 0;
    bool nonzero_beyond = false;
    constexpr uint32_t chunk_scale[10] = {1,      10,      100,      1000,      10000,
                                          100000, 1000000, 10000000, 100000000, 1000000000};
    for (const char* p = n.digits_begin; p < n.digits_end; ++p) {
        unsigned digit = static_cast<unsigned char>(*p) - '0';
        if (digit > 9) {
            // Inside the mantissa a blank is either ignored or the digit 0; decimal and
            // ignored characters carry no digit.
            if (*p != ' ' || blanks_ignored) continue;
            digit = 0;
        }
        if (count == kept_digits) {
            nonzero_beyond |= digit != 0;
            continue;
        }
        ++count;
        chunk = chunk * 10 + digit;
        if (++chunk_digits == 9) {
            out.multiply_add(chunk_scale[9], chunk);
            chunk = 0;
            chunk_digits = 0;
        }
    }
    if (nonzero_beyond) {
        chunk = chunk * 10 + 1;
        ++chunk_digits;
        ++count;
    }
    if (chunk_digits != 0) out.multiply_add(chunk_scale[chunk_digits], chunk);
    return count;
}

}  // namespace

int compare_decimal_with_binary(const decimal_number& n, uint64_t j, int e) {
    big_integer left;
    big_integer right;
    const int64_t count = read_digits(n, left);
    const int64_t q = n.leading_exponent - count;  // left x 10^q is the value
    right.set(j);
    if (q >= 0)
        left.multiply_power_of_five(q);
    else
        right.multiply_power_of_five(-q);
    // left x 2^q against right x 2^e
    if (q > e)
        left.shift_left(q - e);
    else
        right.shift_left(e - q);
    return compare(left, right);
}

}  // namespace vornmd::cvt
