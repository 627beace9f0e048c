// The field scan of floating-point input where it takes several characters at once: leading
// blanks, digit runs before and after the decimal character that end at every place of an
// eight-byte word, and exponents of every length with and without leading zeros; each text
// read against the exact rational reference.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include <vornmd/vornmd.h>

#include "format/exact_binary.hpp"

namespace {

using exact_binary::mode;

// Reads text and compares with (negative ? - : +) digits x 10^q rounded to nearest (the
// entry's default).
void check(const std::string& text, const std::string& digits, long long q, int& failures,
           bool negative = false) {
    const int clamped = q > 100000 ? 100000 : (q < -100000 ? -100000 : static_cast<int>(q));
    const exact_binary::result want =
        exact_binary::round_decimal(digits, clamped, exact_binary::double_format, mode::nearest_away);
    double v = -1;
    const int status = cvt_text_to_ieee_t(text.data(), static_cast<int32_t>(text.size()), 0, 0, 0, &v);
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    const int want_status = want.overflow ? 1 : 0;
    const uint64_t want_bits = want.bits | (negative ? uint64_t{1} << 63 : 0);
    if ((bits != want_bits || status != want_status) && ++failures <= 10)
        ADD_FAILURE() << "[" << text << "]: got 0x" << std::hex << bits << " status " << status
                      << ", want 0x" << want_bits << " status " << want_status;
}

std::string random_digits(std::mt19937_64& rng, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s.push_back(static_cast<char>('0' + rng() % 10));
    return s;
}

TEST(FloatInputScan, DigitRunsOfEveryLengthAroundThePoint) {
    std::mt19937_64 rng(7373);
    int failures = 0;
    for (int integer = 0; integer <= 24; ++integer) {
        for (int fraction = 0; fraction <= 24; ++fraction) {
            if (integer + fraction == 0) continue;
            for (int k = 0; k < 3; ++k) {
                const std::string a = random_digits(rng, integer), b = random_digits(rng, fraction);
                const std::string digits = a + b;
                // The point, then the field's end, trailing blanks (zeros at the entry), or an
                // exponent after the run.
                check(a + "." + b, digits, -fraction, failures);
                check(a + "." + b + "   ", digits, -fraction, failures);
                check(a + "." + b + "E+07", digits, 7 - fraction, failures);
                if (fraction == 0) check(a, digits, 0, failures);
            }
        }
    }
    EXPECT_EQ(0, failures);
}

TEST(FloatInputScan, LeadingWhiteSpace) {
    int failures = 0;
    for (int blanks = 0; blanks <= 20; ++blanks) {
        for (const char* tail : {"", "\t", " \t ", "\n", "\r\f\v"}) {
            const std::string lead = std::string(static_cast<size_t>(blanks), ' ') + tail;
            check(lead + "-1.25E-3", "125", -5, failures, true);
            check(lead + "1.25E-3", "125", -5, failures);
            check(lead + "12345678.5", "123456785", -1, failures);
        }
    }
    EXPECT_EQ(0, failures);
}

TEST(FloatInputScan, ExponentsOfEveryLength) {
    int failures = 0;
    for (int zeros = 0; zeros <= 9; ++zeros) {
        for (int significant = 0; significant <= 9; ++significant) {
            if (zeros + significant == 0) continue;
            std::string exponent(static_cast<size_t>(zeros), '0');
            long long value = 0;
            for (int i = 0; i < significant; ++i) {
                const int d = 1 + (i * 7) % 9;
                exponent.push_back(static_cast<char>('0' + d));
                value = value * 10 + d;
            }
            for (const char* sign : {"", "+", "-"}) {
                const long long e = *sign == '-' ? -value : value;
                check(std::string("1.5E") + sign + exponent, "15", e - 1, failures);
                check(std::string("1.5D") + sign + exponent, "15", e - 1, failures);
                if (*sign != 0) check(std::string("1.5") + sign + exponent, "15", e - 1, failures);
                check(std::string("-1.5e") + sign + exponent, "15", e - 1, failures, true);
            }
        }
    }
    EXPECT_EQ(0, failures);
}

}  // namespace
