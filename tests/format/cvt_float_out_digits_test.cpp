// Floating-point output digits against the exact decimal expansion, over random bit patterns.
#include <gtest/gtest.h>

#include <vornmd/vornmd.h>

#include <bit>
#include <cmath>
#include <limits>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "format/exact_decimal.hpp"
#include "zizidi/format/float_digits.hpp"
#include "zizidi/format/float_pow10_table.hpp"

namespace {

using exact_decimal::rounding;
using vornmd::digit_rounding;

// One rounding mode under its three names, so that a test can ask the digit generator, the exact
// reference and the text entries for the same rounding. A row whose members disagree would make
// the tests compare two different roundings.
struct mode_pair {
    digit_rounding generator;
    rounding reference;
    int32_t flag;  // the form-flag bits that select it
};
// The row with flag 0 is ties-to-even: that is the rounding the output entries are expected to use
// when no rounding bit is set.
constexpr mode_pair modes[] = {
    {digit_rounding::nearest_even, rounding::nearest_even, 0},
    {digit_rounding::toward_zero, rounding::toward_zero, CVT_FLOAT_ROUND_TOWARD_ZERO},
    {digit_rounding::down, rounding::down, CVT_FLOAT_ROUND_DOWN},
    {digit_rounding::up, rounding::up, CVT_FLOAT_ROUND_UP},
    {digit_rounding::nearest_away, rounding::nearest_away, CVT_FLOAT_ROUND_NEAREST_AWAY},
};

// Random doubles: uniform bit patterns (every binade equally), subnormals, values near the
// ends of the range, and exact ties a / 2^s whose expansion ends in a 5.
double random_double(std::mt19937_64& rng) {
    // The result is positive, finite and nonzero; callers carry the sign separately. The default
    // case takes two of the six draws. The exponent field is set to 1..40 in case 1 and to
    // 0x7D7..0x7FE in case 2, which stays below the 0x7FF of infinities and NaNs.
    uint64_t bits = rng();
    switch (rng() % 6) {
        case 0: bits &= (uint64_t(1) << 52) - 1; break;                       // subnormal
        case 1: bits = (bits & ~(uint64_t(0x7FF) << 52)) | (uint64_t(rng() % 40 + 1) << 52); break;
        case 2: bits = (bits & ~(uint64_t(0x7FF) << 52)) | (uint64_t(0x7FE - rng() % 40) << 52); break;
        case 3: {
            // An odd integer of at most 30 bits converts to double exactly, and dividing by
            // 2^1..2^40 only changes the exponent, so nothing is rounded: 3 / 2^2 is exactly 0.75.
            double a = static_cast<double>((rng() >> 34) | 1);  // odd, below 2^30
            return std::ldexp(a, -static_cast<int>(rng() % 40 + 1));
        }
        default: break;
    }
    // Clears the sign bit. Uniform patterns can still be an infinity or a NaN, and a cleared
    // fraction can give zero; these become 1.0, because the tests need a value with a leading
    // digit.
    double v = std::bit_cast<double>(bits & ~(uint64_t(1) << 63));
    if (!std::isfinite(v) || v == 0.0) return 1.0;
    return v;
}

// Digits with trailing zeros removed, for comparing results that differ only in how many
// zeros follow the significant digits.
std::string trimmed(std::string s) {
    // "1200" becomes "12" and "1002" stays as it is; a string of zeros becomes empty.
    size_t last = s.find_last_not_of('0');
    return last == std::string::npos ? std::string() : s.substr(0, last + 1);
}

// Builds the string from the count, so the digits need no terminator, and trims it the way the
// reference digits are trimmed.
std::string generated(const vornmd::decimal_digits& dg) {
    return trimmed(std::string(dg.digits(), static_cast<size_t>(dg.count)));
}

// Each entry is checked from both sides: the entry itself is not below 10^q, and its predecessor
// is. For positive doubles the predecessor is the bit pattern minus one. An entry rounded to
// nearest would fail for 10^23, whose nearest double lies just below it.
TEST(FloatDigits, PowerOfTenTableHoldsTheSmallestDoubleNotBelow) {
    using namespace vornmd::float_digits_detail;
    for (int q = pow10_ceiling_min_exponent; q <= pow10_ceiling_max_exponent; ++q) {
        uint64_t bits = pow10_ceiling_bits[q - pow10_ceiling_min_exponent];
        exact_decimal::decimal ten = exact_decimal::power_of_ten(q);
        if (bits == 0x7FF0000000000000u) {  // no finite double reaches 10^q
            EXPECT_LT(exact_decimal::compare_magnitude(
                          exact_decimal::of_double(std::numeric_limits<double>::max()), ten), 0);
            continue;
        }
        EXPECT_GE(exact_decimal::compare_magnitude(exact_decimal::of_double(std::bit_cast<double>(bits)), ten), 0) << q;
        EXPECT_LT(exact_decimal::compare_magnitude(exact_decimal::of_double(std::bit_cast<double>(bits - 1)), ten), 0) << q;
    }
}

// The exponent p is the one that puts the value in the form 0.ddd x 10^p with a nonzero first
// digit, so 1.0 has p = 1. The double 1e22 is exact and has p = 23; the double 1e23 lies slightly
// below 10^23 and has p = 23 as well, where an estimate from a rounded logarithm could say 24.
TEST(FloatDigits, DecimalExponentIsExact) {
    using namespace vornmd::float_digits_detail;
    std::mt19937_64 rng(7);
    std::vector<double> values = {5e-324, 1.0, 0.1, 1e22, 1e23, 9.999999999999999e22,
                                  std::numeric_limits<double>::max(), 2.2250738585072014e-308};
    for (uint64_t bits : pow10_ceiling_bits) {  // both sides of every power of ten
        if (bits == 0x7FF0000000000000u) continue;
        values.push_back(std::bit_cast<double>(bits));
        // The entry with bit pattern 1 is skipped here because its predecessor is zero, which has
        // no leading digit.
        if (bits > 1) values.push_back(std::bit_cast<double>(bits - 1));
    }
    for (int i = 0; i < 4000; ++i) values.push_back(random_double(rng));
    for (double v : values) {
        EXPECT_EQ(exact_decimal::of_double(v).exponent, vornmd::decimal_exponent(v)) << v;
    }
}

// Compares digits, exponent and exactness with the reference in all five modes. The magnitude and
// the sign go in separately, since down and up swap their effect on the magnitude when the value
// is negative.
TEST(FloatDigits, SignificantDigitsInEveryMode) {
    std::mt19937_64 rng(11);
    for (int i = 0; i < 10000; ++i) {
        double v = random_double(rng);
        bool negative = (rng() & 1) != 0;
        exact_decimal::decimal exact = exact_decimal::of_double(v);
        exact.negative = negative;
        // Exact ties (case 3 of random_double) are rounded at their last digit but one.
        int count = static_cast<int>(rng() % 40) + 1;
        // Dropping just the last digit of a value with a fractional part drops a 5, which is a
        // tie: 0.25 at one digit is 2 under nearest_even and 3 under nearest_away. The count can
        // run to hundreds here, so the reference below is capped at max_generated_digits as the
        // generator is.
        if (rng() % 3 == 0 && exact.digits.size() > 1) count = static_cast<int>(exact.digits.size()) - 1;
        for (const mode_pair& m : modes) {
            vornmd::decimal_digits dg;
            ASSERT_EQ(0, vornmd::generate_significant_digits(v, negative, count, m.generator, dg));
            exact_decimal::rounded want = exact_decimal::round_significant(
                exact, count > vornmd::max_generated_digits ? vornmd::max_generated_digits : count,
                m.reference);
            ASSERT_EQ(trimmed(want.digits), generated(dg))
                << v << " count " << count << " mode " << static_cast<int>(m.generator);
            // Trimmed digits alone can't show a misplaced carry: 0.99 at one digit gives "1", the
            // same digits as 0.1, but with exponent 1 instead of 0.
            ASSERT_EQ(want.exponent, dg.exponent) << v << " count " << count;
            ASSERT_EQ(want.exact, dg.exact) << v << " count " << count;
        }
    }
}

// Rounds at a fixed decimal place instead of after a fixed number of digits. Half the values are
// drawn between 2^-140 and 2^60, because uniform bit patterns are mostly so large or so small that
// the place falls far from their digits.
TEST(FloatDigits, FractionDigitsInEveryMode) {
    std::mt19937_64 rng(13);
    for (int i = 0; i < 10000; ++i) {
        double v = random_double(rng);
        if (i % 2 == 0) v = std::ldexp(1.0 + static_cast<double>(rng() >> 12) * 0x1p-52,
                                       static_cast<int>(rng() % 200) - 140);
        bool negative = (rng() & 1) != 0;
        exact_decimal::decimal exact = exact_decimal::of_double(v);
        exact.negative = negative;
        // Runs from -10 to 49; a negative number rounds left of the decimal point, so -2 rounds to
        // hundreds.
        int fraction = static_cast<int>(rng() % 60) - 10;
        // Aim at the rounding places that matter: the last digit, one before, and beyond.
        if (rng() % 3 == 0) fraction = static_cast<int>(exact.digits.size()) - exact.exponent - 1;
        // The number of digits kept, which may be zero or negative when the value lies below the
        // rounding place. 0.004 with two fraction digits has exponent -2 and count 0: it becomes
        // zero under toward_zero but 0.01 under up. Above max_generated_digits the generator stops
        // at that many significant digits, so the reference changes to the same limit.
        int count = exact.exponent + fraction;
        for (const mode_pair& m : modes) {
            vornmd::decimal_digits dg;
            int32_t status = vornmd::generate_fraction_digits(v, negative, fraction, m.generator, dg);
            exact_decimal::rounded want =
                count > vornmd::max_generated_digits
                    ? exact_decimal::round_significant(exact, vornmd::max_generated_digits, m.reference)
                    : exact_decimal::round_at_place(exact, -fraction, m.reference);
            // Whether the result is zero depends on the mode, so the status is compared for each
            // one. After a zero the digits and exponent are not examined.
            ASSERT_EQ(want.zero ? CVT_ZERO : 0, status) << v << " fraction " << fraction;
            if (want.zero) continue;
            ASSERT_EQ(trimmed(want.digits), generated(dg))
                << v << " fraction " << fraction << " mode " << static_cast<int>(m.generator);
            ASSERT_EQ(want.exponent, dg.exponent) << v << " fraction " << fraction;
        }
    }
}

// The reference text of ESw.dE3 and Fw.d from the exact digits.
std::string reference_es(const exact_decimal::decimal& x, int d, rounding mode) {
    std::string text = x.negative ? "-" : "";
    // One digit stands before the point, hence d + 1 significant digits, and for the same reason
    // the printed exponent is one less than that of the 0.ddd form.
    exact_decimal::rounded r = exact_decimal::round_significant(x, d + 1, mode);
    std::string digits = r.digits.substr(0, static_cast<size_t>(d + 1));
    digits.resize(static_cast<size_t>(d + 1), '0');
    text += digits.substr(0, 1) + "." + digits.substr(1) + "E";
    int exponent = r.exponent - 1;
    text += exponent < 0 ? "-" : "+";
    std::string e = std::to_string(exponent < 0 ? -exponent : exponent);
    // Exponents of doubles have at most three digits here, so the padding length can't go below
    // zero.
    return text + std::string(3 - e.size(), '0') + e;
}

// Keeps at most 37 significant digits; places beyond them print as zeros. The sign is dropped when
// rounding leaves zero: -0.001 with d = 2 is "0.00" under toward_zero and "-0.01" under down.
std::string reference_f(const exact_decimal::decimal& x, int d, rounding mode) {
    int count = x.exponent + d;
    exact_decimal::rounded r = count > 37 ? exact_decimal::round_significant(x, 37, mode)
                                          : exact_decimal::round_at_place(x, -d, mode);
    std::string text = x.negative && !r.zero ? "-" : "";
    if (r.zero) return text + "0." + std::string(static_cast<size_t>(d), '0');
    // Indexes outside the digits give '0', which supplies both the zeros after the point and the
    // padding at the end. For 0.01 the exponent is -1, so with d = 2 the fraction reads index 0,
    // then index 1: "01".
    auto digit = [&](int index) {  // 1-based index into the rounded digits
        return index >= 1 && index <= static_cast<int>(r.digits.size()) ? r.digits[index - 1] : '0';
    };
    if (r.exponent <= 0) text += "0";
    for (int i = 1; i <= r.exponent; ++i) text += digit(i);
    text += ".";
    for (int j = 1; j <= d; ++j) text += digit(r.exponent + j);
    return text;
}

// The text must not be longer than w, or the unsigned difference wraps around.
std::string right_justified(const std::string& s, size_t w) { return std::string(w - s.size(), ' ') + s; }

TEST(CvtFloatOutFields, EsAndFTextOfDoublesAndSingles) {
    std::mt19937_64 rng(17);
    for (int i = 0; i < 6000; ++i) {
        bool single = i % 3 == 0;
        double v = random_double(rng);
        float s = 0;
        if (single) {
            // The mask clears the sign and the lowest exponent bit, so the exponent field can't be
            // all ones and the single is finite. Widening it to double is exact, which lets both
            // widths share one reference.
            s = std::bit_cast<float>(static_cast<uint32_t>(rng()) & 0x7F7FFFFFu);
            if (s == 0) s = 1.0f;
            v = s;
        }
        bool negative = (rng() & 1) != 0;
        exact_decimal::decimal x = exact_decimal::of_double(v);
        x.negative = negative;
        double sv = negative ? -v : v;
        float ss = negative ? -s : s;
        int d = static_cast<int>(rng() % 30);
        for (const mode_pair& m : modes) {
            char out[80];
            std::string want = right_justified(reference_es(x, d, m.reference), 45);
            // Width 45 holds the longest text, 37 characters with d = 29. The whole field is
            // compared, so the leading blanks are checked too.
            int32_t status = single ? cvt_ieee_s_to_text_ex(&ss, 45, 0, d, 0, 3,
                                                            CVT_FLOAT_ES_FORM | CVT_FLOAT_EXPLICIT_EXPONENT | m.flag,
                                                            out, 4, 0)
                                    : cvt_ieee_t_to_text_ex(&sv, 45, 0, d, 0, 3,
                                                            CVT_FLOAT_ES_FORM | CVT_FLOAT_EXPLICIT_EXPONENT | m.flag,
                                                            out, 4, 0);
            ASSERT_EQ(0, status);
            ASSERT_EQ(want, std::string(out, 45)) << v;
            if (x.exponent > 30) continue;  // F70.d would overflow
            want = right_justified(reference_f(x, d, m.reference), 70);
            char fout[70];
            status = single ? cvt_ieee_s_to_text_ex(&ss, 70, 0, d, 70, 0, CVT_FLOAT_F_FORM | m.flag, fout, 4, 0)
                            : cvt_ieee_t_to_text_ex(&sv, 70, 0, d, 70, 0, CVT_FLOAT_F_FORM | m.flag, fout, 4, 0);
            ASSERT_EQ(0, status);
            ASSERT_EQ(want, std::string(fout, 70)) << v << " d " << d;
        }
    }
}

// The reference text of kPEw.dE3 (with its optional leading zero), ENw.dE3 and Gw.dE3.
std::string reference_e(const exact_decimal::decimal& x, int d, int k, rounding mode) {
    // A scale factor k <= 0 puts -k zeros after the point and leaves d + k digits, so k must
    // exceed -d; a positive k puts k of the d + 1 digits before the point. With d = 3, 1.5 is
    // 0.150E+001 for k = 0, 0.015E+002 for k = -1 and 15.00E-001 for k = 2.
    int significant = k <= 0 ? d + k : d + 1;
    exact_decimal::rounded r = exact_decimal::round_significant(x, significant, mode);
    std::string digits = r.digits.substr(0, static_cast<size_t>(significant));
    std::string text = x.negative ? "-" : "";
    if (k <= 0) {
        text += "0." + std::string(static_cast<size_t>(-k), '0') + digits;
    } else {
        text += digits.substr(0, static_cast<size_t>(k)) + "." + digits.substr(static_cast<size_t>(k));
    }
    int exponent = r.exponent - k;
    std::string e = std::to_string(exponent < 0 ? -exponent : exponent);
    return text + "E" + (exponent < 0 ? "-" : "+") + std::string(3 - e.size(), '0') + e;
}

std::string reference_en(const exact_decimal::decimal& x, int d, rounding mode) {
    // Gives 1 to 3 digits before the point so that the exponent is a multiple of three. Adding 3
    // corrects the negative remainder of C++: p = 0 gives 3, and 0.5 prints as 500 with exponent
    // -3.
    auto integer_digits = [](int p) { return ((p - 1) % 3 + 3) % 3 + 1; };
    int k = integer_digits(x.exponent);
    exact_decimal::rounded r = exact_decimal::round_significant(x, d + k, mode);
    // 999.96 with d = 1 rounds to 1000, so three digits before the point become one: 1.0E+003.
    // When 9.96 becomes 10.0 one more digit is needed than was rounded, which the added zeros
    // provide.
    if (r.exponent != x.exponent) k = integer_digits(r.exponent);  // carried to 10^p
    std::string digits = r.digits + std::string(static_cast<size_t>(d + k), '0');
    std::string text = (x.negative ? "-" : "") + digits.substr(0, static_cast<size_t>(k)) + "." +
                       digits.substr(static_cast<size_t>(k), static_cast<size_t>(d));
    int exponent = r.exponent - k;
    std::string e = std::to_string(exponent < 0 ? -exponent : exponent);
    return text + "E" + (exponent < 0 ? "-" : "+") + std::string(3 - e.size(), '0') + e;
}

std::string reference_g(const exact_decimal::decimal& x, int w, int d, rounding mode) {
    exact_decimal::rounded r = exact_decimal::round_significant(x, d, mode);
    // The choice between the forms uses the exponent after rounding. With d = 2, 0.0999 rounds to
    // 0.10 and takes the F form, while 99.9 rounds to 100 and takes the E form.
    if (r.exponent < 0 || r.exponent > d) return right_justified(reference_e(x, d, 0, mode), static_cast<size_t>(w));
    std::string text = x.negative ? "-" : "";
    if (r.exponent == 0) text += "0";
    text += r.digits.substr(0, static_cast<size_t>(r.exponent)) + "." +
            r.digits.substr(static_cast<size_t>(r.exponent), static_cast<size_t>(d - r.exponent));
    // The five blanks take the place of the exponent part: the letter, its sign and three digits.
    return right_justified(text, static_cast<size_t>(w - 5)) + "     ";
}

TEST(CvtFloatOutFields, ScaledEAndGAndEnTextInEveryMode) {
    std::mt19937_64 rng(19);
    for (int i = 0; i < 6000; ++i) {
        // Every other value lies between 2^-60 and 2^60, so that the F form of G editing is
        // reached often enough.
        double v = i % 2 == 0 ? random_double(rng)
                              : std::ldexp(1.0 + static_cast<double>(rng() >> 12) * 0x1p-52,
                                           static_cast<int>(rng() % 120) - 60);
        bool negative = (rng() & 1) != 0;
        exact_decimal::decimal x = exact_decimal::of_double(v);
        x.negative = negative;
        double sv = negative ? -v : v;
        int d = static_cast<int>(rng() % 20) + 1;
        // The first draw covers -d + 1 to 1 and the second term moves it to 1 to d + 1; for d = 3
        // these are -2..1 and 1..4. The lower end leaves a single significant digit, the upper end
        // none after the point.
        int k = static_cast<int>(rng() % static_cast<uint64_t>(d + 1)) - d + 1 +
                static_cast<int>(rng() % 2) * d;  // from -d + 1 to d + 1
        if (k > d + 1) k = d + 1;
        const int w = 50;
        for (const mode_pair& m : modes) {
            char out[w];
            ASSERT_EQ(0, cvt_ieee_t_to_text_ex(&sv, w, k, d, 0, 3,
                                               CVT_FLOAT_E_FORM | CVT_FLOAT_EXPLICIT_EXPONENT | m.flag,
                                               out, 4, 0));
            ASSERT_EQ(right_justified(reference_e(x, d, k, m.reference), w), std::string(out, w))
                << v << " d " << d << " k " << k;
            // Without a form flag the entry uses G editing.
            ASSERT_EQ(0, cvt_ieee_t_to_text_ex(&sv, w, 0, d, w, 3, CVT_FLOAT_EXPLICIT_EXPONENT | m.flag,
                                               out, 4, 0));
            ASSERT_EQ(reference_g(x, w, d, m.reference), std::string(out, w)) << v << " d " << d;
            ASSERT_EQ(0, cvt_ieee_t_to_text_ex(&sv, w, 0, d, 0, 3,
                                               CVT_FLOAT_EN_FORM | CVT_FLOAT_EXPLICIT_EXPONENT | m.flag,
                                               out, 4, 0));
            ASSERT_EQ(right_justified(reference_en(x, d, m.reference), w), std::string(out, w))
                << v << " d " << d;
        }
    }
}

}  // namespace
