// Floating-point output: the field layer of F, E, D, EN, ES and G editing, and the exports.
#include "zizidi/format/cvt_float_out.hpp"

#include <charconv>
#include <cstring>

#include "vornmd/vornmd.h"
#include "zizidi/core/fast_path.hpp"
#include "zizidi/format/float_digits_fast.hpp"
#include "zizidi/format/short_copy.hpp"

namespace vornmd {
namespace {

using i64 = int64_t;

constexpr int32_t known_flags = CVT_FLOAT_E_FORM | CVT_FLOAT_F_FORM | CVT_FLOAT_D_LETTER |
                                CVT_FLOAT_G_CHOSE_E | CVT_FLOAT_PLUS_SIGN |
                                CVT_FLOAT_EXPLICIT_EXPONENT | CVT_FLOAT_COMPACT |
                                CVT_FLOAT_EN_FORM | CVT_FLOAT_ES_FORM | CVT_FLOAT_G_ZERO_AS_F |
                                CVT_FLOAT_ROUNDING_MASK;

digit_rounding rounding_of(int32_t flags) {
    if ((flags & CVT_FLOAT_ROUND_TOWARD_ZERO) == 0) return digit_rounding::nearest_even;
    switch (flags & CVT_FLOAT_ROUNDING_MASK) {
        case CVT_FLOAT_ROUND_TOWARD_ZERO: return digit_rounding::toward_zero;
        case CVT_FLOAT_ROUND_DOWN: return digit_rounding::down;
        case CVT_FLOAT_ROUND_UP: return digit_rounding::up;
        default: return digit_rounding::nearest_away;
    }
}

int clamp_count(i64 n) {
    constexpr i64 limit = 1 << 30;
    return static_cast<int>(n > limit ? limit : (n < -limit ? -limit : n));
}

// Where the text goes: the first `columns` bytes of the field's `width` hold it,
// right-justified (left-justified in compact form); every other byte is blank.
struct field_out {
    char* out;
    i64 width;
    i64 columns;
    bool compact;
    int32_t* length;
};

int32_t fill_asterisks(const field_out& f, int32_t status) {
    std::memset(f.out, '*', static_cast<size_t>(f.width));
    *f.length = static_cast<int32_t>(f.width);
    return status;
}


constexpr char blank_run[64] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                 ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                 ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                 ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                 ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
constexpr char zero_run[64] = {'0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0',
                               '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0',
                               '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0',
                               '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0',
                               '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0'};

// Fills n bytes with blanks or zeros (c is ' ' or '0'): short runs by copy_short's moves
// from a run of them (the short way), long ones by the library.
[[gnu::always_inline]] inline void fill_bytes(char* dst, char c, i64 n) {
    if (n <= 0) return;
    if (!fast_paths || n > 64) {
        std::memset(dst, c, static_cast<size_t>(n));
        return;
    }
    copy_short(dst, c == ' ' ? blank_run : zero_run, n);
}

// The field under construction, written in place: blanks around the text, then the
// text's pieces from left to right.
class field_text {
public:
    // Blanks the field around a text of `size` bytes and returns where the text begins.
    [[gnu::always_inline]] char* begin(const field_out& f, i64 size) {
        i64 start = f.compact ? 0 : f.columns - size;
        *f.length = static_cast<int32_t>(f.compact ? size : f.width);
        fill_bytes(f.out, ' ', start);
        fill_bytes(f.out + start + size, ' ', f.width - start - size);
        return f.out + start;
    }

