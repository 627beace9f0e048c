// NAMELIST READ: finding the group, names in any case, every value form (repeat counts, nulls,
// comments, logical, complex and character values), subscripts, sections and substrings,
// values across records, the free-form rules, and the errors with their numbers.
#include <complex>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "support/input_file.hpp"
#include "transfer/namelist_support.hpp"

namespace vornmd {
namespace {

using test::Group;
using test::InputFile;

constexpr int syntax = 17, too_many = 18, invalid_reference = 19, conversion = 64;

// NAMELIST /G/ I, J, T, X, D, E, A, K, B, L, LA, C, S, SA: every variable starts as a
// value no input gives, so that the cases show what a READ changes.
struct Vars {
    int32_t i = -77, j = -77, t = -77;
    float x = -77, a[5] = {-77, -77, -77, -77, -77}, e = -77;
    double d = -77;
    int32_t k[5] = {-77, -77, -77, -77, -77};
    int32_t b[2][3] = {{-77, -77, -77}, {-77, -77, -77}};  // B(3,2)
    int32_t l = 42, la[3] = {42, 42, 42};
    std::complex<float> c{-77, -77};
    char s[5] = {'a', 'b', 'c', 'd', 'e'};
    char sa[3][3] = {{'u', 'u', 'u'}, {'v', 'v', 'v'}, {'w', 'w', 'w'}};

    bool operator==(const Vars& o) const {
        return i == o.i && j == o.j && t == o.t && x == o.x && e == o.e && d == o.d &&
               std::memcmp(a, o.a, sizeof a) == 0 && std::memcmp(k, o.k, sizeof k) == 0 &&
               std::memcmp(b, o.b, sizeof b) == 0 && l == o.l &&
               std::memcmp(la, o.la, sizeof la) == 0 && c == o.c &&
               std::memcmp(s, o.s, sizeof s) == 0 && std::memcmp(sa, o.sa, sizeof sa) == 0;
    }
    // Only what differs shows in a failure.
    friend std::ostream& operator<<(std::ostream& os, const Vars& v) {
        os << "I=" << v.i << " J=" << v.j << " T=" << v.t << " X=" << v.x << " E=" << v.e
           << " D=" << v.d << " A=";
        for (float f : v.a) os << f << ',';
        os << " K=";
        for (int32_t n : v.k) os << n << ',';
        os << " B=";
        for (auto& col : v.b)
            for (int32_t n : col) os << n << ',';
        os << " L=" << v.l << " LA=" << v.la[0] << ',' << v.la[1] << ',' << v.la[2] << " C=" << v.c
           << " S=" << std::string(v.s, 5) << " SA=" << std::string(&v.sa[0][0], 9);
        return os;
    }

    void add_to(Group& g) {
        g.var("I").i4(&i);
        g.var("J").i4(&j);
        g.var("T").i4(&t);
        g.var("X").r4(&x);
        g.var("D").r8(&d);
        g.var("E").r4(&e);
        g.var("A").array(a);
        g.var("K").array(k);
        g.var("B").array(&b[0][0], {{1, 3}, {1, 2}});
        g.var("L").l4(&l);
        g.var("LA").contiguous(FOR_TYPE_LOGICAL4, la, sizeof la);
        g.var("C").c8(&c);
        g.var("S").chars(s);
        g.var("SA").char_array(&sa[0][0], 3, 3);
        g.end();
    }
};

// READ (10, NML=G, IOSTAT=ios, END=) from a file holding `text`, the unit connected with
// `connect` flags; the variables afterwards.
Vars read_text(const std::string& text, int* status, uint32_t flags = 0, uint32_t connect = 0) {
    InputFile in(10, text, {}, connect);
    Vars v;
    Group g("G");
    v.add_to(g);
    *status = test::read_nml(10, g, FOR_SF_END | flags);
    return v;
}

struct ReadCase {
    const char* input;
    std::function<void(Vars&)> expected;  // what the READ changes
};

void check_cases(std::initializer_list<ReadCase> cases, uint32_t flags = 0, uint32_t connect = 0) {
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.input);
        int status = -99;
        const Vars got = read_text(c.input, &status, flags, connect);
        Vars want;
        c.expected(want);
        EXPECT_EQ(0, status);
        EXPECT_EQ(want, got);
    }
}

