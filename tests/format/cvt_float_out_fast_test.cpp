// Floating-point fields with the fast digits and E layout against the exact generator alone.
#include <gtest/gtest.h>

#include <vornmd/cvt.h>
#include <vornmd/vornmd.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "zizidi/format/cvt_float_out.hpp"

namespace {

using vornmd::float_field;

constexpr int32_t mode_flags[] = {0, CVT_FLOAT_ROUND_TOWARD_ZERO, CVT_FLOAT_ROUND_DOWN,
                                  CVT_FLOAT_ROUND_UP, CVT_FLOAT_ROUND_NEAREST_AWAY};

// Field shapes: {width, scale, d, integer limit, e, flags, options}. They take every
// branch of the E and F layouts (scale factors, leading zero, exponent without letter,
// explicit exponent, the D letter, SP, compact, asterisks, integer digit limit) and the G
// and EN forms that share the generator.
constexpr float_field shapes[] = {
    {25, 0, 16, 0, 0, CVT_FLOAT_ES_FORM, 0},
    {25, 0, 16, 0, 3, CVT_FLOAT_ES_FORM | CVT_FLOAT_EXPLICIT_EXPONENT, 0},
    {25, 0, 16, 0, 0, CVT_FLOAT_E_FORM, 0},
    {24, 0, 16, 0, 0, CVT_FLOAT_E_FORM, 0},  // no room for the leading zero
    {25, 1, 16, 0, 0, CVT_FLOAT_E_FORM, 0},
    {25, 3, 16, 0, 0, CVT_FLOAT_E_FORM | CVT_FLOAT_D_LETTER, 0},
    {25, -2, 16, 0, 0, CVT_FLOAT_E_FORM | CVT_FLOAT_PLUS_SIGN, 0},
    {60, 19, 18, 0, 0, CVT_FLOAT_E_FORM, 0},
    {70, -18, 21, 0, 0, CVT_FLOAT_E_FORM, 0},  // more fraction zeros than the digit block has
    {40, -8, 10, 0, 0, CVT_FLOAT_E_FORM, 0},
    {12, 0, 5, 0, 1, CVT_FLOAT_E_FORM | CVT_FLOAT_EXPLICIT_EXPONENT, 0},
    {12, 0, 5, 0, 4, CVT_FLOAT_ES_FORM | CVT_FLOAT_EXPLICIT_EXPONENT, 0},
    {10, 0, 3, 0, 0, CVT_FLOAT_E_FORM, 0},  // three exponent digits drop the letter
    {9, 0, 3, 0, 0, CVT_FLOAT_ES_FORM, 0},  // too narrow for some values
    {30, 0, 12, 0, 0, CVT_FLOAT_ES_FORM | CVT_FLOAT_COMPACT, 0},
    {30, 0, 12, 0, 0, CVT_FLOAT_E_FORM | CVT_FLOAT_COMPACT, 0},
    {40, 0, 25, 0, 0, CVT_FLOAT_ES_FORM, 0},  // past the fast generator's digits
    {25, 0, 16, 25, 3, CVT_FLOAT_EXPLICIT_EXPONENT, 0},  // G
    {12, 0, 5, 12, 2, 0, 0},                             // G
    {30, 2, 9, 30, 0, 0, 0},                             // G, 2P where it takes E
    {25, 0, 14, 0, 3, CVT_FLOAT_EN_FORM | CVT_FLOAT_EXPLICIT_EXPONENT, 0},
    {40, 0, 10, 40, 0, CVT_FLOAT_F_FORM, 0},
    {40, 2, 10, 40, 0, CVT_FLOAT_F_FORM, 0},
    {40, -3, 10, 40, 0, CVT_FLOAT_F_FORM | CVT_FLOAT_PLUS_SIGN, 0},
    {10, 0, 3, 10, 0, CVT_FLOAT_F_FORM, 0},  // overflows for larger values
    {6, 0, 4, 6, 0, CVT_FLOAT_F_FORM, 0},    // a leading zero only where it fits
    {8, 0, 0, 8, 0, CVT_FLOAT_F_FORM, 0},
    {30, 0, 19, 30, 0, CVT_FLOAT_F_FORM, 0},
    {30, 0, 20, 30, 0, CVT_FLOAT_F_FORM, 0},  // past the fast generator's fraction
    {30, 0, 6, 5, 0, CVT_FLOAT_F_FORM, 0},    // at most five integer digits
    {30, 0, 6, 30, 0, CVT_FLOAT_F_FORM | CVT_FLOAT_COMPACT, 0},
    {70, 0, 6, 70, 0, CVT_FLOAT_F_FORM, 0},  // more blanks than one copy covers
};

void expect_same_fields(double v, bool single) {
    for (const float_field& shape : shapes) {
        for (int32_t mode : mode_flags) {
            float_field field = shape;
            field.flags |= mode;
            vornmd::binary_value value =
                single ? vornmd::decode_ieee_single(std::bit_cast<uint32_t>(static_cast<float>(v)))
                       : vornmd::decode_ieee_double(std::bit_cast<uint64_t>(v));
            char got[80], want[80];
            int32_t got_length = -1, want_length = -1;
            int32_t got_status = vornmd::format_float_field(value, field, got, &got_length);
            int32_t want_status =
                vornmd::format_float_field_exactly(value, field, want, &want_length);
            std::string where = std::to_string(v) + " width " + std::to_string(field.width) +
                                " d " + std::to_string(field.fraction_digits) + " flags " +
                                std::to_string(field.flags);
            ASSERT_EQ(want_status, got_status) << where;
            ASSERT_EQ(want_length, got_length) << where;
            ASSERT_EQ(std::string(want, static_cast<size_t>(field.width)),
                      std::string(got, static_cast<size_t>(field.width)))
                << where;
            // The exports, which try the fast E layout before the field layer.
            char exported[80];
            float s = static_cast<float>(v);
            int32_t exported_status =
                single ? cvt_ieee_s_to_text_ex(&s, field.width, field.scale, field.fraction_digits,
                                               field.integer_digit_limit, field.exponent_digits,
                                               field.flags, exported, CVT_FLOAT_RESERVED_DEFAULT,
                                               field.options)
                       : cvt_ieee_t_to_text_ex(&v, field.width, field.scale, field.fraction_digits,
                                               field.integer_digit_limit, field.exponent_digits,
                                               field.flags, exported, CVT_FLOAT_RESERVED_DEFAULT,
                                               field.options);
            ASSERT_EQ(want_status, exported_status) << where;
            ASSERT_EQ(std::string(want, static_cast<size_t>(field.width)),
                      std::string(exported, static_cast<size_t>(field.width)))
                << where;
        }
    }
}

TEST(CvtFloatOutFast, FieldsAgreeWithTheExactGenerator) {
    std::vector<double> values = {0.0, -0.0, 1.0, -1.0, 0.5, 2.5, -2.5, 0.125, 9.5, 99.5,
                                  9.999999999999999, 0.9999999999999999, 9.9999999999999999e99,
                                  9.99999e-100, 1e100, 1e-100, 1e22, 1e23, 1.5e22, 123456.0,
                                  std::numeric_limits<double>::max(),
                                  std::numeric_limits<double>::min(),
                                  std::numeric_limits<double>::denorm_min(),
                                  std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN()};
    for (int q = -320; q <= 308; q += 7) values.push_back(std::pow(10.0, q) * 0.9999999);
    std::mt19937_64 rng(37);
    for (int i = 0; i < 3000; ++i) {
        uint64_t bits = rng();
        if (i % 3 == 0) bits = (bits & ~(uint64_t(0x7FF) << 52)) | (uint64_t(rng() % 300 + 873) << 52);
        double v = std::bit_cast<double>(bits);
        if (std::isfinite(v)) values.push_back(v);
    }
    for (double v : values) {
        expect_same_fields(v, false);
        if (HasFatalFailure()) return;
        if (std::fabs(v) <= std::numeric_limits<float>::max() || !std::isfinite(v)) {
            expect_same_fields(v, true);
            if (HasFatalFailure()) return;
        }
    }
}

}  // namespace
