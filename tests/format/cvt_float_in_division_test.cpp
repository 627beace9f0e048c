// Floating-point input of short decimals with small negative exponents (read by one division
// where the hardware allows) against the exact rational reference, on both sides of the
// limits of that path, in every rounding mode, and with the hardware rounding mode changed.
#include <gtest/gtest.h>

#include <cfenv>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <vornmd/vornmd.h>

#include "format/exact_binary.hpp"
#include "format/rounding_cases.hpp"

namespace {

using exact_binary::mode;
using rounding_cases::mode_cases;

uint64_t read_bits(bool is_double, const std::string& text, int flags, int* status) {
    const auto length = static_cast<int32_t>(text.size());
    if (is_double) {
        double v = -1.0;
        *status = cvt_text_to_ieee_t(text.data(), length, 0, 0, flags, &v);
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        return bits;
    }
    float v = -1.0f;
    *status = cvt_text_to_ieee_s(text.data(), length, 0, 0, flags, &v);
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

// The text of digits x 10^q in two forms: "digitsEq" and, for q < 0, with a decimal point
// standing -q digits from the right ("123.45", ".0012345").
std::string exponent_form(const std::string& digits, int q) {
    return digits + "E" + std::to_string(q);
}
std::string point_form(const std::string& digits, int q) {
    const int fraction = -q;
    if (fraction <= static_cast<int>(digits.size()))
        return digits.substr(0, digits.size() - fraction) + "." + digits.substr(digits.size() - fraction);
    return "." + std::string(fraction - digits.size(), '0') + digits;
}

// Reads digits x 10^q in both forms, every rounding mode and sign; counts the differences
// from the reference.
void check(bool is_double, const std::string& digits, int q, int& failures) {
    const exact_binary::format& f = is_double ? exact_binary::double_format : exact_binary::single_format;
    const uint64_t sign = uint64_t{1} << (f.total_bits - 1);
    const exact_binary::result expected_by_mode[3] = {
        exact_binary::round_decimal(digits, q, f, mode::nearest_away),
        exact_binary::round_decimal(digits, q, f, mode::toward_zero),
        exact_binary::round_decimal(digits, q, f, mode::away_from_zero)};
    std::vector<std::string> bodies{exponent_form(digits, q)};
    if (q < 0) bodies.push_back(point_form(digits, q));
    for (const std::string& body : bodies) {
        for (const auto& m : mode_cases) {
            const std::string text = (m.negative ? "-" : "") + body;
            int status = 0;
            const uint64_t bits = read_bits(is_double, text, m.flags, &status);
            const uint64_t expected =
                expected_by_mode[static_cast<int>(m.magnitude)].bits | (m.negative ? sign : 0);
            if ((bits != expected || status != 0) && ++failures <= 10)
                ADD_FAILURE() << (is_double ? "double " : "single ") << text << " flags 0x"
                              << std::hex << m.flags << ": got 0x" << bits << " status "
                              << status << ", want 0x" << expected;
        }
    }
}

// Random significands of up to the limit's digit count, exponents across the one-division
// range and one beyond it on each side, and the significands at and beside the limit.
void division_property(bool is_double, uint64_t seed) {
    const uint64_t limit = is_double ? uint64_t{1} << 53 : uint64_t{1} << 24;
    const int lowest_q = is_double ? -22 : -10;
    std::mt19937_64 rng(seed);
    int failures = 0;
    for (int i = 0; i < 3000; ++i) {
        const int length = 1 + static_cast<int>(rng() % (is_double ? 17 : 9));
        std::string digits;
        for (int k = 0; k < length; ++k) digits.push_back(static_cast<char>('0' + rng() % 10));
        if (digits[0] == '0') digits[0] = '1';
        const int q = lowest_q - 1 + static_cast<int>(rng() % (-lowest_q + 3));
        check(is_double, digits, q, failures);
    }
    for (uint64_t w : {limit - 2, limit - 1, limit, limit + 1, limit + 2, limit + 3}) {
        for (int q : {lowest_q - 1, lowest_q, -1, 0}) check(is_double, std::to_string(w), q, failures);
    }
    EXPECT_EQ(0, failures);
}

TEST(FloatInputDivision, ShortDecimalsDouble) { division_property(true, 8101); }
TEST(FloatInputDivision, ShortDecimalsSingle) { division_property(false, 8102); }

// Quotients that are values of the format (5^s divides the digits) are exact, and texts whose
// value is a halfway point need more digits than the one-division path takes.
TEST(FloatInputDivision, ExactQuotientsAndNeighbours) {
    int failures = 0;
    uint64_t five = 1;
    for (int s = 1; s <= 22; ++s) {
        five *= 5;
        for (uint64_t k : {uint64_t{1}, uint64_t{3}, uint64_t{7}}) {
            const uint64_t w = five * k;
            if (w > (uint64_t{1} << 53)) continue;
            check(true, std::to_string(w), -s, failures);
            check(true, std::to_string(w + 1), -s, failures);
            if (w <= (uint64_t{1} << 24) && s <= 10) check(false, std::to_string(w), -s, failures);
        }
    }
    EXPECT_EQ(0, failures);
}

// A program that set another hardware rounding mode still reads the values the
// conversion's own rounding rules give.
TEST(FloatInputDivision, HardwareRoundingModeDoesNotLeakIn) {
    struct text_case {
        const char* digits;
        int q;
    };
    const text_case cases[] = {{"1", -1}, {"3", -1}, {"2675", -3}, {"1234567891", -3},
                               {"7", -1}, {"9007199254740991", -22}, {"123456789012345", -15},
                               {"16777215", -10}};
    for (int hardware : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
        int failures = 0;
        ASSERT_EQ(0, std::fesetround(hardware));
        for (const text_case& c : cases) {
            check(true, c.digits, c.q, failures);
            check(false, c.digits, c.q, failures);
        }
        std::fesetround(FE_TONEAREST);
        EXPECT_EQ(0, failures) << "hardware rounding mode " << hardware;
    }
}

}  // namespace
