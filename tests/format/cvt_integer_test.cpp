// Integer, logical and radix text conversion: fields, statuses and round trips.
#include <gtest/gtest.h>

#include <vornmd/vornmd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Checks conversions between text and integers, unsigned radix values, raw bytes and logicals, in
// both directions. Tables fix the edge cases and statuses, while random runs compare with results
// built independently from the C and C++ libraries or from a walk over the bits. Output calls go
// through run_out, which places the field between guard bytes; input calls use a result variable
// filled with a junk value, so that a missing store shows. The generators have fixed seeds, so a
// failure can be repeated.
constexpr int guard = 8;

// Text and status are kept together because some rejected calls leave the field unwritten, and the
// status alone would not show that.
struct field {
    std::string text;
    int32_t status;
};

// Runs an output routine on a field of `width` bytes between guard bytes, and fails the
// test if anything outside the field was written. Unwritten field bytes read as '#'.
template <class Call>
field run_out(int32_t width, Call call) {
    // The width is not passed on to the call, so the lambda must use the same number. If the two
    // differ, the guard checks look in the wrong place.
    const int32_t inside = width > 0 ? width : 0;
    std::vector<char> buffer(static_cast<size_t>(inside + 2 * guard), '#');
    char* f = buffer.data() + guard;
    const int32_t status = call(f);
    for (int i = 0; i < guard; ++i) {
        EXPECT_EQ('#', buffer[i]) << "written before the field";
        EXPECT_EQ('#', buffer[static_cast<size_t>(guard + inside + i)]) << "written past the field";
    }
    // The string covers the field only and may contain '#', which marks a byte that the routine
    // did not write.
    return {std::string(f, static_cast<size_t>(inside)), status};
}

// ---- decimal output ----

struct decimal_case {
    // Held in 64 bits so that one row can feed both the 32-bit and the 64-bit routine. Rows for
    // DecimalFields must stay within the int32_t range, because the first call casts the value
    // down.
    int64_t value;
    int32_t width, min_digits, flags;
    const char* text;
    int32_t status;
};

// Flag 16 asks for a plus sign, and the minimum digit count adds zeros between the sign and the
// number. So 7 with minimum 3 becomes +007 and needs four columns. A field that is too short is
// filled with asterisks and gives status 2.
TEST(CvtIntegerOut, DecimalFields) {
    const decimal_case cases[] = {
        {42, 5, 1, 0, "   42", 0},
        {-42, 3, 1, 0, "-42", 0},
        {-42, 2, 1, 0, "**", 2},
        {7, 4, 3, 16, "+007", 0},
        {0, 3, 0, 0, "   ", 0},
        {0, 3, 0, 16, "   ", 0},       // an empty zero drops the plus sign
        {0, 3, 1, 16, " +0", 0},
        {0, 1, 1, 0, "0", 0},
        {5, 1, 1, 16, "*", 2},         // the sign needs a column too
        {123, 3, 0, 0, "123", 0},
        {123, 4, 6, 0, "****", 2},     // minimum larger than the field
        {INT32_MIN, 11, 1, 0, "-2147483648", 0},
        {INT32_MIN, 10, 1, 0, "**********", 2},
        {INT32_MAX, 11, 1, 16, "+2147483647", 0},
        {-1, 6, 4, 0, " -0001", 0},
        {99, 2, 2, 0, "99", 0},
        {100, 2, 1, 0, "**", 2},
    };
    for (const auto& c : cases) {
        const auto out = run_out(c.width, [&](char* f) {
            return cvt_integer_to_text(static_cast<int32_t>(c.value), c.width, c.min_digits,
                                       c.flags, f);
        });
        EXPECT_EQ(c.text, out.text) << c.value << " w" << c.width << " m" << c.min_digits;
        EXPECT_EQ(c.status, out.status) << c.value;
        // The wider routine must produce the same field and status from the same row, including
        // the one for INT32_MIN, whose magnitude does not fit a positive int32_t.
        const auto out64 = run_out(c.width, [&](char* f) {
            return cvt_integer64_to_text(c.value, c.width, c.min_digits, c.flags, f);
        });
        EXPECT_EQ(c.text, out64.text) << c.value;
        EXPECT_EQ(c.status, out64.status) << c.value;
    }
}

// INT64_MIN has 19 digits and a sign, so 20 columns are just enough and 19 give asterisks. The
// magnitude of INT64_MIN has no positive int64_t form, which makes it the case where a plain
// negation would go wrong.
TEST(CvtIntegerOut, SixtyFourBitExtremes) {
    EXPECT_EQ("-9223372036854775808",
              run_out(20, [](char* f) { return cvt_integer64_to_text(INT64_MIN, 20, 1, 0, f); }).text);
    EXPECT_EQ(" 9223372036854775807",
              run_out(20, [](char* f) { return cvt_integer64_to_text(INT64_MAX, 20, 1, 0, f); }).text);
    EXPECT_EQ("*******************",
              run_out(19, [](char* f) { return cvt_integer64_to_text(INT64_MIN, 19, 1, 0, f); }).text);
    EXPECT_EQ("  18446744073709551615", run_out(22, [](char* f) {
                  return cvt_unsigned64_to_text(UINT64_MAX, 22, 10, 1, f);
              }).text);
}

