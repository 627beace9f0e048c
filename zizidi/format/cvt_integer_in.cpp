// Integer input conversion: signed decimal and unsigned radix text fields into values.
#include <vornmd/vornmd.h>

#include "zizidi/format/cvt_integer_text.hpp"

namespace vornmd::cvt {
namespace {

// Outcome of one parse. The sign stays apart from the magnitude so that the full unsigned 64-bit
// range can be accumulated first and the signed limits applied afterwards. Error returns carry
// magnitude 0 and negative false.
struct magnitude_result {
    int32_t status;
    uint64_t magnitude;
    bool negative;
};

// Reads an optional sign (signed routines only) and the digits of one field into a 64-bit
// magnitude. Blanks, tabs and underscores inside the number follow the flags.
// FixedRadix, when nonzero, lets the compiler fold the decimal case.
template <uint32_t FixedRadix>
inline magnitude_result read_magnitude(const char* text, int32_t length, uint32_t runtime_radix,
                                       int32_t flags, bool allow_sign) {
    // With FixedRadix 0 the runtime radix is used. It becomes a divisor below, so it must not be
    // zero.
    const uint32_t radix = FixedRadix ? FixedRadix : runtime_radix;
    magnitude_result r{CVT_OK, 0, false};
    const char* const end = text + length;
    const char* p = skip_leading_blanks(text, end, flags);
    if (p == nullptr) return {CVT_BAD_CHARACTER, 0, false};
    if (allow_sign && p < end && (*p == '+' || *p == '-')) {
        r.negative = *p == '-';
        // Blanks between the sign and the first digit go through the same flag-driven skip as
        // those before the sign.
        p = skip_leading_blanks(p + 1, end, flags);
        if (p == nullptr) return {CVT_BAD_CHARACTER, 0, false};
    }
    // Below this bound v * radix + digit cannot exceed 2^64 - 1.
    const uint64_t safe_bound = UINT64_MAX / radix;
    uint64_t v = 0;
    // If no characters remain here, the loop does not run and the result is magnitude 0 with
    // CVT_OK.
    for (; p < end; ++p) {
        unsigned digit = class_of(*p);
        // One comparison separates usable digits from everything else, including digits too large
        // for the radix, such as 9 in radix 8, which end in the last branch as bad characters.
        if (digit >= radix) {
            if (digit == class_blank) {
                // This test comes first, so zero wins if both blank flags are set. In decimal, "1
                // 2" reads as 102 here and as 12 when blanks are ignored.
                if (flags & CVT_IN_BLANKS_ZERO) {
                    digit = 0;
                } else if (flags & CVT_IN_BLANKS_IGNORED) {
                    continue;
                } else {
                    return {CVT_BAD_CHARACTER, 0, false};
                }
            } else if (digit == class_tab && (flags & CVT_IN_IGNORE_TABS)) {
                continue;
            } else if (digit == class_underscore && (flags & CVT_IN_IGNORE_UNDERSCORES)) {
                continue;
            } else {
                return {CVT_BAD_CHARACTER, 0, false};
            }
        }
        if (v < safe_bound) {
            v = v * radix + digit;
        } else {
            // Only values at or above the bound pay for checked arithmetic. In radix 10 the bound
            // is 1844674407370955161: from there a digit 5 gives exactly 2^64 - 1 and passes,
            // while a 6 overflows in the addition.
            uint64_t scaled;
            if (__builtin_mul_overflow(v, uint64_t{radix}, &scaled) ||
                __builtin_add_overflow(scaled, uint64_t{digit}, &v)) {
                return {CVT_OUT_OF_RANGE, 0, false};
            }
        }
    }
    r.magnitude = v;
    return r;
}

bool input_flags_valid(int32_t flags) {
    return (static_cast<uint32_t>(flags) & ~static_cast<uint32_t>(CVT_IN_INTEGER_FLAGS)) == 0;
}

// Zeroes the output before any check, so every failure leaves 0 behind. An empty field succeeds
// with 0, but only after its flags have been checked.
int32_t text_to_signed64(const char* text, int32_t length, int32_t flags, int64_t* out) {
    *out = 0;
    if (length < 0) return CVT_BAD_LENGTH;
    if (!input_flags_valid(flags)) return CVT_BAD_FLAGS;
    if (length == 0) return CVT_OK;
    const magnitude_result r = read_magnitude<10>(text, length, 10, flags, true);
    if (r.status != CVT_OK) return r.status;
    // The negative side reaches one further than the positive: 9223372036854775808 is accepted
    // only with a minus sign. Negating in unsigned arithmetic avoids the signed overflow that this
    // value would cause.
    constexpr uint64_t most_negative_magnitude = uint64_t{1} << 63;
    if (r.magnitude > most_negative_magnitude ||
        (r.magnitude == most_negative_magnitude && !r.negative)) {
        return CVT_OUT_OF_RANGE;
    }
    *out = r.negative ? static_cast<int64_t>(uint64_t{0} - r.magnitude)
                      : static_cast<int64_t>(r.magnitude);
    return CVT_OK;
}

int32_t text_to_unsigned64(const char* text, int32_t length, int32_t radix, int32_t flags,
                           uint64_t* out) {
    *out = 0;
    if (length < 0) return CVT_BAD_LENGTH;
    if (!input_flags_valid(flags)) return CVT_BAD_FLAGS;
    // Checked before the empty-field exit, so a bad radix is reported even when there is no text,
    // and before the radix is used as a divisor.
    if (radix < CVT_RADIX_MIN || radix > CVT_RADIX_MAX) return CVT_BAD_RADIX;
    if (length == 0) return CVT_OK;
    const magnitude_result r =
        read_magnitude<0>(text, length, static_cast<uint32_t>(radix), flags, false);
    if (r.status != CVT_OK) return r.status;
    *out = r.magnitude;
    return CVT_OK;
}

}  // namespace
}  // namespace vornmd::cvt

