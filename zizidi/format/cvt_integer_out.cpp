// Integer output conversion: signed decimal and unsigned radix values into right-justified fields.
#include <vornmd/vornmd.h>

#include <cstring>
#include <limits>

#include "zizidi/core/fast_path.hpp"
#include "zizidi/format/cvt_integer_text.hpp"

namespace vornmd::cvt {
namespace {

// Lays out `digit_count` digits (already counted), zeros up to min_digits and an optional
// sign character in the field; writes the digits through `write_digits(end)`.
// Every decision is on integers: the field either holds all of it or becomes asterisks;
// a minimum digit count the field cannot hold is such an overflow too.
template <class WriteDigits>
inline int32_t lay_out_field(char* out, int32_t width, int32_t digit_count, int32_t min_digits,
                             char sign, WriteDigits write_digits) {
    const int32_t shown = digit_count > min_digits ? digit_count : min_digits;
    const int64_t needed = static_cast<int64_t>(shown) + (sign ? 1 : 0);
    if (needed > width) return fill_asterisks(out, width);
    char* const end = out + width;
    const int32_t blanks = width - static_cast<int32_t>(needed);
    // Blanking the whole field depends only on the width, which a format repeats from item
    // to item, so its branches predict well; the sign and digits then overwrite their part.
    fill_bytes(out, width, ' ');
    if (sign) out[blanks] = sign;
    if (shown > digit_count) std::memset(end - shown, '0', static_cast<size_t>(shown - digit_count));
    if (digit_count > 0) write_digits(end);
    return CVT_OK;
}

template <class Unsigned>
int32_t decimal_to_text(Unsigned magnitude, bool negative, int32_t width, int32_t min_digits,
                        int32_t flags, char* out) {
    if (width == 0) return CVT_OK;
    if ((width | min_digits) < 0) return CVT_BAD_LENGTH;
    if (static_cast<uint32_t>(flags) > CVT_INT_OUT_FLAGS_MAX) return CVT_BAD_FLAGS;
    // A zero with no required digit is an empty number: no digit and no sign.
    if (magnitude == 0 && min_digits == 0) {
        fill_bytes(out, width, ' ');
        return CVT_OK;
    }
    const char sign = negative ? '-' : ((flags & CVT_INT_PLUS_SIGN) ? '+' : 0);
    // Short way: a field wider than the longest number (the usual list-directed and I
    // fields) always holds the digits and sign: no need to count them before writing.
    // Reference: lay_out_field below.
    constexpr int32_t longest = std::numeric_limits<Unsigned>::digits10 + 1;
    if (fast_paths && width > longest && min_digits < width) {
        char* const end = out + width;
        fill_bytes(out, width, ' ');
        char* first = write_decimal_backward(end, magnitude);
        if (end - first < min_digits) {
            char* const zeros = end - min_digits;
            fill_bytes(zeros, static_cast<int32_t>(first - zeros), '0');
            first = zeros;
        }
        if (sign) first[-1] = sign;
        return CVT_OK;
    }
    const int32_t digit_count = magnitude == 0 ? 0 : decimal_digit_count(magnitude);
    return lay_out_field(out, width, digit_count, min_digits, sign,
                         [magnitude](char* end) { write_decimal_backward(end, magnitude); });
}

// Digits of a power-of-two radix, taken `shift` bits at a time from the low end.
char* write_power_of_two_backward(char* end, uint64_t v, unsigned shift) {
    const uint64_t mask = (uint64_t{1} << shift) - 1;
    do {
        *--end = radix_digits[v & mask];
        v >>= shift;
    } while (v != 0);
    return end;
}

char* write_by_division_backward(char* end, uint64_t v, uint32_t radix) {
    do {
        *--end = radix_digits[v % radix];
        v /= radix;
    } while (v != 0);
    return end;
}

int32_t digit_count_in_radix(uint64_t v, uint32_t radix) {
    int32_t count = 0;
    while (v != 0) {
        v /= radix;
        ++count;
    }
    return count;
}

unsigned power_of_two_shift(int32_t radix) {
    switch (radix) {
        case 2: return 1;
        case 4: return 2;
        case 8: return 3;
        case 16: return 4;
        default: return 0;
    }
}

template <class Unsigned>
int32_t unsigned_to_text(Unsigned value, int32_t width, int32_t radix, int32_t min_digits,
                         char* out) {
    if (width == 0) return CVT_OK;
    if (width < 0 || min_digits < 0) return CVT_BAD_LENGTH;
    if (radix < CVT_RADIX_MIN || radix > CVT_RADIX_MAX) return CVT_BAD_RADIX;
    if (radix == 10) return decimal_to_text(value, false, width, min_digits, 0, out);
    const uint64_t v = value;
    if (const unsigned shift = power_of_two_shift(radix)) {
        const int32_t bits = v == 0 ? 0 : 64 - __builtin_clzll(v);
        const int32_t digit_count = (bits + static_cast<int32_t>(shift) - 1) / static_cast<int32_t>(shift);
        return lay_out_field(out, width, digit_count, min_digits, 0,
                             [v, shift](char* end) { write_power_of_two_backward(end, v, shift); });
    }
    const uint32_t r = static_cast<uint32_t>(radix);
    return lay_out_field(out, width, digit_count_in_radix(v, r), min_digits, 0,
                         [v, r](char* end) { write_by_division_backward(end, v, r); });
}

// Magnitude of a signed value; the most negative value keeps its magnitude unsigned.
template <class Unsigned, class Signed>
Unsigned magnitude_of(Signed value) {
    return value < 0 ? static_cast<Unsigned>(Unsigned{0} - static_cast<Unsigned>(value))
                     : static_cast<Unsigned>(value);
}

}  // namespace
}  // namespace vornmd::cvt

using namespace vornmd::cvt;

extern "C" FOR_EXPORT int32_t cvt_integer_to_text(int32_t value, int32_t width, int32_t min_digits,
                                                  int32_t flags, char* out) {
    return decimal_to_text(magnitude_of<uint32_t>(value), value < 0, width, min_digits, flags, out);
}

extern "C" FOR_EXPORT int32_t cvt_integer64_to_text(int64_t value, int32_t width, int32_t min_digits,
                                                    int32_t flags, char* out) {
    return decimal_to_text(magnitude_of<uint64_t>(value), value < 0, width, min_digits, flags, out);
}

extern "C" FOR_EXPORT int32_t cvt_unsigned_to_text(uint32_t value, int32_t width, int32_t radix,
                                                   int32_t min_digits, char* out) {
    return unsigned_to_text(value, width, radix, min_digits, out);
}

extern "C" FOR_EXPORT int32_t cvt_unsigned64_to_text(uint64_t value, int32_t width, int32_t radix,
                                                     int32_t min_digits, char* out) {
    return unsigned_to_text(value, width, radix, min_digits, out);
}