// Argument checks come in a fixed order; width 0 wins over everything.
TEST(CvtIntegerOut, ArgumentChecks) {
    struct check {
        int32_t width, min_digits, flags, status;
    };
    // Rows with two bad arguments show the order: a bad width or digit count gives 6 even when the
    // flags are 99. The flags value 1 is accepted and so is 16 elsewhere, yet 17, which combines
    // them, is rejected with 4.
    const check checks[] = {
        {0, -1, 99, 0}, {-1, 1, 99, 6}, {5, -1, 99, 6}, {5, 1, 17, 4}, {5, 1, -1, 4}, {5, 1, 1, 0},
    };
    for (const auto& c : checks) {
        const auto out = run_out(c.width, [&](char* f) {
            return cvt_integer_to_text(1, c.width, c.min_digits, c.flags, f);
        });
        EXPECT_EQ(c.status, out.status) << c.width << " " << c.min_digits << " " << c.flags;
        // Only rejected calls must leave the field untouched. The accepted row writes its number,
        // so its text is not compared with the fill character.
        if (c.status != 0) {
            EXPECT_EQ(std::string(static_cast<size_t>(std::max(c.width, 0)), '#'), out.text);
        }
    }
    // Unsigned routines: negative width, then radix.
    EXPECT_EQ(0, cvt_unsigned_to_text(1, 0, 99, -1, nullptr));
    EXPECT_EQ(6, cvt_unsigned_to_text(1, -3, 99, 0, nullptr));
    EXPECT_EQ(6, cvt_unsigned64_to_text(1, 3, 99, -1, nullptr));
    // The values lie on both sides of the accepted range of 2 to 16. Here a real buffer is used,
    // and the result must be the radix status 5.
    for (int32_t radix : {-1, 0, 1, 17, 36}) {
        EXPECT_EQ(5, run_out(4, [&](char* f) { return cvt_unsigned_to_text(1, 4, radix, 1, f); }).status);
    }
}

// The expected field, built with the C library's formatting: precision is exactly the
// minimum digit count, and a zero with precision 0 has no digits.
std::string expected_decimal(int64_t v, int32_t width, int32_t min_digits, bool plus) {
    // This case is handled first because the C library, asked for a plus sign, would still print
    // the sign for a zero with precision 0, whereas the routine leaves the field blank.
    if (v == 0 && min_digits == 0) return std::string(static_cast<size_t>(width), ' ');
    // Large enough for the callers here, whose minimum is at most 99 digits plus a sign. A much
    // larger minimum would be cut short by snprintf and give a wrong expectation.
    char text[160];
    std::snprintf(text, sizeof text, plus ? "%+.*lld" : "%.*lld", min_digits,
                  static_cast<long long>(v));
    const std::string s = text;
    // Sign and zeros count toward the width: -1 with minimum 4 is the five characters -0001, which
    // overflow a width of 4.
    if (static_cast<int32_t>(s.size()) > width) return std::string(static_cast<size_t>(width), '*');
    return std::string(static_cast<size_t>(width) - s.size(), ' ') + s;
}

// Random values of every magnitude against the C library's digits.
TEST(CvtIntegerOut, RandomDecimalAgainstLibraryFormatting) {
    std::mt19937_64 rng(20240611);
    for (int i = 0; i < 20000; ++i) {
        // Drawing the bit count first makes short and long numbers equally frequent; plain 64-bit
        // values would nearly all have 18 to 20 digits. The count is at least 1, so the shift
        // stays between 0 and 63, as a shift by 64 would be undefined.
        const int bits = static_cast<int>(rng() % 64) + 1;
        int64_t v = static_cast<int64_t>(rng() >> (64 - bits));
        if (rng() & 1) v = -v;
        // INT64_MIN would practically never be drawn, so it is forced at intervals, alternating
        // with zero according to a bit of the loop counter.
        if (i % 97 == 0) v = (i & 2) ? INT64_MIN : 0;
        // Mostly list-directed and I-sized fields, now and then a field thousands wide.
        const int32_t width = static_cast<int32_t>(i % 50 == 0 ? rng() % 3000 : rng() % 40) + 1;
        // One round in seven allows up to 99 digits, often more than the field holds, so the
        // overflow caused by the minimum is exercised too.
        const int32_t min_digits = static_cast<int32_t>(i % 7 == 0 ? rng() % 100 : rng() % 24);
        const bool plus = rng() & 1;
        const auto out = run_out(width, [&](char* f) {
            return cvt_integer64_to_text(v, width, min_digits, plus ? 16 : 0, f);
        });
        const std::string want = expected_decimal(v, width, min_digits, plus);
        ASSERT_EQ(want, out.text) << v << " w" << width << " m" << min_digits;
        // An asterisk can appear only in an overflowed field, so the first character gives the
        // expected status. The width is at least 1, so that character exists.
        ASSERT_EQ(want[0] == '*' ? 2 : 0, out.status);
        // The 32-bit routine takes part only when the value survives the cast; otherwise it would
        // convert a different number.
        if (v >= INT32_MIN && v <= INT32_MAX) {
            const auto out32 = run_out(width, [&](char* f) {
                return cvt_integer_to_text(static_cast<int32_t>(v), width, min_digits, plus ? 16 : 0, f);
            });
            ASSERT_EQ(want, out32.text) << v;
        }
    }
}

