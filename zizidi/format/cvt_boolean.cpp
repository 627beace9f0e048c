// Logical conversion: LOGICAL values to the digit, L and word forms, and L-form text back to values.
#include <vornmd/vornmd.h>

#include <cstring>

#include "zizidi/format/cvt_integer_text.hpp"

namespace vornmd::cvt {
namespace {

enum class logical_form { digit, letter, word, none };

logical_form form_of(int32_t flags) {
    if (flags == CVT_LOGICAL_DIGIT_FORM) return logical_form::digit;
    if (flags & CVT_LOGICAL_L_FORM) return logical_form::letter;
    if (flags & CVT_LOGICAL_WORD_FORM) return logical_form::word;
    return logical_form::none;
}

// Right-justifies `text` in the field; a word longer than the field is an overflow
// (asterisks), never cut and never spilled past the field.
int32_t put_right(char* out, int32_t width, const char* text, int32_t length) {
    if (length > width) return fill_asterisks(out, width);
    std::memset(out, ' ', static_cast<size_t>(width - length));
    std::memcpy(out + width - length, text, static_cast<size_t>(length));
    return CVT_OK;
}

// low_bit_true: the value's low bit; letter_true: the truth the L form shows;
// nonzero: the truth the word form shows.
int32_t boolean_to_text(bool low_bit_true, bool letter_true, bool nonzero, int32_t width,
                        int32_t flags, char* out) {
    if (width == 0) return CVT_OK;
    if (width < 0) return CVT_BAD_LENGTH;
    if (flags < 0) return CVT_BAD_FLAGS;
    switch (form_of(flags)) {
        case logical_form::digit: return put_right(out, width, low_bit_true ? "0" : "1", 1);
        case logical_form::letter: return put_right(out, width, letter_true ? "T" : "F", 1);
        case logical_form::word:
            return nonzero ? put_right(out, width, "TRUE", 4) : put_right(out, width, "FALSE", 5);
        case logical_form::none: break;
    }
    return CVT_OK;
}

// Reads one logical field; `truth` receives the stored 32-bit pattern.
int32_t text_to_boolean(const char* text, int32_t length, int32_t flags, int32_t* truth) {
    *truth = 0;
    if (length < 0) return CVT_BAD_LENGTH;
    if (flags < 0) return CVT_BAD_FLAGS;
    if (length == 0) return CVT_OK;
    const char* p = text;
    const char* const end = text + length;
    while (p < end && *p == ' ') ++p;
    switch (form_of(flags)) {
        case logical_form::digit:
            if (p < end && *p == '0') {
                *truth = 1;
                return CVT_OK;
            }
            return (p < end && *p == '1') ? CVT_OK : CVT_BAD_LOGICAL;
        case logical_form::letter:
        case logical_form::word: {
            if (p == end) return CVT_OK;
            if (*p == '.') ++p;
            // Only the letter decides: "T", ".TRUE." and "Tuesday" are all true.
            if (p < end && (*p == 'T' || *p == 't')) {
                *truth = -1;
                return CVT_OK;
            }
            return (p < end && (*p == 'F' || *p == 'f')) ? CVT_OK : CVT_BAD_LOGICAL;
        }
        case logical_form::none: break;
    }
    return CVT_OK;
}

}  // namespace
}  // namespace vornmd::cvt

using namespace vornmd::cvt;

extern "C" FOR_EXPORT int32_t cvt_boolean_to_text_ex(int32_t value, int32_t width, int32_t flags,
                                                     char* out, int32_t reserved, int32_t options) {
    const bool low_bit = (value & 1) != 0;
    const bool letter = (options & CVT_LOGICAL_NONZERO_TRUE) ? value != 0 : low_bit;
    return boolean_to_text(low_bit, letter, value != 0, width, flags, out);
}

extern "C" FOR_EXPORT int32_t cvt_boolean_to_text(int32_t value, int32_t width, int32_t flags,
                                                  char* out) {
    return cvt_boolean_to_text_ex(value, width, flags, out, CVT_LOGICAL_RESERVED_DEFAULT, 0);
}

extern "C" FOR_EXPORT int32_t cvt_boolean64_to_text(int64_t value, int32_t width, int32_t flags,
                                                    char* out) {
    const bool low_bit = (value & 1) != 0;
    return boolean_to_text(low_bit, low_bit, value != 0, width, flags, out);
}

extern "C" FOR_EXPORT int32_t cvt_text_to_boolean(const char* text, int32_t length, int32_t flags,
                                                  int32_t* out) {
    return text_to_boolean(text, length, flags, out);
}

extern "C" FOR_EXPORT int32_t cvt_text_to_boolean64(const char* text, int32_t length, int32_t flags,
                                                    int64_t* out) {
    // Both 32-bit halves of the 64-bit logical receive the same pattern.
    int32_t truth;
    const int32_t status = text_to_boolean(text, length, flags, &truth);
    const uint64_t half = static_cast<uint32_t>(truth);
    *out = static_cast<int64_t>((half << 32) | half);
    return status;
}
