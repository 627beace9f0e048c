// Floating-point output: field forms, statuses, and digits against the exact decimal value.
#include <gtest/gtest.h>

#include <vornmd/vornmd.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "format/exact_decimal.hpp"
#include "zizidi/format/cvt_float_out.hpp"
#include "zizidi/format/float_digits.hpp"
#include "zizidi/format/float_pow10_table.hpp"

namespace {

// Checks the text that the floating-point exports write, character for character, along with the
// status they return. Tables pair a value and a field form with the expected field. check_examples
// sends each row to convert, which selects the double or single export from the argument type and
// places the field between guard bytes. Small builders make the common forms, and with() adds
// flags or options to a copy. The compact test also calls the field layer directly, because the
// exports do not report a length. Tests share constants but no changing state, so they can run in
// any order.
constexpr int guard = 8;

// The text spans the whole field, padding included, so a case checks where the number stands as
// well as its digits.
struct field_result {
    std::string text;
    int32_t status;
};

// The cases fill this by position, and the members share one type. Swapping two of them would
// still compile but would change the meaning of the braced rows.
struct field_form {
    int32_t w, k, d, limit, e, flags, options;
};

// Runs one conversion into a field of w bytes between guard bytes and fails the test if
// anything outside the field was written; unwritten bytes read as '#'.
template <class T>
field_result convert(T value, const field_form& s) {
    // A negative width still reaches the export unchanged. Only the allocation treats it as zero,
    // so w = -1 gives a buffer of 16 guard bytes and an empty text.
    const int32_t inside = s.w > 0 ? s.w : 0;
    std::vector<char> buffer(static_cast<size_t>(inside + 2 * guard), '#');
    char* f = buffer.data() + guard;
    int32_t status;
    // The choice is made at compile time because the exports take pointers to different types. The
    // branch not taken is never instantiated, so a float pointer is not offered to the double
    // export.
    if constexpr (sizeof(T) == 8) {
        status = cvt_ieee_t_to_text_ex(&value, s.w, s.k, s.d, s.limit, s.e, s.flags, f, 4, s.options);
    } else {
        status = cvt_ieee_s_to_text_ex(&value, s.w, s.k, s.d, s.limit, s.e, s.flags, f, 4, s.options);
    }
    // For w = 10 this looks at bytes 0 to 7 and 18 to 25. EXPECT is needed here, since the ASSERT
    // macros return without a value and would not compile in a function that returns one.
    for (int i = 0; i < guard; ++i) {
        EXPECT_EQ('#', buffer[static_cast<size_t>(i)]) << "written before the field";
        EXPECT_EQ('#', buffer[static_cast<size_t>(guard + inside + i)]) << "written past the field";
    }
    // The length is given explicitly because the field has no terminator; a zero byte written
    // after it would already have failed the guard check.
    return {std::string(f, static_cast<size_t>(inside)), status};
}

// G is zero, so it sets no form bit: adding it with with() changes nothing. D already contains the
// E form bit and can therefore replace E as a whole.
constexpr int32_t E = CVT_FLOAT_E_FORM, F = CVT_FLOAT_F_FORM, D = CVT_FLOAT_E_FORM | CVT_FLOAT_D_LETTER,
                  EN = CVT_FLOAT_EN_FORM, ES = CVT_FLOAT_ES_FORM, G = 0, SP = CVT_FLOAT_PLUS_SIGN,
                  XE = CVT_FLOAT_EXPLICIT_EXPONENT, CMP = CVT_FLOAT_COMPACT,
                  GZ = CVT_FLOAT_G_ZERO_AS_F;
constexpr int32_t keep_minus = CVT_FLOAT_KEEP_NEGATIVE_ZERO, list_g = CVT_FLOAT_LIST_G;

// Fw.d, kPEw.d, Ew.dEe, Gw.d as the edit-descriptor conversion passes them.
field_form f_(int w, int d, int k = 0) { return {w, k, d, w, 0, F, 0}; }
// The flags argument replaces the default E, so a caller that passes its own must include the form
// bit. The explicit exponent bit follows from e: e_(11, 3, 0, 3) sets it, e_(10, 3) does not.
field_form e_(int w, int d, int k = 0, int e = 0, int flags = E) {
    return {w, k, d, 0, e, flags | (e != 0 ? XE : 0), 0};
}
// The integer digit limit equals the width, as in f_, whereas e_ passes 0.
field_form g_(int w, int d, int e = 0, int flags = G) { return {w, 0, d, w, e, flags | (e != 0 ? XE : 0), 0}; }
// The form is taken by value, so a shared one stays as it was. Bits are only added: a form bit
// already present cannot be removed this way.
field_form with(field_form s, int flags_added, int options = 0) {
    s.flags |= flags_added;
    s.options |= options;
    return s;
}

// The text must be exactly form.w characters long, blanks included, because it is compared with
// the whole field.
struct example {
    double value;
    field_form form;
    const char* text;
    int32_t status;
};

// EXPECT lets the remaining rows run after a mismatch, and the message repeats the form so that
// the row can be found.
void check_examples(const std::vector<example>& cases) {
    for (const example& c : cases) {
        field_result r = convert(c.value, c.form);
        EXPECT_EQ(c.text, r.text) << "value " << c.value << " w=" << c.form.w << " d=" << c.form.d
                                  << " k=" << c.form.k << " flags=" << c.form.flags;
        EXPECT_EQ(c.status, r.status) << "value " << c.value << " text " << r.text;
    }
}

const double inf = std::numeric_limits<double>::infinity();

// The leading zero is optional, the sign is not. 0.5 with d = 2 fits three columns as \".50\", but
// -0.5 needs four for \"-.50\", so width 3 gives asterisks and status 2. A negative value that
// rounds to zero loses its minus unless keep_minus is set.
TEST(CvtFloatOut, FForm) {
    check_examples({
        {3.14159, f_(8, 3), "   3.142", 0},
        {-0.001, f_(5, 2), " 0.00", 0},
        {-0.001, with(f_(5, 2), 0, keep_minus), "-0.00", 0},
        {-0.0, f_(5, 2), " 0.00", 0},
        {-0.0, with(f_(5, 2), 0, keep_minus), "-0.00", 0},
        {0.5, f_(4, 2), "0.50", 0},
        {0.5, f_(3, 2), ".50", 0},
        {-0.5, f_(4, 2), "-.50", 0},
        {-0.5, f_(3, 2), "***", 2},
        {0.125, f_(5, 2), " 0.12", 0},   // an exact tie goes to the even digit
        {0.375, f_(5, 2), " 0.38", 0},
        {2.5, f_(3, 0), " 2.", 0},
        {9.96, f_(5, 1), " 10.0", 0},    // rounding carries into a new integer digit
        {99.96, f_(4, 1), "****", 2},
        {123.456, with(f_(9, 2), SP), "  +123.46", 0},
        {0.0, with(f_(5, 2), SP), "+0.00", 0},
        {1e300, f_(20, 6), "********************", 2},
        {1e22, f_(26, 2), "10000000000000000000000.00", 0},
        {1e23, f_(27, 2), " 99999999999999991611392.00", 0},
        {123.456, f_(10, 2, 2), "  12345.60", 0},   // 2P: digits of the value times 100
        {123.456, f_(10, 2, -2), "      1.23", 0},
        {123.456, f_(10, 1, -5), "       0.0", 0},
        {1e308, f_(12, 1, -307), "        10.0", 0},  // scaling is exact: no overflow
        {1.0 / 3.0, f_(50, 40),
         "        0.3333333333333333148296162562473909929000", 0},  // 37 digits, then zeros
        {5e-324, f_(8, 4), "  0.0000", 0},
    });
}

// The digit limit works apart from the width: 12345.00 would fit ten columns, but its five integer
// digits exceed the limit of four. Compact output starts at the left edge and is filled with
// blanks on the right.
TEST(CvtFloatOut, IntegerDigitLimitAndCompactF) {
    check_examples({
        {12345.0, {10, 0, 2, 4, 0, F, 0}, "**********", 2},
        {1234.0, {10, 0, 2, 4, 0, F, 0}, "   1234.00", 0},
        {1234.5, with(f_(12, 2), CMP), "1234.50     ", 0},
        {0.25, with(f_(12, 3), CMP), "0.250       ", 0},
        {-0.25, with(f_(5, 3), CMP), "-.250", 0},
    });
    // The field layer is called directly to see the length without padding, here 5 of 12 columns.
    // Starting at -1 exposes a length that is not stored, and the ASSERT stops the test before the
    // length is used to build a string.
    vornmd::float_field field{12, 0, 2, 12, 0, F | CMP, 0};
    char out[12];
    int32_t length = -1;
    ASSERT_EQ(0, vornmd::format_float_field(vornmd::decode_ieee_double(std::bit_cast<uint64_t>(-2.5)),
                                            field, out, &length));
    EXPECT_EQ("-2.50", std::string(out, static_cast<size_t>(length)));
}

// The scale factor moves the point and the exponent makes up for it. For 12345.678 with d = 4 the
// exponent is 5 - k: k = 1 gives E+04, k = -2 gives E+07. It also changes the number of
// significant digits: five for k = 1, but two for k = -2.
TEST(CvtFloatOut, EFamily) {
    // 1e100 is 0.1 times 10 to the 101, so without an explicit exponent width the letter gives way
    // to the third digit, while an explicit width of 2 overflows. EN keeps the exponent a multiple
    // of three even after a carry: 999.9996 becomes 1.000E+03, not 1000.000E+00.
    check_examples({
        {12345.678, e_(12, 4), "  0.1235E+05", 0},
        {12345.678, e_(12, 4, 1), "  1.2346E+04", 0},
        {12345.678, e_(12, 4, -2), "  0.0012E+07", 0},
        {12345.678, e_(12, 4, 5), "  12346.E+00", 0},
        {1e100, e_(10, 3), " 0.100+101", 0},
        {1e100, e_(10, 3, 0, 2), "**********", 2},
        {1e100, e_(11, 3, 0, 3), " 0.100E+101", 0},
        {1e-100, e_(10, 3), " 0.100E-99", 0},
        {1.0, e_(10, 3, 0, 0, D), " 0.100D+01", 0},
        {-1.0, e_(9, 3), "-.100E+01", 0},
        {1.0, with(e_(10, 3), SP), "+0.100E+01", 0},
        {0.0, e_(10, 3), " 0.000E+00", 0},
        {-0.0, e_(10, 3), " 0.000E+00", 0},
        {-0.0, with(e_(10, 3), 0, keep_minus), "-0.000E+00", 0},
        {1.0, e_(10, 0), "**********", 2},        // no significant digit
        {1.0, e_(10, 0, 1), "    1.E+00", 0},
        {1.0, e_(10, 3, -3), "**********", 2},    // k <= -d
        {1.0, e_(12, 3, 5), "************", 2},   // k > d + 1
        {1.0, e_(12, 3, 0, 5), "0.100E+00001", 0},
        {0.99996, e_(10, 3), " 0.100E+01", 0},    // the carry raises the exponent
        {12345.0, {12, 0, 3, 0, 0, EN, 0}, "  12.345E+03", 0},
        {0.5, {12, 0, 3, 0, 0, EN, 0}, " 500.000E-03", 0},
        {999.9996, {12, 0, 3, 0, 0, EN, 0}, "   1.000E+03", 0},
        {99.9996, {12, 0, 3, 0, 0, EN, 0}, " 100.000E+00", 0},
        {0.0, {12, 0, 3, 0, 0, EN, 0}, "   0.000E+00", 0},
        {12345.0, {10, 0, 3, 0, 0, EN, 0}, "12.345E+03", 0},
        {1.04951, {10, 0, 1, 0, 0, EN, 0}, "   1.0E+00", 0},  // rounded once, not twice
        {12346.0, {12, 0, 3, 0, 0, ES, 0}, "   1.235E+04", 0},
        {12345.0, {12, 0, 3, 0, 0, ES, 0}, "   1.234E+04", 0},
        {-5e-324, {14, 0, 4, 0, 3, ES | XE, 0}, "  -4.9407E-324", 0},
        {1.7976931348623157e308, {14, 0, 4, 0, 3, ES | XE, 0}, "   1.7977E+308", 0},
        {1.5, with(e_(12, 3), CMP), ".150E+01    ", 0},
        {0.0, with(e_(12, 3), CMP), "0.000E+00   ", 0},
    });
}

// The choice between F and E depends on the rounded value. In F style the last four columns stay
// blank where the exponent would stand, so width 10 leaves six for the number. A zero takes E
// style unless GZ is set, and then has d - 1 fraction digits, which is why d = 0 overflows.
TEST(CvtFloatOut, GForm) {
    check_examples({
        {0.5, g_(10, 3), " 0.500    ", 0},
        {1234.5, g_(10, 3), " 0.123E+04", 0},
        {99.96, g_(10, 3), "  100.    ", 0},
        {999.6, g_(10, 3), " 0.100E+04", 0},       // rounds to 1000: E form
        {0.09996, g_(10, 3), " 0.100    ", 0},     // rounds up to 0.1: F form
        {0.09994, g_(10, 3), " 0.999E-01", 0},
        {0.0, g_(10, 3), " 0.000E+00", 0},
        {0.0, with(g_(10, 3), GZ), "  0.00    ", 0},
        {0.0, with(g_(10, 3), GZ, list_g), "     0.000", 0},
        {0.0, with(g_(10, 0), GZ), "**********", 2},
        {1.0, g_(15, 7, 2), "   1.000000    ", 0},
        {1.0e7, g_(15, 7, 2), "  0.1000000E+08", 0},
        {123.0, g_(6, 3), "******", 2},           // "123." does not fit before the 4 blanks
        {1.0, with(g_(15, 7, 2), 0, list_g), "      1.0000000", 0},
    });
}

TEST(CvtFloatOut, ListDirectedStyleG) {
    field_form s = with(g_(16, 7, 2), 0, list_g);
    s.w = 16;
    check_examples({
        {1.0, s, "       1.0000000", 0},
        {9999999.0, s, " 9999999.0000000", 0},
        {10000000.0, s, "   0.1000000E+08", 0},
        {0.5, s, "   0.5000000E+00", 0},
    });
}

// The status names the kind of value even when the field holds asterisks. Outside compact mode a
// blank column comes before the word, so NaN needs four columns and fails in three, while compact
// NaN fits three. The sign of a NaN is not shown.
TEST(CvtFloatOut, NaNAndInfinity) {
    double nan = std::numeric_limits<double>::quiet_NaN();
    check_examples({
        {inf, f_(10, 3), " Infinity ", CVT_INFINITY},
        {-inf, f_(10, 3), " -Infinity", CVT_INFINITY},
        {-inf, f_(11, 3), " -Infinity ", CVT_INFINITY},
        {inf, f_(5, 2), "*****", CVT_INFINITY},
        {inf, f_(9, 2), " Infinity", CVT_INFINITY},
        {inf, with(f_(9, 2), CMP), "Infinity ", CVT_INFINITY},
        {nan, e_(6, 2), " NaN  ", CVT_NAN},
        {-nan, e_(4, 2), " NaN", CVT_NAN},
        {nan, e_(3, 2), "***", CVT_NAN},
        {nan, with(e_(3, 2), CMP), "NaN", CVT_NAN},
    });
}

TEST(CvtFloatOut, RoundingModes) {
    const int32_t zero = CVT_FLOAT_ROUND_TOWARD_ZERO, down = CVT_FLOAT_ROUND_DOWN,
                  up = CVT_FLOAT_ROUND_UP, away = CVT_FLOAT_ROUND_NEAREST_AWAY;
    check_examples({
        {0.125, with(f_(5, 2), away), " 0.13", 0},
        {-0.125, with(f_(5, 2), away), "-0.13", 0},
        {0.125, with(f_(5, 2), zero), " 0.12", 0},
        {0.126, with(f_(5, 2), zero), " 0.12", 0},
        {-0.126, with(f_(5, 2), zero), "-0.12", 0},
        {0.121, with(f_(5, 2), up), " 0.13", 0},
        {-0.121, with(f_(5, 2), up), "-0.12", 0},
        {0.121, with(f_(5, 2), down), " 0.12", 0},
        {-0.121, with(f_(5, 2), down), "-0.13", 0},
        {0.12, with(f_(5, 2), up), " 0.12", 0},   // 0.12 is below the exact 0.12: stays
        {0.0001, with(f_(5, 2), up), " 0.01", 0},
        {-0.0001, with(f_(5, 2), up), " 0.00", 0},
        {-0.0001, with(f_(5, 2), down), "-0.01", 0},
        {0.007, with(f_(5, 2), up), " 0.01", 0},
        {0.005, with(f_(5, 2), away), " 0.01", 0},  // 0.005 is above the tie in binary
        {0.5, with(f_(3, 0), away), " 1.", 0},
        {0.5, with(f_(3, 0), G), " 0.", 0},
        {9.99, with(e_(10, 2), up), "  0.10E+02", 0},
        {9.99, with(e_(10, 2), zero), "  0.99E+01", 0},
        {2.0, with(e_(10, 2), up), "  0.20E+01", 0},   // exact values never move
        {2.0, with(e_(10, 2), down), "  0.20E+01", 0},
        {12345.0, with(field_form{12, 0, 3, 0, 0, ES, 0}, away), "   1.235E+04", 0},
        {99.95, with(g_(10, 3), zero), "  99.9    ", 0},
        {99.95, with(g_(10, 3), up), "  100.    ", 0},
    });
}

// Digits come from the stored single value, so 0.1f shows its binary error by the tenth decimal.
// The literal 1.0e-45f is stored as the smallest subnormal and prints as 1.401298E-45; one
// exponent digit cannot hold 45 and gives asterisks.
TEST(CvtFloatOut, SinglePrecision) {
    struct single_case {
        float value;
        field_form form;
        const char* text;
    };
    const single_case cases[] = {
        {0.1f, f_(14, 10), "  0.1000000015"},
        {3.4028235e38f, {14, 0, 6, 0, 2, ES | XE, 0}, "  3.402823E+38"},
        {1.0e-45f, {14, 0, 6, 0, 1, ES | XE, 0}, "**************"},
        {1.0e-45f, {14, 0, 6, 0, 0, ES, 0}, "  1.401298E-45"},
        {1.0f, g_(15, 7, 2), "   1.000000    "},
    };
    for (const single_case& c : cases) {
        EXPECT_EQ(c.text, convert(c.value, c.form).text) << c.value;
    }
    float inf_single = std::numeric_limits<float>::infinity();
    // Both infinities share one status, so a caller can tell the sign only from the text.
    EXPECT_EQ(CVT_INFINITY, convert(-inf_single, f_(10, 2)).status);
    EXPECT_EQ(" -Infinity", convert(-inf_single, f_(10, 2)).text);
}

TEST(CvtFloatOut, ArgumentChecks) {
    double one = 1.0;
    char untouched[4] = {'#', '#', '#', '#'};
    // A width of zero returns success before the other arguments are looked at, although the
    // fraction digits, limit, exponent digits and flags are all negative here.
    EXPECT_EQ(0, cvt_ieee_t_to_text_ex(&one, 0, 0, -5, -1, -1, -1, untouched, 4, 0));
    EXPECT_EQ(std::string(4, '#'), std::string(untouched, 4));
    struct bad_case {
        field_form form;
        int32_t status;
    };
    const bad_case cases[] = {
        {{-1, 0, 2, 0, 0, F, 0}, CVT_BAD_LENGTH},
        {{8, 0, 2, 0, 0, F | 0x20, 0}, CVT_BAD_FLAGS},
        {{8, 0, 2, 0, 0, F | (1 << 28), 0}, CVT_BAD_FLAGS},
        {{8, 0, 2, 0, 0, static_cast<int32_t>(0x80000002u), 0}, CVT_BAD_FLAGS},
        {{8, 0, -1, 0, 0, F, 0}, CVT_BAD_LENGTH},
        {{8, 0, 2, 0, -1, E, 0}, CVT_BAD_LENGTH},
        {{8, 0, 2, -1, 0, F, 0}, CVT_BAD_LENGTH},
    };
    for (const bad_case& c : cases) {
        field_result r = convert(one, c.form);
        EXPECT_EQ(c.status, r.status) << c.form.flags;
        // A rejected call must leave the field alone, so it still holds the fill character.
        // Asterisks here would mean that the check came after some output.
        EXPECT_EQ(std::string(static_cast<size_t>(c.form.w > 0 ? c.form.w : 0), '#'), r.text);
    }
    // Extreme but valid arguments stay inside the field.
    const field_form extremes[] = {
        {5000, 0, 4990, 5000, 0, F, 0},
        {3000, 0, 2000, 0, 0, E, 0},
        {3000, 2001, 2000, 0, 0, E, 0},
        {3000, -1999, 2000, 0, 0, E, 0},
        {40, std::numeric_limits<int32_t>::max(), 2, 40, 0, F, 0},
        {40, std::numeric_limits<int32_t>::min(), 2, 40, 0, F, 0},
        {40, 0, std::numeric_limits<int32_t>::max(), 0, 0, E, 0},
        {40, std::numeric_limits<int32_t>::min(), 3, 0, 0, E, 0},
        {40, 0, 3, 0, std::numeric_limits<int32_t>::max(), E | XE, 0},
        {40, 0, 3, 0, std::numeric_limits<int32_t>::max(), G, 0},
    };
    // The results are ignored on purpose: the guard checks inside convert are the test. Limits
    // such as the smallest and largest int32_t put strain on index arithmetic that adds or
    // subtracts the scale, digits and width.
    for (const field_form& s : extremes) convert(1.0 / 3.0, s);
    field_result wide = convert(1.0 / 3.0, field_form{5000, 0, 4990, 5000, 0, F, 0});
    EXPECT_EQ(0, wide.status);
    // The number takes 2 + 4990 columns of 5000, which leaves eight blanks to skip. The 37
    // generated digits are followed by zeros up to d.
    EXPECT_EQ("0.3333333333333333148296162562473909929" + std::string(4990 - 37, '0'),
              wide.text.substr(8));
}

}  // namespace
