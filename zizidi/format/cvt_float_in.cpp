// Floating-point input conversion: the entries cvt_text_to_ieee_s/_t and the field scanner.
#include <bit>
#include <cstring>

#include <fast_float/fast_float.h>
#include <vornmd/vornmd.h>

#include "zizidi/core/fast_path.hpp"
#include "zizidi/format/cvt_float_in.hpp"
#include "zizidi/format/cvt_float_in_binary.hpp"
#include "zizidi/format/cvt_float_in_digits.hpp"
#include "zizidi/format/cvt_float_in_fast.hpp"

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
    // Short way: no mode named, nearest (as the switch's default gives it).
    if (fast_paths && (flags & CVT_FIN_ROUNDING_MASK) == 0) return magnitude_rounding::nearest_away;
    switch ((flags & CVT_FIN_ROUNDING_MASK) >> CVT_FIN_ROUNDING_SHIFT) {
        case 1: return magnitude_rounding::toward_zero;
        case 2:
        case 3: return negative ? magnitude_rounding::away_from_zero : magnitude_rounding::toward_zero;
        case 4:
        case 5: return negative ? magnitude_rounding::toward_zero : magnitude_rounding::away_from_zero;
        default: return magnitude_rounding::nearest_away;
    }
}


// What the scanners deliver about the number; the digits go straight into the engine's record
// (w, truncated, digits_begin, digits_end).
struct scanned_field {
    decimal_number number;
    int64_t significant;      // count of significant digits
    int64_t fraction_digits;  // digits after the decimal character
    int64_t exponent;
    bool any_digit;
    bool point;
    bool has_exponent;
};

// Character-by-character scan of the mantissa and exponent, every flag honoured. Returns where
// the number ends.
const char* scan_general(const char* p, const char* end, uint32_t flags, scanned_field& r) {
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
            if (letter) {
                // passed-over characters may stand between the letter and the sign
                const char* s = p;
                while (s < end && ((*s == ' ' && blanks_ignored) ||
                                   (static_cast<unsigned char>(*s) != decimal_char &&
                                    is_ignored(static_cast<unsigned char>(*s), flags))))
                    ++s;
                if (s < end && (*s == '+' || *s == '-')) {
                    exponent_negative = *s == '-';
                    p = s + 1;
                }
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

    r.number.w = w;
    r.number.truncated = nonzero_beyond;
    r.number.digits_begin = first_significant;
    r.number.digits_end = mantissa_end;
    r.significant = significant;
    r.fraction_digits = fraction_digits;
    r.exponent = exponent;
    r.any_digit = any_digit;
    r.point = point;
    r.has_exponent = has_exponent;
    return p;
}

inline bool only_blanks(const char* p, const char* end) {
    for (; p < end; ++p)
        if (*p != ' ') return false;
    return true;
}

// Where the fast scan stopped at c: true when the general scan would read on (a blank that is a
// digit or ignored, or an ignored character). Trailing blanks under BN end the field instead.
inline bool general_scan_needed(const char*& p, const char* end, uint32_t flags,
                                unsigned char decimal_char) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == decimal_char) return false;
    if (c == ' ') {
        if (flags & CVT_FIN_BLANKS_IGNORED) {
            if (!only_blanks(p, end)) return true;
            p = end;
            return false;
        }
        return (flags & CVT_FIN_BLANKS_ZERO) != 0;
    }
    return is_ignored(c, flags);
}

