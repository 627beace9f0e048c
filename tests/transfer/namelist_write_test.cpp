// NAMELIST WRITE: the header and end records, names and their blanks, every type's field,
// arrays with repeat counts, character delimiters, the free-form and compatible forms,
// carriage control, records that overflow, and the errors at the start, byte for byte.
#include <complex>
#include <cstring>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "transfer/namelist_support.hpp"

namespace vornmd {
namespace {

using test::blanks;
using test::field;
using test::free_form;
using test::Group;
using test::Items;
using test::NmlConnection;
using test::records;
using test::written;

// NAMELIST /G/ X;  WRITE (10, NML=G): the file, for the variable X that `item` adds.
std::string written_one(const std::function<void(Items&)>& item) {
    return written([&] {
        Group g("G");
        item(g.var("X"));
        g.end();
        EXPECT_EQ(0, test::write_nml(10, g));
    });
}

// NAMELIST /GRP/ I, A with INTEGER I = 3 and REAL A(3) = 1, 1, 2: the header, I with seven
// blanks before "=" and its I12 field and a comma, A with the run of two as 2* and its value
// without leading blanks, then the whole field of 2.0 and no comma, and the end record.
TEST(NamelistWrite, IntegerAndRealArrayWithARepeatCount) {
    int32_t i = 3;
    float a[3] = {1, 1, 2};
    const std::string file = written([&] {
        Group g("GRP");
        g.var("I").i4(&i);
        g.var("A").array(a);
        g.end();
        EXPECT_EQ(0, test::write_nml(10, g));
    });
    EXPECT_EQ(records({" $GRP",
                       " I       =" + field("3", 12) + ",",
                       " A       = 2*1.000000    ," + blanks(3) + "2.000000" + blanks(4),
                       " $END"}),
              file);
}

// WRITE (10, NML=g) for one variable X of each type: the record of X after the header.
TEST(NamelistWrite, EveryTypeHasItsListDirectedField) {
    static int8_t i1 = -5;
    static int16_t i2 = 300;
    static int32_t i4 = -7;
    static int64_t i8 = -1234567890123;
    static int8_t l1 = -1;
    static int16_t l2 = 0;
    static int32_t l4 = -1;
    static int64_t l8 = 0;
    static float r4 = 1.0f, r4_half = -0.5f, r4_big = 1e10f;
    static double r8 = 1.5;
    static std::complex<float> c8{1.0f, -2.0f};
    static std::complex<double> c16{2.5, -100.0};
    static char s[5] = {'I', 't', '\'', 's', ' '};
    struct row {
        const char* what;
        std::function<void(Items&)> item;
        std::string values;  // what follows " X       ="
    };
    const row rows[] = {
        {"INTEGER(1)", [](Items& it) { it.i1(&i1); }, field("-5", 5)},
        {"INTEGER(2)", [](Items& it) { it.i2(&i2); }, field("300", 7)},
        {"INTEGER(4)", [](Items& it) { it.i4(&i4); }, field("-7", 12)},
        {"INTEGER(8)", [](Items& it) { it.i8(&i8); }, field("-1234567890123", 22)},
        {"LOGICAL(1)", [](Items& it) { it.l1(&l1); }, " T"},
        {"LOGICAL(2)", [](Items& it) { it.l2(&l2); }, " F"},
        {"LOGICAL(4)", [](Items& it) { it.l4(&l4); }, " T"},
        {"LOGICAL(8)", [](Items& it) { it.l8(&l8); }, " F"},
        {"REAL(4) 1.0", [](Items& it) { it.r4(&r4); }, blanks(3) + "1.000000" + blanks(4)},
        {"REAL(4) -0.5", [](Items& it) { it.r4(&r4_half); }, " -0.5000000" + blanks(4)},
        {"REAL(4) 1e10", [](Items& it) { it.r4(&r4_big); }, field("0.1000000E+11", 15)},
        {"REAL(8) 1.5", [](Items& it) { it.r8(&r8); }, blanks(3) + "1.50000000000000" + blanks(5)},
        {"COMPLEX(4)", [](Items& it) { it.c8(&c8); }, " (1.000000,-2.000000)"},
        {"COMPLEX(8)", [](Items& it) { it.c16(&c16); }, " (2.50000000000000,-100.000000000000)"},
        {"CHARACTER*5", [](Items& it) { it.chars(s); }, " 'It''s '"},
        {"by value", [](Items& it) { it.value_i4(42); }, field("42", 12)},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(records({" $G", " X       =" + r.values, " $END"}), written_one(r.item));
    }
}

// Blanks after a name up to the next multiple of 8 characters, at least one.
TEST(NamelistWrite, NamesArePaddedToMultiplesOfEight) {
    struct row {
        const char* name;
        std::string record;
    };
    const row rows[] = {
        {"I", " I" + blanks(7) + "=" + field("1", 12)},
        {"ABCDEFG", " ABCDEFG" + blanks(1) + "=" + field("1", 12)},
        {"ABCDEFGH", " ABCDEFGH" + blanks(8) + "=" + field("1", 12)},
        {"lower_9ch", " LOWER_9CH" + blanks(7) + "=" + field("1", 12)},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        int32_t one = 1;
        const std::string file = written([&] {
            Group g("G");
            g.var(r.name).i4(&one);
            g.end();
            EXPECT_EQ(0, test::write_nml(10, g));
        });
        EXPECT_EQ(records({" $G", r.record, " $END"}), file);
    }
}

// Arrays in array element order, runs of equal elements as repeat counts wherever they
// stand, and the shapes compiled code passes.
TEST(NamelistWrite, ArraysAndRepeatCounts) {
    static int32_t runs[6] = {7, 7, 7, 1, 2, 2};
    static int32_t all_same[4] = {5, 5, 5, 5};
    static int32_t b[2][3] = {{1, 2, 3}, {4, 5, 6}};  // B(3,2) column-major: 1 2 3 4 5 6
    static int32_t v[5] = {1, 2, 3, 4, 5};
    static char names[3][2] = {{'a', 'b'}, {'a', 'b'}, {'c', 'd'}};
    static int32_t flags[2] = {-1, -1};
    static std::complex<float> z[2] = {{1, 2}, {1, 2}};
    static double d[2] = {0.5, 0.25};
    struct row {
        const char* statement;
        std::function<void(Items&)> item;
        std::string values;
    };
    const row rows[] = {
        {"runs at start, middle and end", [](Items& it) { it.array(runs); },
         " 3*7," + field("1", 12) + ", 2*2"},
        {"one run", [](Items& it) { it.array(all_same); }, " 4*5"},
        {"B(3,2) with bounds", [](Items& it) { it.array(&b[0][0], {{1, 3}, {1, 2}}); },
         field("1", 12) + "," + field("2", 12) + "," + field("3", 12) + "," + field("4", 12) +
             "," + field("5", 12) + ",\r\n " + field("6", 12)},
        {"V(5:1:-2)", [](Items& it) { it.section(v, {5}, {{5, 1, -2}}); },
         field("5", 12) + "," + field("3", 12) + "," + field("1", 12)},
        {"CHARACTER*2 C(3)", [](Items& it) { it.char_array(&names[0][0], 2, 3); },
         " 2*'ab', 'cd'"},
        {"LOGICAL L(2)", [](Items& it) { it.contiguous(FOR_TYPE_LOGICAL4, flags, 8); }, " 2*T"},
        {"COMPLEX Z(2)", [](Items& it) { it.array(z); }, " 2*(1.000000,2.000000)"},
        {"DOUBLE PRECISION D(2)", [](Items& it) { it.array(d); },
         blanks(2) + "0.500000000000000" + blanks(5) + "," + blanks(2) + "0.250000000000000" +
             blanks(5)},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.statement);
        EXPECT_EQ(records({" $G", " X       =" + r.values, " $END"}), written_one(r.item));
    }
}

// NAMELIST /G/ I, E, J with E of size zero: written as "E =" with the comma that lets the next
// name follow (also where blanks separate), or under the free-form rules left out.
TEST(NamelistWrite, ZeroSizedArrays) {
    int32_t i = 1, j = 2, e[1] = {9};
    auto statement = [&] {
        Group g("G");
        g.var("I").i4(&i);
        g.var("E").array(e, {1, 0});
        g.var("J").i4(&j);
        g.end();
        EXPECT_EQ(0, test::write_nml(10, g));
    };
    EXPECT_EQ(records({" $G", " I       =" + field("1", 12) + ",", " E       =,",
                       " J       =" + field("2", 12), " $END"}),
              written(statement));
    EXPECT_EQ(records({" &G", " I       =" + field("1", 12) + ",", " J       =" + field("2", 12),
                       " /"}),
              written(free_form(), statement));
    EXPECT_EQ(records({" $G", " I       =" + field("1", 12) + " ", " E       =,",
                       " J       =" + field("2", 12), " $END"}),
              written(NmlConnection{FOR_SF_COMPAT, {}, 0}, statement));
}

// The forms a unit or the statement chooses: exact names with "$end"; the free-form header
// and end with the unit's DELIM character (none: bare characters without separators);
// blanks as separators on a compatible unit.
TEST(NamelistWrite, FormsOfTheUnitAndTheStatement) {
    char s[5] = {'I', 't', '\'', 's', '"'};
    char c[2][2] = {{'a', 'b'}, {'c', 'd'}};
    int32_t k[2] = {1, 2};
    struct row {
        const char* what;
        NmlConnection connection;
        uint32_t statement_flags;
        std::string file;
    };
    const std::string name_s = " Sv      =";
    const row rows[] = {
        {"exact names", {}, FOR_SF_NML_EXACT_NAMES,
         records({" $Grp", " Sv      = 'It''s\"',", " c       = 'ab', 'cd',",
                  " k       =" + field("1", 12) + "," + field("2", 12), " $end"})},
        {"free-form, no DELIM", free_form(), 0,
         records({" &GRP", " SV      = It's\",", " C       = ab cd,",
                  " K       =" + field("1", 12) + "," + field("2", 12), " /"})},
        {"free-form, DELIM='QUOTE'", free_form({{open_key::delim, "QUOTE"}}), 0,
         records({" &GRP", " SV      = \"It's\"\"\",", " C       = \"ab\", \"cd\",",
                  " K       =" + field("1", 12) + "," + field("2", 12), " /"})},
        {"free-form, DELIM='APOSTROPHE'", free_form({{open_key::delim, "APOSTROPHE"}}), 0,
         records({" &GRP", " SV      = 'It''s\"',", " C       = 'ab', 'cd',",
                  " K       =" + field("1", 12) + "," + field("2", 12), " /"})},
        {"compatible unit", NmlConnection{FOR_SF_COMPAT, {}, 0}, 0,
         records({" $GRP", " SV      = 'It''s\"' ", " C       = 'ab'  'cd' ",
                  " K       =" + field("1", 12) + " " + field("2", 12), " $END"})},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        const std::string file = written(r.connection, [&] {
            Group g("Grp");
            g.var("Sv").chars(s);
            g.var("c").char_array(&c[0][0], 2, 2);
            g.var("k").array(k);
            g.end();
            EXPECT_EQ(0, test::write_nml(10, g, r.statement_flags));
        });
        EXPECT_EQ(r.file, file);
    }
}

// Under FORTRAN carriage control the data begins after the control blank and one more; with
// flags bit 7 after the control blank alone.
TEST(NamelistWrite, FortranCarriageControl) {
    int32_t i = 4;
    const NmlConnection fortran{0, {{open_key::carriage_control, "FORTRAN"}}, 0};
    auto statement = [&](uint32_t flags) {
        return [&i, flags] {
            Group g("G");
            g.var("I").i4(&i);
            g.end();
            EXPECT_EQ(0, test::write_nml(10, g, flags));
        };
    };
    EXPECT_EQ(records({" $G", " I       =" + field("4", 12), " $END"}),
              written(fortran, statement(0)));
    EXPECT_EQ(records({"$G", "I       =" + field("4", 12), "$END"}),
              written(fortran, statement(FOR_SF_NML_ONE_BLANK)));
}

// Values that do not fit the rest of a record go to the next one, which begins with the
// leading blank; a character value longer than the room continues across records.
TEST(NamelistWrite, RecordsOverflowIntoContinuationRecords) {
    int32_t seven[7] = {1, 2, 3, 4, 5, 6, 7};
    std::string piece;
    for (int n = 1; n <= 5; ++n) piece += field(std::to_string(n), 12) + ",";
    EXPECT_EQ(records({" $G", " A       =" + piece, " " + field("6", 12) + "," + field("7", 12),
                       " $END"}),
              written([&] {
                  Group g("G");
                  g.var("A").array(seven);
                  g.end();
                  EXPECT_EQ(0, test::write_nml(10, g));
              }));

    char text[100];
    std::memset(text, 'x', sizeof text);
    // The value's own blank stands after the record's leading blank.
    EXPECT_EQ(records({" $G", " S       =", "  '" + std::string(77, 'x'),
                       " " + std::string(23, 'x') + "'", " $END"}),
              written([&] {
                  Group g("G");
                  g.var("S").chars(text);
                  g.end();
                  EXPECT_EQ(0, test::write_nml(10, g));
              }));
}

// A doubled delimiter is never split over two records: the pair goes on together.
TEST(NamelistWrite, DoubledDelimitersStayTogether) {
    char text[80];
    std::memset(text, 'y', sizeof text);
    text[76] = '\'';  // its pair would be the 80th and 81st characters of the record
    const std::string file = written([&] {
        Group g("G");
        g.var("S").chars(text);
        g.end();
        EXPECT_EQ(0, test::write_nml(10, g));
    });
    EXPECT_EQ(records({" $G", " S       =", "  '" + std::string(76, 'y'),
                       " ''" + std::string(3, 'y') + "'", " $END"}),
              file);
}

// RECL=20: a name longer than a record is error 66 (the records before it stay written);
// the header and end fit.
TEST(NamelistWrite, PieceLongerThanARecordIsError66) {
    int32_t i = 1;
    const std::string file = written(NmlConnection{0, {}, 20}, [&] {
        Group g("G");
        g.var("AVERYLONGNAMEOFTWENTYFIVE").i4(&i);
        g.end();
        EXPECT_EQ(66, test::write_nml(10, g));
    });
    EXPECT_EQ(" $G\r\n", file);
}

// The connection must fit a sequential formatted WRITE: read-only 47, direct access 259 shown
// with IOSTAT 31, unformatted 257 shown with IOSTAT 31.
TEST(NamelistWrite, ConnectionMismatches) {
    struct row {
        const char* what;
        std::vector<std::pair<int, const char*>> words;
        int32_t recl;
        int iostat;
    };
    const row rows[] = {
        {"ACTION='READ'", {{open_key::action, "READ"}}, 0, 47},
        {"ACCESS='DIRECT'", {{open_key::access, "DIRECT"}, {open_key::form, "FORMATTED"}}, 40, 31},
        {"FORM='UNFORMATTED'", {{open_key::form, "UNFORMATTED"}}, 0, 31},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        int32_t i = 1;
        const std::string file = written(NmlConnection{0, r.words, r.recl}, [&] {
            Group g("G");
            g.var("I").i4(&i);
            g.end();
            EXPECT_EQ(r.iostat, test::write_nml(10, g));
        });
        EXPECT_EQ("", file);
    }
}

}  // namespace
}  // namespace vornmd