// Records hold the header "$G" in column 2 (column 1 is carriage control); other groups and
// text are passed over, and the group ends at the next "$" or "&" standing alone.
TEST(NamelistRead, FindsItsGroupAmongOtherText) {
    check_cases({
        {" $OTHER\n I = 9 and more\n $END\n $G\n I = 3\n $END\n", [](Vars& v) { v.i = 3; }},
        {" $g\n i=3, j = 4\n $end\n", [](Vars& v) { v.i = 3, v.j = 4; }},
        {" &G I=1 &END\n", [](Vars& v) { v.i = 1; }},
        {"  $G I=1 $END\n $G I=2 $END\n", [](Vars& v) { v.i = 2; }},  // column 3: no header
        {"$G I=1 $END\n $G I=2 $END\n", [](Vars& v) { v.i = 2; }},    // column 1: no header
        {" $G I=1 $END this is ignored\n", [](Vars& v) { v.i = 1; }},
        {" $G I=5 /\n", [](Vars& v) { v.i = 5; }},
        {" $G $END\n", [](Vars&) {}},
        {" $G\r\n I = 3\r\n $END\r\n", [](Vars& v) { v.i = 3; }},
    });
}

// Values of every form for the variables of their types.
TEST(NamelistRead, ValuesOfEveryForm) {
    check_cases({
        // Integers take the digits before a period or exponent letter.
        {" $G I = 2.7, J = 1E3 $END", [](Vars& v) { v.i = 2, v.j = 1; }},
        {" $G I = -2.7, J = +12 $END", [](Vars& v) { v.i = -2, v.j = 12; }},
        {" $G X = 1.5E2, D = 0.1D0, E = -3 $END", [](Vars& v) { v.x = 150, v.d = 0.1, v.e = -3; }},
        {" $G X = 2 $END", [](Vars& v) { v.x = 2; }},
        // Logical values.
        {" $G L = .FALSE., LA = T f .true. $END", [](Vars& v) { v.l = 0, v.la[0] = -1, v.la[1] = 0, v.la[2] = -1; }},
        {" $G L = Tuesday $END", [](Vars& v) { v.l = -1; }},
        {" $G X = .T. $END", [](Vars& v) { v.x = -1; }},
        // A word beginning with T, F, D, E or Q is a name only before "=", "(" or "%".
        {" $G L = T T = 5 E = 2 $END", [](Vars& v) { v.l = -1, v.t = 5, v.e = 2; }},
        {" $G L = F\n T = 6 $END", [](Vars& v) { v.l = 0, v.t = 6; }},
        // Complex values, also across records around the comma.
        {" $G C = (1.5, -2) $END", [](Vars& v) { v.c = {1.5f, -2.0f}; }},
        {" $G C = ( 1.5\n , \n -2 ) $END", [](Vars& v) { v.c = {1.5f, -2.0f}; }},
        {" $G C = 4 $END", [](Vars& v) { v.c = {4.0f, -77.0f}; }},
        {" $G X = (3, 4) $END", [](Vars& v) { v.x = 3; }},
        // Character values, quoted with either delimiter or undelimited, padded or cut.
        {" $G S = 'xy' $END", [](Vars& v) { std::memcpy(v.s, "xy   ", 5); }},
        {" $G S = \"It's\" $END", [](Vars& v) { std::memcpy(v.s, "It's ", 5); }},
        {" $G S = 'It''s' $END", [](Vars& v) { std::memcpy(v.s, "It's ", 5); }},
        {" $G S = 'toolong' $END", [](Vars& v) { std::memcpy(v.s, "toolo", 5); }},
        {" $G S = plain J = 2 $END", [](Vars& v) { std::memcpy(v.s, "plain", 5), v.j = 2; }},
        {" $G S = 1.5 $END", [](Vars& v) { std::memcpy(v.s, "1.5  ", 5); }},
        {" $G SA = ab, 'cd' ef $END", [](Vars& v) { std::memcpy(v.sa, "ab cd ef ", 9); }},
        // A quoted constant continues across records; a delimiter ending a record and one
        // beginning the next are one doubled delimiter.
        {" $G S = 'ab\n cd' $END", [](Vars& v) { std::memcpy(v.s, "abcd ", 5); }},
        {" $G S = 'ab'\n 'c' $END", [](Vars& v) { std::memcpy(v.s, "ab'c ", 5); }},
        {" $G S = 'ab'\n J = 1 $END", [](Vars& v) { std::memcpy(v.s, "ab   ", 5), v.j = 1; }},
        // Comments, and values on later records.
        {" $G ! the group\n I = ! first\n 3, ! then J\n J = 4 $END", [](Vars& v) { v.i = 3, v.j = 4; }},
        // A second value for a scalar is stored over the first.
        {" $G I = 1 2 $END", [](Vars& v) { v.i = 2; }},
    });
}