// ---- unsigned radix output ----

TEST(CvtUnsignedOut, RadixFields) {
    // The value is unsigned, so these fields have no sign column and the width is compared with
    // digits alone.
    struct radix_case {
        uint64_t value;
        int32_t width, radix, min_digits;
        const char* text;
        int32_t status;
    };
    // Minimum zeros are counted before the fit is tested: 7 in radix 3 is 21, becomes 00021 with a
    // minimum of 5 and overflows three columns. The largest value needs 22 octal digits, because
    // 64 bits make 21 groups of three and one bit left over.
    const radix_case cases[] = {
        {255, 4, 16, 1, "  FF", 0},  {255, 6, 8, 4, "  0377", 0}, {255, 4, 2, 1, "****", 2},
        {5, 8, 2, 6, "  000101", 0}, {0, 3, 16, 0, "   ", 0},     {0, 3, 2, 1, "  0", 0},
        {35, 3, 7, 1, " 50", 0},     {15, 1, 16, 1, "F", 0},      {16, 1, 16, 1, "*", 2},
        {UINT64_MAX, 16, 16, 1, "FFFFFFFFFFFFFFFF", 0},           {UINT64_MAX, 22, 8, 1, "1777777777777777777777", 0},
        {4, 4, 4, 1, "  10", 0},     {7, 3, 3, 5, "***", 2},
    };
    for (const auto& c : cases) {
        const auto out = run_out(c.width, [&](char* f) {
            return cvt_unsigned64_to_text(c.value, c.width, c.radix, c.min_digits, f);
        });
        EXPECT_EQ(c.text, out.text) << c.value << " radix " << c.radix;
        EXPECT_EQ(c.status, out.status) << c.value << " radix " << c.radix;
    }
}