    // Writes the digits of 1-based index first .. first + n - 1; indices outside the
    // generated digits are "0".
    [[gnu::always_inline]] char* digits(char* dst, const char* digit_text, i64 count, i64 first,
                                        i64 n) {
        if (n <= 0) return dst;
        i64 end = first + n;
        if (first < 1) {
            i64 zeros = (end < 1 ? end : 1) - first;
            dst = this->zeros(dst, zeros);
            first += zeros;
        }
        i64 digits_end = end < count + 1 ? end : count + 1;
        if (first < digits_end) {
            copy_short(dst, digit_text + (first - 1), digits_end - first);
            dst += digits_end - first;
            first = digits_end;
        }
        return zeros(dst, end - first);
    }
    [[gnu::always_inline]] char* zeros(char* dst, i64 n) {
        if (n <= 0) return dst;
        fill_bytes(dst, '0', n);
        return dst + n;
    }
};

// The sign column: "-" for a negative value unless it shows as zero and the minus of a
// zero is not kept; "+" under SP otherwise.
char sign_of(bool negative, bool shows_zero, const float_field& field) {
    if (negative && (!shows_zero || (field.options & CVT_FLOAT_KEEP_NEGATIVE_ZERO) != 0)) {
        return '-';
    }
    return (field.flags & CVT_FLOAT_PLUS_SIGN) != 0 ? '+' : 0;
}

// Significant digits whose first one stands at 10^(exponent-1); digits beyond count are 0.
struct digit_view {
    const char* text;
    i64 count;
    i64 exponent;
};

digit_view view_of(const decimal_digits& dg) { return {dg.digits(), dg.count, dg.exponent}; }

// F layout of digits whose first one stands at 10^(p-1), with d fraction digits.
int32_t write_f(const field_out& f, const digit_view& dg, bool zero, i64 p, bool negative,
                i64 d, const float_field& field) {
    if (zero) p = 0;
    char sign = sign_of(negative, zero, field);
    i64 needed = d + 1 + (sign != 0 ? 1 : 0) + (p > 0 ? p : 0);
    bool leading_zero = p <= 0 && needed + 1 <= f.columns;
    if (leading_zero) ++needed;
    i64 limit = field.integer_digit_limit;
    if (needed > f.columns || (limit > 0 && p > limit)) return fill_asterisks(f, CVT_FIELD_OVERFLOW);
    field_text text;
    char* t = text.begin(f, needed);
    *t = sign;
    t += sign != 0;
    *t = '0';
    t += leading_zero;
    if (p >= 0 && p + d <= dg.count) {  // every digit generated: two plain copies
        copy_short(t, dg.text, p);
        t[p] = '.';
        copy_short(t + p + 1, dg.text + p, d);
        return CVT_OK;
    }
    if (p > 0) t = text.digits(t, dg.text, dg.count, 1, p);
    *t++ = '.';
    text.digits(t, dg.text, dg.count, p + 1, d);
    return CVT_OK;
}

constexpr i64 fixed_text_fraction_limit = 40;

// Short way of the common F case: the fixed notation of std::to_chars is the field's text
// already ("iii.fff", or "0.fff" whose "0" stays only when it fits). Reference: write_f of
// the same digits, which f_form takes without it.
int32_t fixed_text(const field_out& f, const binary_value& v, i64 d, const float_field& field) {
    char buffer[2 + max_generated_digits + fixed_text_fraction_limit];
    auto r = std::to_chars(buffer, buffer + sizeof buffer, v.magnitude, std::chars_format::fixed,
                           static_cast<int>(d));
    i64 length = r.ptr - buffer;
    i64 integer_length = length - d - 1;
    bool below_one = integer_length == 1 && buffer[0] == '0';
    bool shows_zero = below_one;
    for (i64 i = 2; shows_zero && i < length; ++i) shows_zero = buffer[i] == '0';
    char sign = sign_of(v.negative, shows_zero, field);
    const char* body = buffer + below_one;
    i64 body_length = length - below_one;
    i64 needed = body_length + (sign != 0);
    bool leading_zero = below_one && needed + 1 <= f.columns;
    needed += leading_zero;
    i64 limit = field.integer_digit_limit;
    if (needed > f.columns || (limit > 0 && !below_one && integer_length > limit)) {
        return fill_asterisks(f, CVT_FIELD_OVERFLOW);
    }
    field_text text;
    char* t = text.begin(f, needed);
    *t = sign;
    t += sign != 0;
    *t = '0';
    t += leading_zero;
    copy_short(t, body, body_length);
    return CVT_OK;
}

// The digit generators with their fast path, or without it for the exact reference.
int32_t fraction_digits_of(double magnitude, bool negative, int p, int fraction_digits,
                           digit_rounding mode, decimal_digits& out, bool fast) {
    return fast ? generate_fraction_digits(magnitude, negative, p, fraction_digits, mode, out)
                : generate_fraction_digits_exactly(magnitude, negative, p, fraction_digits,
                                                   mode, out);
}
int32_t significant_digits_of(double magnitude, bool negative, int count, digit_rounding mode,
                              decimal_digits& out, bool fast) {
    return fast ? generate_significant_digits(magnitude, negative, count, mode, out)
                : generate_significant_digits_exactly(magnitude, negative, count, mode, out);
}

// Moves the text's `size` bytes at text into the field: one copy with the blanks stored
// before the text when the field is right-justified, not wider than the room left
// before the text, and has no columns after it; else as field_text lays it out.
[[gnu::always_inline]] inline void place_text(const field_out& f, char* text, i64 size,
                                              i64 room_before) {
    i64 start = f.columns - size;
    if (!f.compact && start <= 32 && room_before >= 32 && f.width == f.columns) {
        std::memcpy(text - 32, blank_run, 32);
        copy_short(f.out, text - start, f.width);
        *f.length = static_cast<int32_t>(f.width);
    } else {
        field_text out;
        copy_short(out.begin(f, size), text, size);
    }
}

// F fields (d fraction digits, scale factor k) of a nonzero value with 1 to 19 digits
// that the fast generator rounds: the text of write_f from the rounded integer. False
// when write_f must make the field.
[[gnu::noinline]] bool fast_f_form(const field_out& f, const binary_value& v, i64 d, i64 k,
                                   i64 p, const float_field& field, int32_t& status) {
    // p is the decimal exponent of the value; value * 10^(d + k) has p + k + d digits.
    i64 count = p + k + d;
    if (count < 1 || count > fast_digit_limit || d > 19) return false;
    scaled_value scaled;
    if (!scale_by_power_of_ten(v.magnitude, static_cast<int>(d + k), scaled)) return false;
    uint64_t n = scaled.integer;
    i64 integer_places = p + k;  // digits before the point, if positive
    if (rounds_away_from_zero(rounding_of(field.flags), v.negative, scaled.rest, (n & 1) != 0)) {
        ++n;
        if (n == float_digits_detail::powers_of_ten[count]) ++integer_places;
    }
    char sign = sign_of(v.negative, false, field);  // the value shows as nonzero: n >= 1
    i64 integer_digits = integer_places > 0 ? integer_places : 0;
    i64 needed = d + 1 + (sign != 0) + integer_digits;
    bool leading_zero = integer_places <= 0 && needed + 1 <= f.columns;
    needed += leading_zero;
    i64 limit = field.integer_digit_limit;
    if (needed > f.columns || (limit > 0 && integer_places > limit)) {
        status = fill_asterisks(f, CVT_FIELD_OVERFLOW);
        return true;
    }
    // The twenty-digit block ends where the fraction ends; its places before the fraction
    // are the integer digits (or the "0" of a value below one), which move one place left
    // to make room for the point.
    char buffer[112];
    char* fraction_end = buffer + 96;
    float_digits_detail::write_twenty_digits(fraction_end - 20, n);
    char* point = fraction_end - d - 1;
    char* integer_part = point - integer_digits;
    for (i64 i = 0; i < integer_digits; ++i) integer_part[i] = integer_part[i + 1];
    *point = '.';
    integer_part[-1] = '0';                  // kept with the leading zero only
    integer_part[-1 - leading_zero] = sign;  // kept when there is a sign
    char* text = integer_part - leading_zero - (sign != 0);
    place_text(f, text, needed, text - buffer);
    status = CVT_OK;
    return true;
}

// F form of the value with d fraction digits and scale factor k: the digits of
// value * 10^k, which is the value rounded at 10^-(d+k) with the exponent moved by k.
int32_t f_form(const field_out& f, const binary_value& v, i64 d, i64 k,
               const float_field& field, bool fast) {
    decimal_digits dg;
    bool zero = true;
    i64 p = 0;
    if (v.cls != float_class::zero) {
        // No rounding makes fewer integer digits: a sure overflow needs no digits.
        i64 least_p = decimal_exponent(v.magnitude) + k;
        i64 limit = field.integer_digit_limit;
        if (d + 1 + (least_p > 0 ? least_p : 0) > f.columns || (limit > 0 && least_p > limit)) {
            return fill_asterisks(f, CVT_FIELD_OVERFLOW);
        }
        int32_t status;
        if (fast && fast_f_form(f, v, d, k, least_p - k, field, status)) return status;
        if (fast && k == 0 && d >= 1 && d <= fixed_text_fraction_limit &&
            least_p + d <= max_generated_digits &&
            rounding_of(field.flags) == digit_rounding::nearest_even) {
            return fixed_text(f, v, d, field);
        }
        zero = fraction_digits_of(v.magnitude, v.negative, static_cast<int>(least_p - k),
                                  clamp_count(d + k), rounding_of(field.flags), dg,
                                  fast) == CVT_ZERO;
        p = dg.exponent + k;
    } else {
        dg.first = 0;
        dg.count = 0;
        dg.exponent = 0;
    }
    return write_f(f, view_of(dg), zero, p, v.negative, d, field);
}

// "0000" to "0999", for exponents.
struct four_digits {
    char text[4];
};
constexpr auto four_digit_text = [] {
    struct table {
        four_digits entry[1000];
        constexpr const four_digits& operator[](uint64_t i) const { return entry[i]; }
    } t{};
    for (int i = 0; i < 1000; ++i) {
        t.entry[i] = {{'0', static_cast<char>('0' + i / 100), static_cast<char>('0' + i / 10 % 10),
                       static_cast<char>('0' + i % 10)}};
    }
    return t;
}();

int digit_count(uint64_t n) {
    if (n < 10000) return 1 + (n >= 10) + (n >= 100) + (n >= 1000);
    int c = 1;
    while (n >= 10) {
        n /= 10;
        ++c;
    }
    return c;
}

// k' of EN: p mod 3 taken in 1..3.
i64 engineering_digits(i64 p) { return ((p - 1) % 3 + 3) % 3 + 1; }

// E form (E, D, ES, EN, and G when it chooses E) with scale factor k. `rounded_to_d`,
// when given, holds the value's digits rounded to d significant digits.
int32_t e_form(const field_out& f, const binary_value& v, i64 k, bool engineering,
               const float_field& field, const digit_view* rounded_to_d, bool fast) {
    i64 d = field.fraction_digits;
    bool zero = v.cls == float_class::zero;
    digit_rounding mode = rounding_of(field.flags);
    decimal_digits dg;
    dg.first = 0;
    dg.count = 0;
    const char* digit_text = dg.digits();
    i64 digit_count_generated = 0;
    i64 p = 0, integer_digits = 0, fraction_zeros = 0, fraction_digits = d;
    if (engineering) {
        p = 1;
        integer_digits = 1;
        if (!zero) {
            i64 p0 = decimal_exponent(v.magnitude);
            integer_digits = engineering_digits(p0);
            significant_digits_of(v.magnitude, v.negative, clamp_count(d + integer_digits),
                                  mode, dg, fast);
            p = dg.exponent;
            if (p != p0) integer_digits = engineering_digits(p);  // carried to a power of 10
            digit_text = dg.digits();
            digit_count_generated = dg.count;
        }
    } else {
        if ((d < 1 && k < 1) || k <= -d || k > d + 1) return fill_asterisks(f, CVT_FIELD_OVERFLOW);
        i64 significant = k <= 0 ? d + k : d + 1;
        if (zero) {
        } else if (rounded_to_d != nullptr && significant == d) {
            digit_text = rounded_to_d->text;
            digit_count_generated = rounded_to_d->count;
            p = rounded_to_d->exponent;
        } else if (fast && significant <= fast_digit_limit &&
                   fast_rounded_digits(v.magnitude, v.negative,
                                       float_digits_detail::decimal_exponent_of(v.magnitude),
                                       static_cast<int>(significant), mode,
                                       static_cast<int>(significant), dg)) {
            // The common case: the digits of one wide multiply (significant >= 1 here).
            digit_text = dg.digits();
            digit_count_generated = dg.count;
            p = dg.exponent;
        } else if (fast && mode == digit_rounding::nearest_even &&
                   significant <= max_generated_digits) {
            // Digits straight from the conversion, in dg's storage.
            int q;
            digit_text = nearest_even_digits(v.magnitude, static_cast<int>(significant),
                                             dg.storage, sizeof dg.storage, q);
            digit_count_generated = significant;
            p = q;
        } else {
            significant_digits_of(v.magnitude, v.negative, clamp_count(significant), mode,
                                  dg, fast);
            digit_text = dg.digits();
            digit_count_generated = dg.count;
            p = dg.exponent;
        }
        integer_digits = k > 0 ? k : 0;
        fraction_zeros = k < 0 ? -k : 0;
        fraction_digits = k < 0 ? d + k : (k > 0 ? d - k + 1 : d);
    }
    i64 exponent = p - (engineering ? integer_digits : k);
    uint64_t exponent_magnitude = static_cast<uint64_t>(exponent < 0 ? -exponent : exponent);
    i64 c = digit_count(exponent_magnitude);
    i64 e = field.exponent_digits;
    bool letter = true;
    i64 exponent_width = e;
    if ((field.flags & CVT_FLOAT_EXPLICIT_EXPONENT) != 0) {
        if (c > e) return fill_asterisks(f, CVT_FIELD_OVERFLOW);
    } else {
        letter = !(e == 0 && c > 2);
        if (exponent_width < c) exponent_width = c;
        if (exponent_width < 2) exponent_width = 2;
    }
    char sign = sign_of(v.negative, zero, field);
    i64 needed = (sign != 0 ? 1 : 0) + integer_digits + 1 + fraction_zeros + fraction_digits +
                 (letter ? 1 : 0) + 1 + exponent_width;
    bool leading_zero =
        integer_digits == 0 && needed + 1 <= f.columns && (!f.compact || zero);
    if (leading_zero) ++needed;
    if (needed > f.columns) return fill_asterisks(f, CVT_FIELD_OVERFLOW);
    field_text text;
    char* t = text.begin(f, needed);
    // Optional characters are stored and then kept or not by advancing, without branches
    // that a mix of values would mispredict.
    *t = sign;
    t += sign != 0;
    *t = '0';
    t += leading_zero;
    t = text.digits(t, digit_text, digit_count_generated, 1, integer_digits);
    *t++ = '.';
    t = text.zeros(t, fraction_zeros);
    t = text.digits(t, digit_text, digit_count_generated, integer_digits + 1, fraction_digits);
    char* exponent_digits = t + letter + 1;
    if (exponent_width >= 2 && exponent_width <= 4 && exponent_magnitude < 1000) {
        // Four digits stored as one word that ends with the field's text; the up to two
        // bytes it puts before the exponent digits are the letter and sign, written next.
        std::memcpy(exponent_digits + exponent_width - 4,
                    four_digit_text[exponent_magnitude].text, 4);
    } else {
        for (i64 i = exponent_width - 1; i >= 0; --i) {
            exponent_digits[i] = static_cast<char>('0' + exponent_magnitude % 10);
            exponent_magnitude /= 10;
        }
    }
    *t = (field.flags & CVT_FLOAT_D_LETTER) != 0 ? 'D' : 'E';
    t += letter;
    *t = exponent < 0 ? '-' : '+';
    return CVT_OK;
}

// E and ES fields (scale factor k) of a nonzero value whose digits the fast generator
// gives: the text of e_form, laid out from the rounded integer in one pass. False when
// e_form must make the field.
// Inline in the exports, where the field's numbers stay in registers.
[[gnu::always_inline]] inline bool fast_e_form(const field_out& f, const binary_value& v, i64 k,
                                               const float_field& field, int32_t& status) {
    i64 d = field.fraction_digits;
    if ((d < 1 && k < 1) || k <= -d || k > d + 1) return false;
    i64 significant = k <= 0 ? d + k : d + 1;
    if (significant > fast_digit_limit) return false;
    int p = float_digits_detail::decimal_exponent_of(v.magnitude);
    scaled_value scaled;
    if (!scale_by_power_of_ten(v.magnitude, static_cast<int>(significant) - p, scaled)) {
        return false;
    }
    uint64_t n = scaled.integer;
    if (rounds_away_from_zero(rounding_of(field.flags), v.negative, scaled.rest, (n & 1) != 0)) {
        ++n;
        if (n == float_digits_detail::powers_of_ten[significant]) {  // carried to 10^p
            n = float_digits_detail::powers_of_ten[significant - 1];
            ++p;
        }
    }
    i64 exponent = p - k;
    uint64_t exponent_magnitude = static_cast<uint64_t>(exponent < 0 ? -exponent : exponent);
    i64 c = 1 + (exponent_magnitude >= 10) + (exponent_magnitude >= 100);  // below 1000
    i64 e = field.exponent_digits;
    bool letter = true;
    i64 exponent_width = e;
    if ((field.flags & CVT_FLOAT_EXPLICIT_EXPONENT) != 0) {
        if (c > e) {
            status = fill_asterisks(f, CVT_FIELD_OVERFLOW);
            return true;
        }
    } else {
        letter = !(e == 0 && c > 2);
        if (exponent_width < c) exponent_width = c;
        if (exponent_width < 2) exponent_width = 2;
    }
    i64 integer_digits = k > 0 ? k : 0;
    i64 fraction_zeros = k < 0 ? -k : 0;
    char sign = sign_of(v.negative, false, field);
    i64 needed = (sign != 0) + integer_digits + 1 + fraction_zeros + (significant - integer_digits) +
                 letter + 1 + exponent_width;
    bool leading_zero = integer_digits == 0 && needed + 1 <= f.columns && !f.compact;
    needed += leading_zero;
    if (needed > f.columns) {
        status = fill_asterisks(f, CVT_FIELD_OVERFLOW);
        return true;
    }
    constexpr i64 text_limit = 64;
    if (needed > text_limit || exponent_width < 2 || exponent_width > 4) return false;
    // The text is built in a buffer with room before it for the digit block and blanks:
    // the block goes first, ending where the digits end, and what precedes the digits is
    // stored over its leading zeros.
    char buffer[72 + text_limit];
    char* body = buffer + 64;  // the point or the first integer digit
    char* first_digit = body + 1 + fraction_zeros;
    i64 block = significant <= 17 ? 17 : 20;
    if (block == 17) {
        float_digits_detail::write_seventeen_digits(first_digit + significant - 17, n);
    } else {
        float_digits_detail::write_twenty_digits(first_digit + significant - 20, n);
    }
    if (integer_digits > 0) {
        // "ddd.fff": the integer digits move one place left, over the point's place.
        first_digit[-1] = first_digit[0];
        if (integer_digits > 1) {
            std::memmove(first_digit, first_digit + 1, static_cast<size_t>(integer_digits - 1));
        }
        first_digit[integer_digits - 1] = '.';
    } else {
        // ".000ddd": the block's leading zeros are the fraction's zeros when enough.
        if (fraction_zeros > block - significant) {
            std::memset(body + 1, '0', static_cast<size_t>(fraction_zeros));
        }
        body[0] = '.';
    }
    body[-1] = '0';                  // kept with the leading zero only
    body[-1 - leading_zero] = sign;  // kept when there is a sign
    char* t = first_digit + significant;
    std::memcpy(t + letter + 1 + exponent_width - 4, four_digit_text[exponent_magnitude].text, 4);
    *t = (field.flags & CVT_FLOAT_D_LETTER) != 0 ? 'D' : 'E';
    t += letter;
    *t = exponent < 0 ? '-' : '+';
    char* text = body - (sign != 0) - leading_zero;
    i64 start = f.columns - needed;
    if (!f.compact && start <= 32 && f.width == f.columns) {
        // Blanks stored before the text make the whole field one copy.
        std::memcpy(text - 32, blank_run, 32);
        copy_short(f.out, text - start, f.width);
        *f.length = static_cast<int32_t>(f.width);
    } else {
        field_text out;
        copy_short(out.begin(f, needed), text, needed);
    }
    status = CVT_OK;
    return true;
}

// G: F form for values that show in d significant digits as 0.1 <= |x| < 10^d, in the
// first w - n columns with n blanks after them; E form otherwise.
int32_t g_form(const field_out& full, const binary_value& v, const float_field& field,
               bool fast) {
    i64 d = field.fraction_digits;
    i64 n = field.exponent_digits == 0 ? 4 : i64(field.exponent_digits) + 2;
    field_out f_part = full;
    f_part.columns = full.width - n;
    bool zero_as_f = (field.flags & CVT_FLOAT_G_ZERO_AS_F) != 0;
    bool list_style = (field.options & CVT_FLOAT_LIST_G) != 0;
    if (v.cls == float_class::zero) {
        if (!zero_as_f) return e_form(full, v, field.scale, false, field, nullptr, fast);
        if (list_style) return f_form(full, v, d, 0, field, fast);
        if (d - 1 < 0) return fill_asterisks(full, CVT_FIELD_OVERFLOW);
        return f_form(f_part, v, d - 1, 0, field, fast);
    }
    if (list_style && !zero_as_f) {
        i64 p0 = decimal_exponent(v.magnitude);
        if (p0 >= 1 && p0 <= 7) return f_form(full, v, d, 0, field, fast);
        return e_form(full, v, field.scale, false, field, nullptr, fast);
    }
    // The value rounded to d significant digits decides the form.
    decimal_digits dg;
    digit_view digits;
    bool zero = false;
    digit_rounding mode = rounding_of(field.flags);
    if (fast && d >= 1 && d <= fast_digit_limit &&
        fast_rounded_digits(v.magnitude, v.negative,
                            float_digits_detail::decimal_exponent_of(v.magnitude),
                            static_cast<int>(d), mode, static_cast<int>(d), dg)) {
        digits = view_of(dg);
    } else if (fast && mode == digit_rounding::nearest_even && d >= 1 &&
               d <= max_generated_digits) {
        int q;
        digits.text = nearest_even_digits(v.magnitude, static_cast<int>(d), dg.storage,
                                          sizeof dg.storage, q);
        digits.count = d;
        digits.exponent = q;
    } else if (d >= 1) {
        significant_digits_of(v.magnitude, v.negative, clamp_count(d), mode, dg, fast);
        digits = view_of(dg);
    } else {  // no significant digit: the value rounds to zero or to 10^p
        i64 p0 = decimal_exponent(v.magnitude);
        zero = fraction_digits_of(v.magnitude, v.negative, static_cast<int>(p0),
                                  clamp_count(-p0), mode, dg, fast) == CVT_ZERO;
        digits = view_of(dg);
        if (zero) digits.exponent = p0;
    }
    i64 p = digits.exponent;
    if (p >= 0 && p <= d) {
        // Rounding at d - p fraction digits gives these same digits.
        return write_f(f_part, digits, zero, p, v.negative, d - p, field);
    }
    return e_form(full, v, field.scale, false, field, d >= 1 ? &digits : nullptr, fast);
}

int32_t special_value(const field_out& f, const binary_value& v) {
    bool nan = v.cls == float_class::nan;
    const char* text = nan ? "NaN" : (v.negative ? "-Infinity" : "Infinity");
    int32_t status = nan ? CVT_NAN : CVT_INFINITY;
    i64 size = static_cast<i64>(std::strlen(text));
    i64 lead = f.compact ? 0 : 1;
    if (size + lead > f.width) return fill_asterisks(f, status);
    std::memset(f.out, ' ', static_cast<size_t>(f.width));
    std::memcpy(f.out + lead, text, static_cast<size_t>(size));
    *f.length = static_cast<int32_t>(f.compact ? size : f.width);
    return status;
}

// The field, with or without the fast digit generator and layout.
[[gnu::always_inline]] inline int32_t float_field_text(const binary_value& value,
                                                       const float_field& field, char* out,
                                                       int32_t* length, bool fast) {
    int32_t ignored_length;
    if (length == nullptr) length = &ignored_length;
    *length = 0;
    if (field.width == 0) return CVT_OK;
    if (field.width < 0) return CVT_BAD_LENGTH;
    if ((field.flags & ~known_flags) != 0) return CVT_BAD_FLAGS;
    if ((field.fraction_digits | field.exponent_digits | field.integer_digit_limit) < 0) {
        return CVT_BAD_LENGTH;
    }
    field_out f{out, field.width, field.width, (field.flags & CVT_FLOAT_COMPACT) != 0, length};
    if (value.cls == float_class::nan || value.cls == float_class::infinity) {
        return special_value(f, value);
    }
    int32_t flags = field.flags;
    if ((flags & CVT_FLOAT_EN_FORM) != 0) return e_form(f, value, 3, true, field, nullptr, fast);
    if ((flags & (CVT_FLOAT_ES_FORM | CVT_FLOAT_E_FORM)) != 0) {
        i64 k = (flags & CVT_FLOAT_ES_FORM) != 0 ? 1 : field.scale;
        int32_t status;
        if (fast && value.cls != float_class::zero && fast_e_form(f, value, k, field, status)) {
            return status;
        }
        return e_form(f, value, k, false, field, nullptr, fast);
    }
    if ((flags & CVT_FLOAT_F_FORM) != 0) {
        return f_form(f, value, field.fraction_digits, field.scale, field, fast);
    }
    return g_form(f, value, field, fast);
}

// The exports' first try: a valid E or ES field of a nonzero finite value that the fast
// layout makes, decided before anything else of the field layer is set up.
[[gnu::always_inline]] inline bool quick_e_field(const binary_value& value,
                                                 const float_field& field, char* out,
                                                 int32_t& status) {
    if (field.width <= 0 || (field.flags & ~known_flags) != 0 ||
        (field.fraction_digits | field.exponent_digits | field.integer_digit_limit) < 0 ||
        (value.cls != float_class::normal && value.cls != float_class::subnormal) ||
        (field.flags & CVT_FLOAT_EN_FORM) != 0 ||
        (field.flags & (CVT_FLOAT_ES_FORM | CVT_FLOAT_E_FORM)) == 0) {
        return false;
    }
    int32_t length;
    field_out f{out, field.width, field.width, (field.flags & CVT_FLOAT_COMPACT) != 0, &length};
    i64 k = (field.flags & CVT_FLOAT_ES_FORM) != 0 ? 1 : field.scale;
    return fast_e_form(f, value, k, field, status);
}

}  // namespace

int32_t format_float_field(const binary_value& value, const float_field& field, char* out,
                           int32_t* length) {
    return float_field_text(value, field, out, length, fast_paths);
}

int32_t format_float_field_exactly(const binary_value& value, const float_field& field,
                                   char* out, int32_t* length) {
    return float_field_text(value, field, out, length, false);
}

}  // namespace vornmd