// The common field: digits, one decimal character, an exponent of plain digits. Returns nullptr
// when the field needs the general scan. Reference: scan_general, which finds the same.
__attribute__((always_inline)) inline const char* scan_fast(const char* p, const char* end,
                                                            uint32_t flags, scanned_field& r) {
    const unsigned char decimal_char = (flags & CVT_FIN_DECIMAL_COMMA) ? ',' : '.';
    uint64_t w = 0;
    int64_t count = 0;
    bool nonzero_beyond = false;
    const char* const integer_begin = p;
    while (p < end && *p == '0') ++p;
    const char* first = p;
    p = digit_run(p, end, w, count, nonzero_beyond);
    bool any_digit = p != integer_begin;
    r.point = false;
    r.fraction_digits = 0;
    if (p < end && static_cast<unsigned char>(*p) == decimal_char) {
        r.point = true;
        const char* const fraction_begin = p + 1;
        p = fraction_begin;
        if (count == 0) {
            while (p < end && *p == '0') ++p;
            first = p;
        }
        p = digit_run(p, end, w, count, nonzero_beyond);
        r.fraction_digits = p - fraction_begin;
        any_digit |= p != fraction_begin;
    }
    r.number.digits_end = p;
    if (p < end && general_scan_needed(p, end, flags, decimal_char)) return nullptr;

    r.has_exponent = false;
    r.exponent = 0;
    if (p < end && any_digit) {
        const unsigned char c = static_cast<unsigned char>(*p);
        const unsigned char lc = lower(c);
        const bool letter =
            lc == 'e' || ((lc == 'd' || lc == 'q') && !(flags & CVT_FIN_NO_D_Q_EXPONENT));
        const bool sign_start = (c == '+' || c == '-') && !(flags & CVT_FIN_NO_SIGN_EXPONENT);
        if (letter || sign_start) {
            bool negative = c == '-';
            ++p;
            if (letter && p < end && (*p == '+' || *p == '-')) {
                negative = *p == '-';
                ++p;
            }
            const char* const digits_begin = p;
            int64_t value = 0;
            p = exponent_run(p, end, value);
            r.has_exponent = p != digits_begin;
            if (p < end && general_scan_needed(p, end, flags, decimal_char)) return nullptr;
            r.exponent = negative ? -value : value;
        }
    }
    r.number.w = w;
    r.number.truncated = nonzero_beyond;
    r.number.digits_begin = first;
    r.significant = count;
    r.any_digit = any_digit;
    return p;
}
}  // namespace