// Every radix against the standard library's digits (upper-cased).
TEST(CvtUnsignedOut, RandomRadixAgainstStandardDigits) {
    std::mt19937_64 rng(77);
    for (int i = 0; i < 20000; ++i) {
        const int bits = static_cast<int>(rng() % 64) + 1;
        const uint64_t v = rng() >> (64 - bits);
        // This gives 2 to 16, the full range of radixes that the routine accepts.
        const int32_t radix = static_cast<int32_t>(rng() % 15) + 2;
        const int32_t width = static_cast<int32_t>(rng() % 70) + 1;
        const int32_t min_digits = static_cast<int32_t>(rng() % 40);
        // Radix 2 is the longest case with 64 digits, so the buffer holds the result for each
        // radix drawn.
        char digits[80];
        const auto end = std::to_chars(digits, digits + sizeof digits, v, radix).ptr;
        std::string s(digits, end);
        for (auto& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        // The library writes a zero as \"0\", but here the digits of a zero come from the minimum
        // alone. Clearing the string gives a blank field for minimum 0 and \"000\" for minimum 3.
        if (v == 0) s.clear();
        if (static_cast<int32_t>(s.size()) < min_digits) s.insert(0, static_cast<size_t>(min_digits) - s.size(), '0');
        const std::string want = static_cast<int32_t>(s.size()) > width
                                     ? std::string(static_cast<size_t>(width), '*')
                                     : std::string(static_cast<size_t>(width) - s.size(), ' ') + s;
        const auto out = run_out(width, [&](char* f) {
            return cvt_unsigned64_to_text(v, width, radix, min_digits, f);
        });
        ASSERT_EQ(want, out.text) << v << " radix " << radix;
        if (v <= UINT32_MAX) {
            const auto out32 = run_out(width, [&](char* f) {
                return cvt_unsigned_to_text(static_cast<uint32_t>(v), width, radix, min_digits, f);
            });
            ASSERT_EQ(want, out32.text) << v << " radix " << radix;
        }
    }
}

// ---- bit-pattern output ----

TEST(CvtDataOut, Fields) {
    // The first byte is the lowest, so these four bytes mean 255 and not 0xFF000000.
    const uint8_t v255[4] = {0xFF, 0, 0, 0};
    const uint8_t zero[4] = {0, 0, 0, 0};
    const uint8_t two_bytes[2] = {0x80, 0x01};  // 0x0180 = octal 600: digit 2 spans both bytes
    struct data_case {
        const uint8_t* data;
        int32_t nbytes, width, radix, min_digits;
        const char* text;
        int32_t status;
    };
    // Status 2 does not by itself mean asterisks: radix 10 returns it with the field untouched,
    // while a number that is too long returns it with the field filled. Radixes 1 and 17 give 5.
    const data_case cases[] = {
        {v255, 4, 4, 16, 1, "  FF", 0},
        {v255, 4, 6, 8, 4, "  0377", 0},
        {v255, 4, 4, 2, 1, "****", 2},
        {v255, 4, 8, 2, 1, "11111111", 0},
        {zero, 4, 3, 16, 0, "   ", 0},
        {zero, 4, 3, 16, 1, "  0", 0},
        {two_bytes, 2, 5, 8, 1, "  600", 0},
        {two_bytes, 2, 4, 16, 6, "****", 2},   // minimum larger than the field
        {v255, 4, 4, 10, 1, "####", 2},        // a radix between 3 and 15: nothing written
        {v255, 4, 4, 17, 1, "####", 5},
        {v255, 4, 4, 1, 1, "####", 5},
    };
    for (const auto& c : cases) {
        const auto out = run_out(c.width, [&](char* f) {
            // The call takes the width before the byte count, the reverse of the order in the
            // table.
            return cvt_data_to_text(c.data, c.width, c.nbytes, c.radix, c.min_digits, f);
        });
        EXPECT_EQ(c.text, out.text) << "radix " << c.radix << " w" << c.width;
        EXPECT_EQ(c.status, out.status) << "radix " << c.radix << " w" << c.width;
    }
    // A width of zero succeeds before the null field, the byte count of zero and the bad radix
    // matter. With a real width, a byte count of zero or a negative minimum gives 6.
    EXPECT_EQ(0, cvt_data_to_text(v255, 0, 0, 99, -1, nullptr));
    EXPECT_EQ(6, run_out(4, [&](char* f) { return cvt_data_to_text(v255, 4, 0, 16, 1, f); }).status);
    EXPECT_EQ(6, run_out(4, [&](char* f) { return cvt_data64_to_text(v255, 4, 4, 16, -1, f); }).status);
}

// The digits of arbitrary byte strings, read bit by bit as one little-endian number.
std::string expected_bit_digits(const std::vector<uint8_t>& bytes, unsigned shift) {
    size_t bits = bytes.size() * 8;
    // Bits past the end read as zero, because octal digits do not divide bytes evenly: with two
    // bytes the last digit starts at bit 15 and has only that one real bit.
    auto bit = [&](size_t i) { return i < bits ? (bytes[i / 8] >> (i % 8)) & 1 : 0; };
    std::string s;
    for (size_t at = 0; at < bits; at += shift) {
        unsigned d = 0;
        for (unsigned b = 0; b < shift; ++b) d |= static_cast<unsigned>(bit(at + b)) << b;
        // The walk starts at the lowest bit, so each new digit goes in front of those already
        // found.
        s.insert(s.begin(), "0123456789ABCDEF"[d]);
    }
    // Leading zeros are dropped, and a value of zero becomes an empty string, which leaves the
    // caller's minimum to decide whether digits appear.
    const size_t first = s.find_first_not_of('0');
    return first == std::string::npos ? std::string() : s.substr(first);
}

TEST(CvtDataOut, RandomBytesAndRoundTrip) {
    std::mt19937_64 rng(4242);
    for (int i = 0; i < 6000; ++i) {
        // Lengths run from 1 to 17 bytes, beyond what a 64-bit integer could hold, so a routine
        // that goes through one would fail here.
        std::vector<uint8_t> bytes(rng() % 17 + 1);
        for (auto& b : bytes) b = static_cast<uint8_t>(rng());
        // The highest bytes are cleared with a chance of one in three each, stopping at the first
        // miss, so that long runs of leading zeros occur.
        for (size_t k = bytes.size(); k > 0 && rng() % 3 == 0; --k) bytes[k - 1] = 0;  // zero top bytes
        const int32_t nbytes = static_cast<int32_t>(bytes.size());
        const int32_t radix = std::array<int32_t, 3>{2, 8, 16}[rng() % 3];
        // The number of bits in one digit, used to cut the bytes into digits.
        const unsigned shift = radix == 2 ? 1 : radix == 8 ? 3 : 4;
        const int32_t width = static_cast<int32_t>(rng() % 140) + 1;
        const int32_t min_digits = static_cast<int32_t>(rng() % 20);
        std::string s = expected_bit_digits(bytes, shift);
        if (static_cast<int32_t>(s.size()) < min_digits) s.insert(0, static_cast<size_t>(min_digits) - s.size(), '0');
        const bool fits = static_cast<int32_t>(s.size()) <= width;
        const std::string want = fits ? std::string(static_cast<size_t>(width) - s.size(), ' ') + s
                                      : std::string(static_cast<size_t>(width), '*');
        const auto out = run_out(width, [&](char* f) {
            return cvt_data_to_text(bytes.data(), width, nbytes, radix, min_digits, f);
        });
        ASSERT_EQ(want, out.text) << "radix " << radix << " nbytes " << nbytes;
        ASSERT_EQ(fits ? 0 : 2, out.status);
        // An overflowed field contains asterisks, from which the bytes cannot be recovered.
        if (!fits) continue;
        // Reading the field back (blanks around the digits are leading blanks) restores the bytes.
        std::vector<uint8_t> back(bytes.size(), 0xA5);
        // The minimum can put more zeros in front than the bytes have room for, so this also needs
        // the reader to accept surplus leading zeros. A blank field must read back as zero bytes;
        // the 0xA5 fill would show through if they were not stored.
        ASSERT_EQ(0, cvt_text_to_data(out.text.data(), width, nbytes, radix, 0, back.data()));
        ASSERT_EQ(bytes, back) << out.text;
    }
}

// ---- decimal and radix input ----

struct input_case {
    // In a row with a failing status, the value is what the result variable must hold afterwards,
    // which is 0 throughout these tables.
    const char* text;
    int32_t flags;
    int64_t value;
    int32_t status;
};

// Without flags, a blank after the first digit is an error. Flag 0x02 skips it and 0x40 reads it
// as a zero, so \"1 2\" is 12 or 102. Flags 0x01 and 0x10 skip tabs and underscores. The negative
// range reaches one further: 9223372036854775808 is accepted only with a minus sign.
TEST(CvtIntegerIn, DecimalFields) {
    const input_case cases[] = {
        {"  -123", 0, -123, 0},
        {"1 2", 0x02, 12, 0},
        {"1 2", 0x40, 102, 0},
        {"1 2", 0x42, 102, 0},         // BZ takes precedence over BN
        {"1 2", 0, 0, 3},
        {"12 ", 0, 0, 3},              // a trailing blank is inside the field
        {"12 ", 0x40, 120, 0},
        {"     ", 0, 0, 0},
        {"  +  ", 0, 0, 0},            // a sign alone
        {"- 7", 0, -7, 0},             // blanks after the sign are leading blanks
        {"+42", 0, 42, 0},
        {"--1", 0, 0, 3},
        {"1-", 0, 0, 3},
        {"\t5", 0, 0, 3},
        {"\t5", 0x01, 5, 0},
        {"5\t6", 0x01, 56, 0},
        {"1_000", 0, 0, 3},
        {"1_000", 0x10, 1000, 0},
        {"12A", 0, 0, 3},              // letters are digits above the radix
        {"0x1", 0, 0, 3},
        {"000000000000000000000000042", 0, 42, 0},
        {"9223372036854775807", 0, INT64_MAX, 0},
        {"-9223372036854775808", 0, INT64_MIN, 0},
        {"9223372036854775808", 0, 0, 8},
        {"-9223372036854775809", 0, 0, 8},
        {"18446744073709551616", 0, 0, 8},
        {"99999999999999999999999", 0, 0, 8},
        {"7", 0x2000, 7, 0},
    };
    for (const auto& c : cases) {
        // The junk start value proves that failing calls store a zero as well.
        int64_t v = 0x5A5A;
        // The length alone marks the end of the text, so trailing blanks count as part of the
        // field.
        const int32_t status = cvt_text_to_integer64(c.text, static_cast<int32_t>(std::strlen(c.text)), c.flags, &v);
        EXPECT_EQ(c.status, status) << "«" << c.text << "» flags " << c.flags;
        EXPECT_EQ(c.value, v) << "«" << c.text << "»";
    }
}

// The result must fit 32 bits, not just parse: 2147483648 gives 8 and stores 0, as does a number
// too long even for 64 bits.
TEST(CvtIntegerIn, ThirtyTwoBitRange) {
    const input_case cases[] = {
        {"-2147483648", 0, INT32_MIN, 0}, {"2147483647", 0, INT32_MAX, 0}, {"2147483648", 0, 0, 8},
        {"-2147483649", 0, 0, 8},         {"99999999999999999999", 0, 0, 8}, {" 1 2", 0x40, 102, 0},
    };
    for (const auto& c : cases) {
        int32_t v = 0x5A5A;
        EXPECT_EQ(c.status, cvt_text_to_integer(c.text, static_cast<int32_t>(std::strlen(c.text)), c.flags, &v))
            << c.text;
        EXPECT_EQ(c.value, v) << c.text;
    }
}

TEST(CvtIntegerIn, ArgumentChecksClearTheResult) {
    int32_t v = 99;
    // Both the length and the flags are bad here, and 6 shows that the length is checked first.
    // The variable is set to 99 again before later calls, so that each clearing is seen on its
    // own.
    EXPECT_EQ(6, cvt_text_to_integer("1", -1, 0x80, &v));
    EXPECT_EQ(0, v);
    v = 99;
    EXPECT_EQ(4, cvt_text_to_integer("1", 1, 0x80, &v));
    EXPECT_EQ(0, v);
    v = 99;
    EXPECT_EQ(4, cvt_text_to_integer("1", 1, -1, &v));
    // An empty field is no error and reads as zero.
    EXPECT_EQ(0, cvt_text_to_integer("1", 0, 0, &v));
    EXPECT_EQ(0, v);
    uint32_t u = 99;
    EXPECT_EQ(4, cvt_text_to_unsigned("1", 1, 99, 0x04, &u));  // flags before radix
    EXPECT_EQ(0u, u);
    u = 99;
    EXPECT_EQ(5, cvt_text_to_unsigned("1", 1, 17, 0, &u));
    EXPECT_EQ(0u, u);
    uint64_t u64 = 99;
    EXPECT_EQ(5, cvt_text_to_unsigned64("1", 1, 1, 0, &u64));
    // Radix 1 alone gave 5 on the call before; with a negative length added the answer is 6, so
    // the length is checked before the radix as well.
    EXPECT_EQ(6, cvt_text_to_unsigned64("1", -1, 1, 0, &u64));
    EXPECT_EQ(0u, u64);
}

TEST(CvtUnsignedIn, RadixFields) {
    struct radix_input_case {
        const char* text;
        int32_t radix, flags;
        uint64_t value;
        int32_t status;
    };
    // Letter case does not matter, and a digit not below the radix gives 3. The overflow rows sit
    // one above the largest value: 2 followed by 21 octal zeros is 2 to the 64th. Under 0x40 a
    // blank becomes a digit, so \"a 0\" is 0xA00.
    const radix_input_case cases[] = {
        {"ff", 16, 0, 255, 0},
        {"FF", 16, 0, 255, 0},
        {"8", 8, 0, 0, 3},
        {"-1", 10, 0, 0, 3},           // no sign in unsigned input
        {"+1", 10, 0, 0, 3},
        {"  101", 2, 0, 5, 0},
        {"102", 2, 0, 0, 3},
        {"zz", 16, 0, 0, 3},
        {"g", 16, 0, 0, 3},
        {"FFFFFFFFFFFFFFFF", 16, 0, UINT64_MAX, 0},
        {"10000000000000000", 16, 0, 0, 8},
        {"18446744073709551615", 10, 0, UINT64_MAX, 0},
        {"18446744073709551616", 10, 0, 0, 8},
        {"1777777777777777777777", 8, 0, UINT64_MAX, 0},
        {"2000000000000000000000", 8, 0, 0, 8},
        {"dead_beef", 16, 0x10, 0xDEADBEEF, 0},
        {"a 0", 16, 0x40, 0xA00, 0},
        {"BAD", 12, 0, 0, 3},          // D is 13, above radix 12
        {"BAA", 12, 0, 11 * 144 + 10 * 12 + 10, 0},
    };
    for (const auto& c : cases) {
        uint64_t v = 0x5A5A;
        const int32_t length = static_cast<int32_t>(std::strlen(c.text));
        EXPECT_EQ(c.status, cvt_text_to_unsigned64(c.text, length, c.radix, c.flags, &v)) << c.text;
        EXPECT_EQ(c.value, v) << c.text;
        uint32_t v32 = 0x5A5A;
        // One row serves both widths. If the expected value is beyond 32 bits, the smaller routine
        // must give 8 and store 0. Failing rows have the value 0, so they count as fitting and
        // keep their own status.
        const bool fits = c.value <= UINT32_MAX;
        EXPECT_EQ(fits ? c.status : 8, cvt_text_to_unsigned(c.text, length, c.radix, c.flags, &v32)) << c.text;
        EXPECT_EQ(fits ? c.value : 0, v32) << c.text;
    }
}

// Random values written by the standard library, decorated with leading blanks, ignored
// blanks, tabs and underscores, must read back exactly; digit strings of every length
// agree with the standard library's overflow decision.
TEST(CvtIntegerIn, RandomTextAgainstStandardParsing) {
    std::mt19937_64 rng(9001);
    for (int i = 0; i < 20000; ++i) {
        const int bits = static_cast<int>(rng() % 64) + 1;
        const uint64_t magnitude = rng() >> (64 - bits);
        // Odd rounds use radix 10, because the signed reader tested further down takes decimal
        // text.
        const int32_t radix = (i & 1) ? 10 : static_cast<int32_t>(rng() % 15) + 2;
        char digits[80];
        const auto end = std::to_chars(digits, digits + sizeof digits, magnitude, radix).ptr;
        std::string text(rng() % 4, ' ');
        int32_t flags = 0;
        const char decorations[] = {' ', '\t', '_'};
        const int32_t decoration_flags[] = {0x02, 0x01, 0x10};
        // A text gets one kind of decoration, and its flag is set only if it was inserted, so each
        // flag has to work without help from the others.
        const int which = static_cast<int>(rng() % 3);
        for (const char* p = digits; p < end; ++p) {
            char ch = *p;
            // The case is drawn for each digit, so one number can mix upper and lower case
            // letters.
            if (rng() % 2) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            text += ch;
            if (rng() % 5 == 0) {
                text += decorations[which];
                flags |= decoration_flags[which];
            }
        }
        uint64_t v = 1;
        ASSERT_EQ(0, cvt_text_to_unsigned64(text.data(), static_cast<int32_t>(text.size()), radix, flags, &v))
            << "«" << text << "» radix " << radix;
        ASSERT_EQ(magnitude, v) << "«" << text << "»";
        // The limit keeps the negation below within range. The minus sign stands before the
        // leading blanks, which is accepted because blanks after a sign still count as leading.
        if (radix == 10 && magnitude <= static_cast<uint64_t>(INT64_MAX)) {
            const std::string negative = "-" + text;
            int64_t s = 1;
            ASSERT_EQ(0, cvt_text_to_integer64(negative.data(), static_cast<int32_t>(negative.size()), flags, &s));
            ASSERT_EQ(-static_cast<int64_t>(magnitude), s) << negative;
        }
        // Long random digit strings: the same range decision as the standard library.
        std::string longer(rng() % 25 + 1, '0');
        for (auto& ch : longer) ch = static_cast<char>('0' + rng() % 10);
        uint64_t want = 0;
        const auto parsed = std::from_chars(longer.data(), longer.data() + longer.size(), want);
        const bool in_range = parsed.ec == std::errc();
        uint64_t got = 7;
        ASSERT_EQ(in_range ? 0 : 8, cvt_text_to_unsigned64(longer.data(), static_cast<int32_t>(longer.size()), 10, 0, &got))
            << longer;
        // The expected result on overflow is zero, not a clamped or wrapped number.
        ASSERT_EQ(in_range ? want : 0, got) << longer;
    }
}

// ---- bit-pattern input ----

TEST(CvtDataIn, Fields) {
    struct data_input_case {
        const char* text;
        int32_t nbytes, radix, flags;
        // The expected bytes start with the lowest, and their count equals nbytes because the
        // whole output vector is compared.
        std::vector<uint8_t> bytes;
        int32_t status;
    };
    // Overflow depends on bits, not on the digit count: \"377\" fills one byte exactly, while
    // \"777\" has as many digits but needs nine bits. \"0FF\" fits one byte because its first
    // digit is zero. After an error all bytes are zero, even if some digits were read.
    const data_input_case cases[] = {
        {"1FF", 1, 16, 0, {0}, 8},
        {"0FF", 1, 16, 0, {0xFF}, 0},
        {"   ", 2, 16, 0, {0, 0}, 0},
        {"", 2, 16, 0, {0, 0}, 0},
        {"377", 1, 8, 0, {0xFF}, 0},
        {"777", 1, 8, 0, {0}, 8},           // the ninth bit is set
        {"600", 2, 8, 0, {0x80, 0x01}, 0},   // a digit spanning two bytes
        {"1234567", 2, 16, 0, {0, 0}, 8},
        {"0000000000ab", 2, 16, 0, {0xAB, 0}, 0},
        {"101", 1, 2, 0, {5}, 0},
        {"2", 1, 2, 0, {0}, 3},
        {"F F", 2, 16, 0, {0, 0}, 3},
        {"F F", 2, 16, 0x02, {0xFF, 0}, 0},
        {"F F", 2, 16, 0x40, {0x0F, 0x0F}, 0},
        {"FF  ", 2, 16, 0x40, {0x00, 0xFF}, 0},  // trailing blanks are zeros under BZ
        {"\tFF", 1, 16, 0, {0}, 3},
        {"\tFF", 1, 16, 0x01, {0xFF}, 0},
        {"F_F", 1, 16, 0x10, {0xFF}, 0},
        {"-1", 1, 16, 0, {0}, 3},
        {"1F", 1, 16, 0x04, {0x1F}, 0},          // flags up to 0x53 are accepted
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> out(static_cast<size_t>(c.nbytes), 0xA5);
        EXPECT_EQ(c.status, cvt_text_to_data(c.text, static_cast<int32_t>(std::strlen(c.text)), c.nbytes,
                                             c.radix, c.flags, out.data()))
            << "«" << c.text << "»";
        EXPECT_EQ(c.bytes, out) << "«" << c.text << "»";
    }
}

TEST(CvtDataIn, ArgumentChecks) {
    uint8_t out[4] = {1, 2, 3, 4};
    EXPECT_EQ(6, cvt_text_to_data("1", -1, 4, 16, 0, out));
    // Joining the four bytes with OR tests at once that the rejected call cleared them all.
    EXPECT_EQ(0, out[0] | out[1] | out[2] | out[3]);
    EXPECT_EQ(6, cvt_text_to_data("1", 1, 0, 16, 0, out));
    EXPECT_EQ(4, cvt_text_to_data64("1", 1, 4, 16, 0x54, out));
    // Flag 0x2000 is accepted by the decimal reader but rejected here, so the routines do not
    // share one flag mask.
    EXPECT_EQ(4, cvt_text_to_data64("1", 1, 4, 16, 0x2000, out));
    EXPECT_EQ(5, cvt_text_to_data("1", 1, 4, 10, 0, out));
    EXPECT_EQ(5, cvt_text_to_data("1", 0, 4, 10, 0x53, out));  // checks before the empty field
    // A nonzero byte is put back first, since the failed calls may already have cleared the buffer
    // and the next check would then prove nothing.
    out[0] = 9;
    EXPECT_EQ(0, cvt_text_to_data("1", 0, 4, 16, 0x53, out));
    EXPECT_EQ(0, out[0]);
}

// ---- logicals ----

TEST(CvtBooleanOut, Forms) {
    struct boolean_case {
        int64_t value;
        int32_t width, flags, options;
        const char* text;
        int32_t status;
    };
    // With no flags, the digit is the reverse of the low bit: 1 writes 0, while 0 and 2 write 1.
    // The L form reads the low bit too, unless option 1 makes it test the whole value: 2 is F
    // without the option and T with it.
    const boolean_case cases[] = {
        {1, 3, 0, 0, "  0", 0},
        {0, 3, 0, 0, "  1", 0},
        {2, 1, 0, 0, "1", 0},
        {2, 3, 0x4000000, 0, "  F", 0},
        {2, 3, 0x4000000, 1, "  T", 0},
        {-1, 2, 0x4000000, 0, " T", 0},
        {0, 1, 0x4000000, 1, "F", 0},
        {2, 6, 0x2000000, 0, "  TRUE", 0},  // the word form tests the whole value
        {0, 6, 0x2000000, 0, " FALSE", 0},
        {1, 4, 0x2000000, 0, "TRUE", 0},
        {0, 4, 0x2000000, 0, "****", 2},    // a word wider than the field
        {1, 3, 0x2000000, 0, "***", 2},
        {1, 3, 0x6000000, 0, "  T", 0},     // the L form wins over the word form
        {1, 3, 0x10, 0, "###", 0},          // no form selected: nothing written
        {1, 3, -1, 0, "###", 4},
        {1, -1, -1, 0, "", 6},
    };
    for (const auto& c : cases) {
        const auto out = run_out(c.width, [&](char* f) {
            return cvt_boolean_to_text_ex(static_cast<int32_t>(c.value), c.width, c.flags, f, 4, c.options);
        });
        EXPECT_EQ(c.text, out.text) << c.value << " flags " << c.flags;
        EXPECT_EQ(c.status, out.status) << c.value << " flags " << c.flags;
        // The shorter export has no options argument, so only rows without options can be compared
        // with it.
        if (c.options == 0) {
            EXPECT_EQ(c.text, run_out(c.width, [&](char* f) {
                          return cvt_boolean_to_text(static_cast<int32_t>(c.value), c.width, c.flags, f);
                      }).text);
        }
    }
    EXPECT_EQ(0, cvt_boolean_to_text(1, 0, -1, nullptr));
    // 64-bit: the L form reads the low bit of the low word, the word form all 64 bits.
    const int64_t high_only = int64_t{1} << 40;
    EXPECT_EQ("  F", run_out(3, [&](char* f) { return cvt_boolean64_to_text(high_only, 3, 0x4000000, f); }).text);
    EXPECT_EQ(" TRUE", run_out(5, [&](char* f) { return cvt_boolean64_to_text(high_only, 5, 0x2000000, f); }).text);
    EXPECT_EQ("1", run_out(1, [&](char* f) { return cvt_boolean64_to_text(high_only, 1, 0, f); }).text);
}

TEST(CvtBooleanIn, Forms) {
    struct boolean_input_case {
        const char* text;
        int32_t flags;
        int32_t value, status;
    };
    // The digit form reverses its meaning just as the output does: \" 0\" reads as 1 and \" 1\" as
    // 0. In the L form only the first letter after an optional point counts, so \"Tuesday\" is
    // true. A blank field is a valid false there, but an error in the digit form.
    const boolean_input_case cases[] = {
        {"  .f", 0x4000000, 0, 0},   {".x", 0x4000000, 0, 1},       {"    ", 0x4000000, 0, 0},
        {"T", 0x4000000, -1, 0},     {".TRUE.", 0x4000000, -1, 0},  {"Tuesday", 0x4000000, -1, 0},
        {"  t", 0x2000000, -1, 0},   {"F", 0x2000000, 0, 0},        {".", 0x4000000, 0, 1},
        {"  .", 0x4000000, 0, 1},    {"x", 0x4000000, 0, 1},        {"..T", 0x4000000, 0, 1},
        {" 0", 0, 1, 0},             {" 1", 0, 0, 0},               {"  ", 0, 0, 1},
        {"T", 0, 0, 1},              {"T", 0x10, 0, 0},             {"T", -5, 0, 4},
    };
    for (const auto& c : cases) {
        int32_t v = 0x5A5A;
        EXPECT_EQ(c.status, cvt_text_to_boolean(c.text, static_cast<int32_t>(std::strlen(c.text)), c.flags, &v))
            << "«" << c.text << "»";
        EXPECT_EQ(c.value, v) << "«" << c.text << "»";
        int64_t v64 = 0x5A5A;
        EXPECT_EQ(c.status, cvt_text_to_boolean64(c.text, static_cast<int32_t>(std::strlen(c.text)), c.flags, &v64));
        // The 64-bit result repeats the 32-bit one in both halves: -1 sets all 64 bits, while 1
        // gives 0x0000000100000001. The cast to uint32_t stops the sign of -1 from spreading
        // before the halves are joined.
        const uint64_t half = static_cast<uint32_t>(c.value);
        EXPECT_EQ(static_cast<int64_t>((half << 32) | half), v64) << "«" << c.text << "»";
    }
    int32_t v = 7;
    // A negative length is an error and a length of zero is a valid false, yet both must overwrite
    // the 7 with zero.
    EXPECT_EQ(6, cvt_text_to_boolean("T", -1, 0x4000000, &v));
    EXPECT_EQ(0, v);
    v = 7;
    EXPECT_EQ(0, cvt_text_to_boolean("T", 0, 0x4000000, &v));
    EXPECT_EQ(0, v);
}

}  // namespace