using vornmd::float_field;

extern "C" FOR_EXPORT int32_t cvt_ieee_s_to_text_ex(const void* value, int32_t width, int32_t scale,
                                                    int32_t fraction_digits,
                                                    int32_t integer_digit_limit,
                                                    int32_t exponent_digits, int32_t flags,
                                                    char* out, int32_t reserved, int32_t options) {
    uint32_t bits;
    std::memcpy(&bits, value, sizeof bits);
    float_field field{width, scale, fraction_digits, integer_digit_limit, exponent_digits, flags,
                      options};
    vornmd::binary_value decoded = vornmd::decode_ieee_single(bits);
    int32_t status;
    if (vornmd::fast_paths && vornmd::quick_e_field(decoded, field, out, status)) return status;
    return vornmd::format_float_field(decoded, field, out, nullptr);
}

extern "C" FOR_EXPORT int32_t cvt_ieee_t_to_text_ex(const void* value, int32_t width, int32_t scale,
                                                    int32_t fraction_digits,
                                                    int32_t integer_digit_limit,
                                                    int32_t exponent_digits, int32_t flags,
                                                    char* out, int32_t reserved, int32_t options) {
    uint64_t bits;
    std::memcpy(&bits, value, sizeof bits);
    float_field field{width, scale, fraction_digits, integer_digit_limit, exponent_digits, flags,
                      options};
    vornmd::binary_value decoded = vornmd::decode_ieee_double(bits);
    int32_t status;
    if (vornmd::fast_paths && vornmd::quick_e_field(decoded, field, out, status)) return status;
    return vornmd::format_float_field(decoded, field, out, nullptr);
}

extern "C" FOR_EXPORT int32_t cvt_ieee_s_to_text(const void* value, int32_t width, int32_t scale,
                                                 int32_t fraction_digits,
                                                 int32_t integer_digit_limit,
                                                 int32_t exponent_digits, int32_t flags,
                                                 char* out) {
    return cvt_ieee_s_to_text_ex(value, width, scale, fraction_digits, integer_digit_limit,
                                 exponent_digits, flags, out, CVT_FLOAT_RESERVED_DEFAULT, 0);
}

extern "C" FOR_EXPORT int32_t cvt_ieee_t_to_text(const void* value, int32_t width, int32_t scale,
                                                 int32_t fraction_digits,
                                                 int32_t integer_digit_limit,
                                                 int32_t exponent_digits, int32_t flags,
                                                 char* out) {
    return cvt_ieee_t_to_text_ex(value, width, scale, fraction_digits, integer_digit_limit,
                                 exponent_digits, flags, out, CVT_FLOAT_RESERVED_DEFAULT, 0);
}