// The bits of the number's digits (w and the rest of the record, `significant` of them) times
// 10^power, the sign applied: the common end of every field conversion. With `short_ways`
// the one division and the direct product are tried before the engine
// (decimal_to_binary, their reference).
template <const ieee_format& f, bool short_ways>
__attribute__((always_inline)) inline int digits_to_ieee(decimal_number& number,
                                                         int64_t significant, int64_t power,
                                                         bool negative, uint32_t flags,
                                                         uint64_t* bits) {
    constexpr uint64_t sign_bit = uint64_t{1} << (f.total_bits - 1);
    constexpr uint64_t infinity = ((uint64_t{1} << (f.total_bits - f.precision)) - 1)
                                  << (f.precision - 1);
    const uint64_t sign = negative ? sign_bit : 0;
    if (significant == 0) {
        *bits = sign;
        return CVT_FIN_CODE_OK;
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

    number.q = power + (significant > 19 ? significant - 19 : 0);
    number.leading_exponent = leading;
    number.flags = flags;
    const magnitude_rounding rounding = rounding_of(flags, negative);
    if (short_ways && rounding == magnitude_rounding::nearest_away) {
        uint64_t magnitude_bits;
        if (float_in_fast::divide_by_power_of_ten<f>(number, magnitude_bits)) {
            *bits = magnitude_bits | sign;
            return CVT_FIN_CODE_OK;
        }
    }
    // Small non-negative exponents are exact in 128 bits, which the engine's first step uses;
    // other complete digits go to the product directly.
    if (short_ways && !number.truncated && (number.q < 0 || number.q > 27)) {
        uint64_t magnitude_bits;
        if (decimal_to_binary_direct<f>(number.w, static_cast<int>(number.q), rounding,
                                        magnitude_bits)) {
            *bits = magnitude_bits | sign;
            return CVT_FIN_CODE_OK;
        }
    }
    const binary_result r = decimal_to_binary<f>(number, rounding);
    *bits = r.bits | sign;
    switch (r.code) {
        case CVT_FIN_CODE_OVERFLOW: return overflow_code;
        case CVT_FIN_CODE_UNDERFLOW: return underflow_code;
        default: return CVT_FIN_CODE_OK;
    }
}

// A run of digits at p gathered into w behind the `count` digits already there, eight at a
// time where possible. Returns nullptr when the run would take w past 19 significant digits.
__attribute__((always_inline)) inline const char* gather_digits(const char* p, const char* end,
                                                               uint64_t& w, int& count) {
    while (end - p >= 8) {
        const uint64_t eight = fast_float::read_u64(p);
        if (!fast_float::is_made_of_eight_digits_fast(eight)) break;
        if (count > 11) return nullptr;
        w = w * 100000000 + fast_float::parse_eight_digits_unrolled(eight);
        p += 8;
        count += 8;
    }
    for (; p < end; ++p) {
        const unsigned digit = static_cast<unsigned char>(*p) - '0';
        if (digit > 9) break;
        if (count == 19) return nullptr;
        w = w * 10 + digit;
        ++count;
    }
    return p;
}

// The n characters at p (n + w's digits at most 19), all digits, appended to w: sixteen or
// eight at once, then one by one. Returns false when one is not a digit.
__attribute__((always_inline)) inline bool digits_of_length(const char* p, int64_t n, uint64_t& w) {
    constexpr uint64_t not_digits = 0x8080808080808080ull;
    constexpr uint64_t above_nine = 0x4646464646464646ull, below_zero = 0x3030303030303030ull;
    if (n >= 16) {
        const uint64_t a = fast_float::read_u64(p), b = fast_float::read_u64(p + 8);
        if ((((a + above_nine) | (a - below_zero) | (b + above_nine) | (b - below_zero)) &
             not_digits) != 0)
            return false;
        w = (w * 100000000 + fast_float::parse_eight_digits_unrolled(a)) * 100000000 +
            fast_float::parse_eight_digits_unrolled(b);
        p += 16;
        n -= 16;
    } else if (n >= 8) {
        const uint64_t a = fast_float::read_u64(p);
        if (!fast_float::is_made_of_eight_digits_fast(a)) return false;
        w = w * 100000000 + fast_float::parse_eight_digits_unrolled(a);
        p += 8;
        n -= 8;
    }
    for (; n > 0; --n, ++p) {
        const unsigned digit = static_cast<unsigned char>(*p) - '0';
        if (digit > 9) return false;
        w = w * 10 + digit;
    }
    return true;
}

// Where the blanks at p end: eight at a time (on a little-endian machine the first other byte
// is the lowest nonzero one of v ^ blanks), then one by one.
__attribute__((always_inline)) inline const char* skip_blanks(const char* p, const char* end) {
    if constexpr (std::endian::native == std::endian::little) {
        constexpr uint64_t blanks = 0x2020202020202020ull;
        for (; end - p >= 8; p += 8) {
            uint64_t v;
            std::memcpy(&v, p, sizeof v);
            if (const uint64_t other = v ^ blanks) return p + (__builtin_ctzll(other) >> 3);
        }
    }
    while (p < end && *p == ' ') ++p;
    return p;
}

// The bits of the `count` (at most 19) complete digits w times 10^power, the sign applied,
// when the result is zero or a normal value that the exact product, the one division or the
// direct product path gives at once (all of digits_to_ieee's code 0). Returns false, with
// nothing stored, for every other number. Reference: digits_to_ieee without short ways.
template <const ieee_format& f>
__attribute__((always_inline)) inline bool direct_digits_to_ieee(uint64_t w, int count,
                                                                 int64_t power, bool negative,
                                                                 uint32_t flags, uint64_t* bits) {
    constexpr uint64_t sign_bit = uint64_t{1} << (f.total_bits - 1);
    const uint64_t sign = negative ? sign_bit : 0;
    if (count == 0) {
        *bits = sign;
        return true;
    }
    const int64_t leading = count + power;
    if (leading < f.min_decimal || leading > f.max_decimal) return false;
    const magnitude_rounding rounding = rounding_of(flags, negative);
    using float_in_detail::fives;
    uint64_t magnitude_bits;
    bool done;
    if (power >= 0 && power <= 27) {  // w x 5^q x 2^q exactly
        done = exact_to_binary_direct<f>(float_in_detail::multiply(w, fives.power[power]),
                                         static_cast<int>(power), rounding, magnitude_bits);
    } else {
        decimal_number number;
        number.w = w;
        number.q = power;
        done = (rounding == magnitude_rounding::nearest_away &&
                float_in_fast::divide_by_power_of_ten<f>(number, magnitude_bits)) ||
               decimal_to_binary_direct<f>(w, static_cast<int>(power), rounding, magnitude_bits);
        if (!done && power < 0 && power >= -27) {
            // A grid point lies near: the value is exact when 5^-q divides w, as 1.25 is.
            const uint64_t quotient = w * fives.inverse[-power];
            done = quotient <= fives.limit[-power] &&
                   exact_to_binary_direct<f>(float_in_detail::u128{0, quotient},
                                             static_cast<int>(power), rounding, magnitude_bits);
        }
    }
    if (done) *bits = magnitude_bits | sign;
    return done;
}

// The field most input has: blanks, an optional sign, digits with a decimal point (19
// significant digits at most), then an exponent letter (or a sign) with an optional sign and
// one to three digits that end the field. Such a field reads the same under every flag but the
// decimal comma, whatever BN, BZ, d and the characters passed over say, so it is converted here
// in one pass: the exponent read back from the field's end, which gives the mantissa's end, then
// the mantissa's digits eight at a time. Any other field, and any value that is not zero or
// normal at once, returns false with nothing stored, and the general scan reads it.
// Reference: general_text_to_ieee, which reads every field to the same bits and code.
template <const ieee_format& f>
__attribute__((always_inline)) inline bool common_field_to_ieee(const char* p, const char* end,
                                                                int32_t scale, uint32_t flags,
                                                                uint64_t* bits) {
    if (flags & CVT_FIN_DECIMAL_COMMA) return false;
    p = skip_blanks(p, end);
    if (p == end) return false;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    if (end - p < 4) return false;  // "1.E5" is the shortest

    // Exponent: one to three digits at the end, a sign before them, a letter before that.
    const unsigned e0 = static_cast<unsigned char>(end[-1]) - '0';
    const unsigned e1 = static_cast<unsigned char>(end[-2]) - '0';
    const unsigned e2 = static_cast<unsigned char>(end[-3]) - '0';
    if (e0 > 9) return false;
    int64_t exponent;
    const char* x;  // the character before the exponent's digits
    if (e1 > 9) {
        exponent = e0;
        x = end - 2;
    } else if (e2 > 9) {
        exponent = e1 * 10 + e0;
        x = end - 3;
    } else {
        exponent = e2 * 100 + e1 * 10 + e0;
        x = end - 4;
    }
    if (x - p < 2) return false;  // the letter or sign and a digit and the point before it
    bool exponent_negative = false;
    if (*x == '+' || *x == '-') {
        exponent_negative = *x == '-';
        const unsigned char lc = lower(static_cast<unsigned char>(x[-1]));
        if (lc == 'e' || ((lc == 'd' || lc == 'q') && !(flags & CVT_FIN_NO_D_Q_EXPONENT)))
            --x;  // the letter and its sign
        else if (flags & CVT_FIN_NO_SIGN_EXPONENT)
            return false;
    } else {
        const unsigned char lc = lower(static_cast<unsigned char>(*x));
        if (lc != 'e' && ((lc != 'd' && lc != 'q') || (flags & CVT_FIN_NO_D_Q_EXPONENT)))
            return false;
    }
    const char* const mantissa_end = x;
    if (mantissa_end - p < 2) return false;

    // Mantissa: leading zeros, the significant digits up to the point and after it.
    uint64_t w = 0;
    int count = 0;
    const unsigned digit = static_cast<unsigned char>(*p) - '0';
    if (digit <= 9 && p[1] == '.') {  // one digit before the point, as E and ES fields have
        w = digit;
        count = digit != 0;
        ++p;
    } else {
        while (p < mantissa_end && *p == '0') ++p;
        p = gather_digits(p, mantissa_end, w, count);
        if (p == nullptr || p == mantissa_end || *p != '.') return false;
    }
    const char* const fraction_begin = ++p;
    if (count == 0)
        while (p < mantissa_end && *p == '0') ++p;
    const int64_t rest = mantissa_end - p;
    if (count + rest > 19 || !digits_of_length(p, rest, w)) return false;
    count += static_cast<int>(rest);

    int64_t power = (exponent_negative ? -exponent : exponent) - (mantissa_end - fraction_begin);
    if (flags & CVT_FIN_SCALE_WITH_EXPONENT) power -= scale;
    return direct_digits_to_ieee<f>(w, count, power, negative, flags, bits);
}

// The field scanner and the engine; with `short_ways` the one-pass scan of the common forms
// and the engine's short ways are tried first.
template <const ieee_format& f, bool short_ways>
__attribute__((always_inline)) inline int text_to_ieee(const char* text, int64_t length,
                                                       int32_t scale, int32_t d, uint32_t flags,
                                                       uint64_t* bits) {
    constexpr uint64_t sign_bit = uint64_t{1} << (f.total_bits - 1);
    constexpr uint64_t infinity = ((uint64_t{1} << (f.total_bits - f.precision)) - 1)
                                  << (f.precision - 1);
    constexpr uint64_t quiet_nan = infinity | (uint64_t{1} << (f.precision - 2));
    const bool leftover_is_error = (flags & CVT_FIN_LEFTOVER_ERROR) != 0;
    const char* p = text;
    const char* const end = text + length;

    if ((flags & CVT_FIN_SKIP_LEADING_SPACE) && p < end && static_cast<unsigned char>(*p) <= ' ') {
        // Short way: blanks eight at a time (on a little-endian machine the first other byte
        // is the lowest nonzero one of v ^ blanks), then the other white space one by one.
        if constexpr (std::endian::native == std::endian::little) {
            constexpr uint64_t blanks = 0x2020202020202020ull;
            while (short_ways && end - p >= 8) {
                uint64_t v;
                std::memcpy(&v, p, sizeof v);
                if (const uint64_t other = v ^ blanks) {
                    p += __builtin_ctzll(other) >> 3;
                    break;
                }
                p += 8;
            }
        }
        while (p < end && is_leading_space(static_cast<unsigned char>(*p))) ++p;
    }
    bool negative = false;
    bool plus_written = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        plus_written = !negative;
        ++p;
    }

    // Infinity and NaN, only before any digit.
    if ((flags & CVT_FIN_ACCEPT_NAMES) && p < end && (lower(static_cast<unsigned char>(*p)) == 'i' ||
                                                      lower(static_cast<unsigned char>(*p)) == 'n')) {
        uint64_t special = 0;
        bool named = false;
        if (matches(p, end, "inf", 3)) {
            p += 3;
            if (matches(p, end, "inity", 5)) p += 5;
            special = infinity | (negative ? sign_bit : 0);
            named = true;
        } else if (matches(p, end, "nan", 3)) {
            p += 3;
            special = quiet_nan | (plus_written ? 0 : sign_bit);
            named = true;
        }
        if (named) {
            *bits = special;
            return p != end && leftover_is_error ? CVT_FIN_CODE_SYNTAX : CVT_FIN_CODE_OK;
        }
    }

    scanned_field field;
    const char* stop = short_ways ? scan_fast(p, end, flags, field) : nullptr;
    p = stop != nullptr ? stop : scan_general(p, end, flags, field);

    if (p != end && leftover_is_error) {
        *bits = 0;
        return CVT_FIN_CODE_SYNTAX;
    }
    if (!field.any_digit) {
        *bits = 0;
        return CVT_FIN_CODE_OK;
    }
    // value = digits x 10^(x - n [- k]); n = digits after the decimal character, else d
    const int64_t n = field.point ? field.fraction_digits : d;
    int64_t power = -n;
    if (field.has_exponent) {
        power += field.exponent;
        if (flags & CVT_FIN_SCALE_WITH_EXPONENT) power -= scale;
    } else {
        power -= scale;
    }
    return digits_to_ieee<f, short_ways>(field.number, field.significant, power, negative, flags,
                                         bits);
}

