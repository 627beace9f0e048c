// Formatted READ from sequential files: fields ended by commas, short records under the older
// and newer rules, padding, non-advancing input with EOR= and SIZE=, Q, positioning, errors.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#ifndef _WIN32
#include <sys/resource.h>
#include <unistd.h>
#endif

#include "format/fmt_support.hpp"
#include "support/child.hpp"
#include "support/input_file.hpp"
#include "support/internal.hpp"

namespace vornmd::test {
namespace {

constexpr int32_t unit = 22;

std::string text(const char* p, size_t n) { return std::string(p, n); }

TEST(FormattedRead, CommaEndsAField) {
    InputFile in(unit, "12,7\n");
    // READ (u,'(2I5)') i, j
    int32_t i = 0, j = 0;
    Format f("(2I5)");
    Items it;
    it.i4(&i).i4(&j).end();
    ASSERT_EQ(0, read_seq(unit, f, it));
    EXPECT_EQ(12, i);
    EXPECT_EQ(7, j);
}

TEST(FormattedRead, ShortRecordUnderOlderAndNewerRules) {
    struct short_case {
        const char* name;
        std::initializer_list<std::pair<int, const char*>> words;
        uint32_t flags;  // of the OPEN and of the READ
        int status;
        int32_t value;
    };
    const short_case cases[] = {
        // READ (u,'(I5)') n from «12»: the field is shortened to the record.
        {"older rules", {}, 0, 0, 12},
        // Newer rules with PAD='YES': blanks are supplied, BN ignores them.
        {"newer rules, padded", {{open_key::pad, "YES"}}, FOR_SF_NEWER_RULES, 0, 12},
        // Newer rules with PAD='NO': the record is too short.
        {"newer rules, no padding", {{open_key::pad, "NO"}}, FOR_SF_NEWER_RULES, 67, 0},
        // BLANK='ZERO' makes the supplied blanks zeros; a shortened field has none.
        {"padded in BZ mode", {{open_key::pad, "YES"}, {open_key::blank, "ZERO"}},
         FOR_SF_NEWER_RULES, 0, 12000},
        {"shortened in BZ mode", {{open_key::blank, "ZERO"}}, 0, 0, 12},
    };
    for (const short_case& c : cases) {
        SCOPED_TRACE(c.name);
        InputFile in(unit, "12\n", c.words, c.flags);
        int32_t n = 0;
        Format f("(I5)");
        Items it;
        it.i4(&n).end();
        EXPECT_EQ(c.status, read_seq(unit, f, it, c.flags | FOR_SF_ERR_HANDLED));
        EXPECT_EQ(c.value, n);
    }
}

TEST(FormattedRead, WideFieldsOnAShortPaddedRecord) {
    // READ (u,fmt) from the record «12» (newer rules, PAD='YES'): a field wider than the record
    // reads as if filled out with blanks, however wide it is.
    struct wide_case {
        const char* format;
        bool blank_zero;
        int status;
        int32_t value;
    };
    const wide_case cases[] = {
        {"(I2147483647)", false, 0, 12},
        {"(TR2147483647,I1)", false, 0, 0},
        {"(I7)", true, 0, 1200000},
        {"(I2147483647)", true, 64, 0},  // the blanks are zeros: far too many digits
    };
    for (const wide_case& c : cases) {
        SCOPED_TRACE(c.format);
        std::initializer_list<std::pair<int, const char*>> padded = {{open_key::pad, "YES"}};
        std::initializer_list<std::pair<int, const char*>> zeros = {{open_key::pad, "YES"},
                                                                    {open_key::blank, "ZERO"}};
        InputFile in(unit, "12\n", c.blank_zero ? zeros : padded, FOR_SF_NEWER_RULES);
        int32_t n = 0;
        Format f(c.format);
        Items it;
        it.i4(&n).end();
        EXPECT_EQ(c.status, read_seq(unit, f, it, FOR_SF_NEWER_RULES | FOR_SF_ERR_HANDLED));
        EXPECT_EQ(c.value, n);
    }
    // A character item takes the right end of the field: all blanks for a wide field, the
    // record's last character then blanks for (A5) into CHARACTER(4).
    for (const auto& [format, expected] : {std::pair{"(A2147483647)", "    "}, {"(A5)", "2   "},
                                           {"(F2147483647.1)", "1.2"}}) {
        SCOPED_TRACE(format);
        InputFile in(unit, "12\n", {{open_key::pad, "YES"}}, FOR_SF_NEWER_RULES);
        Format f(format);
        Items it;
        char c[4] = {'x', 'x', 'x', 'x'};
        double x = 0;
        if (format[1] == 'A') it.chars(c).end();
        else it.r8(&x).end();
        ASSERT_EQ(0, read_seq(unit, f, it, FOR_SF_NEWER_RULES | FOR_SF_ERR_HANDLED));
        if (format[1] == 'A') EXPECT_EQ(expected, text(c, 4));
        else EXPECT_EQ(1.2, x);
    }
}

#ifndef _WIN32
TEST(FormattedRead, WideFieldOnAShortRecordTakesNoMemoryOfItsWidth) {
    // READ (u,'(I2147483647)') n and READ (u,'(TR2147483647,I1)') n on short padded records:
    // the peak memory of the process grows by less than 10 MB (measured in a child).
    const child_result r = run_child([] {
        InputFile in(unit, "12\n7\n", {{open_key::pad, "YES"}}, FOR_SF_NEWER_RULES);
        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        for (const char* format : {"(I2147483647)", "(TR2147483647,I1)"}) {
            int32_t n = 0;
            Format f(format);
            Items it;
            it.i4(&n).end();
            if (read_seq(unit, f, it, FOR_SF_NEWER_RULES | FOR_SF_ERR_HANDLED) != 0) _exit(3);
        }
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        const long grown_kb = after.ru_maxrss - before.ru_maxrss;
        std::printf("%ld", grown_kb);
        std::fflush(stdout);
        if (grown_kb >= 10 * 1024) _exit(4);
    });
    EXPECT_EQ(0, r.exit_code) << "peak memory grew by " << r.out << " KB";
}
#endif

TEST(FormattedRead, NonAdvancingInput) {
    {
        // READ (u,'(A3)',ADVANCE='NO',SIZE=k,EOR=10) s from «ab» with padding.
        InputFile in(unit, "ab\nnext\n", {{open_key::pad, "YES"}}, FOR_SF_NEWER_RULES);
        char s[3];
        int32_t k = -1;
        Format f("(A3)");
        Items it;
        it.chars("NO").i4(&k).chars(s).end();
        EXPECT_EQ(-2, read_seq(unit, f, it, advance_flags | FOR_SF_SIZE | FOR_SF_EOR));
        EXPECT_EQ("ab ", text(s, 3));
        EXPECT_EQ(2, k);
        // The record is used up: the next READ takes the next one.
        char t[4];
        Format fa("(A4)");
        Items next;
        next.chars(t).end();
        EXPECT_EQ(0, read_seq(unit, fa, next));
        EXPECT_EQ("next", text(t, 4));
    }
    {
        // Without padding the end of record comes at once, before the item is stored.
        InputFile in(unit, "ab\n", {{open_key::pad, "NO"}}, FOR_SF_NEWER_RULES);
        char s[3] = {'x', 'x', 'x'};
        Format f("(A3)");
        Items it;
        it.chars("NO").chars(s).end();
        EXPECT_EQ(-2, read_seq(unit, f, it, advance_flags | FOR_SF_EOR));
        EXPECT_EQ("xxx", text(s, 3));
    }
    {
        // READ (u,'(A2)',ADVANCE='NO') a   then   READ (u,'(A2)') b   from «abcd».
        InputFile in(unit, "abcd\nefgh\n");
        char a[2], b[2], c[2];
        Format f("(A2)");
        Items first;
        first.chars("NO").chars(a).end();
        EXPECT_EQ(0, read_seq(unit, f, first, advance_flags));
        Items second;
        second.chars(b).end();
        EXPECT_EQ(0, read_seq(unit, f, second));
        Items third;
        third.chars(c).end();
        EXPECT_EQ(0, read_seq(unit, f, third));
        EXPECT_EQ("ab", text(a, 2));
        EXPECT_EQ("cd", text(b, 2));
        EXPECT_EQ("ef", text(c, 2));
    }
}

TEST(FormattedRead, QPositioningAndStrings) {
    InputFile in(unit, "hello world\nabcdef\n\"xyz\"\nrest\n");
    // READ (u,'(Q,A5)') n, s
    int32_t n = 0;
    char s[5];
    Format fq("(Q,A5)");
    Items iq;
    iq.i4(&n).chars(s).end();
    ASSERT_EQ(0, read_seq(unit, fq, iq));
    EXPECT_EQ(11, n);
    EXPECT_EQ("hello", text(s, 5));
    // READ (u,'(T3,A2,TL4,A1,TR3,A1)') from «abcdef»
    char p[2], q[1], r[1];
    Format ft("(T3,A2,TL4,A1,TR3,A1)");
    Items itp;
    itp.chars(p).chars(q).chars(r).end();
    ASSERT_EQ(0, read_seq(unit, ft, itp));
    EXPECT_EQ("cd", text(p, 2));
    EXPECT_EQ("a", text(q, 1));
    EXPECT_EQ("e", text(r, 1));
    // A string element in a READ format takes the record's characters: a WRITE with the
    // same format shows them.
    Format fs("(1X,'...')");
    Items none;
    none.end();
    ASSERT_EQ(0, read_seq(unit, fs, none));
    char out[4];
    InternalFile file(4);
    Items w;
    file.add_to(w).end();
    ASSERT_EQ(0, write_int(fs, w));
    std::memcpy(out, file.data(), 4);
    EXPECT_EQ(" xyz", text(out, 4));
    // Q into a REAL is a mismatch.
    float x = 0;
    Items bad;
    bad.r4(&x).end();
    Format fq1("(Q)");
    EXPECT_EQ(61, read_seq(unit, fq1, bad, FOR_SF_ERR_HANDLED | FOR_SF_END));
}

TEST(FormattedRead, RecordsReversionAndEndOfFile) {
    InputFile in(unit, "  1  2\n  3  4\n  5\n");
    // READ (u,'(2I3)') a   with a(5): reversion reads the next records.
    int32_t a[5] = {};
    Format f("(2I3)");
    Items it;
    it.array(a).end();
    ASSERT_EQ(0, read_seq(unit, f, it));
    EXPECT_EQ(1, a[0]);
    EXPECT_EQ(4, a[3]);
    EXPECT_EQ(5, a[4]);
    // No record is left: END= is taken.
    int32_t n = 0;
    Items more;
    more.i4(&n).end();
    EXPECT_EQ(-1, read_seq(unit, f, more, FOR_SF_END));
}

TEST(FormattedRead, ConversionErrorsAndRealFields) {
    InputFile in(unit, "1x3\n  314 3.1\n");
    int32_t n = 5;
    Format fi("(I3)");
    Items it;
    it.i4(&n).end();
    EXPECT_EQ(64, read_seq(unit, fi, it, FOR_SF_ERR_HANDLED));
    // READ (u,'(F5.2,F4.2)') x, y: an implied decimal point, then an explicit one.
    float x = 0, y = 0;
    Format ff("(F5.2,F4.2)");
    Items ir;
    ir.r4(&x).r4(&y).end();
    ASSERT_EQ(0, read_seq(unit, ff, ir));
    EXPECT_FLOAT_EQ(3.14f, x);
    EXPECT_FLOAT_EQ(3.1f, y);
}

TEST(FormattedRead, VariableFormatExpressionAfterEarlierItem) {
    // READ (u,'(I1,<n>I2)') n, (a(i), i = 1, n): compiled code passes n in its own batch, so
    // the repeat count is taken only once n has been read.
    InputFile in(unit, "3 1 2 3 4\n");
    int32_t n = 0;
    int32_t a[4] = {0, 0, 0, -1};
    // Format start, I1, <n>I2 with a VFE repeat count, format end.
    alignas(4) uint8_t code[12 + 12 + 28 + 12] = {};
    for_fmt_long start{1, 0, 0, 0, 0, 0}, i1{36, 0, 0, 1, 1, 1},
        i2{36, FOR_FMT_VFE_R, 0, 1, 0, 2}, end{2, 0, 0, 0, 0, 0};
    for_fmt_vfe_ref refs[4] = {{0, FOR_VFE_KIND_VARIABLE, FOR_TYPE_INT4}, {}, {}, {}};
    std::memcpy(code, &start, 12);
    std::memcpy(code + 12, &i1, 12);
    std::memcpy(code + 24, &i2, 12);
    std::memcpy(code + 36, refs, 16);
    std::memcpy(code + 52, &end, 12);
    for_word table[1] = {reinterpret_cast<for_word>(&n)};
    Items it;
    it.i4(&n).batch().array(a, 3).end();
    it.frame()[FOR_FRAME_VFE_TABLE] = reinterpret_cast<for_word>(table);
    ASSERT_EQ(0, for_read_seq_fmt(it.frame(), unit, 0, it.desc(0), it.addr(0), code));
    ASSERT_EQ(0, for_read_seq_fmt_xmit(it.frame(), it.desc(1), it.addr(1)));
    EXPECT_EQ(3, n);
    EXPECT_EQ(1, a[0]);
    EXPECT_EQ(3, a[2]);
    EXPECT_EQ(-1, a[3]);
}

}  // namespace
}  // namespace vornmd::test