// Repeat counts and null values in arrays; nulls leave their elements.
TEST(NamelistRead, RepeatCountsAndNulls) {
    check_cases({
        {" $G A(2) = 4*1.5 $END", [](Vars& v) { v.a[1] = v.a[2] = v.a[3] = v.a[4] = 1.5f; }},
        {" $G A = 1, , 3 $END", [](Vars& v) { v.a[0] = 1, v.a[2] = 3; }},
        {" $G A = ,2 $END", [](Vars& v) { v.a[1] = 2; }},
        {" $G K = 2*, 3, 2*9 $END", [](Vars& v) { v.k[2] = 3, v.k[3] = v.k[4] = 9; }},
        {" $G K = 3* 8 $END", [](Vars& v) { v.k[3] = 8; }},
        {" $G K = 1 2\n 3 $END", [](Vars& v) { v.k[0] = 1, v.k[1] = 2, v.k[2] = 3; }},
        {" $G LA = 2*F $END", [](Vars& v) { v.la[0] = v.la[1] = 0; }},
        {" $G SA = 2*'ab' $END", [](Vars& v) { std::memcpy(v.sa, "ab ab ", 6); }},
        {" $G SA = 2*xy $END", [](Vars& v) { std::memcpy(v.sa, "xy xy ", 6); }},
        {" $G I = , $END", [](Vars&) {}},
        // Nulls past the last element change nothing.
        {" $G A(5) = 1,, K(4) = 3* $END", [](Vars& v) { v.a[4] = 1; }},
    });
}

// Subscripts name a starting element (the values go on in array element order), triplets a
// section; a substring takes part of each element.
TEST(NamelistRead, SubscriptsSectionsAndSubstrings) {
    check_cases({
        {" $G K(4) = 1, 2 $END", [](Vars& v) { v.k[3] = 1, v.k[4] = 2; }},
        {" $G K(1:5:2) = 1, 2, 3 $END", [](Vars& v) { v.k[0] = 1, v.k[2] = 2, v.k[4] = 3; }},
        {" $G K(5:1:-2) = 1, 2, 3 $END", [](Vars& v) { v.k[4] = 1, v.k[2] = 2, v.k[0] = 3; }},
        {" $G K(:2) = 6, 6 $END", [](Vars& v) { v.k[0] = v.k[1] = 6; }},
        {" $G K(4:) = 6 6 $END", [](Vars& v) { v.k[3] = v.k[4] = 6; }},
        {" $G B(3,1) = 7, 8 $END", [](Vars& v) { v.b[0][2] = 7, v.b[1][0] = 8; }},
        {" $G B(:,2) = 1, 2, 3 $END", [](Vars& v) { v.b[1][0] = 1, v.b[1][1] = 2, v.b[1][2] = 3; }},
        {" $G B(2, :) = 5 6 $END", [](Vars& v) { v.b[0][1] = 5, v.b[1][1] = 6; }},
        {" $G B = 6*0 $END", [](Vars& v) { std::memset(v.b, 0, sizeof v.b); }},
        {" $G S(2:3) = 'xy' $END", [](Vars& v) { std::memcpy(v.s, "axyde", 5); }},
        {" $G S(:2) = 'q' S(5:) = 'z' $END", [](Vars& v) { std::memcpy(v.s, "q cdz", 5); }},
        {" $G SA(2)(2:3) = 'zz' $END", [](Vars& v) { std::memcpy(v.sa[1], "vzz", 3); }},
        {" $G SA(1:2)(1:1) = 2*'k' $END", [](Vars& v) { v.sa[0][0] = v.sa[1][0] = 'k'; }},
    });
}