int text_to_ieee(const char* text, int64_t length, int32_t scale, int32_t d, uint32_t flags,
                 const ieee_format& format, uint64_t* bits) {
    return format.precision == ieee_single.precision
               ? text_to_ieee<ieee_single, fast_paths>(text, length, scale, d, flags, bits)
               : text_to_ieee<ieee_double, fast_paths>(text, length, scale, d, flags, bits);
}

int general_text_to_ieee(const char* text, int64_t length, int32_t scale, int32_t d,
                         uint32_t flags, const ieee_format& format, uint64_t* bits) {
    return format.precision == ieee_single.precision
               ? text_to_ieee<ieee_single, false>(text, length, scale, d, flags, bits)
               : text_to_ieee<ieee_double, false>(text, length, scale, d, flags, bits);
}

int plain_decimal_to_ieee(const plain_decimal& x, uint32_t flags, const ieee_format& format,
                          uint64_t* bits) {
    if (fast_paths && !x.truncated && x.significant <= 19) {
        const int64_t power = x.exponent - (x.point ? x.fraction_digits : 0);
        const int count = static_cast<int>(x.significant);
        if (format.precision == ieee_single.precision) {
            if (direct_digits_to_ieee<ieee_single>(x.w, count, power, x.negative, flags, bits))
                return CVT_FIN_CODE_OK;
        } else if (direct_digits_to_ieee<ieee_double>(x.w, count, power, x.negative, flags, bits)) {
            return CVT_FIN_CODE_OK;
        }
    }
    decimal_number number{};
    number.w = x.w;
    number.truncated = x.truncated;
    number.digits_begin = x.digits_begin;
    number.digits_end = x.digits_end;
    const int64_t power = x.exponent - (x.point ? x.fraction_digits : 0);
    return format.precision == ieee_single.precision
               ? digits_to_ieee<ieee_single, fast_paths>(number, x.significant, power, x.negative,
                                                         flags, bits)
               : digits_to_ieee<ieee_double, fast_paths>(number, x.significant, power, x.negative,
                                                         flags, bits);
}

}  // namespace vornmd::cvt

