// Floating-point input conversion: the text scanner's decimal form and the decimal-to-binary engine.
#pragma once

#include <cstdint>

#include <vornmd/cvt.h>

namespace vornmd::cvt {

// Parameters of one IEEE binary format.
struct ieee_format {
    int precision;      // significand bits, hidden bit included
    int min_exponent;   // binary exponent of the smallest normal value
    int max_exponent;   // binary exponent of the largest finite value
    int exponent_bias;
    int min_decimal;    // smallest decimal exponent p (value 0.d1d2... x 10^p) that can be reached
    int max_decimal;    // largest
    int total_bits;
};

inline constexpr ieee_format ieee_single{24, -126, 127, 127, -45, 39, 32};
inline constexpr ieee_format ieee_double{53, -1022, 1023, 1023, -323, 309, 64};

// How the magnitude is rounded once the sign is applied to the selected mode.
enum class magnitude_rounding : uint8_t { nearest_away, toward_zero, away_from_zero };

// A nonzero decimal number as the scanner delivers it: the first up to 19 significant digits w,
// value w x 10^q (plus a nonzero tail when truncated). For the exact slow path the digits are
// read again from [digits_begin, digits_end) with the same flags.
struct decimal_number {
    uint64_t w;
    int64_t q;                 // decimal exponent of w's last digit
    int64_t leading_exponent;  // p of 0.d1d2... x 10^p
    bool truncated;            // nonzero digits follow the first 19
    const char* digits_begin;  // the mantissa's characters (first significant digit onwards)
    const char* digits_end;
    uint32_t flags;
};

// Result of the decimal-to-binary engine: bits of the magnitude and the problem found.
struct binary_result {
    uint64_t bits;  // sign bit clear
    int code;       // CVT_FIN_CODE_OK, _OVERFLOW (infinity) or _UNDERFLOW (zero or subnormal)
};

// Correctly rounded binary value of a nonzero decimal number whose leading exponent lies inside
// the format's decimal range.
// (defined in cvt_float_in_binary.hpp)
template <const ieee_format& format>
binary_result decimal_to_binary(const decimal_number& number, magnitude_rounding rounding);

// Exact comparison of the decimal number with j x 2^e: -1, 0 or 1.
int compare_decimal_with_binary(const decimal_number& number, uint64_t j, int e);

// A decimal field that a caller scanned itself ([sign] digits [. digits] [exponent], nothing
// else), its digits gathered as digit_run gathers them (cvt_float_in_digits.hpp).
struct plain_decimal {
    uint64_t w;                // the first 19 significant digits
    int64_t significant;       // count of significant digits (0: the value is zero)
    int64_t fraction_digits;   // digits after the decimal point
    int64_t exponent;          // the exponent's value (exponent_run), 0 without one
    const char* digits_begin;  // the first significant digit
    const char* digits_end;    // the end of the mantissa
    bool truncated;            // nonzero digits follow the first 19
    bool point;                // the mantissa has a decimal point
    bool negative;
};

// What text_to_ieee gives, with scale and d 0, for the text of the plain decimal `x`, when
// `flags` take its exponent letter or sign as an exponent.
int plain_decimal_to_ieee(const plain_decimal& x, uint32_t flags, const ieee_format& format,
                          uint64_t* bits);

// The status the conversion entries return for an engine code.
constexpr int32_t entry_status(int code) {
    return code == CVT_FIN_CODE_OK ? 0 : CVT_FIN_STATUS_FAILED;
}

// The whole engine: converts the field into the format's bits (sign included) and returns the
// engine code (0, 3, 8 or 9).
int text_to_ieee(const char* text, int64_t length, int32_t scale, int32_t d, uint32_t flags,
                 const ieee_format& format, uint64_t* bits);
// The same with every short way off in every build (the character scan and the engine
// alone): the reference of the common field, the one-pass scan and the engine's short ways.
int general_text_to_ieee(const char* text, int64_t length, int32_t scale, int32_t d,
                         uint32_t flags, const ieee_format& format, uint64_t* bits);

}  // namespace vornmd::cvt
