// Floating-point output field layer: F, E, D, EN, ES and G text of one decoded value.
#pragma once

#include <cstdint>

#include "zizidi/format/float_digits.hpp"

namespace vornmd {

// The edit descriptor's numbers and the caller's flags and options, as the exported
// routines receive them.
struct float_field {
    int32_t width;
    int32_t scale;                // k of kP
    int32_t fraction_digits;      // d
    int32_t integer_digit_limit;  // F form: most digits before the point (0 = none)
    int32_t exponent_digits;      // e
    int32_t flags;
    int32_t options;
};

// Writes exactly field.width bytes at out (nothing for width 0 or a rejected argument), with
// the fast digits and layouts where the fast paths are on.
// In compact form the text is left-justified and the rest of the field blank; *length
// receives the number of characters of the text proper (the width otherwise).
int32_t format_float_field(const binary_value& value, const float_field& field, char* out,
                           int32_t* length);

// The same field from the exact digit generator and the general layout alone, in every
// build: the reference that the fast digits and the fast E, F and G layouts must agree with.
int32_t format_float_field_exactly(const binary_value& value, const float_field& field,
                                   char* out, int32_t* length);

}  // namespace vornmd