using vornmd::cvt::ieee_double;
using vornmd::cvt::ieee_single;
using vornmd::cvt::text_to_ieee;

namespace {

// Every field that is not of the common shape, and the negative length (+0.0 and a failure
// status: no field at all).
[[gnu::noinline]] int32_t scanned_text_to_ieee_s(const char* text, int32_t length, int32_t scale,
                                                 int32_t d, uint32_t flags, float* out) {
    uint64_t bits = 0;
    int code = length < 0 ? CVT_FIN_CODE_SYNTAX : CVT_FIN_CODE_OK;
    if (length > 0)
        code = text_to_ieee<ieee_single, vornmd::fast_paths>(text, length, scale, d, flags, &bits);
    const uint32_t single_bits = static_cast<uint32_t>(bits);
    std::memcpy(out, &single_bits, sizeof single_bits);
    return vornmd::cvt::entry_status(code);
}

}  // namespace

extern "C" FOR_EXPORT int32_t cvt_text_to_ieee_s(const char* text, int32_t length, int32_t scale,
                                                  int32_t d, int32_t flags, float* out) {
    const uint32_t all_flags = static_cast<uint32_t>(flags) | CVT_FIN_ENTRY_FLAGS;
    uint64_t bits;
    if (vornmd::fast_paths && length > 0 &&
        vornmd::cvt::common_field_to_ieee<ieee_single>(text, text + length, scale, all_flags,
                                                       &bits)) {
        const uint32_t single_bits = static_cast<uint32_t>(bits);
        std::memcpy(out, &single_bits, sizeof single_bits);
        return 0;
    }
    return scanned_text_to_ieee_s(text, length, scale, d, all_flags, out);
}

