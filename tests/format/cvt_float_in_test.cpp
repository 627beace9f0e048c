// Tests of floating-point input conversion: field forms, flags, names, range, rounding modes.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include <vornmd/vornmd.h>

#include "format/exact_binary.hpp"
#include "format/rounding_cases.hpp"
#include "zizidi/format/cvt_float_in.hpp"

namespace {

struct read_result {
    uint64_t bits;
    int status;
};

read_result read_t(const std::string& text, int k = 0, int d = 0, int flags = 0) {
    double v = -1.0;
    int status = cvt_text_to_ieee_t(text.data(), static_cast<int32_t>(text.size()), k, d, flags, &v);
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return {bits, status};
}

read_result read_s(const std::string& text, int k = 0, int d = 0, int flags = 0) {
    float v = -1.0f;
    int status = cvt_text_to_ieee_s(text.data(), static_cast<int32_t>(text.size()), k, d, flags, &v);
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return {bits, status};
}

uint64_t bits_of(double v) {
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}
uint64_t bits_of(float v) {
    uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

constexpr int BN = CVT_FIN_BLANKS_IGNORED;
using rounding_cases::RD;
using rounding_cases::RU;
using rounding_cases::RZ;
constexpr uint64_t inf_t = 0x7FF0000000000000;
constexpr uint64_t sign_t = 0x8000000000000000;

struct field_case {
    const char* text;
    int k, d, flags;
    double expected;
    int status;
};

// Fields of the Fortran input forms as D, E, EN, ES, F and G editing deliver them.
TEST(FloatInput, FieldFormsAndFlags) {
    const field_case cases[] = {
        // implied decimal point from d; a written point overrides it
        {"12345", 0, 2, 0, 123.45, 0},
        {"1.5", 0, 2, 0, 1.5, 0},
        {"-12345", 0, -2, 0, -1234500.0, 0},
        // scale factor: applies without exponent, cancelled by one unless 0x400
        {"1.5", 2, 2, 0, 0.015, 0},
        {"1.5E1", 2, 2, 0, 15.0, 0},
        {"1.5E1", 2, 2, CVT_FIN_SCALE_WITH_EXPONENT, 0.15, 0},
        {"15", -1, 0, 0, 150.0, 0},
        // exponent letters and sign-started exponents
        {"1.0D3", 0, 0, 0, 1000.0, 0},
        {"1.0Q3", 0, 0, 0, 1000.0, 0},
        {"1.0+3", 0, 0, 0, 1000.0, 0},
        {"1.0e3", 0, 0, 0, 1000.0, 0},
        {"1.0d-3", 0, 0, 0, 0.001, 0},
        {"1.0q+03", 0, 0, 0, 1000.0, 0},
        {"25-2", 0, 0, 0, 0.25, 0},
        {"1.0E0000003", 0, 0, 0, 1000.0, 0},  // leading zeros of the exponent do not count
        {"1.0D3", 0, 0, CVT_FIN_NO_D_Q_EXPONENT, 0.0, 1},
        {"1.0+3", 0, 0, CVT_FIN_NO_SIGN_EXPONENT, 0.0, 1},
        {"1.0E+-3", 0, 0, 0, 0.0, 1},
        {"1.0E -3", 0, 0, BN, 0.001, 0},  // blanks ignored between letter and sign
        {"1.0E -3", 0, 0, 0, 0.0, 1},     // under BZ the blank is an exponent digit
        {"1.0E 3", 0, 0, 0, 1000.0, 0},
        // a letter last in the field, or an exponent without digits, is no exponent
        {"1.5E", 2, 0, 0, 0.015, 0},
        {"1.5E ", 2, 0, BN, 0.015, 0},
        {"1.5E+", 0, 0, 0, 1.5, 0},
        // blanks: the digit 0 by default (BZ), ignored under BN; leading blanks skipped
        {" 1 2", 0, 0, 0, 102.0, 0},
        {" 1 2", 0, 0, BN, 12.0, 0},
        {"1.5  ", 0, 0, 0, 1.5, 0},
        {"1E1  ", 0, 0, 0, 1e100, 0},
        {"1E1  ", 0, 0, BN, 10.0, 0},
        {"- 1.5", 0, 0, BN, -1.5, 0},
        {" \t\r\n\v\f7", 0, 0, 0, 7.0, 0},
        // tabs, commas, periods, underscores
        {"1\t5", 0, 0, CVT_FIN_IGNORE_TABS, 15.0, 0},
        {"1\t5", 0, 0, 0, 0.0, 1},
        {"1,000.5", 0, 0, CVT_FIN_IGNORE_COMMAS, 1000.5, 0},
        {"1,000.5", 0, 0, 0, 0.0, 1},
        {"1_000_000", 0, 0, CVT_FIN_IGNORE_UNDERSCORES, 1e6, 0},
        {"1_000", 0, 0, 0, 0.0, 1},
        {"1E1_0", 0, 0, CVT_FIN_IGNORE_UNDERSCORES, 1e10, 0},
        // the decimal comma
        {"1,5", 0, 0, CVT_FIN_DECIMAL_COMMA, 1.5, 0},
        {"1.234,5", 0, 0, CVT_FIN_DECIMAL_COMMA | CVT_FIN_IGNORE_PERIODS, 1234.5, 0},
        {"1.5", 0, 0, CVT_FIN_DECIMAL_COMMA, 0.0, 1},
        {"1,5E1,0", 0, 0, CVT_FIN_DECIMAL_COMMA, 0.0, 1},
        // a second decimal character, or any other character, is left over
        {"1.2.3", 0, 0, 0, 0.0, 1},
        {"1.5x", 0, 0, 0, 0.0, 1},
        {"1.5E2.", 0, 0, 0, 0.0, 1},
        {"++1", 0, 0, 0, 0.0, 1},  // an exponent needs digits before it
        {"E5", 0, 0, 0, 0.0, 1},
        {"-.E5", 0, 0, 0, 0.0, 1},
        // zeros and fields without digits
        {"-0.000", 0, 0, 0, -0.0, 0},
        {"-", 0, 0, 0, 0.0, 0},
        {".", 0, 0, 0, 0.0, 0},
        {"    ", 0, 0, BN, 0.0, 0},
        {"0E9999999", 0, 0, 0, 0.0, 0},
        // ties go away from zero by default
        {"9007199254740993", 0, 0, 0, 9007199254740994.0, 0},
        {"-9007199254740993", 0, 0, 0, -9007199254740994.0, 0},
        {"9007199254740993", 0, 0, RZ, 9007199254740992.0, 0},
        {"0.1", 0, 0, 0, 0.1, 0},
        // range: infinity reported, tiny values silently zero unless 0x4000
        {"1E400", 0, 0, 0, HUGE_VAL, 1},
        {"-1E400", 0, 0, 0, -HUGE_VAL, 1},
        {"1E1000000", 0, 0, 0, HUGE_VAL, 1},
        {"1.8E308", 0, 0, 0, HUGE_VAL, 1},
        {"1.7976931348623157E308", 0, 0, 0, 1.7976931348623157E308, 0},
        {"1E-400", 0, 0, 0, 0.0, 0},
        {"-1E-400", 0, 0, 0, -0.0, 0},
        {"1E-400", 0, 0, CVT_FIN_REPORT_UNDERFLOW, 0.0, 1},
        {"1E-1000000", 0, 0, CVT_FIN_REPORT_UNDERFLOW, 0.0, 1},
        {"4.9406564584124654E-324", 0, 0, 0, 4.9406564584124654E-324, 0},
        {"4.9406564584124654E-324", 0, 0, CVT_FIN_REPORT_UNDERFLOW, 4.9406564584124654E-324, 1},
        {"2.2250738585072014E-308", 0, 0, CVT_FIN_REPORT_UNDERFLOW, 2.2250738585072014E-308, 0},
        {"2.4703282292062327E-324", 0, 0, 0, 0.0, 0},  // just below half the smallest
        {"2.4703282292062328E-324", 0, 0, 0, 4.9406564584124654E-324, 0},
        {"1E-324", 0, 0, RU, 4.9406564584124654E-324, 0},
        {"1E308", 100, 0, CVT_FIN_SCALE_WITH_EXPONENT, 1e208, 0},
        {"1", -308, 0, 0, 1e308, 0},
        {"1", -2000000000, 0, 0, HUGE_VAL, 1},
    };
    for (const auto& c : cases) {
        read_result r = read_t(c.text, c.k, c.d, c.flags);
        EXPECT_EQ(bits_of(c.expected), r.bits) << "\"" << c.text << "\" k=" << c.k << " d=" << c.d;
        EXPECT_EQ(c.status, r.status) << "\"" << c.text << "\" k=" << c.k << " d=" << c.d;
    }
}

TEST(FloatInput, InfinityAndNaN) {
    struct name_case {
        const char* text;
        uint64_t double_bits;
        uint32_t single_bits;
        int status;
    };
    const name_case cases[] = {
        {"  -Inf", sign_t | inf_t, 0xFF800000, 0},
        {"Infinity", inf_t, 0x7F800000, 0},
        {"+iNfInItY", inf_t, 0x7F800000, 0},
        {"Infin", inf_t, 0x7F800000, 1},  // the rest of a name is left over
        {"Inf ", inf_t, 0x7F800000, 1},
        {"NaN", 0xFFF8000000000000, 0xFFC00000, 0},
        {"-nan", 0xFFF8000000000000, 0xFFC00000, 0},
        {"+NaN", 0x7FF8000000000000, 0x7FC00000, 0},
        {"NaN ", 0xFFF8000000000000, 0xFFC00000, 1},
        {"In", 0, 0, 1},
        {"0Inf", 0, 0, 1},  // a name only before any digit
    };
    for (const auto& c : cases) {
        read_result t = read_t(c.text);
        EXPECT_EQ(c.double_bits, t.bits) << c.text;
        EXPECT_EQ(c.status, t.status) << c.text;
        read_result s = read_s(c.text);
        EXPECT_EQ(c.single_bits, s.bits) << c.text;
        EXPECT_EQ(c.status, s.status) << c.text;
    }
}

TEST(FloatInput, SingleFieldsAndRange) {
    const struct {
        const char* text;
        int flags;
        float expected;
        int status;
    } cases[] = {
        {"16777217", 0, 16777218.0f, 0},  // 2^24 + 1: the tie goes away from zero
        {"16777217", RZ, 16777216.0f, 0},
        {"-16777217", RD, -16777218.0f, 0},
        {"-16777217", RU, -16777216.0f, 0},
        {"0.1", 0, 0.1f, 0},
        {"3.4028235E38", 0, 3.4028235E38f, 0},
        {"3.5E38", 0, HUGE_VALF, 1},
        {"1E39", 0, HUGE_VALF, 1},
        {"1.4E-45", 0, 1.4E-45f, 0},
        {"1.4E-45", CVT_FIN_REPORT_UNDERFLOW, 1.4E-45f, 1},
        {"1E-46", 0, 0.0f, 0},
        {"1.17549435E-38", CVT_FIN_REPORT_UNDERFLOW, 1.17549435E-38f, 0},
    };
    for (const auto& c : cases) {
        read_result r = read_s(c.text, 0, 0, c.flags);
        EXPECT_EQ(bits_of(c.expected), r.bits) << c.text;
        EXPECT_EQ(c.status, r.status) << c.text;
    }
}

TEST(FloatInput, EmptyAndNegativeLength) {
    double v = -1.0;
    EXPECT_EQ(0, cvt_text_to_ieee_t("junk", 0, 0, 0, 0, &v));
    EXPECT_EQ(0u, bits_of(v));
    float s = -1.0f;
    EXPECT_EQ(0, cvt_text_to_ieee_s("junk", 0, 0, 0, 0, &s));
    EXPECT_EQ(0u, bits_of(s));
    v = -1.0;
    EXPECT_EQ(1, cvt_text_to_ieee_t("1", -1, 0, 0, 0, &v));
    EXPECT_EQ(0u, bits_of(v));
    // the length bounds the field: the digit after it is not read
    double w = 0;
    EXPECT_EQ(0, cvt_text_to_ieee_t("123", 2, 0, 0, 0, &w));
    EXPECT_EQ(12.0, w);
}

// Every value of bits 22..24 against the magnitude rounding it selects, for both signs.
TEST(FloatInput, RoundingModeBits) {
    const uint64_t below = bits_of(0.1) - 1;  // 0.1 lies between these two doubles
    const uint64_t above = bits_of(0.1);
    const uint64_t expected_positive[8] = {above, below, below, below, above, above, above, above};
    const uint64_t expected_negative[8] = {above, below, above, above, below, below, above, above};
    for (int m = 0; m < 8; ++m) {
        const int flags = m << CVT_FIN_ROUNDING_SHIFT;
        EXPECT_EQ(expected_positive[m], read_t("0.1", 0, 0, flags).bits) << m;
        EXPECT_EQ(sign_t | expected_negative[m], read_t("-0.1", 0, 0, flags).bits) << m;
    }
}

// The engine without the entries' added flags.
TEST(FloatInput, EngineWithoutEntryFlags) {
    using vornmd::cvt::ieee_double;
    using vornmd::cvt::text_to_ieee;
    uint64_t bits = 1;
    const std::string left_over = "1.5x";
    EXPECT_EQ(0, text_to_ieee(left_over.data(), 4, 0, 0, 0, ieee_double, &bits));
    EXPECT_EQ(bits_of(1.5), bits);  // left-over characters ignored without 0x8000
    EXPECT_EQ(3, text_to_ieee("Inf", 3, 0, 0, CVT_FIN_LEFTOVER_ERROR, ieee_double, &bits));
    EXPECT_EQ(0u, bits);  // names only with 0x80
    EXPECT_EQ(0, text_to_ieee("1E400", 5, 0, 0, 0, ieee_double, &bits));
    EXPECT_EQ(inf_t, bits);  // overflow only reported with 0x2000
    EXPECT_EQ(8, text_to_ieee("1E400", 5, 0, 0, CVT_FIN_REPORT_OVERFLOW, ieee_double, &bits));
    EXPECT_EQ(9, text_to_ieee("1E-400", 6, 0, 0, CVT_FIN_REPORT_UNDERFLOW, ieee_double, &bits));
    // without 0x40 and 0x02 a blank ends the number; without 0x20 leading blanks are not skipped
    EXPECT_EQ(3, text_to_ieee("1 2", 3, 0, 0, CVT_FIN_LEFTOVER_ERROR, ieee_double, &bits));
    EXPECT_EQ(3, text_to_ieee(" 2", 2, 0, 0, CVT_FIN_LEFTOVER_ERROR, ieee_double, &bits));
    EXPECT_EQ(0, text_to_ieee(" 2", 2, 0, 0, CVT_FIN_LEFTOVER_ERROR | CVT_FIN_SKIP_LEADING_SPACE,
                              ieee_double, &bits));
    EXPECT_EQ(bits_of(2.0), bits);
}

// ---- property tests against the exact rational reference ----

using exact_binary::mode;
using rounding_cases::mode_cases;

// Checks digits x 10^q read as "digitsEq" in every mode and sign against the reference.
template <bool Double>
void check_against_reference(const std::string& digits, int q, int& failures) {
    const exact_binary::format& f = Double ? exact_binary::double_format : exact_binary::single_format;
    const uint64_t sign = uint64_t{1} << (f.total_bits - 1);
    const exact_binary::result expected_by_mode[3] = {
        exact_binary::round_decimal(digits, q, f, mode::nearest_away),
        exact_binary::round_decimal(digits, q, f, mode::toward_zero),
        exact_binary::round_decimal(digits, q, f, mode::away_from_zero)};
    for (const auto& m : mode_cases) {
        std::string text = (m.negative ? "-" : "") + digits + "E" + std::to_string(q);
        read_result r = Double ? read_t(text, 0, 0, m.flags | CVT_FIN_REPORT_UNDERFLOW)
                               : read_s(text, 0, 0, m.flags | CVT_FIN_REPORT_UNDERFLOW);
        const exact_binary::result& e = expected_by_mode[static_cast<int>(m.magnitude)];
        const uint64_t expected = e.bits | (m.negative ? sign : 0);
        const int status = (e.overflow || e.underflow) ? 1 : 0;
        if (r.bits != expected || r.status != status) {
            if (++failures <= 10)
                ADD_FAILURE() << (Double ? "double " : "single ") << text << " flags 0x" << std::hex
                              << m.flags << ": got 0x" << r.bits << " status " << r.status
                              << ", want 0x" << expected << " status " << status;
        }
    }
}

template <bool Double>
uint64_t random_finite_bits(std::mt19937_64& rng) {
    const int fraction_bits = Double ? 52 : 23;
    const int exponent_max = Double ? 2046 : 254;
    const uint64_t fraction = rng() & ((uint64_t{1} << fraction_bits) - 1);
    uint64_t exponent;
    switch (rng() % 4) {
        case 0: exponent = 0; break;                                  // subnormal
        case 1: exponent = 1 + rng() % 3; break;                      // smallest normals
        case 2: exponent = exponent_max - rng() % 3; break;           // largest
        default: exponent = rng() % (exponent_max + 1); break;        // anywhere
    }
    uint64_t bits = (exponent << fraction_bits) | fraction;
    if (rng() % 8 == 0) bits &= ~((uint64_t{1} << (rng() % fraction_bits)) - 1);  // short values
    return bits == 0 ? 1 : bits;
}

// Exact expansions of values, of the halfway points above them, and texts just beside those
// points: the cases where rounding is decided by the last of hundreds of digits.
template <bool Double>
void exact_and_halfway_property(int count, uint64_t seed) {
    std::mt19937_64 rng(seed);
    const exact_binary::format& f = Double ? exact_binary::double_format : exact_binary::single_format;
    int failures = 0;
    for (int i = 0; i < count; ++i) {
        const uint64_t bits = random_finite_bits<Double>(rng);
        int q = 0;
        const std::string value = exact_binary::exact_digits(bits, f, false, q);
        // The exact value reads back unchanged in every mode.
        for (const auto& m : mode_cases) {
            std::string text = value + "E" + std::to_string(q);
            read_result r = Double ? read_t(text, 0, 0, m.flags) : read_s(text, 0, 0, m.flags);
            if (r.bits != bits && ++failures <= 10) ADD_FAILURE() << "exact " << text;
        }
        int hq = 0;
        std::string half = exact_binary::exact_digits(bits, f, true, hq);
        check_against_reference<Double>(half, hq, failures);
        check_against_reference<Double>(half + "000000000000000000001", hq - 21, failures);
        std::string below = half;  // one unit less in the last digit, then nines
        size_t k = below.size() - 1;
        for (; below[k] == '0'; --k) below[k] = '9';
        below[k] = static_cast<char>(below[k] - 1);
        check_against_reference<Double>(below + "99999", hq - 5, failures);
        // With leading and trailing zeros added the value is the same.
        check_against_reference<Double>("000" + half + "00", hq - 2, failures);
    }
    EXPECT_EQ(0, failures);
}

TEST(FloatInputProperty, ExactValuesAndHalfwayPointsDouble) {
    exact_and_halfway_property<true>(400, 20240611);
}
TEST(FloatInputProperty, ExactValuesAndHalfwayPointsSingle) {
    exact_and_halfway_property<false>(1500, 20240612);
}

// Shortest and 17-digit texts of random values, and random digit strings of random length
// with exponents across the whole range.
template <bool Double>
void random_text_property(int count, uint64_t seed) {
    std::mt19937_64 rng(seed);
    int failures = 0;
    const int range_low = Double ? -345 : -70, range_high = Double ? 312 : 42;
    for (int i = 0; i < count; ++i) {
        // printed forms of a random value: digits and exponent from to_chars
        const uint64_t bits = random_finite_bits<Double>(rng);
        char buf[64];
        for (int precision : {-1, Double ? 16 : 8, Double ? 18 : 10}) {
            std::to_chars_result tc;
            if (Double) {
                double v;
                std::memcpy(&v, &bits, 8);
                tc = precision < 0 ? std::to_chars(buf, buf + 64, v, std::chars_format::scientific)
                                   : std::to_chars(buf, buf + 64, v, std::chars_format::scientific,
                                                   precision);
            } else {
                float v;
                uint32_t b32 = static_cast<uint32_t>(bits);
                std::memcpy(&v, &b32, 4);
                tc = precision < 0 ? std::to_chars(buf, buf + 64, v, std::chars_format::scientific)
                                   : std::to_chars(buf, buf + 64, v, std::chars_format::scientific,
                                                   precision);
            }
            std::string text(buf, tc.ptr);
            size_t e = text.find('e');
            std::string digits = text.substr(0, e);
            int q = std::stoi(text.substr(e + 1));
            size_t point = digits.find('.');
            if (point != std::string::npos) {
                q -= static_cast<int>(digits.size() - point - 1);
                digits.erase(point, 1);
            }
            check_against_reference<Double>(digits, q, failures);
        }
        // random digits
        const int length = rng() % 10 == 0 ? 20 + static_cast<int>(rng() % 300) : 1 + rng() % 22;
        std::string digits;
        for (int k = 0; k < length; ++k) digits.push_back(static_cast<char>('0' + rng() % 10));
        const int leading = range_low + static_cast<int>(rng() % (range_high - range_low));
        check_against_reference<Double>(digits, leading - length, failures);
    }
    EXPECT_EQ(0, failures);
}

TEST(FloatInputProperty, RandomTextsDouble) { random_text_property<true>(2000, 77); }
TEST(FloatInputProperty, RandomTextsSingle) { random_text_property<false>(2000, 78); }

// Characters that the flags say to pass over never change the value: printed values with
// blanks (BN), underscores, tabs or commas put between their characters, and with zeros as
// trailing blanks (BZ), read the same as the plain text. This sets the character-by-character
// scan against the fast scan of plain fields.
TEST(FloatInputProperty, IgnoredCharactersKeepTheValue) {
    struct filler {
        char c;
        int flags;
    };
    const filler fillers[] = {{' ', BN},
                              {'_', CVT_FIN_IGNORE_UNDERSCORES},
                              {'\t', CVT_FIN_IGNORE_TABS},
                              {',', CVT_FIN_IGNORE_COMMAS},
                              {'.', CVT_FIN_IGNORE_PERIODS | CVT_FIN_DECIMAL_COMMA}};
    std::mt19937_64 rng(4242);
    int failures = 0;
    for (int i = 0; i < 2000; ++i) {
        const uint64_t bits = random_finite_bits<true>(rng);
        double v;
        std::memcpy(&v, &bits, 8);
        char buf[64];
        const int precision = static_cast<int>(rng() % 25);
        std::string plain(buf, std::to_chars(buf, buf + 64, v, std::chars_format::scientific,
                                             precision).ptr);
        if (rng() % 2) plain.insert(0, "-");
        const read_result expected = read_t(plain, 0, 0, 0);
        const filler& fl = fillers[rng() % 5];
        std::string text = plain;
        if (fl.flags & CVT_FIN_DECIMAL_COMMA)
            for (char& c : text)
                if (c == '.') c = ',';
        for (int k = 0, n = 1 + static_cast<int>(rng() % 4); k < n; ++k)
            text.insert(1 + rng() % text.size(), 1, fl.c);
        read_result r = read_t(text, 0, 0, fl.flags);
        if ((r.bits != expected.bits || r.status != expected.status) && ++failures <= 10)
            ADD_FAILURE() << "\"" << text << "\" against \"" << plain << "\"";
        // BZ: blanks after the fraction's last digit are zeros there
        std::string fixed(buf, std::to_chars(buf, buf + 64, v, std::chars_format::fixed,
                                             precision % 8 + 1).ptr);
        if (fixed.size() < 40) {
            read_result plain_fixed = read_t(fixed);
            read_result blank_zeros = read_t(fixed + std::string(1 + rng() % 30, ' '));
            if (plain_fixed.bits != blank_zeros.bits && ++failures <= 10)
                ADD_FAILURE() << "trailing zeros as blanks after \"" << fixed << "\"";
        }
    }
    EXPECT_EQ(0, failures);
}

// Around every power of ten and two of the range, where the binade and the tables change.
TEST(FloatInputProperty, PowersOfTenAndTwo) {
    int failures = 0;
    for (int e = -330; e <= 312; ++e) {
        check_against_reference<true>("1", e, failures);
        check_against_reference<true>("9999999999999999999999", e - 22, failures);
        check_against_reference<true>("10000000000000000000001", e - 22, failures);
        if (e >= -50 && e <= 42) check_against_reference<false>("1", e, failures);
    }
    // The largest finite values, the edge between subnormal and normal, the smallest values:
    // each exactly, halfway above, and just beside halfway.
    const struct {
        bool is_double;
        uint64_t bits;
    } edges[] = {{true, 0x7FEFFFFFFFFFFFFF}, {true, 0x7FEFFFFFFFFFFFFE}, {true, 0x000FFFFFFFFFFFFF},
                 {true, 0x0010000000000000}, {true, 1}, {true, 2},
                 {false, 0x7F7FFFFF}, {false, 0x007FFFFF}, {false, 0x00800000}, {false, 1}};
    for (const auto& edge : edges) {
        const exact_binary::format& f =
            edge.is_double ? exact_binary::double_format : exact_binary::single_format;
        for (bool half : {false, true}) {
            int q = 0;
            const std::string digits = exact_binary::exact_digits(edge.bits, f, half, q);
            for (const std::string& variant : {digits, digits + "0000000001"}) {
                const int vq = variant.size() == digits.size() ? q : q - 10;
                if (edge.is_double)
                    check_against_reference<true>(variant, vq, failures);
                else
                    check_against_reference<false>(variant, vq, failures);
            }
        }
    }
    for (int e = -1074; e <= 1023; e += 7) {
        int q = 0;
        // 2^e exactly, from the exact expansion of the double
        uint64_t bits = e < -1022 ? uint64_t{1} << (e + 1074)
                                  : static_cast<uint64_t>(e + 1023) << 52;
        std::string digits = exact_binary::exact_digits(bits, exact_binary::double_format, false, q);
        check_against_reference<true>(digits, q, failures);
        // just above and just below the power of two, where the binade changes
        check_against_reference<true>(digits + "00000000000000000000001", q - 23, failures);
        std::string below = digits;
        size_t k = below.size() - 1;
        for (; below[k] == '0'; --k) below[k] = '9';
        below[k] = static_cast<char>(below[k] - 1);
        check_against_reference<true>(below + "99999999999999999999", q - 20, failures);
    }
    EXPECT_EQ(0, failures);
}

}  // namespace
