// The one-pass conversion of the common REAL field (blanks, sign, digits with a point, exponent)
// and the engine's direct product path: set against the general scanner on random fields of
// that shape and of every shape beside it in both formats, and against the exact rational
// reference in every rounding mode.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>

#include <vornmd/vornmd.h>

#include "format/exact_binary.hpp"
#include "zizidi/format/cvt_float_in.hpp"

namespace {

constexpr int rounding(int mode) { return mode << CVT_FIN_ROUNDING_SHIFT; }

struct read_result {
    uint64_t bits;
    int status;
};

// The text in a buffer of its own size, so that the address sanitizer sees any read beside it.
std::unique_ptr<char[]> exact_copy(const std::string& text) {
    std::unique_ptr<char[]> copy(new char[text.size()]);
    std::memcpy(copy.get(), text.data(), text.size());
    return copy;
}

read_result read_entry(const std::string& text, int k, int d, int flags) {
    double v = -1.0;
    const std::unique_ptr<char[]> copy = exact_copy(text);
    const int status =
        cvt_text_to_ieee_t(copy.get(), static_cast<int32_t>(text.size()), k, d, flags, &v);
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return {bits, status};
}

read_result read_entry_single(const std::string& text, int k, int d, int flags) {
    float v = -1.0f;
    const std::unique_ptr<char[]> copy = exact_copy(text);
    const int status =
        cvt_text_to_ieee_s(copy.get(), static_cast<int32_t>(text.size()), k, d, flags, &v);
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return {bits, status};
}

// The general scanner and the engine alone, every short way off, as the entry would call them.
read_result read_general(const std::string& text, int k, int d, int flags,
                         const vornmd::cvt::ieee_format& format = vornmd::cvt::ieee_double) {
    uint64_t bits = 0;
    const std::unique_ptr<char[]> copy = exact_copy(text);
    const int code = vornmd::cvt::general_text_to_ieee(
        copy.get(), static_cast<int64_t>(text.size()), k, d,
        static_cast<uint32_t>(flags) | CVT_FIN_ENTRY_FLAGS, format, &bits);
    return {bits, code == CVT_FIN_CODE_OK ? 0 : CVT_FIN_STATUS_FAILED};
}

std::string digits_of(std::mt19937_64& rng, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s.push_back(static_cast<char>('0' + rng() % 10));
    return s;
}

// A random field: mostly the common shape, often with one thing changed (blanks inside or
// after, no point, a comma, more digits, a long exponent, no exponent digits, a name).
std::string random_field(std::mt19937_64& rng) {
    if (rng() % 10 == 0) {  // a few characters from the field's alphabet: the shortest fields
        static const char alphabet[] = "0123456789.eEdD+- ";
        std::string s;
        for (int n = 1 + static_cast<int>(rng() % 6); n > 0; --n) s += alphabet[rng() % 18];
        return s;
    }
    std::string s(rng() % 6, ' ');
    if (rng() % 20 == 0) s += '\t';
    switch (rng() % 3) {
        case 0: s += '-'; break;
        case 1: s += '+'; break;
        default: break;
    }
    if (rng() % 50 == 0) return s + (rng() % 2 ? "Infinity" : "nan");
    if (rng() % 8 == 0) s += std::string(1 + rng() % 4, '0');  // leading zeros
    const int integer = rng() % 4 == 0 ? static_cast<int>(rng() % 21) : 1;
    s += digits_of(rng, integer);
    const unsigned point = rng() % 20;
    if (point == 0) {
        // no decimal character: d places the point
    } else if (point == 1) {
        s += ',';
    } else {
        s += '.';
        if (integer == 0 && rng() % 3 == 0) s += std::string(1 + rng() % 25, '0');
        const int fraction = rng() % 3 == 0 ? static_cast<int>(rng() % 22) : 16;
        s += digits_of(rng, fraction);
    }
    if (rng() % 25 == 0 && s.size() > 2) s.insert(s.size() - rng() % 3, " ");  // a blank inside
    if (rng() % 12 != 0) {
        static const char letters[] = "eEdDqQ";
        const unsigned form = rng() % 10;
        if (form < 8) s += letters[form < 5 ? 1 : rng() % 6];
        if (form != 9 || (!s.empty() && s.back() == ' ')) {
            if (rng() % 4 != 0) s += rng() % 2 ? '-' : '+';
        } else {
            s += rng() % 2 ? '-' : '+';  // the sign starts the exponent
        }
        const unsigned length = rng() % 10 == 0 ? rng() % 8 : 2 + rng() % 2;
        std::string exponent = digits_of(rng, static_cast<int>(length));
        if (length == 3 && exponent[0] > '3') exponent[0] = static_cast<char>('0' + rng() % 4);
        s += exponent;
    }
    if (rng() % 10 == 0) s += std::string(1 + rng() % 3, ' ');  // trailing blanks
    if (rng() % 40 == 0) s += 'x';                             // left over
    return s;
}

int random_flags(std::mt19937_64& rng) {
    static const int optional[] = {CVT_FIN_BLANKS_IGNORED,      CVT_FIN_IGNORE_TABS,
                                   CVT_FIN_IGNORE_COMMAS,       CVT_FIN_IGNORE_PERIODS,
                                   CVT_FIN_IGNORE_UNDERSCORES,  CVT_FIN_SCALE_WITH_EXPONENT,
                                   CVT_FIN_NO_SIGN_EXPONENT,    CVT_FIN_NO_D_Q_EXPONENT,
                                   CVT_FIN_REPORT_UNDERFLOW,    CVT_FIN_DECIMAL_COMMA};
    int flags = rounding(static_cast<int>(rng() % 8));
    for (int f : optional)
        if (rng() % 5 == 0) flags |= f;
    return flags;
}

TEST(FloatInputCommonField, ReadsAsTheGeneralScannerDoes) {
    std::mt19937_64 rng(424242);
    int failures = 0;
    for (int i = 0; i < 200000; ++i) {
        const std::string text = random_field(rng);
        const int flags = random_flags(rng);
        const int k = rng() % 3 == 0 ? static_cast<int>(rng() % 9) - 4 : 0;
        const int d = static_cast<int>(rng() % 20);
        const read_result got[2] = {read_entry(text, k, d, flags),
                                    read_entry_single(text, k, d, flags)};
        const read_result want[2] = {read_general(text, k, d, flags),
                                     read_general(text, k, d, flags, vornmd::cvt::ieee_single)};
        for (int format = 0; format < 2; ++format)
            if ((got[format].bits != want[format].bits ||
                 got[format].status != want[format].status) &&
                ++failures <= 10)
                ADD_FAILURE() << "[" << text << "] " << (format == 0 ? "double" : "single")
                              << " k " << k << " d " << d << " flags 0x" << std::hex << flags
                              << ": got 0x" << got[format].bits << " status "
                              << got[format].status << ", general 0x" << want[format].bits
                              << " status " << want[format].status;
    }
    EXPECT_EQ(0, failures);
}

// Fields at the edges of the common shape and of the engine's short ways, in every rounding
// mode, both formats and with scale factors: the entry reads each as the general scanner
// and engine alone do.
TEST(FloatInputCommonField, TrickyFieldsReadAsTheGeneralScannerDoes) {
    const char* const fields[] = {
        "9.007199254740993E15",     // 2^53 + 1: halfway between two doubles
        "9.007199254740995E15",     // 2^53 + 3
        "9.0071992547409930E+15",   // the same with 17 digits after the point
        "1.6777217E7",              // 2^24 + 1: halfway between two singles
        "1.25E-1", "6.25E-2", "3.0517578125E-5",  // exact quotients by powers of five
        "1.1E-1", "1.00000000000000001E-1", "9.9999999999999999E22", "1.E22", "1.E23",
        "2.2250738585072014E-308",  // the smallest normal double
        "2.2250738585072011E-308",  // just below it: a subnormal
        "4.9406564584124654E-324", "2.4703282292062328E-324", "2.4703282292062327E-324",
        "1.7976931348623157E+308", "1.7976931348623159E+308", "1.8E+308",
        "1.17549435E-38", "1.4E-45", "3.4028235E+38", "3.4028236E+38",
        "1.234567890123456789E+004", "9.999999999999999999E+27", "1.000000000000000000E+28",
        "0.000E+00", "-0.0E-5", "+1.5D+03", "1.5Q3", "1.5+3", "1.5-3", "  -  1.5E3",
        "1.5E+1000", "1.5E-1000", "1234567890123456789.E-5", ".5E1", "5.E0", "1.5E",
        "1.5E+", "1.5x", "12,5E1", "1 .5E1", "1.5E 1",
    };
    const int flag_sets[] = {0, CVT_FIN_REPORT_UNDERFLOW, CVT_FIN_BLANKS_IGNORED,
                             CVT_FIN_NO_D_Q_EXPONENT, CVT_FIN_NO_SIGN_EXPONENT,
                             CVT_FIN_SCALE_WITH_EXPONENT, CVT_FIN_DECIMAL_COMMA};
    int failures = 0;
    for (const char* field : fields) {
        for (int mode = 0; mode < 8; ++mode) {
            for (const int extra : flag_sets) {
                for (const int k : {0, 2, -3}) {
                    const int flags = rounding(mode) | extra;
                    const read_result got[2] = {read_entry(field, k, 3, flags),
                                                read_entry_single(field, k, 3, flags)};
                    const read_result want[2] = {
                        read_general(field, k, 3, flags),
                        read_general(field, k, 3, flags, vornmd::cvt::ieee_single)};
                    for (int format = 0; format < 2; ++format)
                        if ((got[format].bits != want[format].bits ||
                             got[format].status != want[format].status) &&
                            ++failures <= 10)
                            ADD_FAILURE() << "[" << field << "] " << (format ? "single" : "double")
                                          << " k " << k << " flags 0x" << std::hex << flags
                                          << ": got 0x" << got[format].bits << "/"
                                          << got[format].status << ", general 0x"
                                          << want[format].bits << "/" << want[format].status;
                }
            }
        }
    }
    EXPECT_EQ(0, failures);
}

// Fields of the common shape, 1 to 21 significant digits, exponents across the whole range
// (overflow, the subnormals, underflow to zero included), read in every rounding mode and
// sign against the exact value.
TEST(FloatInputCommonField, CorrectlyRoundedInEveryMode) {
    using exact_binary::mode;
    struct mode_case {
        int flags;
        bool negative;
        mode magnitude;
    };
    constexpr mode_case modes[] = {
        {rounding(CVT_FIN_ROUND_NEAREST), false, mode::nearest_away},
        {rounding(CVT_FIN_ROUND_NEAREST), true, mode::nearest_away},
        {rounding(CVT_FIN_ROUND_TOWARD_ZERO), false, mode::toward_zero},
        {rounding(CVT_FIN_ROUND_TOWARD_ZERO), true, mode::toward_zero},
        {rounding(CVT_FIN_ROUND_UP), false, mode::away_from_zero},
        {rounding(CVT_FIN_ROUND_UP), true, mode::toward_zero},
        {rounding(CVT_FIN_ROUND_DOWN), false, mode::toward_zero},
        {rounding(CVT_FIN_ROUND_DOWN), true, mode::away_from_zero},
    };
    std::mt19937_64 rng(9090);
    int failures = 0;
    for (int i = 0; i < 8000; ++i) {
        std::string digits = digits_of(rng, 1 + static_cast<int>(rng() % 21));
        if (i % 4 == 0) {
            // An integer of 54 to 63 bits at, or one beside, a halfway point between two
            // values: the exact products of small exponents decide these by their last bit.
            const int shift = static_cast<int>(rng() % 10);
            const uint64_t odd = (uint64_t{1} << 53) | (rng() & ((uint64_t{1} << 53) - 1)) | 1;
            const uint64_t value = (odd << shift) + static_cast<uint64_t>(rng() % 3) - 1;
            digits = std::to_string(value);
        }
        int p_dyadic = 0;
        if (i % 4 == 1) {
            // m / 2^t written out exactly, trailing zeros after it: a value of the format or a
            // halfway point, which only the exact quotient by 5^t places.
            const int t = static_cast<int>(rng() % 19);
            uint64_t value = 1 + rng() % (uint64_t{1} << 20);
            for (int k = 0; k < t; ++k) value *= 5;
            digits = std::to_string(value);
            p_dyadic = static_cast<int>(digits.size()) - t;
            digits += std::string(rng() % 4, '0');
        }
        if (digits[0] == '0') digits[0] = '1';
        const int n = static_cast<int>(digits.size());
        // leading exponent p of 0.d1d2... x 10^p, mostly where the results are normal
        const int p = i % 4 == 1    ? p_dyadic
                      : i % 4 == 0  ? n + static_cast<int>(rng() % 9)
                      : rng() % 4 == 0 ? -345 + static_cast<int>(rng() % 30)
                      : rng() % 4 == 0 ? 300 + static_cast<int>(rng() % 12)
                                       : -310 + static_cast<int>(rng() % 615);
        const int exponent = p - 1;  // the field is d1.d2d3...E(p-1)
        const std::string mantissa = digits.substr(0, 1) + "." + digits.substr(1);
        const std::string field = "  " + mantissa + (exponent < 0 ? "E-" : "E+") +
                                  std::to_string(exponent < 0 ? -exponent : exponent);
        const exact_binary::result expected[3] = {
            exact_binary::round_decimal(digits, p - n, exact_binary::double_format,
                                        mode::nearest_away),
            exact_binary::round_decimal(digits, p - n, exact_binary::double_format,
                                        mode::toward_zero),
            exact_binary::round_decimal(digits, p - n, exact_binary::double_format,
                                        mode::away_from_zero)};
        for (const mode_case& m : modes) {
            const std::string text = m.negative ? " -" + field.substr(2) : field;
            const read_result got = read_entry(text, 0, 0, m.flags | CVT_FIN_REPORT_UNDERFLOW);
            const exact_binary::result& e = expected[static_cast<int>(m.magnitude)];
            const uint64_t want = e.bits | (m.negative ? uint64_t{1} << 63 : 0);
            const int status = (e.overflow || e.underflow) ? CVT_FIN_STATUS_FAILED : 0;
            if ((got.bits != want || got.status != status) && ++failures <= 10)
                ADD_FAILURE() << "[" << text << "] flags 0x" << std::hex << m.flags << ": got 0x"
                              << got.bits << " status " << got.status << ", want 0x" << want
                              << " status " << status;
        }
    }
    EXPECT_EQ(0, failures);
}

// A number that a caller gathered itself (as list-directed input does) converts as its text
// does, in both formats and every rounding mode: small exponents, short and 19-digit numbers,
// the ends of the range.
TEST(FloatInputCommonField, GatheredDigitsConvertAsTheirText) {
    std::mt19937_64 rng(5151);
    int failures = 0;
    for (int i = 0; i < 20000; ++i) {
        const int integer = 1 + static_cast<int>(rng() % 10);
        std::string a = digits_of(rng, integer);
        if (a[0] == '0') a[0] = '7';
        const std::string b = digits_of(rng, static_cast<int>(rng() % (20 - integer)));
        const int64_t exponent = rng() % 3 == 0 ? static_cast<int64_t>(rng() % 60) - 20
                                                : static_cast<int64_t>(rng() % 700) - 350;
        const bool negative = rng() % 2 != 0;
        const std::string text = (negative ? "-" : "") + a + "." + b + "E" + std::to_string(exponent);
        vornmd::cvt::plain_decimal x{};
        x.w = std::stoull(a + b);
        x.significant = static_cast<int64_t>(a.size() + b.size());
        x.fraction_digits = static_cast<int64_t>(b.size());
        x.exponent = exponent;
        x.digits_begin = text.data() + (negative ? 1 : 0);
        x.digits_end = x.digits_begin + a.size() + 1 + b.size();
        x.point = true;
        x.negative = negative;
        const uint32_t flags = CVT_FIN_ENTRY_FLAGS | CVT_FIN_REPORT_UNDERFLOW |
                               static_cast<uint32_t>(rounding(static_cast<int>(rng() % 8)));
        for (const vornmd::cvt::ieee_format* format :
             {&vornmd::cvt::ieee_double, &vornmd::cvt::ieee_single}) {
            uint64_t gathered = 1, scanned = 2;
            const int gathered_code = vornmd::cvt::plain_decimal_to_ieee(x, flags, *format, &gathered);
            const int scanned_code = vornmd::cvt::general_text_to_ieee(
                text.data(), static_cast<int64_t>(text.size()), 0, 0, flags, *format, &scanned);
            if ((gathered != scanned || gathered_code != scanned_code) && ++failures <= 10)
                ADD_FAILURE() << "[" << text << "] " << format->total_bits << " bits, flags 0x"
                              << std::hex << flags << ": gathered 0x" << gathered << "/"
                              << gathered_code << ", text 0x" << scanned << "/" << scanned_code;
        }
    }
    EXPECT_EQ(0, failures);
}

// Where the one-pass conversion hands the field on: each pair is a common field and the same
// value one step outside the shape, which must read alike.
TEST(FloatInputCommonField, BothSidesOfTheShapeReadAlike) {
    struct pair_case {
        const char* common;
        const char* other;
        int flags;
    };
    const pair_case cases[] = {
        {"1234567890123456789.E-5", "12345678901234567890E-6", 0},   // 19 and 20 digits
        {"1.234567890123456789E+004", "1.234567890123456789E+0004", 0},  // exponent digits
        {"  -1.5E+03", "  -1.5E+03  ", CVT_FIN_BLANKS_IGNORED},      // trailing blanks
        {"  -1.5E+03", "\t-1.5E+03", 0},                              // leading tab
        {"0.00012345D-2", "1.2345D-6", 0},
        {"1.5d2", "15.E1", 0},
        {"1.5+2", "1.5E2", 0},                                        // a sign starts it
        {"000.000E+00", "0", 0},
        {"1.E5", "100000", 0},                                        // the shortest
        {"-.5E1", "-5", 0},
        {"-5.E0", "-5", 0},
    };
    for (const pair_case& c : cases) {
        const read_result a = read_entry(c.common, 0, 0, c.flags);
        const read_result b = read_entry(c.other, 0, 0, c.flags);
        EXPECT_EQ(a.bits, b.bits) << c.common << " / " << c.other;
        EXPECT_EQ(0, a.status) << c.common;
        EXPECT_EQ(0, b.status) << c.other;
        const read_result g = read_general(c.common, 0, 0, c.flags);
        EXPECT_EQ(g.bits, a.bits) << c.common;
    }
}

}  // namespace
