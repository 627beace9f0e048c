// The list-directed field of a finite nonzero REAL(4) or REAL(8) value, laid out in place.
#pragma once

#include <cstdint>
#include <cstring>

#include "zizidi/format/float_digits.hpp"
#include "zizidi/format/float_digits_fast.hpp"
#include "zizidi/format/short_copy.hpp"

namespace vornmd {
namespace list_real_detail {

// 10^e: the first exponent that needs more than e digits (e up to 9).
inline constexpr uint32_t exponent_limit[10] = {1,      10,      100,      1000,      10000,
                                               100000, 1000000, 10000000, 100000000, 1000000000};

// "0000" to "0999", the exponent digits.
struct four_characters {
    char text[4];
};
inline constexpr auto three_digit_text = [] {
    struct table {
        four_characters entry[1000];
        constexpr const four_characters& operator[](uint32_t i) const { return entry[i]; }
    } t{};
    for (int i = 0; i < 1000; ++i)
        t.entry[i] = {{'0', static_cast<char>('0' + i / 100), static_cast<char>('0' + i / 10 % 10),
                       static_cast<char>('0' + i % 10)}};
    return t;
}();

inline constexpr int32_t widest = 64;  // widest field this layout takes
inline constexpr int32_t most_digits = 32;  // digits moved as one fixed block

}  // namespace list_real_detail

// The list-directed form of a real value is Gw.dEe under nearest rounding: F form in the
// first w - (e + 2) columns when the value rounded to d significant digits has its decimal
// exponent p in 0..d, else 0.ddd...E+xxx in all w columns. For a finite nonzero value in the
// plain list style (not compact, not the compatibility G style, no plus sign, no scale
// factor) this writes exactly the w bytes that G editing writes, from one digit conversion,
// and returns true. Any other case returns false with nothing written, for the general
// editing to handle.
inline bool put_list_real_text(double magnitude, bool negative, int32_t w, int32_t d, int32_t e,
                               uint8_t* out) {
    using namespace list_real_detail;
    if (d < 1 || d > most_digits || e < 1 || e > 9 || w < 1 || w > widest) return false;
    // The digits rounded to d places, as G editing makes them: the wide multiply where it
    // decides, else the exact conversion. The fixed-size moves below read past the digits,
    // inside their buffer.
    decimal_digits generated;
    char buffer[64 + most_digits];
    const char* digits;
    int p;
    if (d <= fast_digit_limit &&
        fast_rounded_digits(magnitude, negative, float_digits_detail::decimal_exponent_of(magnitude),
                            d, digit_rounding::nearest_even, d, generated)) {
        digits = generated.digits();
        p = generated.exponent;
    } else {
        digits = nearest_even_digits(magnitude, d, buffer, sizeof buffer, p);
    }
    // The field is built in a blank work area whose slack takes the fixed-size digit moves.
    char field[widest + most_digits + 16];
    std::memset(field, ' ', widest);
    const int32_t sign = negative ? 1 : 0;
    char* t;
    if (p >= 0 && p <= d) {
        const int32_t columns = w - (e + 2);
        int32_t needed = d + 1 + sign;
        const bool leading_zero = p == 0 && needed + 1 <= columns;
        needed += leading_zero ? 1 : 0;
        if (needed > columns) return false;
        t = field + (columns - needed);
        *t = '-';
        t += sign;
        *t = '0';
        t += leading_zero ? 1 : 0;
        std::memcpy(t, digits, most_digits);
        t += p;
        *t++ = '.';
        std::memcpy(t, digits + p, most_digits);
        t += d - p;
    } else {
        uint32_t exponent = static_cast<uint32_t>(p < 0 ? -p : p);
        if (exponent >= exponent_limit[e]) return false;  // more digits than e: asterisks
        int32_t needed = sign + 1 + d + 2 + e;
        const bool leading_zero = needed + 1 <= w;
        needed += leading_zero ? 1 : 0;
        if (needed > w) return false;
        t = field + (w - needed);
        *t = '-';
        t += sign;
        *t = '0';
        t += leading_zero ? 1 : 0;
        *t++ = '.';
        std::memcpy(t, digits, most_digits);
        t += d;
        char* const exponent_digits = t + 2;
        if (e >= 2 && e <= 4 && exponent < 1000) {
            // Four digits stored as one word ending with the field; the bytes it puts before
            // the exponent digits are the letter and sign, written next.
            std::memcpy(exponent_digits + e - 4, three_digit_text[exponent].text, 4);
        } else {
            for (int32_t i = e - 1; i >= 0; --i) {
                exponent_digits[i] = static_cast<char>('0' + exponent % 10);
                exponent /= 10;
            }
        }
        t[0] = 'E';
        t[1] = p < 0 ? '-' : '+';
        t = exponent_digits + e;
    }
    // The blanks after the text (the F form's last e + 2 columns, and what the digit moves
    // overwrote).
    std::memset(t, ' ', most_digits);
    copy_short(out, field, w);
    return true;
}

}  // namespace vornmd
