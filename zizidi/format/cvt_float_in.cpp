// Floating-point input conversion: the entries cvt_text_to_ieee_s/_t and the field scanner.
#include <cstring>

#include <vornmd/vornmd.h>

#include "zizidi/format/cvt_float_in.hpp"

namespace vornmd::cvt {
namespace {

inline bool is_leading_space(unsigned char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');  // tab, line feed, vertical tab, form feed, CR
}

inline unsigned char lower(unsigned char c) { return c | 0x20; }

// Characters inside the mantissa or the exponent that the flags say to pass over.
inline bool is_ignored(unsigned char c, uint32_t flags) {
    switch (c) {
        case '\t': return (flags & CVT_FIN_IGNORE_TABS) != 0;
        case ',': return (flags & CVT_FIN_IGNORE_COMMAS) != 0;
        case '.': return (flags & CVT_FIN_IGNORE_PERIODS) != 0;
        case '_': return (flags & CVT_FIN_IGNORE_UNDERSCORES) != 0;
        default: return false;
    }
}

// Case-insensitive match of a lower-case name at p.
inline bool matches(const char* p, const char* end, const char* name, size_t length) {
    if (static_cast<size_t>(end - p) < length) return false;
    for (size_t i = 0; i < length; ++i)
        if (lower(static_cast<unsigned char>(p[i])) != name[i]) return false;
    return true;
}

magnitude_rounding rounding_of(uint32_t flags, bool negative) {
    switch ((flags & CVT_FIN_ROUNDING_MASK) >> CVT_FIN_ROUNDING_SHIFT) {
        case 1: return magnitude_rounding::toward_zero;
        case 2:
        case 3: return negative ? magnitude_rounding::away_from_zero : magnitude_rounding::toward_zero;
        case 4:
        case 5: return negative ? magnitude_rounding::toward_zero : magnitude_rounding::away_from_zero;
        default: return magnitude_rounding::nearest_away;
    }
}

// Exponents with more significant digits than this overflow or underflow by their sign alone.
constexpr int exponent_digits_max = 6;
constexpr int64_t exponent_out_of_range = int64_t{1} << 40;

}  // namespace

int text_to_ieee(const char* text, int64_t length, int32_t scale, int32_t d, uint32_t flags,
                 const ieee_format& f, uint64_t* bits) {
    const uint64_t sign_bit = uint64_t{1} << (f.total_bits - 1);
    const uint64_t infinity = ((uint64_t{1} << (f.total_bits - f.precision)) - 1)
                              << (f.precision - 1);
    const uint64_t quiet_nan = infinity | (uint64_t{1} << (f.precision - 2));
    const bool leftover_is_error = (flags & CVT_FIN_LEFTOVER_ERROR) != 0;
    const char* p = text;
    const char* const end = text + length;

    if (flags & CVT_FIN_SKIP_LEADING_SPACE)
        while (p < end && is_leading_space(static_cast<unsigned char>(*p))) ++p;
    bool negative = false;
    bool plus_written = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        plus_written = !negative;
        ++p;
    }

    // Infinity and NaN, only before any digit.
    if ((flags & CVT_FIN_ACCEPT_NAMES) && p < end) {
        const unsigned char c = lower(static_cast<unsigned char>(*p));
        uint64_t special = 0;
        bool named = false;
        if (c == 'i' && matches(p, end, "inf", 3)) {
            p += 3;
            if (matches(p, end, "inity", 5)) p += 5;
            special = infinity | (negative ? sign_bit : 0);
            named = true;
        } else if (c == 'n' && matches(p, end, "nan", 3)) {
            p += 3;
            special = quiet_nan | (plus_written ? 0 : sign_bit);
            named = true;
        }
        if (named) {
            *bits = special;
            return p != end && leftover_is_error ? CVT_FIN_CODE_SYNTAX : CVT_FIN_CODE_OK;
        }
    }

    const bool blanks_ignored = (flags & CVT_FIN_BLANKS_IGNORED) != 0;
    const bool blanks_zero = !blanks_ignored && (flags & CVT_FIN_BLANKS_ZERO) != 0;
    const unsigned char decimal_char = (flags & CVT_FIN_DECIMAL_COMMA) ? ',' : '.';

    // Mantissa. Leading zeros only count as fraction digits; the first 19 significant digits
    // go into w, later ones only say whether they are all zero.
    uint64_t w = 0;
    int64_t significant = 0;
    int64_t fraction_digits = 0;
    bool any_digit = false;
    bool point = false;
    bool nonzero_beyond = false;
    const char* first_significant = nullptr;
    for (; p < end; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        unsigned digit = c - '0';
        if (digit > 9) {
            if (c == decimal_char) {
                if (point) break;
                point = true;
                continue;
            }
            if (c == ' ') {
                if (blanks_ignored) continue;
                if (!blanks_zero) break;
                digit = 0;
            } else if (is_ignored(c, flags)) {
                continue;
            } else {
                break;
            }
        }
        any_digit = true;
        fraction_digits += point;
        if (significant == 0) {
            if (digit == 0) continue;
            first_significant = p;
        }
        ++significant;
        if (significant <= 19)
            w = w * 10 + digit;
        else
            nonzero_beyond |= digit != 0;
    }
    const char* const mantissa_end = p;