// The free-form rules (flags bit 18): every column is read, so the header may stand in
// column 1, and a slash ends a number or name and then the group.
TEST(NamelistRead, FreeFormRules) {
    check_cases(
        {
            {"&G i=1/\n", [](Vars& v) { v.i = 1; }},
            {"&G\ni = 1,\nj = 2\n/\n", [](Vars& v) { v.i = 1, v.j = 2; }},
            {"  &g s=word/", [](Vars& v) { std::memcpy(v.s, "word ", 5); }},
            {"&G s='ab\ncd'/", [](Vars& v) { std::memcpy(v.s, "abcd ", 5); }},
            {"&OTHER x=1 /\n&G k = 1 2 3 /", [](Vars& v) { v.k[0] = 1, v.k[1] = 2, v.k[2] = 3; }},
        },
        FOR_SF_NEWER_RULES);
}

// Names must match in case with flags bit 5; without it any case matches.
TEST(NamelistRead, ExactNames) {
    int status = 0;
    Vars got = read_text(" $G I = 1 $END\n", &status, FOR_SF_NML_EXACT_NAMES);
    EXPECT_EQ(0, status);
    EXPECT_EQ(1, got.i);
    got = read_text(" $G i = 1 $END\n", &status, FOR_SF_NML_EXACT_NAMES);
    EXPECT_EQ(invalid_reference, status);
    // A group of another case is another group: the file ends before G is found.
    got = read_text(" $g I = 1 $end\n", &status, FOR_SF_NML_EXACT_NAMES);
    EXPECT_EQ(-1, status);
}

// Every error of NAMELIST input with its IOSTAT number; values stored before it stay.
TEST(NamelistRead, ErrorsAndTheirNumbers) {
    struct row {
        const char* input;
        int status;
        uint32_t flags = 0;
    };
    const row rows[] = {
        {" $G I 3 $END", syntax},
        {" $G I = 1a $END", syntax},
        {" $G I = 1$END", syntax},
        {" $G I = 1/ $END", syntax},  // a slash directly after a number
        {" $G I/ $END", syntax},
        {" $G I = -3*5 $END", syntax},
        {" $G X = E5 $END", syntax},
        {" $G C = (1 2) $END", syntax},
        {" $G C = (1,,2) $END", syntax},
        {" $G I = 3 ( $END", syntax},
        {" $G ( $END", syntax},
        {" $G S = 'ab'\n'c' /", syntax, FOR_SF_NEWER_RULES},  // a split doubled delimiter
        {" $G Q = 1 $END", invalid_reference},
        {" $G K(6) = 1 $END", invalid_reference},
        {" $G K(0) = 1 $END", invalid_reference},
        {" $G K(1,1) = 1 $END", invalid_reference},
        {" $G K(1:5:0) = 1 $END", invalid_reference},
        {" $G K(5:1) = 1 $END", invalid_reference},
        {" $G K(1:6) = 1 $END", invalid_reference},
        {" $G I(1) = 1 $END", invalid_reference},
        {" $G S(4:2) = 'q' $END", invalid_reference},
        {" $G S(0:2) = 'q' $END", invalid_reference},
        {" $G S(2:6) = 'q' $END", invalid_reference},
        {" $G SA(1)(2) = 'q' $END", syntax},
        {" $G I%K = 1 $END", invalid_reference},
        {" $G I = 1*5 $END", too_many},
        {" $G I = 1,, $END", too_many},
        {" $G A = 1,2,3,4,5,6 $END", too_many},
        {" $G A(4) = 3*1 $END", too_many},
        {" $G I = 'x' $END", conversion},
        {" $G S = (1,2) $END", conversion},
        {" $G I = 99999999999 $END", conversion},
        {" $G I = 3\n", -1},               // the file ends inside the group
        {" $OTHER I = 3 $END\n", -1},      // the group is not found
        {" $G S = 'open\n", -1},           // inside a constant
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.input);
        int status = 0;
        read_text(r.input, &status, r.flags);
        EXPECT_EQ(r.status, status);
    }
    // A NUL where a character value begins is no value.
    int nul_status = 0;
    read_text(std::string(" $G S = \0 $END\n", 15), &nul_status);
    EXPECT_EQ(syntax, nul_status);
    // Values stored before an error keep what they received.
    int status = 0;
    const Vars got = read_text(" $G I = 4, J = 5, Q = 6 $END", &status);
    EXPECT_EQ(invalid_reference, status);
    EXPECT_EQ(4, got.i);
    EXPECT_EQ(5, got.j);
}

