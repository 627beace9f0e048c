// Fuzz target: the short ways of REAL output against their general references, on arbitrary
// values and fields. Each disagreement aborts:
// - the field layer with the fast digits and layouts (format_float_field, and the exports
//   that try the fast E layout first) against format_float_field_exactly;
// - the list-directed field laid out in place against G editing by the exact generator.
// In the general build the short ways are off and the pairs read alike by construction;
// the target then runs the general paths under the sanitizers.
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <vornmd/cvt.h>
#include <vornmd/vornmd.h>

#include "zizidi/format/cvt_float_out.hpp"
#include "zizidi/transfer/list_real_text.hpp"

namespace {

using vornmd::binary_value;
using vornmd::float_field;

constexpr int32_t widest = 80;

[[noreturn]] void disagree(const char* what, uint64_t bits, const float_field& f) {
    std::fprintf(stderr, "%s disagree: value 0x%016llx width %d scale %d d %d limit %d e %d "
                         "flags 0x%x options 0x%x\n",
                 what, static_cast<unsigned long long>(bits), f.width, f.scale,
                 f.fraction_digits, f.integer_digit_limit, f.exponent_digits, f.flags, f.options);
    std::abort();
}

void field_layer(const binary_value& value, const float_field& field, bool single,
                 uint64_t bits) {
    char fast[widest], exact[widest], exported[widest];
    int32_t fast_length = -1, exact_length = -1;
    const int32_t fs = vornmd::format_float_field(value, field, fast, &fast_length);
    const int32_t es = vornmd::format_float_field_exactly(value, field, exact, &exact_length);
    const auto n = static_cast<size_t>(field.width);
    if (fs != es || fast_length != exact_length || std::memcmp(fast, exact, n) != 0)
        disagree("format_float_field and format_float_field_exactly", bits, field);
    int32_t xs;
    if (single) {
        const auto s = static_cast<uint32_t>(bits);
        xs = cvt_ieee_s_to_text_ex(&s, field.width, field.scale, field.fraction_digits,
                                   field.integer_digit_limit, field.exponent_digits, field.flags,
                                   exported, CVT_FLOAT_RESERVED_DEFAULT, field.options);
    } else {
        xs = cvt_ieee_t_to_text_ex(&bits, field.width, field.scale, field.fraction_digits,
                                   field.integer_digit_limit, field.exponent_digits, field.flags,
                                   exported, CVT_FLOAT_RESERVED_DEFAULT, field.options);
    }
    if (xs != es || std::memcmp(exported, exact, n) != 0)
        disagree("the export and format_float_field_exactly", bits, field);
}

// The list-directed field Gw.dEe of a finite nonzero value, where the in-place layout takes it.
void list_field(const binary_value& value, int32_t w, int32_t d, int32_t e, uint64_t bits) {
    if (value.cls != vornmd::float_class::normal && value.cls != vornmd::float_class::subnormal)
        return;
    uint8_t out[widest];
    if (!vornmd::put_list_real_text(value.magnitude, value.negative, w, d, e, out)) return;
    const float_field g{w, 0, d, w, e, CVT_FLOAT_EXPLICIT_EXPONENT, 0};
    char exact[widest];
    int32_t length = 0;
    vornmd::format_float_field_exactly(value, g, exact, &length);
    if (std::memcmp(out, exact, static_cast<size_t>(w)) != 0)
        disagree("the list-directed field and G editing", bits, g);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 16) return 0;
    uint64_t bits;
    std::memcpy(&bits, data, 8);
    const int32_t width = data[8] % widest;
    const int32_t scale = static_cast<int8_t>(data[9]) % 24;
    const int32_t d = data[10] % 40;
    const int32_t e = data[11] % 6;
    static constexpr int32_t forms[] = {CVT_FLOAT_E_FORM, CVT_FLOAT_ES_FORM, CVT_FLOAT_EN_FORM,
                                        CVT_FLOAT_F_FORM, 0 /* G */,
                                        CVT_FLOAT_E_FORM | CVT_FLOAT_D_LETTER};
    static constexpr int32_t roundings[] = {0, CVT_FLOAT_ROUND_TOWARD_ZERO, CVT_FLOAT_ROUND_DOWN,
                                            CVT_FLOAT_ROUND_UP, CVT_FLOAT_ROUND_NEAREST_AWAY};
    const uint8_t shape = data[12];
    int32_t flags = forms[shape % 6] | roundings[(shape / 6) % 5];
    if (data[13] & 1) flags |= CVT_FLOAT_PLUS_SIGN;
    if (data[13] & 2) flags |= CVT_FLOAT_EXPLICIT_EXPONENT;
    if (data[13] & 4) flags |= CVT_FLOAT_COMPACT;
    if (data[13] & 8) flags |= CVT_FLOAT_G_ZERO_AS_F;
    // F and G fields limit their integer digits to the width, as the edit conversion asks;
    // other limits sometimes.
    const bool f_or_g = (flags & (CVT_FLOAT_E_FORM | CVT_FLOAT_ES_FORM | CVT_FLOAT_EN_FORM)) == 0;
    const int32_t limit = (data[13] & 16) ? data[14] % 24 : (f_or_g ? width : 0);
    int32_t options = 0;
    if (data[13] & 32) options |= CVT_FLOAT_KEEP_NEGATIVE_ZERO;
    if (data[13] & 64) options |= CVT_FLOAT_LIST_G;
    const float_field field{width, scale, d, limit, e, flags, options};
    const bool single = (data[15] & 1) != 0;
    const binary_value value = single ? vornmd::decode_ieee_single(static_cast<uint32_t>(bits))
                                      : vornmd::decode_ieee_double(bits);
    field_layer(value, field, single, single ? static_cast<uint32_t>(bits) : bits);
    list_field(value, 1 + data[8] % 63, 1 + data[10] % 32, 1 + data[11] % 9,
               single ? static_cast<uint32_t>(bits) : bits);
    return 0;
}
