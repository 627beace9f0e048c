// The fast digit generator against the exact one: same digits, exponent, exactness and status.
#include <gtest/gtest.h>

#include <vornmd/cvt.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "zizidi/format/float_digits.hpp"
#include "zizidi/format/float_digits_fast.hpp"
#include "zizidi/format/float_pow10_128_table.hpp"

namespace {

using vornmd::decimal_digits;
using vornmd::digit_rounding;

// Rounding down or up gives different digits for a positive and a negative value, so the sweeps
// below pair each mode with both signs.
constexpr digit_rounding all_modes[] = {digit_rounding::nearest_even, digit_rounding::toward_zero,
                                        digit_rounding::down, digit_rounding::up,
                                        digit_rounding::nearest_away};

// A little-endian base-2^32 natural number, enough to check the power table exactly.
using big = std::vector<uint64_t>;

// The limbs run from least to most significant, 32 bits each in a 64-bit element, which leaves
// multiply room for its carry. Zero limbs at the top are allowed, since compare strips them.
big big_of(uint64_t high, uint64_t low) {
    return {low & 0xFFFFFFFFu, low >> 32, high & 0xFFFFFFFFu, high >> 32};
}
// The sum cannot overflow: (2^32-1)^2 plus a carry of at most 2^32-1 stays below 2^64. The carry
// left at the end is therefore below 2^32, and one new limb holds it.
void multiply(big& b, uint64_t factor) {  // factor < 2^32
    uint64_t carry = 0;
    for (uint64_t& limb : b) {
        uint64_t t = limb * factor + carry;
        limb = t & 0xFFFFFFFFu;
        carry = t >> 32;
    }
    if (carry != 0) b.push_back(carry);
}
void multiply_pow(big& b, uint64_t base, int count) {
    for (int i = 0; i < count; ++i) multiply(b, base);
}
// Both numbers are taken by value because the leading zero limbs are popped off here. Once they
// are gone, the longer number is the larger, and only equal lengths need a limb-by-limb look from
// the top.
int compare(big a, big b) {
    while (!a.empty() && a.back() == 0) a.pop_back();
    while (!b.empty() && b.back() == 0) b.pop_back();
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    for (size_t i = a.size(); i-- > 0;) {
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    }
    return 0;
}

TEST(FastFloatDigits, PowerTableIsTenToTheKTruncatedTo128Bits) {
    using namespace vornmd::float_digits_detail;
    for (int k = pow10_128_min_k; k <= pow10_128_max_k; ++k) {
        const pow10_128_entry& t = pow10_128[k - pow10_128_min_k];
        // The top bit must be set, so T lies in [2^127, 2^128) and just one shift s can satisfy
        // the bounds below. For k = 0, T is 2^127 and s is -127.
        ASSERT_NE(0u, t.high >> 63) << k;
        int s = pow10_128_binary_shift(k);
        // T * 2^s <= 10^k < (T + 1) * 2^s, both sides scaled to integers.
        auto scaled_entry = [&](uint64_t add) {
            big b = big_of(t.high, t.low + add);
            // Adding 1 to a low half of all ones wraps it to zero, so the carry has to go into the
            // high half.
            if (t.low + add < t.low) b = big_of(t.high + 1, 0);
            multiply_pow(b, 2, s > 0 ? s : 0);
            // Negative powers move to the other side of the comparison so that both stay whole
            // numbers. For k = -1 and s = -131 the test T * 2^-131 <= 1/10 becomes T * 10 <=
            // 2^131.
            multiply_pow(b, 10, k < 0 ? -k : 0);
            return b;
        };
        big power{1};
        multiply_pow(power, 10, k > 0 ? k : 0);
        multiply_pow(power, 2, s < 0 ? -s : 0);
        EXPECT_LE(compare(scaled_entry(0), power), 0) << k;
        EXPECT_LT(compare(power, scaled_entry(1)), 0) << k;
        // Equality must hold for exactly the powers from 0 to pow10_128_exact_max_k. A negative
        // power of ten has no finite binary expansion, so its entry is always strictly below the
        // true value.
        EXPECT_EQ(k >= 0 && k <= pow10_128_exact_max_k, compare(scaled_entry(0), power) == 0) << k;
    }
}

// A count of zero or less gives an empty string; cast to size_t, a negative one would become a
// huge length.
std::string text_of(const decimal_digits& dg) {
    return std::string(dg.digits(), static_cast<size_t>(dg.count > 0 ? dg.count : 0));
}

// Both generators, with and without the fast path, on one request; any difference fails.
void expect_same_significant(double v, bool negative, int count, digit_rounding mode) {
    decimal_digits got, want;
    int32_t got_status = vornmd::generate_significant_digits(v, negative, count, mode, got);
    int32_t want_status =
        vornmd::generate_significant_digits_exactly(v, negative, count, mode, want);
    // A failed ASSERT returns from this helper only, so callers have to test HasFatalFailure
    // themselves to stop.
    ASSERT_EQ(want_status, got_status) << v << " count " << count;
    ASSERT_EQ(want.count, got.count) << v << " count " << count << " mode " << int(mode);
    ASSERT_EQ(text_of(want), text_of(got)) << v << " count " << count << " mode " << int(mode);
    ASSERT_EQ(want.exponent, got.exponent) << v << " count " << count;
    ASSERT_EQ(want.exact, got.exact) << v << " count " << count << " mode " << int(mode);
}

void expect_same_fraction(double v, bool negative, int fraction, digit_rounding mode) {
    // The exponent is worked out once and handed to both generators, so a mismatch cannot come
    // from different starting exponents.
    int p = vornmd::decimal_exponent(v);
    decimal_digits got, want;
    int32_t got_status = vornmd::generate_fraction_digits(v, negative, p, fraction, mode, got);
    int32_t want_status =
        vornmd::generate_fraction_digits_exactly(v, negative, p, fraction, mode, want);
    ASSERT_EQ(want_status, got_status) << v << " fraction " << fraction;
    // When the exact generator reports CVT_ZERO, only the status has to agree; the digit fields
    // are not compared.
    if (want_status == CVT_ZERO) return;
    ASSERT_EQ(want.count, got.count) << v << " fraction " << fraction << " mode " << int(mode);
    ASSERT_EQ(text_of(want), text_of(got)) << v << " fraction " << fraction << " mode " << int(mode);
    ASSERT_EQ(want.exponent, got.exponent) << v << " fraction " << fraction;
    ASSERT_EQ(want.exact, got.exact) << v << " fraction " << fraction << " mode " << int(mode);
}

// Every count 1..20 and every place -5..25, in every mode and with either sign.
void expect_same_everywhere(double v) {
    // The sign travels separately from v, and the callers pass positive values. Each value costs 2
    // signs * 5 modes * (20 counts + 31 places) = 510 comparisons.
    for (bool negative : {false, true}) {
        for (digit_rounding mode : all_modes) {
            for (int count = 1; count <= 20; ++count) {
                expect_same_significant(v, negative, count, mode);
                if (testing::Test::HasFatalFailure()) return;
            }
            for (int fraction = -5; fraction <= 25; ++fraction) {
                expect_same_fraction(v, negative, fraction, mode);
                if (testing::Test::HasFatalFailure()) return;
            }
        }
    }
}

TEST(FastFloatDigits, AgreesWithTheExactGeneratorOnRandomDoublesAndSingles) {
    // The fixed seed makes each run draw the same values, so a failure can be repeated.
    std::mt19937_64 rng(23);
    for (int i = 0; i < 3000; ++i) {
        // Uniform bit patterns (every binade alike), subnormals, and values of ordinary size.
        uint64_t bits = rng() & ~(uint64_t(1) << 63);
        // Keeping only the 52 fraction bits leaves a biased exponent of 0, which makes the value
        // subnormal or zero.
        if (i % 4 == 1) bits &= (uint64_t(1) << 52) - 1;
        // The biased exponent falls in 923..1122, so with the bias of 1023 these values run from
        // 2^-100 to just under 2^100.
        if (i % 4 == 2) bits = (bits & ((uint64_t(1) << 52) - 1)) | (uint64_t(rng() % 200 + 923) << 52);
        double v = std::bit_cast<double>(bits);
        // Raw bit patterns can also be infinities, NaNs or zero, which are skipped.
        if (std::isfinite(v) && v != 0) expect_same_everywhere(v);
        // Widening a single to double is exact and leaves at least the low 29 fraction bits clear,
        // a pattern that random doubles hardly ever show.
        float s = std::bit_cast<float>(static_cast<uint32_t>(rng()) & 0x7FFFFFFFu);
        if (std::isfinite(s) && s != 0) expect_same_everywhere(s);
        if (HasFatalFailure()) return;
    }
}

// Decimal strings halfway between two n-digit values, and the doubles on both sides of them.
std::vector<double> near_halfway(std::mt19937_64& rng) {
    std::vector<double> values;
    for (int n = 1; n <= 19; ++n) {
        for (int j = 0; j < 12; ++j) {
            // The first digit is 1 to 9, so the text really has n significant digits.
            std::string text = std::to_string(rng() % 9 + 1);
            for (int i = 1; i < n; ++i) text += static_cast<char>('0' + rng() % 10);
            int exponent = static_cast<int>(rng() % 600) - 300;
            // The extra 5 makes the tie: for n = 3, "427" becomes "4275e-12", halfway between
            // 427e-11 and 428e-11.
            text += "5e" + std::to_string(exponent);
            double v = std::strtod(text.c_str(), nullptr);
            // Up to 20 digits with an exponent as high as 299 can exceed the double range, and
            // strtod then returns infinity.
            if (!std::isfinite(v) || v == 0) continue;
            // The decimal tie is seldom a double itself, so v may lie on either side of it; the
            // two neighbours make sure both sides are tried.
            values.insert(values.end(), {std::nextafter(v, 0.0), v, std::nextafter(v, HUGE_VAL)});
        }
    }
    return values;
}

TEST(FastFloatDigits, AgreesOnTiesExactValuesAndTheEndsOfTheRange) {
    std::vector<double> values = {0.5, 2.5, 0.125, 1.5, 0.375, 0.0625, 3.5, 1e23, 1.5e22,
                                  2.5e-1, 9.5, 99.5, 0.95, 0.995,
                                  // Carries into a new decade.
                                  9.999999999999999, 0.9999999999999999, 99999999999999.99,
                                  9.999999999999999e22, 9.999999999999999e-300,
                                  // The ends of the range, double and single.
                                  std::numeric_limits<double>::max(),
                                  std::numeric_limits<double>::min(),
                                  std::numeric_limits<double>::denorm_min(),
                                  std::numeric_limits<float>::max(),
                                  std::numeric_limits<float>::min(),
                                  std::numeric_limits<float>::denorm_min()};
    for (double i = 1; i < 1000; ++i) values.push_back(i);  // integers
    for (double big_integer : {9007199254740992.0, 9007199254740991.0, 1e15, 1e22, 123456789e10,
                               18446744073709551616.0, 9223372036854775808.0}) {
        values.push_back(big_integer);
    }
    // These exponents cover every power of two a double can hold, from the smallest subnormal
    // 2^-1074 to 2^1023.
    for (int e = -1074; e <= 1023; e += 1) values.push_back(std::ldexp(1.0, e));  // powers of 2
    // 1e-324 would round to zero and 1e309 to infinity, so the range stops just inside both.
    for (int q = -323; q <= 308; ++q) {  // powers of ten and their neighbours
        double ten = std::strtod(("1e" + std::to_string(q)).c_str(), nullptr);
        values.insert(values.end(), {std::nextafter(ten, 0.0), ten, std::nextafter(ten, HUGE_VAL)});
    }
    std::mt19937_64 rng(29);
    for (double v : near_halfway(rng)) values.push_back(v);
    for (double v : values) {
        expect_same_everywhere(v);
        if (HasFatalFailure()) return;
    }
}

// An exact fraction is half only when every bit after the first is clear.
TEST(FastFloatDigits, ExactFractionClassLooksPastTheFirst64Bits) {
    using vornmd::rest_class;
    // As a 64-bit binary fraction, one half is the top bit alone. The second field stands for the
    // bits that follow: half - 1 stays below half even when they are all ones, while a single one
    // after half lifts it above.
    constexpr uint64_t half = uint64_t(1) << 63;
    struct fraction_case {
        uint64_t fraction, later;
        rest_class want;
    };
    const fraction_case cases[] = {
        {0, 0, rest_class::zero},           {0, 1, rest_class::below_half},
        {half - 1, ~0ULL, rest_class::below_half}, {half, 0, rest_class::half},
        {half, 1, rest_class::above_half},  {half + 1, 0, rest_class::above_half},
        {~0ULL, ~0ULL, rest_class::above_half},
    };
    for (const fraction_case& c : cases) {
        EXPECT_EQ(c.want, vornmd::exact_fraction_class(c.fraction, c.later))
            << c.fraction << " " << c.later;
    }
}

// Where the fast path stops: it decides exact products itself, including their ties, and
// leaves an integer or a tie reached through a truncated power of ten to the exact generator.
TEST(FastFloatDigits, DecidesExactProductsAndDeclinesUndecidableOnes) {
    struct fast_case {
        double value;
        int count;
        bool decided;
        const char* digits;  // nearest-even digits when decided, if given
    };
    // The power of ten needed is count - 1 minus the decimal exponent: 1e22 to 5 digits takes 4 -
    // 22 = -18, giving 10000 exactly. 2.5 to one digit and 0.125 to two are ties, and the even
    // digit wins: "2" and "12".
    const fast_case cases[] = {
        {1.5, 1, true, "2"},
        {2.5, 1, true, "2"},
        {0.125, 2, true, "12"},
        {123.0, 5, true, "12300"},
        {1e22, 5, false, ""},    // an integer, reached by 10^-18
        {0.1, 17, true, "10000000000000001"},
        {1.5e22, 1, false, ""},  // 1.5 exactly, reached by 10^-22
        {1e20, 1, false, ""},    // 1 exactly, reached by 10^-20
        {1.2345e30, 17, true, nullptr},
        {3.0e-310, 17, true, nullptr},
    };
    for (const fast_case& c : cases) {
        decimal_digits dg;
        bool decided = vornmd::fast_rounded_digits(c.value, false, vornmd::decimal_exponent(c.value),
                                                   c.count, digit_rounding::nearest_even, c.count, dg);
        ASSERT_EQ(c.decided, decided) << c.value;
        // After a refusal the contents of dg are not looked at.
        if (!decided) continue;
        decimal_digits want;
        vornmd::generate_significant_digits_exactly(c.value, false, c.count,
                                                    digit_rounding::nearest_even, want);
        EXPECT_EQ(text_of(want), text_of(dg)) << c.value;
        // A null entry means the digits are checked against the exact generator only.
        if (c.digits != nullptr) {
            EXPECT_EQ(c.digits, text_of(dg)) << c.value;
        }
    }
    // Random values are almost never near a tie, so the fast path takes nearly all of them.
    std::mt19937_64 rng(31);
    int decided = 0;
    const int trials = 10000;
    for (int i = 0; i < trials; ++i) {
        // A biased exponent of 1..2046 gives normal finite values only, with no zero, subnormal,
        // infinity or NaN to filter out.
        uint64_t biased = rng() % 2046 + 1;
        double v = std::bit_cast<double>((rng() & ((uint64_t(1) << 52) - 1)) | (biased << 52));
        decimal_digits dg;
        decided += vornmd::fast_rounded_digits(v, false, vornmd::decimal_exponent(v), 17,
                                               digit_rounding::nearest_even, 17, dg);
    }
    // At least 9901 of the 10000 values must be decided. Comparing results alone would not reveal
    // a fast path that declines too often, because the digits would still agree.
    EXPECT_GT(decided, trials * 99 / 100);
}

}  // namespace
