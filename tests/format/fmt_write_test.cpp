// Formatted WRITE on sequential and direct-access files: records, reversion, positioning,
// default and zero widths, type reinterpretation, non-advancing output, REWRITE, errors.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "format/fmt_support.hpp"
#include "support/child.hpp"
#include "support/tempdir.hpp"

namespace vornmd::test {
namespace {

constexpr int32_t unit = 20;

// Runs statements against unit 20 connected to a fresh file; gives the file's bytes.
std::string file_after(const std::function<void()>& statements,
                       std::initializer_list<std::pair<int, const char*>> words = {},
                       int32_t recl = 0) {
    TempDir dir;
    const std::string path = dir.path("out.txt");
    EXPECT_EQ(0, open_file(unit, path, words, recl));
    statements();
    EXPECT_EQ(0, close_unit(unit));
    return read_file(path);
}

struct write_case {
    const char* format;
    std::function<void(Items&)> items;
    const char* expected;  // the file's bytes
};

TEST(FormattedWrite, RecordsOfTheFormat) {
    const write_case cases[] = {
        // WRITE (u,'(I3)') 1, 2, 3
        {"(I3)", [](Items& it) { it.value_i4(1).value_i4(2).value_i4(3); }, "  1\n  2\n  3\n"},
        // WRITE (u,'(2I3)') 1, 2, 3
        {"(2I3)", [](Items& it) { it.value_i4(1).value_i4(2).value_i4(3); }, "  1  2\n  3\n"},
        // WRITE (u,'(I3,:,''/'')') 5  and without the colon
        {"(I3,:,'/')", [](Items& it) { it.value_i4(5); }, "  5\n"},
        {"(I3,'/')", [](Items& it) { it.value_i4(5); }, "  5/\n"},
        // WRITE (u,'(''A'')')
        {"('A')", [](Items&) {}, "A\n"},
        // WRITE (u,'()')
        {"()", [](Items&) {}, "\n"},
        // WRITE (u,'(F0.3)') 3.14159   /   WRITE (u,'(I0)') -7
        {"(F0.3)", [](Items& it) { it.value_r8(3.14159); }, "3.142\n"},
        {"(I0)", [](Items& it) { it.value_i4(-7); }, "-7\n"},
        {"(I0,Z0,B0)", [](Items& it) { it.value_i4(0).value_i4(255).value_i4(5); }, "0FF101\n"},
        // WRITE (u,'(A,G0.2,A)') '>', 0.3, '<': G0.d of a real is the shortest field of the
        // form G picks (F here, without the blanks that stand for an exponent), of an integer
        // I0, of a logical its one letter, of a character value the whole value.
        {"(A,G0.2,A)", [](Items& it) { it.chars(">").value_r4(0.3f).chars("<"); }, ">0.30<\n"},
        {"(G0.3)", [](Items& it) { it.value_r8(1234.5); }, "0.123E+04\n"},
        {"(G0.3,1X,G0.3)", [](Items& it) { it.value_r8(-2.5).value_r8(1.0e-5); },
         "-2.50 0.100E-04\n"},
        {"(G0.3,'|',G0.3,'|',G0.3)",
         [](Items& it) { it.value_i4(42).value_i4(-7).chars(" xy "); }, "42|-7| xy \n"},
        {"(G0.1,G0.1)", [](Items& it) { it.value_l4(1).value_l4(0); }, "TF\n"},
        // WRITE (u,'(3G0,1X,G0)') 0.1, 0.1D0, 1.0D-5, 42: G0 (also written G0.0) gives a
        // real item the digits that tell every value of its kind apart, each item its own
        // as the descriptor repeats; other items are edited as under G0.d.
        {"(3G0,1X,G0)",
         [](Items& it) { it.value_r4(0.1f).value_r8(0.1).value_r8(1.0e-5).value_i4(42); },
         "0.1000000010.100000000000000010.10000000000000001E-04 42\n"},
        {"(G0.0,'|',2G0)", [](Items& it) { it.value_r4(-2.0f).value_l4(1).chars("ab"); },
         "-2.00000000|Tab\n"},
        // Reversion to the last group at depth 1, with its repeat count.
        {"(I2,2(I3,I4))",
         [](Items& it) { for (int i = 1; i <= 7; ++i) it.value_i4(i); },
         " 1  2   3  4   5\n  6   7\n"},
        // Slashes, repeated slashes, X that ends the record writes nothing.
        {"(I3/I3)", [](Items& it) { it.value_i4(1).value_i4(2); }, "  1\n  2\n"},
        {"(I3,2/I3)", [](Items& it) { it.value_i4(1).value_i4(2); }, "  1\n\n  2\n"},
        {"(I2,5X)", [](Items& it) { it.value_i4(1); }, " 1\n"},
        // Positioning: the second A starts left of the end of the first; the longer text stays.
        {"(T10,A,TL5,A)", [](Items& it) { it.chars("abc").chars("XY"); }, "       XYabc\n"},
        {"(A,3X,A)", [](Items& it) { it.chars("ab").chars("cd"); }, "ab   cd\n"},
        {"(TR2,A,T1,A)", [](Items& it) { it.chars("ab").chars("c"); }, "c ab\n"},
        {"(SP,I3,SS,I3)", [](Items& it) { it.value_i4(12).value_i4(12); }, "+12 12\n"},
    };
    for (const write_case& c : cases) {
        SCOPED_TRACE(c.format);
        Format f(c.format);
        ASSERT_TRUE(f.ok());
        const std::string bytes = file_after([&] {
            Items it;
            c.items(it);
            it.end();
            EXPECT_EQ(0, write_seq(unit, f, it));
        });
        EXPECT_EQ(crlf(c.expected), bytes);
    }
}

TEST(FormattedWrite, ArraysComplexValuesAndBatches) {
    int32_t a[3] = {1, 2, 3};
    std::complex<float> z(1.5f, -2.0f);
    Format f3("(3I2)"), fz("(2F5.1)"), f2("(2I3)");
    const std::string bytes = file_after([&] {
        // WRITE (u,'(3I2)') a
        Items it;
        it.array(a).end();
        EXPECT_EQ(0, write_seq(unit, f3, it));
        // WRITE (u,'(2F5.1)') z
        Items iz;
        iz.c8(&z).end();
        EXPECT_EQ(0, write_seq(unit, fz, iz));
        // WRITE (u,'(2I3)') 1, 2 passed in two calls: the descriptor waits for the second.
        Items ib;
        ib.value_i4(1).batch().value_i4(2).end();
        EXPECT_EQ(0, for_write_seq_fmt(ib.frame(), unit, 0, ib.desc(0), ib.addr(0), f2.code()));
        EXPECT_EQ(0, for_write_seq_fmt_xmit(ib.frame(), ib.desc(1), ib.addr(1)));
    });
    EXPECT_EQ(crlf(" 1 2 3\n  1.5 -2.0\n  1  2\n"), bytes);
}

TEST(FormattedWrite, DefaultWidthsByItemClass) {
    struct width_case {
        const char* format;
        std::function<void(Items&)> items;
        std::string expected;
    };
    static int8_t one = -5;
    static int64_t eight = 42;
    static float r4 = 1.5f;
    static double r8 = 0.25;
    const width_case cases[] = {
        {"(I)", [](Items& it) { it.value_i4(42); }, "          42\n"},
        {"(I)", [](Items& it) { it.i1(&one); }, "     -5\n"},
        {"(I)", [](Items& it) { it.i8(&eight); }, std::string(21, ' ') + "42\n"},
        {"(L)", [](Items& it) { it.value_l4(1); }, " T\n"},
        {"(Z)", [](Items& it) { it.value_i4(255); }, "          FF\n"},
        {"(B)", [](Items& it) { it.i1(&one); }, "         11111011\n"},
        {"(F)", [](Items& it) { it.r4(&r4); }, "      1.5000000\n"},
        {"(E)", [](Items& it) { it.r8(&r8); }, "   0.2500000000000000E+00\n"},
        {"(A)", [](Items& it) { it.chars("xyz"); }, "xyz\n"},
    };
    for (const width_case& c : cases) {
        SCOPED_TRACE(c.format);
        Format f(c.format);
        const std::string& expected = c.expected;
        const std::string bytes = file_after([&] {
            Items it;
            c.items(it);
            it.end();
            EXPECT_EQ(0, write_seq(unit, f, it));
        });
        EXPECT_EQ(crlf(expected), bytes);
    }
}

TEST(FormattedWrite, TypeReinterpretation) {
    // Flags bit 24: an INTEGER holding the bits of 1.5 under F, a REAL under I.
    float bits_of = 1.5f;
    int32_t as_integer;
    std::memcpy(&as_integer, &bits_of, 4);
    float one = 1.0f;
    Format ff("(F6.2)"), fi("(I11)");
    const std::string bytes = file_after([&] {
        Items it;
        it.i4(&as_integer).end();
        EXPECT_EQ(0, write_seq(unit, ff, it, FOR_SF_REINTERPRET));
        Items ir;
        ir.r4(&one).end();
        EXPECT_EQ(0, write_seq(unit, fi, ir, FOR_SF_REINTERPRET));
        // Without the bit the integer under F is a type mismatch.
        Items im;
        im.i4(&as_integer).end();
        EXPECT_EQ(61, write_seq(unit, ff, im, FOR_SF_ERR_HANDLED));
    });
    EXPECT_EQ(crlf("  1.50\n 1065353216\n"), bytes);
}

TEST(FormattedWrite, NonAdvancingAndDollarContinueTheLine) {
    Format fa("(A)"), fd("(A,$)");
    const std::string bytes = file_after([&] {
        // WRITE (u,'(A)',ADVANCE='NO') 'ab'   then   WRITE (u,'(A)') 'cd'
        Items no;
        no.chars("no ").chars("ab").end();
        EXPECT_EQ(0, write_seq(unit, fa, no, advance_flags));
        Items next;
        next.chars("cd").end();
        EXPECT_EQ(0, write_seq(unit, fa, next));
        // WRITE (u,'(A,$)') 'ef'   then   WRITE (u,'(A)') 'gh'
        Items d;
        d.chars("ef").end();
        EXPECT_EQ(0, write_seq(unit, fd, d));
        Items after;
        after.chars("gh").end();
        EXPECT_EQ(0, write_seq(unit, fa, after));
        // ADVANCE='YES' (any case, trailing blanks) ends the record as usual.
        Items yes;
        yes.chars("yes  ").chars("ij").end();
        EXPECT_EQ(0, write_seq(unit, fa, yes, advance_flags));
        // ADVANCE='MAYBE' is an invalid argument.
        Items bad;
        bad.chars("MAYBE").chars("x").end();
        EXPECT_EQ(48, write_seq(unit, fa, bad, advance_flags | FOR_SF_ERR_HANDLED));
    });
    EXPECT_EQ(crlf("abcd\nefgh\nij\n"), bytes);
}

TEST(FormattedWrite, AdvancingWriteAfterNonAdvancingEndsTheLineOnTheConsole) {
    // WRITE (u,'(A)',ADVANCE='NO') 'ab'; WRITE (u,'(A)') 'cd'; WRITE (u,'(A)') 'ef'
    // on the console units, whose output is a pipe here.
    for (int32_t console : {FOR_UNIT_OUTPUT, FOR_UNIT_PRINT}) {
        const child_result r = run_child([console] {
            Format f("(A)");
            Items no;
            no.chars("NO").chars("ab").end();
            if (write_seq(console, f, no, advance_flags) != 0) std::exit(3);
            for (const char* text : {"cd", "ef"}) {
                Items it;
                it.chars(text, 2).end();
                if (write_seq(console, f, it) != 0) std::exit(4);
            }
        }, with_env({{"FOR_PRINT", unset_env}, {"FORT6", unset_env}}));
        EXPECT_EQ(0, r.exit_code) << "unit " << console << ": " << r.err;
        EXPECT_EQ(crlf("abcd\nef\n"), r.out) << "unit " << console;
    }
}

TEST(FormattedWrite, LongRecordsGrowTheBuffer) {
    const std::string text(3000, 'q');
    Format f("(A,I2)");
    const std::string bytes = file_after([&] {
        Items it;
        it.chars(text.c_str(), static_cast<int32_t>(text.size())).value_i4(7).end();
        EXPECT_EQ(0, write_seq(unit, f, it));
    });
    EXPECT_EQ(crlf(text + " 7\n"), bytes);
}

TEST(FormattedWrite, InfiniteFormatLoops) {
    Format empty("()"), positions("(I2,(2X))");
    int32_t none[1] = {0};
    const std::string bytes = file_after([&] {
        // WRITE (u,'()') 1
        Items it;
        it.value_i4(1).end();
        EXPECT_EQ(60, write_seq(unit, empty, it, FOR_SF_ERR_HANDLED));
        // Reversion to a group without data descriptors cannot take the second item either.
        Items two;
        two.value_i4(1).value_i4(2).end();
        EXPECT_EQ(60, write_seq(unit, positions, two, FOR_SF_ERR_HANDLED));
        // Under the newer rules an empty format skips items of no elements.
        Items zero;
        zero.array(none, 0).end();
        EXPECT_EQ(0, write_seq(unit, empty, zero, FOR_SF_NEWER_RULES));
        EXPECT_EQ(60, write_seq(unit, empty, zero, FOR_SF_ERR_HANDLED));
    });
    // The record finished before the reversion found no data descriptor stays written.
    EXPECT_EQ(crlf(" 1\n\n"), bytes);
}

TEST(FormattedWrite, ConversionErrorIsReportedAfterAllItems) {
    TempDir dir;
    const std::string path = dir.path("out.txt");
    // WRITE (u,'(I2,I3)') 123, 4   without IOSTAT=: both fields are written, then error 63.
    const child_result r = run_child([&] {
        Format f("(I2,I3)");
        ASSERT_EQ(0, open_file(unit, path));
        Items it;
        it.value_i4(123).value_i4(4).end();
        const int status = write_seq(unit, f, it);
        ASSERT_EQ(0, close_unit(unit));
        std::printf("status %d\n", status);
    }, with_env({{"FOR_DISABLE_STACK_TRACE", "true"}}));
    EXPECT_EQ(0, r.exit_code) << r.err;
    EXPECT_EQ(crlf("**  4\n"), read_file(path));
    EXPECT_NE(std::string::npos, r.out.find("status 63")) << r.out;
    EXPECT_NE(std::string::npos, r.err.find("zizidi: error (63): output conversion error, unit 20"))
        << r.err;

    // With IOSTAT= the value is returned and nothing is shown.
    Format f("(I2,I3)");
    const std::string bytes = file_after([&] {
        Items it;
        it.value_i4(123).value_i4(4).end();
        EXPECT_EQ(63, write_seq(unit, f, it, FOR_SF_ERR_HANDLED));
    });
    EXPECT_EQ(crlf("**  4\n"), bytes);
}

TEST(FormattedWrite, ReadOnlyAndMismatchedUnits) {
    TempDir dir;
    const std::string path = dir.path("ro.txt");
    ASSERT_TRUE(write_file(path, "x\n"));
    Format f("(I3)");
    ASSERT_EQ(0, open_file(unit, path, {{open_key::action, "READ"}}));
    Items it;
    it.value_i4(1).end();
    EXPECT_EQ(47, write_seq(unit, f, it, FOR_SF_ERR_HANDLED));
    EXPECT_EQ(0, close_unit(unit));
    EXPECT_EQ("x\n", read_file(path));

    ASSERT_EQ(0, open_file(unit, dir.path("u.bin"), {{open_key::form, "UNFORMATTED"}}));
    Items iu;
    iu.value_i4(1).end();
    EXPECT_EQ(31, write_seq(unit, f, iu, FOR_SF_ERR_HANDLED));
    EXPECT_EQ(0, close_unit(unit));
}

TEST(FormattedWrite, VariableFormatExpressionIsTakenOnEveryPass) {
    // WRITE (u,'(<next()>I2)') 1, 2, 3, 4, 5, 6   where next() returns 1, 2, 3, ...: each
    // reversion interprets the element again, so the records take 1, 2 and 3 items.
    static int32_t calls = 0;
    calls = 0;
    struct routine {
        static int32_t next(for_word) { return ++calls; }
    };
    alignas(4) uint8_t code[12 + 28 + 12] = {};
    for_fmt_long start{1, 0, 0, 0, 0, 0}, i2{36, FOR_FMT_VFE_R, 0, 1, 0, 2}, end{2, 0, 0, 0, 0, 0};
    for_fmt_vfe_ref refs[4] = {{0, FOR_VFE_KIND_ROUTINE, FOR_TYPE_INT4}, {}, {}, {}};
    std::memcpy(code, &start, 12);
    std::memcpy(code + 12, &i2, 12);
    std::memcpy(code + 24, refs, 16);
    std::memcpy(code + 40, &end, 12);
    for_word table[2] = {0, reinterpret_cast<for_word>(&routine::next)};
    const std::string bytes = file_after([&] {
        Items it;
        for (int i = 1; i <= 6; ++i) it.value_i4(i);
        it.end();
        it.frame()[FOR_FRAME_VFE_TABLE] = reinterpret_cast<for_word>(table);
        EXPECT_EQ(0, for_write_seq_fmt(it.frame(), unit, 0, it.desc(), it.addr(), code));
    });
    EXPECT_EQ(crlf(" 1\n 2 3\n 4 5 6\n"), bytes);
    EXPECT_EQ(3, calls);
}

// ---- Direct access and REWRITE ----

int write_dir(int32_t rec, const Format& f, Items& it, uint32_t flags = 0) {
    return for_write_dir_fmt(it.frame(), unit, flags, it.desc(), it.addr(), rec, f.code());
}
int read_dir(int32_t rec, const Format& f, Items& it, uint32_t flags = 0) {
    return for_read_dir_fmt(it.frame(), unit, flags, it.desc(), it.addr(), rec, f.code());
}

TEST(FormattedDirect, RecordsByNumber) {
    Format f("(I3)"), two("(I3/I3)"), wide("(I12)"), fa("(A)");
    const std::string bytes = file_after(
        [&] {
            // WRITE (u,'(I3)',REC=2) 7
            Items w2;
            w2.value_i4(7).end();
            EXPECT_EQ(0, write_dir(2, f, w2));
            // WRITE (u,'(I3/I3)',REC=3) 8, 9: the slash goes on with record 4.
            Items w3;
            w3.value_i4(8).value_i4(9).end();
            EXPECT_EQ(0, write_dir(3, two, w3));
            // READ (u,'(I3/I3)',REC=2) m, n
            int32_t m = 0, n = 0;
            Items r;
            r.i4(&m).i4(&n).end();
            EXPECT_EQ(0, read_dir(2, two, r));
            EXPECT_EQ(7, m);
            EXPECT_EQ(8, n);
            // REWRITE (u,'(A)') 'new': the record last transferred was 3.
            Items rw;
            rw.chars("new").end();
            EXPECT_EQ(0, for_rewrite_fmt(rw.frame(), unit, 0, rw.desc(), rw.addr(), fa.code()));
            // Record numbers below 1, a 64-bit record number, a field wider than a record.
            Items bad;
            bad.value_i4(1).end();
            EXPECT_EQ(25, write_dir(0, f, bad, FOR_SF_ERR_HANDLED));
            EXPECT_EQ(25, write_dir(-1, f, bad, FOR_SF_ERR_HANDLED));
            EXPECT_EQ(25, for_write_dir_fmt_i8(bad.frame(), unit, FOR_SF_ERR_HANDLED, bad.desc(),
                                               bad.addr(), int64_t{-4294967295LL}, f.code()));
            Items big;
            big.value_i4(1).end();
            EXPECT_EQ(66, write_dir(1, wide, big, FOR_SF_ERR_HANDLED));
            // A READ of a record that does not exist.
            int32_t k = 0;
            Items missing;
            missing.i4(&k).end();
            EXPECT_EQ(36, read_dir(9, f, missing, FOR_SF_ERR_HANDLED));
        },
        {{open_key::access, "DIRECT"}, {open_key::form, "FORMATTED"}}, 5);
    // Record 1 was never written, so the file starts with its gap.
    ASSERT_EQ(20u, bytes.size());
    EXPECT_EQ("  7  new    9  ", bytes.substr(5));
}

TEST(FormattedDirect, RewriteNeedsARecordAndAConnection) {
    Format f("(I3)");
    Items it;
    it.value_i4(1).end();
    // REWRITE on a unit that is not connected: no current record.
    EXPECT_EQ(53, for_rewrite_fmt(it.frame(), 21, FOR_SF_ERR_HANDLED, it.desc(), it.addr(), f.code()));
    const std::string bytes = file_after(
        [&] {
            // Nothing transferred yet on the unit.
            Items first;
            first.value_i4(1).end();
            EXPECT_EQ(25, for_rewrite_fmt(first.frame(), unit, FOR_SF_ERR_HANDLED, first.desc(),
                                          first.addr(), f.code()));
        },
        {{open_key::access, "DIRECT"}, {open_key::form, "FORMATTED"}}, 4);
    EXPECT_EQ("", bytes);
}

}  // namespace
}  // namespace vornmd::test