namespace {

// Every field that is not of the common shape, and the negative length.
[[gnu::noinline]] int32_t scanned_text_to_ieee_t(const char* text, int32_t length, int32_t scale,
                                                 int32_t d, uint32_t flags, double* out) {
    uint64_t bits = 0;
    int code = length < 0 ? CVT_FIN_CODE_SYNTAX : CVT_FIN_CODE_OK;
    if (length > 0)
        code = text_to_ieee<ieee_double, vornmd::fast_paths>(text, length, scale, d, flags, &bits);
    std::memcpy(out, &bits, sizeof bits);
    return vornmd::cvt::entry_status(code);
}

}  // namespace

extern "C" FOR_EXPORT int32_t cvt_text_to_ieee_t(const char* text, int32_t length, int32_t scale,
                                                  int32_t d, int32_t flags, double* out) {
    const uint32_t all_flags = static_cast<uint32_t>(flags) | CVT_FIN_ENTRY_FLAGS;
    uint64_t bits;
    if (vornmd::fast_paths && length > 0 &&
        vornmd::cvt::common_field_to_ieee<ieee_double>(text, text + length, scale, all_flags,
                                                       &bits)) {
        std::memcpy(out, &bits, sizeof bits);
        return 0;
    }
    return scanned_text_to_ieee_t(text, length, scale, d, all_flags, out);
}
