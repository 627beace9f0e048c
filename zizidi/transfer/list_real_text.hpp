// The list-directed field of a finite nonzero REAL(4) or REAL(8) value, laid out in place.
#pragma once

#include <cstdint>
#include <cstring>

#include "zizidi/format/float_digits.hpp"

namespace vornmd {
namespace list_real_detail {

// Copies n (1..64) bytes with a few overlapping fixed-size moves that stay inside the n bytes.
inline void copy_short(uint8_t* dst, const char* src, int32_t n) {
    if (n >= 32) {
        std::memcpy(dst, src, 32);
        std::memcpy(dst + n - 32, src + n - 32, 32);
    } else if (n >= 16) {
        std::memcpy(dst, src, 16);
        std::memcpy(dst + n - 16, src + n - 16, 16);
    } else if (n >= 8) {
        std::memcpy(dst, src, 8);
        std::memcpy(dst + n - 8, src + n - 8, 8);
    } else if (n >= 4) {
        std::memcpy(dst, src, 4);
        std::memcpy(dst + n - 4, src + n - 4, 4);
    } else {
        for (int32_t i = 0; i < n; ++i) dst[i] = static_cast<uint8_t>(src[i]);
    }
}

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
    char buffer[64 + most_digits];  // the fixed-size moves read past the digits
    int p;
    const char* digits = nearest_even_digits(magnitude, d, buffer, sizeof buffer, p);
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
        uint32_t limit = 1;
        for (int32_t i = 0; i < e && limit <= exponent; ++i) limit *= 10;
        if (exponent >= limit) return false;  // more exponent digits than e: asterisks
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
        *t++ = 'E';
        *t++ = p < 0 ? '-' : '+';
        for (int32_t i = e - 1; i >= 0; --i) {
            t[i] = static_cast<char>('0' + exponent % 10);
            exponent /= 10;
        }
        t += e;
    }
    // The blanks after the text (the F form's last e + 2 columns, and what the digit moves
    // overwrote).
    std::memset(t, ' ', most_digits);
    copy_short(out, field, w);
    return true;
}

}  // namespace vornmd