using namespace vornmd::cvt;

extern "C" FOR_EXPORT int32_t cvt_text_to_integer64(const char* text, int32_t length, int32_t flags,
                                                    int64_t* out) {
    return text_to_signed64(text, length, flags, out);
}

extern "C" FOR_EXPORT int32_t cvt_text_to_integer(const char* text, int32_t length, int32_t flags,
                                                  int32_t* out) {
    int64_t wide;
    // The callee sets wide on every path, so it is never read uninitialized.
    const int32_t status = text_to_signed64(text, length, flags, &wide);
    *out = 0;
    if (status != CVT_OK) return status;
    // Narrowing happens after the full 64-bit parse: -2147483648 passes, 2147483648 is out of
    // range and leaves *out at 0.
    if (wide < INT32_MIN || wide > INT32_MAX) return CVT_OUT_OF_RANGE;
    *out = static_cast<int32_t>(wide);
    return CVT_OK;
}

extern "C" FOR_EXPORT int32_t cvt_text_to_unsigned64(const char* text, int32_t length, int32_t radix,
                                                     int32_t flags, uint64_t* out) {
    return text_to_unsigned64(text, length, radix, flags, out);
}

extern "C" FOR_EXPORT int32_t cvt_text_to_unsigned(const char* text, int32_t length, int32_t radix,
                                                   int32_t flags, uint32_t* out) {
    uint64_t wide;
    const int32_t status = text_to_unsigned64(text, length, radix, flags, &wide);
    *out = 0;
    if (status != CVT_OK) return status;
    // 4294967295 is the largest value accepted; anything above it returns an error with *out still
    // 0, not a truncated value.
    if (wide > UINT32_MAX) return CVT_OUT_OF_RANGE;
    *out = static_cast<uint32_t>(wide);
    return CVT_OK;
}
