// List-directed WRITE and PRINT *: fields of every type, records by line length, carriage
// control, separators and delimiters, complex values, internal files and errors, byte for byte.
#include <complex>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "io/connect_support.hpp"
#include "support/internal.hpp"
#include "support/tempdir.hpp"
#include "vornmd/vornmd.h"
#include "zizidi/io/for_put.hpp"

namespace vornmd {
namespace {

using test::child_result;
using test::InternalFile;
using test::Items;
using test::Keys;
using test::run_child;
using test::TempDir;

const std::string crlf = "\r\n";

std::string blanks(size_t n) { return std::string(n, ' '); }
// A value right-aligned in a field of w columns.
std::string field(const std::string& text, size_t w) { return blanks(w - text.size()) + text; }

// The connection of unit 10 to a file of the test's directory.
struct Connection {
    uint32_t flags = FOR_SF_ERR_HANDLED;     // the OPEN's flags word
    std::function<void(Keys&)> more;         // further specifiers
};

// OPEN (10, FILE=..., <more>), the statements of body, CLOSE (10): the file's bytes.
std::string file_after(const Connection& c, const std::function<void()>& body) {
    TempDir dir;
    const std::string path = dir.path("list.txt");
    Keys k;
    test::file_key(k, path);
    if (c.more) c.more(k);
    k.end();
    EXPECT_EQ(0, test::open_stmt(10, k, c.flags));
    body();
    EXPECT_EQ(0, test::close_plain(10));
    return test::read_file(path);
}
std::string file_after(const std::function<void()>& body) { return file_after(Connection{}, body); }

int write10(Items& it, uint32_t flags = FOR_SF_ERR_HANDLED) {
    return for_write_seq_lis(it.frame(), 10, flags, it.desc(), it.addr());
}

Connection with_word(int key, const char* word, uint32_t flags = FOR_SF_ERR_HANDLED) {
    return Connection{flags, [key, word](Keys& k) { test::word_key(k, key, word); }};
}
Connection with_recl(int32_t recl, const char* carriage = nullptr) {
    return Connection{FOR_SF_ERR_HANDLED, [recl, carriage](Keys& k) {
                          k.key(open_key::recl).value_i4(recl);
                          if (carriage) test::word_key(k, open_key::carriage_control, carriage);
                      }};
}

// WRITE (10,*) v for a value of every listable kind: one record each, the record's leading
// blank and then the field of the type.
TEST(ListWrite, EveryTypeHasItsField) {
    struct row {
        const char* statement;
        std::function<void(Items&)> item;
        std::string record;
    };
    static int8_t i1 = -5;
    static int16_t i2 = 300;
    static int32_t i4 = 1, zero = 0, min4 = INT32_MIN;
    static int64_t i8 = -1234567890123;
    static uint32_t u4 = 4000000000u;
    static int8_t l1 = 0;
    static int32_t l4 = 1;
    static float r4 = 1.0f, r4_big = 1e10f, r4_half = -0.5f;
    static double r8 = 1.5;
    static std::complex<float> c8{1.0f, -2.0f};
    static std::complex<double> c16{2.5, -100.0};
    const std::vector<row> rows = {
        {"INTEGER(1) -5", [](Items& it) { it.i1(&i1); }, " " + field("-5", 5)},
        {"INTEGER(2) 300", [](Items& it) { it.i2(&i2); }, " " + field("300", 7)},
        {"INTEGER(4) 1", [](Items& it) { it.i4(&i4); }, " " + field("1", 12)},
        {"INTEGER(4) 0", [](Items& it) { it.i4(&zero); }, " " + field("0", 12)},
        {"INTEGER(4) -2147483648", [](Items& it) { it.i4(&min4); }, " " + field("-2147483648", 12)},
        {"INTEGER(8)", [](Items& it) { it.i8(&i8); }, " " + field("-1234567890123", 22)},
        {"unsigned 4-byte", [](Items& it) { it.u4(&u4); }, " " + field("4000000000", 12)},
        {"INTEGER(4) by value", [](Items& it) { it.value_i4(-7); }, " " + field("-7", 12)},
        {"LOGICAL(1) .FALSE.", [](Items& it) { it.l1(&l1); }, "  F"},
        {"LOGICAL(4) .TRUE.", [](Items& it) { it.l4(&l4); }, "  T"},
        {"REAL(4) 1.0", [](Items& it) { it.r4(&r4); }, " " + blanks(3) + "1.000000" + blanks(4)},
        {"REAL(4) -0.5", [](Items& it) { it.r4(&r4_half); }, " " + blanks(1) + "-0.5000000" + blanks(4)},
        {"REAL(4) 1e10", [](Items& it) { it.r4(&r4_big); }, " " + field("0.1000000E+11", 15)},
        {"REAL(8) 1.5", [](Items& it) { it.r8(&r8); }, " " + blanks(3) + "1.50000000000000" + blanks(5)},
        {"COMPLEX(4)", [](Items& it) { it.c8(&c8); }, " (1.000000,-2.000000)"},
        {"COMPLEX(8)", [](Items& it) { it.c16(&c16); }, " (2.50000000000000,-100.000000000000)"},
        {"CHARACTER 'AB'", [](Items& it) { it.chars("AB"); }, " AB"},
        {"CHARACTER ''", [](Items& it) { it.chars("", 0); }, " "},
    };
    for (const row& r : rows) {
        const std::string out = file_after([&] {
            Items it;
            r.item(it);
            it.end();
            EXPECT_EQ(0, write10(it));
        });
        EXPECT_EQ(r.record + crlf, out) << r.statement;
    }
}

// WRITE (10,*) 1, 2: one record; WRITE (10,*) with no items, or only an empty array: one
// record holding one blank.
TEST(ListWrite, RecordsOfSeveralItemsAndOfNone) {
    int32_t one = 1, two = 2;
    int32_t empty_array[1] = {9};
    const std::string out = file_after([&] {
        Items both;
        both.i4(&one).i4(&two).end();
        EXPECT_EQ(0, write10(both));
        Items none;
        none.end();
        EXPECT_EQ(0, write10(none));
        Items empty;
        empty.contiguous(FOR_TYPE_INT4, empty_array, 0).end();
        EXPECT_EQ(0, write10(empty));
        Items bounded_empty;  // a(1:0)
        bounded_empty.array(empty_array, test::Bounds{1, 0}).end();
        EXPECT_EQ(0, write10(bounded_empty));
    });
    EXPECT_EQ(" " + field("1", 12) + field("2", 12) + crlf + " " + crlf + " " + crlf + " " + crlf,
              out);
}

// WRITE (10,*) (i, i = 1, 7): 84 columns do not fit an 80-column line, so the seventh
// value begins a second record; under FORTRAN carriage control the line is the same.
TEST(ListWrite, SplitsRecordsAtTheLineLength) {
    int32_t values[7] = {1, 2, 3, 4, 5, 6, 7};
    std::string six = " ";
    for (int i = 1; i <= 6; ++i) six += field(std::to_string(i), 12);
    const std::string seventh = " " + field("7", 12);
    auto statement = [&] {
        Items it;
        it.array(values).end();
        EXPECT_EQ(0, write10(it));
    };
    EXPECT_EQ(six + crlf + seventh + crlf, file_after(statement));
    // FORTRAN: the leading blank is the control character; each line ends with a carriage
    // return and the next begins with the owed line feed.
    const std::string fortran =
        file_after(with_word(open_key::carriage_control, "FORTRAN"), statement);
    EXPECT_EQ(six.substr(1) + "\r\n" + seventh.substr(1) + "\r\n", fortran);
}

// WRITE (10,*) with RECL= giving the line: RECL=30 holds two integers; a value that does
// not fit even an empty line is error 66.
TEST(ListWrite, LineLengthFromRecl) {
    int32_t values[3] = {1, 2, 3};
    const std::string out = file_after(with_recl(30), [&] {
        Items it;
        it.array(values).end();
        EXPECT_EQ(0, write10(it));
    });
    EXPECT_EQ(" " + field("1", 12) + field("2", 12) + crlf + " " + field("3", 12) + crlf, out);

    file_after(with_recl(10), [&] {
        Items it;
        it.array(values).end();
        EXPECT_EQ(66, write10(it));
    });
}

// CHARACTER values: WRITE (10,*) 'AB', 3, 'CD' under the older rules (no blanks added),
// the newer rules (a blank before a character value that follows another kind), the newer
// rules without that blank, and DELIM= (delimited, inner delimiters doubled).
TEST(ListWrite, CharacterSeparatorsAndDelimiters) {
    int32_t three = 3;
    const std::string i3 = field("3", 12);
    struct row {
        const char* connection;
        Connection c;
        std::string record;
    };
    const std::vector<row> rows = {
        {"older rules", Connection{}, " AB" + i3 + "CD"},
        {"newer rules", Connection{FOR_SF_ERR_HANDLED | FOR_SF_NEWER_RULES, nullptr},
         " AB" + i3 + " CD"},
        {"newer rules, no blank before characters",
         Connection{FOR_SF_ERR_HANDLED | FOR_SF_NEWER_RULES | FOR_SF_NO_BLANK_BEFORE_CHAR, nullptr},
         " AB" + i3 + "CD"},
        {"DELIM='QUOTE'",
         with_word(open_key::delim, "QUOTE", FOR_SF_ERR_HANDLED | FOR_SF_NEWER_RULES),
         " \"AB\"" + i3 + " \"CD\""},
        {"DELIM='APOSTROPHE'",
         with_word(open_key::delim, "APOSTROPHE", FOR_SF_ERR_HANDLED | FOR_SF_NEWER_RULES),
         " 'AB'" + i3 + " 'CD'"},
    };
    for (const row& r : rows) {
        const std::string out = file_after(r.c, [&] {
            Items it;
            it.chars("AB").i4(&three).chars("CD").end();
            EXPECT_EQ(0, write10(it));
        });
        EXPECT_EQ(r.record + crlf, out) << r.connection;
    }

    // Two character values in a row: no blank between them under the newer rules, one
    // between delimited values; A"B has its quotation mark doubled.
    const std::string adjacent =
        file_after(Connection{FOR_SF_ERR_HANDLED | FOR_SF_NEWER_RULES, nullptr}, [&] {
            Items it;
            it.chars("AB").chars("CD").end();
            EXPECT_EQ(0, write10(it));
        });
    EXPECT_EQ(" ABCD" + crlf, adjacent);
    const std::string quoted = file_after(
        with_word(open_key::delim, "QUOTE", FOR_SF_ERR_HANDLED | FOR_SF_NEWER_RULES), [&] {
            Items it;
            it.chars("A\"B").chars("C").end();
            EXPECT_EQ(0, write10(it));
        });
    EXPECT_EQ(" \"A\"\"B\" \"C\"" + crlf, quoted);
}

// Long CHARACTER values: one longer than the room left starts a new record; one longer
// than a whole line (200 characters on 80 columns) is split over three records; a
// delimited value is split the same way.
TEST(ListWrite, LongCharacterValuesStartAndSpanRecords) {
    int32_t one = 1;
    const std::string x75(75, 'X');
    std::string long_text;
    for (int i = 0; i < 200; ++i) long_text += static_cast<char>('a' + i % 26);

    const std::string moved = file_after([&] {
        Items it;
        it.i4(&one).chars(x75.c_str(), 75).end();
        EXPECT_EQ(0, write10(it));
    });
    EXPECT_EQ(" " + field("1", 12) + crlf + " " + x75 + crlf, moved);

    const std::string split = file_after([&] {
        Items it;
        it.chars(long_text.c_str(), 200).end();
        EXPECT_EQ(0, write10(it));
    });
    EXPECT_EQ(long_text.substr(0, 80) + crlf + long_text.substr(80, 80) + crlf +
                  long_text.substr(160) + crlf,
              split);

    // FORTRAN carriage control: every record keeps its control blank, 80 characters each.
    const std::string fortran = file_after(with_word(open_key::carriage_control, "FORTRAN"), [&] {
        Items it;
        it.chars(long_text.c_str(), 200).end();
        EXPECT_EQ(0, write10(it));
    });
    EXPECT_EQ(long_text.substr(0, 80) + "\r\n" + long_text.substr(80, 80) + "\r\n" +
                  long_text.substr(160) + "\r\n",
              fortran);

    const std::string q(100, 'q');
    const std::string delimited = file_after(
        with_word(open_key::delim, "APOSTROPHE", FOR_SF_ERR_HANDLED | FOR_SF_NEWER_RULES), [&] {
            Items it;
            it.chars(q.c_str(), 100).end();
            EXPECT_EQ(0, write10(it));
        });
    EXPECT_EQ("'" + q.substr(0, 79) + crlf + q.substr(79) + "'" + crlf, delimited);
}

// Under the compatibility widths a character value too long for the room left fills the
// current record first; COMPLEX values are right-aligned in twice the part width.
TEST(ListWrite, CompatibilityWidths) {
    int32_t one = 1;
    const std::string x75(75, 'X');
    const Connection compat{FOR_SF_ERR_HANDLED | FOR_SF_COMPAT_WIDTHS, nullptr};
    const std::string filled = file_after(compat, [&] {
        Items it;
        it.i4(&one).chars(x75.c_str(), 75).end();
        EXPECT_EQ(0, write10(it));
    });
    // 1 + 12 columns, then 67 of the 75 characters; the other 8 on the next line.
    EXPECT_EQ(" " + field("1", 12) + x75.substr(0, 67) + crlf + x75.substr(67) + crlf, filled);

    // REAL(4) as G16.6E2 and COMPLEX(4) parts as G14.7E2, both in the list-directed G style.
    float r = 1.0f;
    std::complex<float> c{1.0f, -2.0f};
    const std::string values = file_after(compat, [&] {
        Items it;
        it.r4(&r).end();
        EXPECT_EQ(0, write10(it));
        Items complex;
        complex.c8(&c).end();
        EXPECT_EQ(0, write10(complex));
    });
    EXPECT_EQ(" " + field("1.000000", 16) + crlf + field("(1.0000000,-2.0000000)", 28) + crlf,
              values);
}

// COMPLEX values: an array of two gives two values; a value that does not fit the room
// left starts a new record; one longer than a whole line is split after the comma; a line
// too short for one part is error 66.
TEST(ListWrite, ComplexValuesAndTheirRecords) {
    std::complex<float> pair[2] = {{1.0f, 2.0f}, {3.0f, 4.0f}};
    const std::string array = file_after([&] {
        Items it;
        it.array(pair).end();
        EXPECT_EQ(0, write10(it));
    });
    EXPECT_EQ(" (1.000000,2.000000) (3.000000,4.000000)" + crlf, array);

    const std::string moved = file_after(with_recl(30), [&] {
        Items it;
        it.array(pair).end();
        EXPECT_EQ(0, write10(it));
    });
    EXPECT_EQ(" (1.000000,2.000000)" + crlf + " (3.000000,4.000000)" + crlf, moved);

    std::complex<float> c{1.0f, -2.0f};
    const std::string split = file_after(with_recl(15), [&] {
        Items it;
        it.c8(&c).end();
        EXPECT_EQ(0, write10(it));
    });
    EXPECT_EQ(" (1.000000," + crlf + " -2.000000)" + crlf, split);

    file_after(with_recl(8), [&] {
        Items it;
        it.c8(&c).end();
        EXPECT_EQ(66, write10(it));
    });
}

// A statement in two calls: WRITE (10,*) 1, <batch>, 2 gives one record.
TEST(ListWrite, StatementOverSeveralCalls) {
    int32_t one = 1, two = 2;
    const std::string out = file_after([&] {
        Items it;
        it.i4(&one).batch().i4(&two).end();
        ASSERT_EQ(0, write10(it));
        EXPECT_EQ(0, for_write_seq_lis_xmit(it.frame(), it.desc(1), it.addr(1)));
        EXPECT_EQ(0u, it.frame()[FOR_FRAME_LUB]);
    });
    EXPECT_EQ(" " + field("1", 12) + field("2", 12) + crlf, out);
}

// WRITE (10,'(A)',ADVANCE='NO') 'Enter:' then WRITE (10,*) 5: the list-directed WRITE
// continues the record left pending (no leading blank inside it) and ends it.
TEST(ListWrite, ContinuesAPendingRecord) {
    int32_t five = 5;
    const std::string out = file_after([&] {
        lub* u = test::block_of(10);
        begin_formatted_record(u);
        std::memcpy(u->record_cursor, "Enter:", 6);
        u->record_cursor += 6;
        u->node->record_pending = 1;
        u->node->pending_writer = u;
        u->option_flags |= option_flag::nonadvancing_pending;
        Items it;
        it.i4(&five).end();
        EXPECT_EQ(0, write10(it));
        EXPECT_EQ(0, u->node->record_pending);
    });
    EXPECT_EQ("Enter:" + field("5", 12) + crlf, out);
}

// WRITE (buf,*) (i, i = 1, 9) to CHARACTER*50 buf(4) filled with '#': three records are
// written (blank-filled), four values to a record; the fourth keeps its contents.
TEST(ListWriteInternal, SeveralRecords) {
    InternalFile buf(50, 4, '#');
    int32_t values[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    Items it;
    buf.add_to(it).array(values).end();
    ASSERT_EQ(0, for_write_int_lis(it.frame(), FOR_SF_ERR_HANDLED, it.desc(), it.addr()));
    auto fields = [](int first, int count) {
        std::string r = " ";
        for (int i = first; i < first + count; ++i) r += field(std::to_string(i), 12);
        return r + blanks(49 - 12 * static_cast<size_t>(count));
    };
    EXPECT_EQ(fields(1, 4), buf.record(0));
    EXPECT_EQ(fields(5, 4), buf.record(1));
    EXPECT_EQ(fields(9, 1), buf.record(2));
    EXPECT_EQ(std::string(50, '#'), buf.record(3));
}

// WRITE (c,*) into a CHARACTER*20 scalar: characters, a statement over two calls.
TEST(ListWriteInternal, ScalarOverTwoCalls) {
    InternalFile c(20, 1, '#');
    int32_t seven = 7;
    Items it;
    c.add_to(it).chars("ok").batch().i4(&seven).end();
    ASSERT_EQ(0, for_write_int_lis(it.frame(), FOR_SF_ERR_HANDLED, it.desc(), it.addr()));
    EXPECT_EQ(0, for_write_int_lis_xmit(it.frame(), it.desc(1), it.addr(1)));
    EXPECT_EQ(" ok" + field("7", 12) + blanks(5), c.record(0));
}

// An internal file that is a section buf(3:1:-2) of CHARACTER*16 buf(3): records are
// buf(3) then buf(1); buf(2) is untouched.
TEST(ListWriteInternal, SectionWithNegativeStride) {
    char buf[3][16];
    std::memset(buf, '#', sizeof buf);
    int32_t values[2] = {8, 9};
    Items it;
    it.char_bounded(buf[2], buf[0], 16, {{1, 2, -2 * 16}}).array(values).end();
    ASSERT_EQ(0, for_write_int_lis(it.frame(), FOR_SF_ERR_HANDLED, it.desc(), it.addr()));
    EXPECT_EQ(" " + field("8", 12) + blanks(3), std::string(buf[2], 16));
    EXPECT_EQ(std::string(16, '#'), std::string(buf[1], 16));
    EXPECT_EQ(" " + field("9", 12) + blanks(3), std::string(buf[0], 16));
}

// Internal files that are too short: a 12-column integer in CHARACTER*10 is error 66; a
// third record in a one-record file gives IOSTAT=67 with the records written so far kept,
// and without IOSTAT= the message of error 24 naming the statement.
TEST(ListWriteInternal, TooShort) {
    InternalFile narrow(10);
    int32_t n = 42;
    Items it;
    narrow.add_to(it).i4(&n).end();
    EXPECT_EQ(66, for_write_int_lis(it.frame(), FOR_SF_ERR_HANDLED, it.desc(), it.addr()));

    InternalFile one(30, 1, '#');
    int32_t values[3] = {1, 2, 3};
    Items three;
    one.add_to(three).array(values).end();
    EXPECT_EQ(67, for_write_int_lis(three.frame(), FOR_SF_ERR_HANDLED, three.desc(), three.addr()));
    EXPECT_EQ(" " + field("1", 12) + field("2", 12) + blanks(5), one.record(0));

    child_result r = run_child([&] {
        InternalFile c(30);
        Items more;
        c.add_to(more).array(values).end();
        for_write_int_lis(more.frame(), 0, more.desc(), more.addr());
        std::printf("went on");
    }, test::clean_child());
    EXPECT_EQ(std::string::npos, r.out.find("went on"));
    EXPECT_EQ(0u, r.err.find("zizidi: severe (24): end-of-file during read, unit -5, file "
                             "Internal List-Directed Write"))
        << r.err;
}

// Items that cannot be written: a type with no list-directed field (48, also through an
// internal file), a type the edit conversion refuses (61), SEGMENTED records (44).
TEST(ListWrite, Errors) {
    int32_t word = 0;
    double quad[2] = {1.0, 2.0};
    file_after([&] {
        Items it;
        it.raw(FOR_TYPE_VARIABLE_SIZE, FOR_MECH_REF, {reinterpret_cast<for_word>(&word)}).end();
        EXPECT_EQ(48, write10(it));
        Items real16;
        real16.r16(quad).end();
        EXPECT_EQ(61, write10(real16));
        // The unit was released after each failure: a further WRITE works.
        Items ok;
        ok.i4(&word).end();
        EXPECT_EQ(0, write10(ok));
    });
    InternalFile c(20);
    Items internal;
    c.add_to(internal).raw(FOR_TYPE_VARIABLE_SIZE, FOR_MECH_REF, {reinterpret_cast<for_word>(&word)}).end();
    EXPECT_EQ(48, for_write_int_lis(internal.frame(), FOR_SF_ERR_HANDLED, internal.desc(),
                                    internal.addr()));

    child_result r = run_child([&] {
        TempDir dir;
        const std::string path = dir.path("seg.dat");
        Keys k;
        test::file_key(k, path);
        k.end();
        EXPECT_EQ(0, test::open_stmt(10, k));
        test::block_of(10)->record_type = record_type::segmented;
        Items it;
        it.i4(&word).end();
        EXPECT_EQ(44, write10(it));
        write10(it, 0);
        std::printf("went on");
    }, test::clean_child());
    EXPECT_EQ(std::string::npos, r.out.find("went on")) << r.out;
    EXPECT_NE(std::string::npos, r.err.find("zizidi: severe (44): inconsistent record type, unit 10"))
        << r.err;
}

// WRITE (10,*,IOSTAT=ios) 1 on a device that refuses every write: error 38.
TEST(ListWrite, WriteFailureIsError38) {
    if (!test::file_exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    Keys k;
    test::file_key(k, "/dev/full");
    k.end();
    ASSERT_EQ(0, test::open_stmt(10, k));
    int32_t one = 1;
    Items it;
    it.i4(&one).end();
    EXPECT_EQ(38, write10(it));
    test::close_plain(10);
}

// PRINT *, 1, 'A' and WRITE (6,*) through the real standard output of a child process (a
// pipe); with FORTRAN carriage control asked for units 6 and -1 the first blank becomes
// the control character and the owed line end follows at program end.
TEST(ListWriteConsole, StandardOutputOfAChild) {
    child_result r = run_child([] {
        int32_t one = 1;
        Items print;
        print.i4(&one).chars("A").end();
        EXPECT_EQ(0, for_write_seq_lis(print.frame(), FOR_UNIT_PRINT, 0, print.desc(), print.addr()));
        Items six;
        six.chars("six").end();
        EXPECT_EQ(0, for_write_seq_lis(six.frame(), FOR_UNIT_OUTPUT, 0, six.desc(), six.addr()));
        for_rtl_finish_();
    }, test::clean_child());
    EXPECT_EQ(0, r.exit_code) << r.err;
    EXPECT_EQ(" " + field("1", 12) + "A" + crlf + " six" + crlf, r.out);

    const uint32_t fortran_default = FOR_SF_EXTRA;
    const uint32_t extra = 1u << FOR_XF_CARRIAGE_SHIFT;  // FORTRAN
    child_result f = run_child([&] {
        int32_t one = 1;
        Items print;
        print.i4(&one).end();
        EXPECT_EQ(0, for_write_seq_lis(print.frame(), FOR_UNIT_PRINT, fortran_default,
                                       print.desc(), print.addr(), extra));
        Items again;
        again.chars("B").end();
        EXPECT_EQ(0, for_write_seq_lis(again.frame(), FOR_UNIT_PRINT, 0, again.desc(), again.addr()));
        for_rtl_finish_();
    }, test::clean_child());
    EXPECT_EQ(0, f.exit_code) << f.err;
    EXPECT_EQ(field("1", 12) + "\r\nB\r\n", f.out);
}

}  // namespace
}  // namespace vornmd
