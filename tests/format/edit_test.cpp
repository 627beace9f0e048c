// Edit conversion of one item: each data descriptor on each item class, output and input,
// narrowing, free-form input and the mapping of conversion statuses to error numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "vornmd/abi.h"
#include "zizidi/core/lub.hpp"
#include "zizidi/core/stmt_block.hpp"
#include "zizidi/diag/for_diags.hpp"
#include "zizidi/format/edit_conversion.hpp"
#include "zizidi/format/for_intrp_fmt.hpp"

namespace vornmd {
namespace {

constexpr for_status ok = 0;
// These are full status values with the severity bits included, so comparing with e63 also checks
// the severity. ConversionErrorHasErrorSeverity pins e63 to the pattern 0x8000003F.
constexpr for_status e48 = cond::invalid_argument;
constexpr for_status e61 = cond::type_mismatch;
constexpr for_status e63 = cond::output_conversion;
constexpr for_status e64 = cond::input_conversion;

// One item value: its type code, its bytes (element length) and a fill for input tests.
struct value {
    // type and length are independent on purpose: the mismatch tests pair a 4-byte integer code
    // with length 2 to see that both are checked.
    int32_t type;
    int32_t length;
    // Sixteen bytes leave room behind a shorter item, which the input tests use to notice a store
    // that runs past the item.
    unsigned char bytes[16];
};
// The length comes from T, not from the type code, so the caller has to pass a C++ type of the
// wanted size. make(FOR_TYPE_COMPLEX8, 2.5f) is therefore a 4-byte item, the first half of a
// complex number. Bytes behind the value are zero.
template <class T>
value make(int32_t type, T v) {
    value x{type, static_cast<int32_t>(sizeof(T)), {}};
    std::memcpy(x.bytes, &v, sizeof(T));
    return x;
}
value i1(int8_t v) { return make(FOR_TYPE_INT1, v); }
value i2(int16_t v) { return make(FOR_TYPE_INT2, v); }
value i4(int32_t v) { return make(FOR_TYPE_INT4, v); }
value i8(int64_t v) { return make(FOR_TYPE_INT8, v); }
value u1(uint8_t v) { return make(FOR_TYPE_UINT1, v); }
value u4(uint32_t v) { return make(FOR_TYPE_UINT4, v); }
value u8(uint64_t v) { return make(FOR_TYPE_UINT8, v); }
// Logicals are built from integers rather than bool, so that a pattern such as 2, nonzero but with
// the low bit clear, can be made.
value l1(int8_t v) { return make(FOR_TYPE_LOGICAL1, v); }
value l4(int32_t v) { return make(FOR_TYPE_LOGICAL4, v); }
value l8(int64_t v) { return make(FOR_TYPE_LOGICAL8, v); }
value li4(int32_t v) { return make(FOR_TYPE_LOGICAL_INT4, v); }  // code 13
value r4(float v) { return make(FOR_TYPE_REAL4, v); }
value r8(double v) { return make(FOR_TYPE_REAL8, v); }
// The text is stored without its terminating null and the length is its strlen. It must not be
// longer than the 16 bytes of value; shorter text is followed by zeros.
value ch(const char* s) {
    value x{FOR_TYPE_CHARACTER, static_cast<int32_t>(std::strlen(s)), {}};
    std::memcpy(x.bytes, s, static_cast<size_t>(x.length));
    return x;
}

// The item points into v, so v has to outlive it, and a conversion that stores through the item
// changes the caller's value. That is why the parameter is a non-const reference.
desc_item item_of(value& v) {
    return desc_item{v.bytes, v.length, v.type, v.length};
}

// A descriptor as the format interpreter hands it over.
struct descriptor {
    // The tables fill these fields by position: {fw, 10, 2, 0, 2} is 2P,F10.2, with e as 0 and
    // scale as 2. For the integer and bit-pattern opcodes d carries the minimum number of digits,
    // so {iwm, 5, 3} is I5.3 and plain I4 is {iwm, 4, 1}.
    uint8_t opcode;
    int32_t w;
    uint16_t d = 0;
    uint16_t e = 0;
    int8_t scale = 0;
    uint32_t modes = 0;
};

// Holds a statement block with just the current format item and the edit options filled in.
// write_one and read_one each build a new one per call, so no state passes from one conversion to
// the next.
struct editor {
    stmt_block block{};
    explicit editor(const descriptor& dsc, uint32_t options = 0) {
        block.fmt.opcode = dsc.opcode;
        block.fmt.w = dsc.w;
        block.fmt.d = dsc.d;
        block.fmt.e = dsc.e;
        block.fmt.scale = dsc.scale;
        block.fmt.modes = dsc.modes;
        block.edit_options = options;
    }
};

// The text has exactly as many characters as the field is wide, so expected strings must spell out
// leading and trailing blanks.
struct field {
    std::string text;
    for_status status;
};

// Number of '#' bytes placed on each side of the output field.
constexpr int guard = 8;

// Converts the value into a field of w bytes between guard bytes; fails the test if
// anything outside the field was written. Unwritten field bytes read as '#'.
field write_one(const descriptor& dsc, value v, uint32_t options = 0, lub* unit = nullptr) {
    editor ed(dsc, options);
    ed.block.owner = unit;
    // A width of zero or less gives an empty field, which keeps the size computation below from
    // going under the two guards.
    const int32_t inside = dsc.w > 0 ? dsc.w : 0;
    std::vector<uint8_t> buffer(static_cast<size_t>(inside + 2 * guard), '#');
    const desc_item item = item_of(v);
    // The conversion gets no buffer size, only the start of the field; the width it must respect
    // is the one in the block. The guards on both sides are checked afterwards for that reason.
    const for_status status = edit_output(&ed.block, item, buffer.data() + guard);
    // These checks are non-fatal, so the field text and status are still returned and compared
    // when a guard byte was hit.
    for (int i = 0; i < guard; ++i) {
        EXPECT_EQ('#', buffer[static_cast<size_t>(i)]) << "written before the field";
        EXPECT_EQ('#', buffer[static_cast<size_t>(guard + inside + i)]) << "written past the field";
    }
    return {std::string(reinterpret_cast<char*>(buffer.data() + guard), static_cast<size_t>(inside)),
            status};
}

// Reads the text (exactly w characters) into the value's item.
for_status read_one(const descriptor& dsc, const char* text, value& v, uint32_t options = 0) {
    editor ed(dsc, options);
    const std::string fieldtext(text);
    // edit_input is given a pointer and no length, so the text has to match the width in the
    // descriptor. Pad a new case with blanks up to w, as in ' 127' for I4.
    EXPECT_EQ(static_cast<size_t>(dsc.w), fieldtext.size()) << "the field holds w characters";
    const desc_item item = item_of(v);
    // The item refers to the caller's v, so the result arrives there and the return value is only
    // the status.
    return edit_input(&ed.block, reinterpret_cast<const uint8_t*>(fieldtext.data()), item);
}

// Copies the bytes out because the array has no alignment suited to T. T must have the size of the
// item, as double has for r8.
template <class T>
T stored(const value& v) {
    T x;
    std::memcpy(&x, v.bytes, sizeof(T));
    return x;
}

using namespace fmt_op;
// SP asks for a plus sign on positive output. BZ reads blanks inside a number as zeros and BN
// skips them: '1 2 ' under I4 is 1020 with BZ and 12 with BN.
constexpr uint32_t SP = edit_mode::sp, BZ = edit_mode::bz, BN = edit_mode::bn;

// ---- output ----

struct output_case {
    // The statement is only a label for failure messages; what gets tested is dsc, v and options.
    // options comes last with a default so that ordinary rows can leave it out.
    const char* statement;
    descriptor dsc;
    value v;
    const char* text;
    for_status status;
    uint32_t options = 0;
};

// Under G10.3 the value 0.5 is written as F6.3 plus four blanks, while 1234.5 is not below 10**3
// and takes the E form. Under E10.3 the three-digit exponent of 1D100 pushes out the letter,
// giving 0.100+101; an explicit E2 leaves no room for it, so the field is filled with asterisks.
TEST(EditOutput, DescriptorByItemClass) {
    // Bit patterns treat the first byte in memory as the lowest one: 'AB' is 41 and 42 hex, hence
    // the number 4241 hex, which is 41101 octal. For the same reason the integer 4241 hex under A2
    // gives 'AB'. Rows of this kind hold for a little-endian host.
    const output_case cases[] = {
        // Integers under I, and G on integers as Iw.1.
        {"WRITE (u,'(G10.3)') 42", {gw, 10, 3}, i4(42), "        42", ok},
        {"WRITE (u,'(G4.3)') 0_4", {gw, 4, 3}, i4(0), "   0", ok},
        {"WRITE (u,'(I4)') -128_1", {iwm, 4, 1}, i1(-128), "-128", ok},
        {"WRITE (u,'(I3)') -128_1", {iwm, 3, 1}, i1(-128), "***", e63},
        {"WRITE (u,'(I6)') -32768_2", {iwm, 6, 1}, i2(-32768), "-32768", ok},
        {"WRITE (u,'(SP,I5.3)') 7", {iwm, 5, 3, 0, 0, SP}, i4(7), " +007", ok},
        {"WRITE (u,'(I20)') -huge(0_8)-1", {iwm, 20, 1}, i8(INT64_MIN), "-9223372036854775808", ok},
        {"WRITE (u,'(I3)') 255 unsigned 1-byte", {iwm, 3, 1}, u1(255), "255", ok},
        {"WRITE (u,'(I10)') 4294967295 unsigned", {iwm, 10, 1}, u4(0xFFFFFFFFu), "4294967295", ok},
        {"WRITE (u,'(I20)') 2**64-1 unsigned", {iwm, 20, 1}, u8(UINT64_MAX), "18446744073709551615", ok},
        {"WRITE (u,'(I4)') code-13 item 1", {iwm, 4, 1}, li4(1), "   1", ok},
        {"WRITE (u,'(I3)') .TRUE._1 as integer", {iwm, 3, 1}, l1(1), "  1", ok},
        // Logicals under L, and G on the logical codes 13..17.
        {"WRITE (u,'(G10.3)') .TRUE.", {gw, 10, 3}, l4(1), "         T", ok},
        {"WRITE (u,'(G5.2)') code-13 item 1", {gw, 5, 2}, li4(1), "    T", ok},
        {"WRITE (u,'(L3)') .TRUE._1", {lw, 3}, l1(1), "  T", ok},
        {"WRITE (u,'(L3)') 2 (low bit clear)", {lw, 3}, l4(2), "  F", ok},
        {"WRITE (u,'(L3)') 2, every nonzero true", {lw, 3}, l4(2), "  T", ok, edit_option::nonzero_is_true},
        {"WRITE (u,'(L2)') 2_8, every nonzero true", {lw, 2}, l8(2), " T", ok, edit_option::nonzero_is_true},
        {"WRITE (u,'(L2)') 2_8", {lw, 2}, l8(2), " F", ok},
        {"WRITE (u,'(L2)') integer 1", {lw, 2}, i4(1), " T", ok},
        // Bit patterns of integers, reals, characters and other codes.
        {"WRITE (u,'(Z8)') 1.0", {zwm, 8, 1}, r4(1.0f), "3F800000", ok},
        {"WRITE (u,'(Z16)') 1.0D0", {zwm, 16, 1}, r8(1.0), "3FF0000000000000", ok},
        {"WRITE (u,'(O8)') 'AB'", {owm, 8, 1}, ch("AB"), "   41101", ok},
        {"WRITE (u,'(B8)') 5_1", {bwm, 8, 1}, i1(5), "     101", ok},
        {"WRITE (u,'(B8)') -1_1", {bwm, 8, 1}, i1(-1), "11111111", ok},
        {"WRITE (u,'(Z4.4)') 171_2", {zwm, 4, 4}, i2(171), "00AB", ok},
        {"WRITE (u,'(Z16)') -1_8", {zwm, 16, 1}, i8(-1), "FFFFFFFFFFFFFFFF", ok},
        {"WRITE (u,'(Z2)') 256", {zwm, 2, 1}, i4(256), "**", e63},
        {"WRITE (u,'(Z8)') non-native REAL(4)", {zwm, 8, 1}, make(FOR_TYPE_REAL4_NONNATIVE, 0x12345678u), "12345678", ok},
        // Characters under A, Aw and G.
        {"WRITE (u,'(A5)') 'ABCDEFG'", {aw, 5}, ch("ABCDEFG"), "ABCDE", ok},
        {"WRITE (u,'(A10)') 'ABCDEFG'", {aw, 10}, ch("ABCDEFG"), "   ABCDEFG", ok},
        {"WRITE (u,'(A)') 'ABC' (width of the item)", {a, 3}, ch("ABC"), "ABC", ok},
        {"WRITE (u,'(G9.2)') 'ABCDEFG'", {gw, 9, 2}, ch("ABCDEFG"), "  ABCDEFG", ok},
        {"WRITE (u,'(A2)') 42_2 (bytes of any item)", {aw, 2}, i2(0x4241), "AB", ok},
        // Reals under F, E, D, EN, ES and G.
        {"WRITE (u,'(F8.3)') 3.14159D0", {fw, 8, 3}, r8(3.14159), "   3.142", ok},
        {"WRITE (u,'(F8.3)') 3.14159", {fw, 8, 3}, r4(3.14159f), "   3.142", ok},
        {"WRITE (u,'(SP,F6.2)') 1.5", {fw, 6, 2, 0, 0, SP}, r4(1.5f), " +1.50", ok},
        {"WRITE (u,'(F5.2)') -0.001", {fw, 5, 2}, r8(-0.001), " 0.00", ok},
        {"WRITE (u,'(F5.2)') -0.001 keeping -0", {fw, 5, 2}, r8(-0.001), "-0.00", ok, edit_option::keep_negative_zero},
        {"WRITE (u,'(F3.1)') 1000.0", {fw, 3, 1}, r4(1000.0f), "***", e63},
        {"WRITE (u,'(F10.3)') +Inf", {fw, 10, 3}, r8(HUGE_VAL), " Infinity ", ok},
        {"WRITE (u,'(F5.1)') NaN", {fw, 5, 1}, r8(std::nan("")), " NaN ", ok},
        {"WRITE (u,'(E12.4)') 12345.678D0", {ew, 12, 4}, r8(12345.678), "  0.1235E+05", ok},
        {"WRITE (u,'(1PE12.4)') 12345.678D0", {ew, 12, 4, 0, 1}, r8(12345.678), "  1.2346E+04", ok},
        {"WRITE (u,'(E10.3)') 1D100", {ew, 10, 3}, r8(1e100), " 0.100+101", ok},
        {"WRITE (u,'(E10.3E2)') 1D100", {ewe, 10, 3, 2}, r8(1e100), "**********", e63},
        {"WRITE (u,'(E10.3E3)') 1D100", {ewe, 10, 3, 3}, r8(1e100), "0.100E+101", ok},
        {"WRITE (u,'(D10.3)') 1D0", {dw, 10, 3}, r8(1.0), " 0.100D+01", ok},
        {"WRITE (u,'(EN12.3)') 12345.0", {enwd, 12, 3}, r8(12345.0), "  12.345E+03", ok},
        {"WRITE (u,'(ES12.3)') 12346.0", {eswd, 12, 3}, r8(12346.0), "   1.235E+04", ok},
        {"WRITE (u,'(ES12.3E1)') 12346.0", {eswde, 12, 3, 1}, r8(12346.0), "    1.235E+4", ok},
        {"WRITE (u,'(G10.3)') 0.5", {gw, 10, 3}, r8(0.5), " 0.500    ", ok},
        {"WRITE (u,'(G10.3)') 1234.5", {gw, 10, 3}, r8(1234.5), " 0.123E+04", ok},
        {"WRITE (u,'(G10.3)') 0.0", {gw, 10, 3}, r8(0.0), " 0.000E+00", ok},
        {"WRITE (u,'(G10.3)') 0.0, newer rules", {gw, 10, 3}, r8(0.0), "  0.00    ", ok, edit_option::newer_rules},
        {"PRINT *, 0.0 under G10.3, newer rules", {gw, 10, 3}, r8(0.0), " 0.000E+00", ok, edit_option::newer_rules | edit_option::list_directed},
        {"WRITE (u,'(G12.3E3)') 1234.5", {gwe, 12, 3, 3}, r8(1234.5), "  0.123E+004", ok},
        {"WRITE (u,'(F5.1)') (2.5,0) first half", {fw, 5, 1}, make(FOR_TYPE_COMPLEX8, 2.5f), "  2.5", ok},
        {"WRITE (u,'(F5.1)') (2.5D0,0) first half", {fw, 5, 1}, make(FOR_TYPE_COMPLEX16, 2.5), "  2.5", ok},
    };
    for (const output_case& c : cases) {
        // The rows share one loop, so the trace is what tells which statement a failure belongs
        // to.
        SCOPED_TRACE(c.statement);
        const field f = write_one(c.dsc, c.v, c.options);
        // The text is compared for failing rows too: an overflowing value has to leave asterisks
        // across the whole field, not a partly written number.
        EXPECT_EQ(c.text, f.text);
        EXPECT_EQ(c.status, f.status);
    }
}

// The same value and descriptor go through several options here, so each difference in the text
// comes from the option alone.
TEST(EditOutput, ListStyleGAndCompactForm) {
    // PRINT *, 1.5 with list-directed style G: F form with d digits, no trailing blanks.
    field f = write_one({gw, 15, 6}, r8(1.5), edit_option::list_style_g);
    EXPECT_EQ(ok, f.status);
    // All 15 columns are used as F15.6: seven blanks and the eight characters of 1.500000.
    EXPECT_EQ("       1.500000", f.text);
    // Without the option the same G15.6 leaves four trailing blanks.
    f = write_one({gw, 15, 6}, r8(1.5));
    // Plain G keeps four columns for the exponent it does not print. 1.5 has one digit before the
    // point, so it is written as F11.5 and followed by four blanks.
    EXPECT_EQ("    1.50000    ", f.text);
    // Compact F: the text starts in the first column, without the leading blank column.
    f = write_one({fw, 10, 3}, r8(1.5), edit_option::compact);
    EXPECT_EQ(ok, f.status);
    // Only the first five columns are compared; what the remaining columns hold is left open by
    // this test.
    EXPECT_EQ("1.500", f.text.substr(0, 5));
    // E is never compact.
    f = write_one({ew, 10, 3}, r8(1.5), edit_option::compact);
    EXPECT_EQ(" 0.150E+01", f.text);
}

// Options are 0 in these calls, so the sign can only come from the flags of the owning unit. The
// unit is reused and changed between calls, which makes their order matter.
TEST(EditOutput, UnitKeepsNegativeZero) {
    lub unit{};
    unit.device_flags = device_flag::keep_negative_zero;
    EXPECT_EQ("-0.00", write_one({fw, 5, 2}, r8(-0.0), 0, &unit).text);
    EXPECT_EQ("-0.000E+00", write_one({ew, 10, 3}, r8(-0.0), 0, &unit).text);
    // Clearing the flag on the same unit shows that it was the flag, and not the mere presence of
    // a unit, that kept the sign.
    unit.device_flags = 0;
    EXPECT_EQ(" 0.00", write_one({fw, 5, 2}, r8(-0.0), 0, &unit).text);
    // The unit's connection rules alone do not change G: the statement's mark does.
    unit.option_flags = option_flag::newer_rules;
    // Zero still takes the E form here. In the table of DescriptorByItemClass the same G10.3 gives
    // 0.00 and four blanks once edit_option::newer_rules is set in the statement's options.
    EXPECT_EQ(" 0.000E+00", write_one({gw, 10, 3}, r8(0.0), 0, &unit).text);
}

// A field still full of '#' separates a refused item from one that was converted but did not fit,
// which would show asterisks and e63. An item is refused with e61 when its class does not suit the
// descriptor or its length does not suit its type code; an opcode that edits no data gives e48. Q
// is accepted and leaves the field alone.
TEST(EditOutput, MismatchesAndNonDataDescriptorsWriteNothing) {
    const output_case cases[] = {
        {"WRITE (u,'(E12.4)') 42", {ew, 12, 4}, i4(42), "############", e61},
        {"WRITE (u,'(F8.2)') 42_8", {fw, 8, 2}, i8(42), "########", e61},
        {"WRITE (u,'(D8.2)') 'AB'", {dw, 8, 2}, ch("AB"), "########", e61},
        {"WRITE (u,'(I4)') 1.0", {iwm, 4, 1}, r4(1.0f), "####", e61},
        {"WRITE (u,'(I4)') 'AB'", {iwm, 4, 1}, ch("AB"), "####", e61},
        {"WRITE (u,'(L2)') 1.0", {lw, 2}, r8(1.0), "##", e61},
        {"WRITE (u,'(L2)') 'T'", {lw, 2}, ch("T"), "##", e61},
        {"WRITE (u,'(G8.2)') REAL(16)", {gw, 8, 2}, make(FOR_TYPE_REAL16, 1.0), "########", e61},
        {"WRITE (u,'(F8.2)') non-native REAL(4)", {fw, 8, 2}, make(FOR_TYPE_REAL4_NONNATIVE, 1.0f), "########", e61},
        {"I4 on a 4-byte type code with a 2-byte length", {iwm, 4, 1}, value{FOR_TYPE_INT4, 2, {1}}, "####", e61},
        {"F8.2 on an 8-byte real code with a 4-byte length", {fw, 8, 2}, value{FOR_TYPE_REAL8, 4, {1}}, "########", e61},
        {"opcode X as a data descriptor", {x, 3}, i4(1), "###", e48},
        {"opcode / as a data descriptor", {slash, 3}, i4(1), "###", e48},
        {"opcode 99", {99, 3}, i4(1), "###", e48},
        {"WRITE (u,'(Q)') n: nothing written", {q, 4}, i4(1), "####", ok},
    };
    for (const output_case& c : cases) {
        SCOPED_TRACE(c.statement);
        const field f = write_one(c.dsc, c.v, c.options);
        EXPECT_EQ(c.text, f.text);
        EXPECT_EQ(c.status, f.status);
    }
}

TEST(EditOutput, ConversionErrorHasErrorSeverity) {
    // 12345 needs five columns and has two, so this takes the overflow path.
    const field f = write_one({iwm, 2, 1}, i4(12345));
    EXPECT_EQ("**", f.text);
    EXPECT_EQ(0x8000003Fu, f.status);  // error severity, number 63
    // The number sits in the low 16 bits, 3F hex being 63, and the severity in the top two bits,
    // where 8000003F hex gives 2.
    EXPECT_EQ(63u, f.status & 0xFFFFu);
    EXPECT_EQ(2u, f.status >> 30);
}

// ---- input ----

struct input_case {
    const char* statement;
    descriptor dsc;
    const char* text;
    value item;        // type and length of the item; its bytes are prefilled with 0x55
    // Its length sets how many bytes are compared. MismatchesAndNonDataDescriptorsStoreNothing
    // leaves it empty and compares with a copy taken before the read.
    value expected;    // bytes expected afterwards
    for_status status;
    uint32_t options = 0;
};

// Overwrites all 16 bytes but keeps type and length. The pattern is not zero, so a stored zero can
// be told from an item that was never written.
value prefilled(value v) {
    std::memset(v.bytes, 0x55, sizeof v.bytes);
    return v;
}

// Failing rows expect e64 together with a stored zero: '200' does not fit a signed byte, so the
// item becomes 0 instead of a truncated value. Bit patterns are limited by size and not by sign:
// '1FF' is too wide for one byte, while '0FF' fits and reads as -1.
TEST(EditInput, DescriptorByItemClass) {
    // For reals, d places the decimal point only when the text has none: F10.2 reads '12345' as
    // 123.45 but '1.5' as 1.5. Scale 2 divides by 100 only without an exponent, so '1.5' becomes
    // 0.015 and '1.5E1' stays 15. With neither BN nor BZ a trailing blank counts as zero, which
    // turns ' 12.5E3 ' into 12.5E30.
    const input_case cases[] = {
        // Integers under I, with narrowing into 1 and 2-byte items.
        {"READ (u,'(I4)') k1 from '200'", {iwm, 4, 1}, " 200", i1(0), i1(0), e64},
        {"READ (u,'(I4)') k1 from ' 127'", {iwm, 4, 1}, " 127", i1(0), i1(127), ok},
        {"READ (u,'(I4)') k1 from '-128'", {iwm, 4, 1}, "-128", i1(0), i1(-128), ok},
        {"READ (u,'(I6)') k2 from '-32769'", {iwm, 6, 1}, "-32769", i2(0), i2(0), e64},
        {"READ (u,'(I6)') k2 from '-32768'", {iwm, 6, 1}, "-32768", i2(0), i2(-32768), ok},
        {"READ (u,'(I3)') k1 from 'x12'", {iwm, 3, 1}, "x12", i1(0), i1(0), e64},
        {"READ (u,'(I3)') unsigned 1-byte from '255'", {iwm, 3, 1}, "255", u1(0), u1(255), ok},
        {"READ (u,'(I3)') unsigned 1-byte from '256'", {iwm, 3, 1}, "256", u1(0), u1(0), e64},
        {"READ (u,'(I2)') unsigned 1-byte from '-1'", {iwm, 2, 1}, "-1", u1(0), u1(0), e64},
        {"READ (u,'(I10)') unsigned from '4294967295'", {iwm, 10, 1}, "4294967295", u4(0), u4(0xFFFFFFFFu), ok},
        {"READ (u,'(I20)') unsigned 8-byte", {iwm, 20, 1}, "18446744073709551615", u8(0), u8(UINT64_MAX), ok},
        {"READ (u,'(I20)') k8", {iwm, 20, 1}, "-9223372036854775808", i8(0), i8(INT64_MIN), ok},
        {"READ (u,'(I11)') k4 from '2147483648'", {iwm, 11, 1}, " 2147483648", i4(0), i4(0), e64},
        {"READ (u,'(BN,I4)') k from '1 2 '", {iwm, 4, 1, 0, 0, BN}, "1 2 ", i4(0), i4(12), ok},
        {"READ (u,'(BZ,I4)') k from '1 2 '", {iwm, 4, 1, 0, 0, BZ}, "1 2 ", i4(0), i4(1020), ok},
        {"READ (u,'(G4.0)') k from '  42'", {gw, 4}, "  42", i4(0), i4(42), ok},
        {"READ (u,'(I4)') code-13 item", {iwm, 4, 1}, "  -7", li4(0), li4(-7), ok},
        // Logicals under L and G (true is stored with all bits set).
        {"READ (u,'(L2)') b1 from '.T'", {lw, 2}, ".T", l1(0), l1(-1), ok},
        {"READ (u,'(L3)') b4 from ' F '", {lw, 3}, " F ", l4(0), l4(0), ok},
        {"READ (u,'(L2)') b4 from 'x '", {lw, 2}, "x ", l4(0), l4(0), e64},
        {"READ (u,'(L7)') b8 from '.TRUE.'", {lw, 7}, ".TRUE. ", l8(0), l8(-1), ok},
        {"READ (u,'(L1)') unsigned 1-byte from 'T'", {lw, 1}, "T", u1(0), u1(0xFF), ok},
        {"READ (u,'(G2.0)') b4 from 'T '", {gw, 2}, "T ", l4(0), l4(-1), ok},
        {"READ (u,'(G2.0)') code-13 item from 'T '", {gw, 2}, "T ", li4(0), li4(-1), ok},
        // Bit patterns into integers, reals and characters.
        {"READ (u,'(Z8)') x4 from '3F800000'", {zwm, 8, 1}, "3F800000", r4(0), r4(1.0f), ok},
        {"READ (u,'(Z16)') x8", {zwm, 16, 1}, "3FF0000000000000", r8(0), r8(1.0), ok},
        {"READ (u,'(Z3)') k1 from '1FF'", {zwm, 3, 1}, "1FF", i1(0), i1(0), e64},
        {"READ (u,'(Z3)') k1 from '0FF'", {zwm, 3, 1}, "0FF", i1(0), i1(-1), ok},
        {"READ (u,'(Z4)') k2 from 'abcd'", {zwm, 4, 1}, "abcd", i2(0), i2(static_cast<int16_t>(0xABCD)), ok},
        {"READ (u,'(O3)') k2 from '777'", {owm, 3, 1}, "777", i2(0), i2(511), ok},
        {"READ (u,'(B4)') k4 from '1012'", {bwm, 4, 1}, "1012", i4(0), i4(0), e64},
        {"READ (u,'(Z16)') k8", {zwm, 16, 1}, "FFFFFFFFFFFFFFFE", i8(0), i8(-2), ok},
        {"READ (u,'(Z4)') c*2 from '4142'", {zwm, 4, 1}, "4142", ch("??"), ch("BA"), ok},
        {"READ (u,'(Z8)') non-native REAL(4)", {zwm, 8, 1}, "12345678", make(FOR_TYPE_REAL4_NONNATIVE, 0u), make(FOR_TYPE_REAL4_NONNATIVE, 0x12345678u), ok},
        // Characters under A, Aw and G.
        {"READ (u,'(A10)') c*7 from 'ABCDEFGHIJ'", {aw, 10}, "ABCDEFGHIJ", ch("???????"), ch("DEFGHIJ"), ok},
        {"READ (u,'(A3)') c*7 from 'XYZ'", {aw, 3}, "XYZ", ch("???????"), ch("XYZ    "), ok},
        {"READ (u,'(G7.0)') c*7", {gw, 7}, "abcdefg", ch("???????"), ch("abcdefg"), ok},
        // Reals under F, E, D, G.
        {"READ (u,'(F10.2)') x from '12345'", {fw, 10, 2}, "     12345", r8(0), r8(123.45), ok},
        {"READ (u,'(F10.2)') x from '1.5'", {fw, 10, 2}, "       1.5", r8(0), r8(1.5), ok},
        {"READ (u,'(2P,F10.2)') x from '1.5'", {fw, 10, 2, 0, 2}, "       1.5", r8(0), r8(0.015), ok},
        {"READ (u,'(2P,F10.2)') x from '1.5E1'", {fw, 10, 2, 0, 2}, "     1.5E1", r8(0), r8(15.0), ok},
        {"READ (u,'(E6.0)') x from '1.0D3'", {ew, 6}, " 1.0D3", r8(0), r8(1000.0), ok},
        {"READ (u,'(BN,F4.1)') x from ' 1 2'", {fw, 4, 1, 0, 0, BN}, " 1 2", r4(0), r4(1.2f), ok},
        {"READ (u,'(BZ,F4.1)') x from ' 1 2'", {fw, 4, 1, 0, 0, BZ}, " 1 2", r4(0), r4(10.2f), ok},
        {"READ (u,'(G8.0)') x from '  -2.5E0'", {gw, 8}, "  -2.5E0", r4(0), r4(-2.5f), ok},
        {"READ (u,'(EN7.0)') x from ' 12.5E3'", {enwd, 7}, " 12.5E3", r8(0), r8(12500.0), ok},
        {"READ (u,'(EN8.0)') x from ' 12.5E3 ' (blank is a zero)", {enwd, 8}, " 12.5E3 ", r8(0), r8(12.5e30), ok},
        {"READ (u,'(BN,ES7.0)') x from '1.25E4 '", {eswd, 7, 0, 0, 0, BN}, "1.25E4 ", r8(0), r8(12500.0), ok},
        {"READ (u,'(D6.0)') x from '1.25D1'", {dw, 6}, "1.25D1", r8(0), r8(12.5), ok},
        {"READ (u,'(F5.0)') x from '1.x5'", {fw, 5}, " 1.x5", r8(0), r8(0.0), e64},
        {"READ (u,'(F5.1)') complex half", {fw, 5, 1}, "  2.5", make(FOR_TYPE_COMPLEX8, 0.0f), make(FOR_TYPE_COMPLEX8, 2.5f), ok},
    };
    for (const input_case& c : cases) {
        SCOPED_TRACE(c.statement);
        value v = prefilled(c.item);
        // Character items start from their own '?' text instead of 0x55, so a position that was
        // neither read nor blank-padded shows up as '?'. A10 into seven characters keeps the last
        // seven, and A3 is padded with four blanks.
        if (c.item.type == FOR_TYPE_CHARACTER) std::memcpy(v.bytes, c.item.bytes, 16);
        // The read happens inside this check and changes v, so it has to come before the byte
        // comparisons.
        EXPECT_EQ(c.status, read_one(c.dsc, c.text, v, c.options));
        EXPECT_EQ(0, std::memcmp(v.bytes, c.expected.bytes, static_cast<size_t>(c.expected.length)))
            << "stored bytes differ";
        // Nothing beyond the item is touched.
        for (int32_t i = c.item.length; i < 16; ++i) {
            // The copy above replaced the 0x55 fill of character items with zeros behind the text,
            // so the tail check does not apply to them.
            if (c.item.type == FOR_TYPE_CHARACTER) break;
            EXPECT_EQ(0x55, v.bytes[i]) << "byte " << i << " beyond the item";
        }
    }
}

// A refused item must stay as it was, unlike a failed conversion, which stores zero in the tests
// above. That includes a descriptor that suits the type code while the length does not, such as I2
// on a 4-byte integer code with length 2.
TEST(EditInput, MismatchesAndNonDataDescriptorsStoreNothing) {
    const input_case cases[] = {
        {"READ (u,'(F4.1)') k", {fw, 4, 1}, " 1.5", i4(0), {}, e61},
        {"READ (u,'(E8.2)') k8", {ew, 8, 2}, "  1.5E01", i8(0), {}, e61},
        {"READ (u,'(F4.1)') c*4", {fw, 4, 1}, " 1.5", ch("abcd"), {}, e61},
        {"READ (u,'(I4)') x", {iwm, 4, 1}, "  12", r4(0), {}, e61},
        {"READ (u,'(I4)') c*4", {iwm, 4, 1}, "  12", ch("abcd"), {}, e61},
        {"READ (u,'(L2)') x", {lw, 2}, " T", r8(0), {}, e61},
        {"READ (u,'(L2)') c*4", {lw, 2}, " T", ch("abcd"), {}, e61},
        {"READ (u,'(G4.0)') REAL(16)", {gw, 4}, "  12", make(FOR_TYPE_REAL16, 0.0), {}, e61},
        {"READ (u,'(I2)') 4-byte type code with a 2-byte length", {iwm, 2, 1}, "12", value{FOR_TYPE_INT4, 2, {}}, {}, e61},
        {"READ (u,'(Z4)') 4-byte real code with a 1-byte length", {zwm, 4, 1}, "3F80", value{FOR_TYPE_REAL4, 1, {}}, {}, e61},
        {"opcode X as a data descriptor", {x, 2}, "12", i4(0), {}, e48},
        {"opcode 0", {invalid, 2}, "12", i4(0), {}, e48},
        {"READ (u,'(Q)') n: nothing stored", {q, 2}, "12", i4(0), {}, ok},
    };
    for (const input_case& c : cases) {
        SCOPED_TRACE(c.statement);
        value v = prefilled(c.item);
        // Taken after the prefill and before the read, so the comparison below covers all 16
        // bytes, the item and the space behind it.
        value before = v;
        EXPECT_EQ(c.status, read_one(c.dsc, c.text, v, c.options));
        EXPECT_EQ(0, std::memcmp(v.bytes, before.bytes, sizeof v.bytes));
    }
}

// Each option is tried on a text whose result depends on it, in most cases next to the same text
// without the option. x is reset before each read so that no earlier result can satisfy a later
// check.
TEST(EditInput, CallerMarksSelectRealInputRules) {
    // NAMELIST-style input that refuses D and Q exponent letters.
    value x = r8(0);
    EXPECT_EQ(e64, read_one({ew, 5}, "1.0D3", x, edit_option::no_dq_exponent));
    x = r8(0);
    EXPECT_EQ(ok, read_one({ew, 5}, "1.0E3", x, edit_option::no_dq_exponent));
    EXPECT_EQ(1000.0, stored<double>(x));
    // A sign directly after the digits starts an exponent unless the caller says not.
    x = r8(0);
    EXPECT_EQ(ok, read_one({ew, 5}, "1.0+3", x));
    // '1.0+3' is read as 1.0E+3.
    EXPECT_EQ(1000.0, stored<double>(x));
    x = r8(0);
    EXPECT_EQ(e64, read_one({ew, 5}, "1.0+3", x, edit_option::no_sign_exponent));
    // The scale factor also applies with an exponent when the caller asks.
    x = r8(0);
    EXPECT_EQ(ok, read_one({fw, 5, 0, 0, 2}, "1.5E1", x, edit_option::scale_with_exponent));
    // 1.5E1 is 15, and the scale factor 2 then divides it by 100. The comparison allows for
    // rounding in that scaling, where the other checks are exact.
    EXPECT_DOUBLE_EQ(0.15, stored<double>(x));
    // Underflow is an error only when reported.
    x = r8(0);
    // 1E-400 lies below the smallest double, about 4.9E-324, and is accepted silently unless the
    // option is set.
    EXPECT_EQ(ok, read_one({ew, 6}, "1E-400", x));
    x = r8(0);
    EXPECT_EQ(e64, read_one({ew, 6}, "1E-400", x, edit_option::report_underflow));
    EXPECT_EQ(0.0, stored<double>(x));
    // Overflow: the item holds the infinity and the read fails.
    x = r8(0);
    // 1E400 is above the largest double, about 1.8E308. This is the case where e64 does not go
    // with a stored zero.
    EXPECT_EQ(e64, read_one({ew, 5}, "1E400", x));
    EXPECT_TRUE(std::isinf(stored<double>(x)));
}

// Free form changes two things in these rows. Long text for a character item keeps its first seven
// characters, where A10 without the option keeps the last seven. Integer and real items accept
// logical text, with true stored as -1 or -1.0 and false as zero; digits for an integer item, as
// in '12', are refused here with e64.
TEST(EditInput, FreeFormValues) {
    const uint32_t ff = edit_option::free_form;
    const input_case cases[] = {
        {"READ (u,*) c*7 from 'ABCDEFGHIJ'", {aw, 10}, "ABCDEFGHIJ", ch("???????"), ch("ABCDEFG"), ok, ff},
        {"READ (u,*) c*7 from 'XYZ'", {aw, 3}, "XYZ", ch("???????"), ch("XYZ    "), ok, ff},
        {"READ (u,*) k from 'T'", {iwm, 1, 1}, "T", i4(0), i4(-1), ok, ff},
        {"READ (u,*) k from '.FALSE.'", {iwm, 7, 1}, ".FALSE.", i4(0), i4(0), ok, ff},
        {"READ (u,*) k1 from '.TRUE.' under G", {gw, 6}, ".TRUE.", i1(0), i1(-1), ok, ff},
        {"READ (u,*) k8 from 'T'", {iwm, 1, 1}, "T", i8(0), i8(-1), ok, ff},
        {"READ (u,*) k from '12' (not a logical)", {iwm, 2, 1}, "12", i4(0), i4(0), e64, ff},
        {"READ (u,*) x from 'F'", {fw, 1}, "F", r4(0), r4(0.0f), ok, ff},
        {"READ (u,*) x from 'f'", {gw, 1}, "f", r8(0), r8(0.0), ok, ff},
        {"READ (u,*) x from 'T'", {fw, 1}, "T", r4(0), r4(-1.0f), ok, ff},
        {"READ (u,*) x from '.TRUE.'", {ew, 6}, ".TRUE.", r8(0), r8(-1.0), ok, ff},
        {"READ (u,*) x from '.FALSE.'", {fw, 7}, ".FALSE.", r8(0), r8(0.0), ok, ff},
        {"READ (u,*) b from 'T' (logical stays logical)", {lw, 1}, "T", l4(0), l4(-1), ok, ff},
    };
    for (const input_case& c : cases) {
        SCOPED_TRACE(c.statement);
        value v = prefilled(c.item);
        // As in DescriptorByItemClass, character items keep their '?' start so that missing blank
        // padding is noticed.
        if (c.item.type == FOR_TYPE_CHARACTER) std::memcpy(v.bytes, c.item.bytes, 16);
        EXPECT_EQ(c.status, read_one(c.dsc, c.text, v, c.options));
        EXPECT_EQ(0, std::memcmp(v.bytes, c.expected.bytes, static_cast<size_t>(c.expected.length)))
            << "stored bytes differ";
    }
}

// Every data descriptor and item class, both ways: a value written and read back under the
// same descriptor is the value itself.
TEST(EditRoundTrip, WrittenValuesReadBack) {
    struct round_trip {
        const char* statement;
        descriptor dsc;
        value v;
    };
    // The widths are chosen so that nothing is lost. O22 covers 64 bits at three bits a digit, 21
    // digits being only 63 bits; E25.17 gives the 17 significant digits that identify any double,
    // and ES16.9 gives ten where a 4-byte real needs nine. A narrower descriptor in a new row
    // could fail without any fault in the conversion.
    const round_trip cases[] = {
        {"I6 on INTEGER(2)", {iwm, 6, 1}, i2(-1234)},
        {"I4 on INTEGER(1)", {iwm, 4, 1}, i1(-100)},
        {"I20 on INTEGER(8)", {iwm, 20, 1}, i8(-1234567890123456789)},
        {"Z16 on INTEGER(8)", {zwm, 16, 1}, i8(-1234567890123456789)},
        {"B8 on INTEGER(1)", {bwm, 8, 1}, i1(-77)},
        {"O22 on REAL(8)", {owm, 22, 1}, r8(-3.75e-300)},
        {"Z8 on REAL(4)", {zwm, 8, 1}, r4(-1.25e-30f)},
        {"E25.17 on REAL(8)", {ew, 25, 17}, r8(0.1)},
        {"ES16.9 on REAL(4)", {eswd, 16, 9}, r4(3.4e38f)},
        {"A7 on CHARACTER*7", {aw, 7}, ch("Fortran")},
        {"Z6 on CHARACTER*3", {zwm, 6, 1}, ch("xyz")},
    };
    for (const round_trip& c : cases) {
        SCOPED_TRACE(c.statement);
        const field f = write_one(c.dsc, c.v);
        // Fatal, unlike the other checks: a field of asterisks cannot be read back, so the test
        // stops at this row.
        ASSERT_EQ(ok, f.status) << f.text;
        // Keeps the type and length of the case but wipes its bytes, so a match can only come from
        // the read.
        value back = prefilled(c.v);
        EXPECT_EQ(ok, read_one(c.dsc, f.text.c_str(), back));
        // Compares bytes, so reals must come back bit for bit and not merely close.
        EXPECT_EQ(0, std::memcmp(back.bytes, c.v.bytes, static_cast<size_t>(c.v.length))) << f.text;
    }
}

}  // namespace
}  // namespace vornmd