// Each READ begins with a new record: the rest of the record with the end mark is left.
TEST(NamelistRead, NextReadBeginsWithANewRecord) {
    InputFile in(10, " $G I = 1 $END $G I = 2 $END\n $G I = 3 $END\n");
    int32_t i = 0;
    Group g("G");
    g.var("I").i4(&i);
    g.end();
    ASSERT_EQ(0, test::read_nml(10, g));
    EXPECT_EQ(1, i);
    ASSERT_EQ(0, test::read_nml(10, g));
    EXPECT_EQ(3, i);
}

// A record left by a non-advancing READ is read again from its start.
TEST(NamelistRead, RecordLeftByANonAdvancingReadIsReadAgain) {
    InputFile in(10, " $G I = 1 $END\n $G I = 2 $END\n");
    // READ (10, '(A2)', ADVANCE='NO') c;  READ (10, NML=G)
    uint8_t* format = nullptr;
    const for_text_descriptor text{4, "(A2)"};
    ASSERT_EQ(0u, for_fmt_compile(&text, &format));
    char c[2];
    test::Items first;
    first.chars("NO").chars(c).end();
    ASSERT_EQ(0, for_read_seq_fmt(first.frame(), 10,
                                  FOR_SF_ERR_HANDLED | FOR_SF_ADVANCE_ITEM | FOR_SF_NEWER_RULES,
                                  first.desc(), first.addr(), format));
    std::free(format);
    int32_t i = 0;
    Group g("G");
    g.var("I").i4(&i);
    g.end();
    ASSERT_EQ(0, test::read_nml(10, g));
    EXPECT_EQ(1, i);
}

// The connection must fit a sequential formatted READ: 259 (IOSTAT 31) for direct access,
// 257 (IOSTAT 31) for an unformatted unit.
TEST(NamelistRead, ConnectionMismatches) {
    int32_t i = 0;
    Group g("G");
    g.var("I").i4(&i);
    g.end();
    {
        test::TempDir dir;
        const std::string path = dir.path("direct.txt");
        test::Keys k;
        test::file_key(k, path);
        test::word_key(k, open_key::access, "DIRECT");
        test::word_key(k, open_key::form, "FORMATTED");
        k.key(open_key::recl).value_i4(40).end();
        ASSERT_EQ(0, test::open_stmt(10, k));
        EXPECT_EQ(31, test::read_nml(10, g));
        EXPECT_EQ(0, test::close_plain(10));
    }
    {
        InputFile in(10, "", {{open_key::form, "UNFORMATTED"}});
        EXPECT_EQ(31, test::read_nml(10, g));
    }
}

}  // namespace
}  // namespace vornmd
