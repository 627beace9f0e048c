// The support routines of compiled code: 64-bit arithmetic and shifts against gfortran's
// INTEGER(8) operations, bit fields against IBITS and MVBITS, the counts and quotients
// outside the usual ranges, fills and overlapping moves.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "intrinsics/math_support.hpp"
#include "intrinsics/oracle_text.hpp"
#include "support/child.hpp"
#include "vornmd/vornmd.h"

namespace vornmd {
namespace {

const char support64_oracle[] =
#include "support64_oracle.inc"
    ;

TEST(Support64, ArithmeticShiftsAndFieldsAgreeWithGfortran) {
    int lines = 0;
    for (const test::oracle_line& line : test::read_oracle(support64_oracle)) {
        const std::string& op = line[0];
        const int64_t a = line.number(1), b = line.number(2);
        const int64_t r = line.number(line.size() - 1);
        const uint64_t ua = static_cast<uint64_t>(a);
        SCOPED_TRACE(op + " " + line[1] + " " + line[2]);
        if (op == "divide") {
            EXPECT_EQ(r, _OtsDivide64(a, b));
        } else if (op == "remainder") {
            EXPECT_EQ(r, _OtsRemainder64(a, b));
        } else if (op == "modulo") {
            EXPECT_EQ(r, _OtsModulus64(a, b));
        } else if (op == "multiply") {
            EXPECT_EQ(r, _OtsMultiply64(a, b));
        } else if (op == "shiftl") {
            EXPECT_EQ(r, _OtsShiftLeft64(a, static_cast<uint32_t>(b)));
            EXPECT_EQ(r, _OtsShift64(a, static_cast<int32_t>(b)));
            EXPECT_EQ(static_cast<uint64_t>(r), _OtsShift64Unsigned(ua, static_cast<int32_t>(b)));
        } else if (op == "shifta") {
            EXPECT_EQ(r, _OtsShiftRight64(a, static_cast<uint32_t>(b)));
            EXPECT_EQ(r, _OtsShift64(a, static_cast<int32_t>(-b)));
        } else if (op == "shiftr") {
            EXPECT_EQ(static_cast<uint64_t>(r), _OtsShiftRight64Unsigned(ua, static_cast<uint32_t>(b)));
            EXPECT_EQ(static_cast<uint64_t>(r), _OtsShift64Unsigned(ua, static_cast<int32_t>(-b)));
        } else if (op == "extract") {
            const int size = static_cast<int>(line.number(3));
            EXPECT_EQ(static_cast<uint32_t>(r), _OtsFieldExtractUnsigned(&a, static_cast<int32_t>(b), size));
            const int64_t sign = int64_t{1} << (size - 1);
            EXPECT_EQ(static_cast<int32_t>((r ^ sign) - sign), _OtsFieldExtractSigned(&a, static_cast<int32_t>(b), size));
        } else if (op == "insert") {
            int64_t word = a;
            _OtsFieldInsert(&word, static_cast<int32_t>(b), static_cast<int32_t>(line.number(3)),
                            static_cast<uint32_t>(line.number(4)));
            EXPECT_EQ(r, word);
        } else {
            ADD_FAILURE() << "unknown line " << op;
        }
        ++lines;
    }
    EXPECT_GT(lines, 0);
}

TEST(Support64, QuotientsRemaindersAndModuli) {
    struct {
        int64_t a, b, quotient, remainder, modulus;
    } cases[] = {
        {-7, 2, -3, -1, 1},
        {7, -2, -3, 1, -1},
        {4, -2, -2, 0, 0},
        {-4, 2, -2, 0, 0},
        {-7, -2, 3, -1, -1},
        // The one quotient that does not fit wraps to itself.
        {INT64_MIN, -1, INT64_MIN, 0, 0},
        {INT64_MIN, 3, -3074457345618258602, -2, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.quotient, _OtsDivide64(c.a, c.b)) << c.a << " / " << c.b;
        EXPECT_EQ(c.remainder, _OtsRemainder64(c.a, c.b)) << c.a << " rem " << c.b;
        EXPECT_EQ(c.modulus, _OtsModulus64(c.a, c.b)) << "MODULO(" << c.a << ", " << c.b << ")";
    }
    EXPECT_EQ(UINT64_MAX / 2, _OtsDivide64Unsigned(UINT64_MAX, 2));
    EXPECT_EQ(1u, _OtsRemainder64Unsigned(UINT64_MAX, 2));
    EXPECT_EQ(0u, _OtsDivide64Unsigned(5, UINT64_MAX));
    EXPECT_EQ(5u, _OtsRemainder64Unsigned(5, UINT64_MAX));
    // The low 64 bits of a product that does not fit.
    EXPECT_EQ(0, _OtsMultiply64(int64_t{1} << 32, int64_t{1} << 32));
    EXPECT_EQ(INT64_MIN, _OtsMultiply64(INT64_MIN, -1));
}

// A zero divisor is not checked: the processor's divide exception ends the program with the
// exception handler's report.
TEST(Support64, ZeroDivisorRaisesTheDivideException) {
    SKIP_UNDER_THREAD_CHECKER();
    for (int which = 0; which < 4; ++which) {
        test::child_result r = test::run_child([which] {
            volatile int64_t zero = 0;
            long long q = 0;
            switch (which) {
                case 0: q = _OtsDivide64(5, zero); break;
                case 1: q = _OtsRemainder64(5, zero); break;
                case 2: q = static_cast<long long>(_OtsDivide64Unsigned(5, static_cast<uint64_t>(zero))); break;
                default: q = _OtsModulus64(5, zero); break;
            }
            std::printf("returned %lld\n", q);
        }, test::quiet_diagnostics({{"FOR_IGNORE_EXCEPTIONS", test::unset_env}}));
        EXPECT_EQ(test::severe_line(cond::exception_integer_divide_by_zero), r.err) << which;
        EXPECT_EQ(test::severe_exit_code(cond::exception_integer_divide_by_zero), r.exit_code) << which;
        EXPECT_EQ(std::string::npos, r.out.find("returned")) << which;
    }
}

TEST(Support64, ShiftCountsOfTheWidthOrMore) {
    EXPECT_EQ(0, _OtsShiftLeft64(-1, 64));
    EXPECT_EQ(0, _OtsShiftLeft64(-1, 0xFFFFFFFFu));
    EXPECT_EQ(-1, _OtsShiftRight64(-5, 64));
    EXPECT_EQ(0, _OtsShiftRight64(5, 1000));
    EXPECT_EQ(0u, _OtsShiftRight64Unsigned(UINT64_MAX, 64));
    EXPECT_EQ(1u, _OtsShiftRight64Unsigned(UINT64_MAX, 63));
    // _OtsShift64: the low byte is a signed count.
    EXPECT_EQ(0, _OtsShift64(1, -1));
    EXPECT_EQ(-1, _OtsShift64(-2, -1));
    EXPECT_EQ(9223372036854775807u, _OtsShift64Unsigned(static_cast<uint64_t>(-2), -1));
    EXPECT_EQ(4, _OtsShift64(1, 0x102));     // low byte 2
    EXPECT_EQ(-1, _OtsShift64(-64, 0xFA));   // low byte -6
    EXPECT_EQ(0, _OtsShift64(1, 100));
    EXPECT_EQ(-1, _OtsShift64(-1, -100));
    EXPECT_EQ(0u, _OtsShift64Unsigned(UINT64_MAX, -100));
}

// Fields at any bit offset, also negative ones and ones that cross a 32-bit word.
TEST(Support64, BitFieldsAtAnyOffset) {
    uint32_t word = 0x000000F0;
    EXPECT_EQ(-1, _OtsFieldExtractSigned(&word, 4, 4));
    EXPECT_EQ(15u, _OtsFieldExtractUnsigned(&word, 4, 4));
    EXPECT_EQ(0, _OtsFieldExtractSigned(&word, 4, 0));
    EXPECT_EQ(0xF0u, _OtsFieldExtractUnsigned(&word, 0, 32));

    // Insert Z'F' at offset 30, size 4: the top two bits of the first word and the lowest
    // two of the next.
    uint32_t words[2] = {0, 0};
    _OtsFieldInsert(words, 30, 4, 0xF);
    EXPECT_EQ(0xC0000000u, words[0]);
    EXPECT_EQ(0x00000003u, words[1]);
    // Read back across the boundary, sign-extended or not.
    EXPECT_EQ(15u, _OtsFieldExtractUnsigned(words, 30, 4));
    EXPECT_EQ(-1, _OtsFieldExtractSigned(words, 30, 4));
    // Only the low SIZE bits of the value are stored; SIZE 0 stores nothing.
    _OtsFieldInsert(words, 0, 4, 0xFFFFFFF5u);
    EXPECT_EQ(0xC0000005u, words[0]);
    _OtsFieldInsert(words, 8, 0, 0xFFFFFFFFu);
    EXPECT_EQ(0xC0000005u, words[0]);
    // A whole 32-bit field that starts inside a word.
    _OtsFieldInsert(words, 4, 32, 0x89ABCDEFu);
    EXPECT_EQ(0x9ABCDEF5u, words[0]);
    EXPECT_EQ(0x00000008u, words[1]);
    EXPECT_EQ(0x89ABCDEFu, _OtsFieldExtractUnsigned(words, 4, 32));
    EXPECT_EQ(static_cast<int32_t>(0x89ABCDEFu), _OtsFieldExtractSigned(words, 4, 32));

    // A negative offset counts back from the base: bits 5..7 of the byte before it.
    unsigned char bytes[4] = {0xA0, 0x00, 0x00, 0x00};
    EXPECT_EQ(5u, _OtsFieldExtractUnsigned(bytes + 1, -3, 3));
    _OtsFieldInsert(bytes + 2, -11, 3, 2);
    EXPECT_EQ(0x40, bytes[0]);
}

TEST(Support64, FillsAndOverlappingMoves) {
    char area[12];
    std::memset(area, '.', sizeof area);
    _Ots_Fill(area + 2, 3, 0x141);  // the low byte
    EXPECT_EQ(std::string("..AAA......."), std::string(area, 12));
    _OtsFill(area, 0, 'x');
    _OtsFill(area, -4, 'x');
    EXPECT_EQ(std::string("..AAA......."), std::string(area, 12));

    // 10 bytes from a to a + 1 move without repeating the first.
    char text[12] = "0123456789.";
    _Ots_Move(text + 1, 10, text);
    EXPECT_EQ(std::string("00123456789"), std::string(text, 11));
    char back[12] = "0123456789.";
    _OtsMove(back, 10, back + 1);
    EXPECT_EQ(std::string("123456789..", 11), std::string(back, 11));

    char out[6] = "-----";
    _Ots_Move_Minimum(out, 3, "abcdef", 6);
    EXPECT_EQ(std::string("abc--"), std::string(out, 5));
    _OtsMoveMinimum(out, 5, "xy", 2);
    EXPECT_EQ(std::string("xyc--"), std::string(out, 5));
    _OtsMoveMinimum(out, 0, "zz", 2);
    _OtsMoveMinimum(out, 5, "zz", -1);
    EXPECT_EQ(std::string("xyc--"), std::string(out, 5));
    char overlap[8] = "abcdefg";
    _OtsMoveMinimum(overlap + 2, 5, overlap, 4);
    EXPECT_EQ(std::string("ababcdg"), std::string(overlap, 7));
}

}  // namespace
}  // namespace vornmd