    // Exponent: a letter, or a sign directly after the mantissa's digits, then digits. An
    // exponent without digits (the letter last in the field, for example) counts as none.
    bool has_exponent = false;
    int64_t exponent = 0;
    if (p < end && any_digit) {
        const unsigned char c = static_cast<unsigned char>(*p);
        const unsigned char lc = lower(c);
        const bool letter =
            lc == 'e' || ((lc == 'd' || lc == 'q') && !(flags & CVT_FIN_NO_D_Q_EXPONENT));
        const bool sign_start = (c == '+' || c == '-') && !(flags & CVT_FIN_NO_SIGN_EXPONENT);
        if (letter || sign_start) {
            bool exponent_negative = c == '-';
            ++p;
            if (letter && p < end && (*p == '+' || *p == '-')) {
                exponent_negative = *p == '-';
                ++p;
            }
            int exponent_significant = 0;
            bool exponent_digit = false;
            for (; p < end; ++p) {
                const unsigned char e = static_cast<unsigned char>(*p);
                unsigned digit = e - '0';
                if (digit > 9) {
                    if (e == ' ') {
                        if (blanks_ignored) continue;
                        if (!blanks_zero) break;
                        digit = 0;
                    } else if (e != decimal_char && is_ignored(e, flags)) {
                        continue;
                    } else {
                        break;
                    }
                }
                exponent_digit = true;
                if (exponent_significant == 0 && digit == 0) continue;
                if (++exponent_significant <= exponent_digits_max)
                    exponent = exponent * 10 + digit;
            }
            if (exponent_significant > exponent_digits_max) exponent = exponent_out_of_range;
            if (exponent_negative) exponent = -exponent;
            has_exponent = exponent_digit;
        }
    }

    if (p != end && leftover_is_error) {
        *bits = 0;
        return CVT_FIN_CODE_SYNTAX;
    }
    if (!any_digit) {
        *bits = 0;
        return CVT_FIN_CODE_OK;
    }
    const uint64_t sign = negative ? sign_bit : 0;
    if (significant == 0) {
        *bits = sign;
        return CVT_FIN_CODE_OK;
    }

    // value = digits x 10^(x - n [- k]); n = digits after the decimal character, else d
    const int64_t n = point ? fraction_digits : d;
    int64_t power = -n;
    if (has_exponent) {
        power += exponent;
        if (flags & CVT_FIN_SCALE_WITH_EXPONENT) power -= scale;
    } else {
        power -= scale;
    }
    const int64_t leading = significant + power;
    const int overflow_code = (flags & CVT_FIN_REPORT_OVERFLOW) ? CVT_FIN_CODE_OVERFLOW : 0;
    const int underflow_code = (flags & CVT_FIN_REPORT_UNDERFLOW) ? CVT_FIN_CODE_UNDERFLOW : 0;
    if (leading > f.max_decimal) {
        *bits = infinity | sign;
        return overflow_code;
    }
    if (leading < f.min_decimal) {
        *bits = sign;
        return underflow_code;
    }

    decimal_number number;
    number.w = w;
    number.q = power + (significant > 19 ? significant - 19 : 0);
    number.leading_exponent = leading;
    number.truncated = nonzero_beyond;
    number.digits_begin = first_significant;
    number.digits_end = mantissa_end;
    number.flags = flags;
    const binary_result r = decimal_to_binary(number, f, rounding_of(flags, negative));
    *bits = r.bits | sign;
    switch (r.code) {
        case CVT_FIN_CODE_OVERFLOW: return overflow_code;
        case CVT_FIN_CODE_UNDERFLOW: return underflow_code;
        default: return CVT_FIN_CODE_OK;
    }
}

}  // namespace vornmd::cvt

using vornmd::cvt::ieee_double;
using vornmd::cvt::ieee_single;
using vornmd::cvt::text_to_ieee;

// A negative length is no field at all: +0.0 and a failure status.
extern "C" FOR_EXPORT int32_t cvt_text_to_ieee_s(const char* text, int32_t length, int32_t scale,
                                                  int32_t d, int32_t flags, float* out) {
    uint64_t bits = 0;
    int code = length < 0 ? CVT_FIN_CODE_SYNTAX : CVT_FIN_CODE_OK;
    if (length > 0)
        code = text_to_ieee(text, length, scale, d,
                            static_cast<uint32_t>(flags) | CVT_FIN_ENTRY_FLAGS, ieee_single, &bits);
    const uint32_t single_bits = static_cast<uint32_t>(bits);
    std::memcpy(out, &single_bits, sizeof single_bits);
    return code == CVT_FIN_CODE_OK ? 0 : CVT_FIN_STATUS_FAILED;
}

extern "C" FOR_EXPORT int32_t cvt_text_to_ieee_t(const char* text, int32_t length, int32_t scale,
                                                  int32_t d, int32_t flags, double* out) {
    uint64_t bits = 0;
    int code = length < 0 ? CVT_FIN_CODE_SYNTAX : CVT_FIN_CODE_OK;
    if (length > 0)
        code = text_to_ieee(text, length, scale, d,
                            static_cast<uint32_t>(flags) | CVT_FIN_ENTRY_FLAGS, ieee_double, &bits);
    std::memcpy(out, &bits, sizeof bits);
    return code == CVT_FIN_CODE_OK ? 0 : CVT_FIN_STATUS_FAILED;
}
