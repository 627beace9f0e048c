// Formatted READ and WRITE on internal files: scalars, arrays (also with strides), ENCODE and
// DECODE, records the statement never reaches, padding, errors 24, 27 and 66 and their names.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "format/fmt_support.hpp"
#include "support/child.hpp"
#include "support/internal.hpp"

namespace vornmd::test {
namespace {

TEST(InternalFormatted, WriteKeepsRecordsItNeverReaches) {
    // CHARACTER*4 c(3) = 'old'; WRITE (c,'(A)') 'x', 'y'
    InternalFile c(4, 3, '#');
    Format f("(A)");
    Items it;
    c.add_to(it).chars("x").chars("y").end();
    ASSERT_EQ(0, write_int(f, it));
    EXPECT_EQ("x   ", c.record(0));
    EXPECT_EQ("y   ", c.record(1));
    EXPECT_EQ("####", c.record(2));
}

TEST(InternalFormatted, ReadRecordsAndEndOfFile) {
    InternalFile c(std::string("  1  2"));
    int32_t i = 0, j = 0, k = 0;
    Format f("(2I3)");
    Items it;
    c.add_to(it).i4(&i).i4(&j).end();
    ASSERT_EQ(0, read_int(f, it));
    EXPECT_EQ(1, i);
    EXPECT_EQ(2, j);
    // A third item needs a second record: END= is taken.
    Items past;
    c.add_to(past).i4(&i).i4(&j).i4(&k).end();
    EXPECT_EQ(-1, read_int(f, past, FOR_SF_END));
    // An array with no elements has no record to start with.
    char none[1];
    Items empty;
    empty.char_array(none, 4, 0).i4(&i).end();
    EXPECT_EQ(-1, read_int(f, empty, FOR_SF_END));
}

TEST(InternalFormatted, ShortRecordsArePaddedUnderTheNewerRules) {
    // READ (c,'(I5)') n from a CHARACTER*2 holding «12», BZ from flags bit 7.
    struct pad_case {
        uint32_t flags;
        int32_t value;
    };
    const pad_case cases[] = {
        {0, 12},
        {FOR_SF_BLANK_ZERO, 12},                             // shortened: no blanks to count
        {FOR_SF_NEWER_RULES, 12},                            // padded, BN
        {FOR_SF_NEWER_RULES | FOR_SF_BLANK_ZERO, 12000},     // padded, BZ
    };
    for (const pad_case& pc : cases) {
        SCOPED_TRACE(pc.flags);
        InternalFile c(std::string("12"));
        int32_t n = 0;
        Format f("(I5)");
        Items it;
        c.add_to(it).i4(&n).end();
        EXPECT_EQ(0, read_int(f, it, pc.flags));
        EXPECT_EQ(pc.value, n);
    }
}

TEST(InternalFormatted, ArraysWithStridesAndEncode) {
    // CHARACTER*2 c(4); WRITE (c(1:4:2),'(A/A)') 'p', 'q'
    char c[8];
    std::memset(c, '.', sizeof c);
    Format f("(A/A)");
    Items it;
    it.char_bounded(c, c, 2, {{1, 2, 4}}).chars("p").chars("q").end();
    ASSERT_EQ(0, write_int(f, it));
    EXPECT_EQ("p ..q ..", std::string(c, 8));

    // ENCODE (8,'(2I4)',buf) 12, 34   with INTEGER buf(2): one record of 8 characters.
    int32_t buf[2] = {0, 0};
    Format f2("(2I4)");
    Items enc;
    enc.raw(FOR_TYPE_INT4, FOR_MECH_CHAR, {8, reinterpret_cast<for_word>(buf)})
        .value_i4(12)
        .value_i4(34)
        .end();
    ASSERT_EQ(0, write_int(f2, enc));
    EXPECT_EQ("  12  34", std::string(reinterpret_cast<char*>(buf), 8));
    // DECODE (8,'(2I4)',buf) i, j
    int32_t i = 0, j = 0;
    Items dec;
    dec.raw(FOR_TYPE_INT4, FOR_MECH_CHAR, {8, reinterpret_cast<for_word>(buf)})
        .i4(&i)
        .i4(&j)
        .end();
    ASSERT_EQ(0, read_int(f2, dec));
    EXPECT_EQ(12, i);
    EXPECT_EQ(34, j);
}

TEST(InternalFormatted, ErrorsCopyTheFileBackAndNameIt) {
    struct error_case {
        const char* format;
        bool encode;
        int status;
        const char* message;  // the diagnostic without IOSTAT=
    };
    const error_case cases[] = {
        // A third record in a file of two.
        {"(A/A/A)", false, 27,
         "zizidi: severe (27): too many records in I/O statement, unit -5, file Internal "
         "Formatted Write"},
        // A field that runs past the end of the record.
        {"(A/I6)", false, 66,
         "zizidi: severe (66): output statement overflows record, unit -5, file Internal "
         "Formatted Write"},
        {"(A,I6)", true, 66,
         "zizidi: severe (66): output statement overflows record, unit -5, file ENCODE"},
    };
    for (const error_case& ec : cases) {
        SCOPED_TRACE(ec.format);
        char c[8];
        std::memset(c, '#', sizeof c);
        Format f(ec.format);
        Items it;
        if (ec.encode) it.raw(FOR_TYPE_INT1, FOR_MECH_CHAR, {4, reinterpret_cast<for_word>(c)});
        else it.char_array(c, 4, 2);
        it.chars("ab").value_i4(1).chars("z").end();
        EXPECT_EQ(ec.status, write_int(f, it, FOR_SF_ERR_HANDLED));
        // What was written before the failure reached the variable.
        EXPECT_EQ("ab  ", std::string(c, 4));

        const child_result r = run_child([&] {
            Items again;
            if (ec.encode) again.raw(FOR_TYPE_INT1, FOR_MECH_CHAR, {4, reinterpret_cast<for_word>(c)});
            else again.char_array(c, 4, 2);
            again.chars("ab").value_i4(1).chars("z").end();
            write_int(f, again);
        }, with_env({{"FOR_DISABLE_STACK_TRACE", "true"}}));
        EXPECT_NE(0, r.exit_code);
        EXPECT_NE(std::string::npos, r.err.find(ec.message)) << r.err;
    }
    // Reading past the end names the READ.
    const child_result r = run_child([] {
        InternalFile c(std::string("1"));
        int32_t i, j;
        Format f("(I1/I1)");
        Items it;
        c.add_to(it).i4(&i).i4(&j).end();
        read_int(f, it);
    }, with_env({{"FOR_DISABLE_STACK_TRACE", "true"}}));
    EXPECT_NE(std::string::npos,
              r.err.find("zizidi: severe (24): end-of-file during read, unit -5, file Internal "
                         "Formatted Read"))
        << r.err;
}

TEST(InternalFormatted, StatementsNestInsideEachOther) {
    // A VFE routine that itself runs an internal WRITE while the outer statement is open.
    static char inner[3];
    struct routine {
        static int32_t width(for_word) {
            Format f("(I3)");
            Items it;
            it.chars(inner).value_i4(5).end();
            write_int(f, it);
            return 4;
        }
    };
    InternalFile c(6);
    // Format start, I<width()>, format end.
    alignas(4) uint8_t code[12 + 28 + 12] = {};
    for_fmt_long start{1, 0, 0, 0, 0, 0}, iw{36, FOR_FMT_VFE_W, 0, 1, 1, 0}, end{2, 0, 0, 0, 0, 0};
    for_fmt_vfe_ref refs[4] = {{}, {0, FOR_VFE_KIND_ROUTINE, FOR_TYPE_INT4}, {}, {}};
    std::memcpy(code, &start, 12);
    std::memcpy(code + 12, &iw, 12);
    std::memcpy(code + 24, refs, 16);
    std::memcpy(code + 40, &end, 12);
    for_word table[2] = {0, reinterpret_cast<for_word>(&routine::width)};
    Items it;
    c.add_to(it).value_i4(42).end();
    it.frame()[FOR_FRAME_VFE_TABLE] = reinterpret_cast<for_word>(table);
    ASSERT_EQ(0, for_write_int_fmt(it.frame(), 0, it.desc(), it.addr(), code));
    EXPECT_EQ("  42  ", c.record(0));
    EXPECT_EQ("  5", std::string(inner, 3));
}

}  // namespace
}  // namespace vornmd::test
