// List-directed READ: separators, nulls, repeat counts, the slash, character, logical and
// complex values, values across records, end of file, conversion and syntax errors, pipes.
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "io/connect_support.hpp"
#include "support/child.hpp"
#include "support/input_file.hpp"
#include "support/internal.hpp"
#include "support/tempdir.hpp"
#include "vornmd/vornmd.h"

namespace vornmd {
namespace {

using test::InputFile;
using test::InternalFile;
using test::Items;
using test::Keys;
using test::TempDir;

constexpr int32_t unchanged = -77;  // what an item holds before a READ that leaves it alone
// With FOR_SF_ERR_HANDLED set, the read calls return these codes. Without it, the same numbers
// stand in the "severe (59)" and "severe (64)" messages that the diagnostics tests look for.
constexpr int syntax_error = 59, conversion_error = 64;

// READ (10, *, IOSTAT=ios) <items>
int read10(Items& it, uint32_t flags = FOR_SF_ERR_HANDLED) {
    // The default flags make an error come back as the return value. With flags 0 an error ends
    // the program instead, so the tests that pass 0 do so in a child process.
    return for_read_seq_lis(it.frame(), 10, flags, it.desc(), it.addr());
}

// Integer items read from a file, each starting as `unchanged`.
struct IntCase {
    // The length of `expected` is also the number of items read, so "1,2,3,4,5" with three
    // expected values asks for just three. An `unchanged` entry marks an item that a null must
    // leave alone.
    const char* text;
    std::vector<int32_t> expected;
};

// Reads `count` separate INTEGER(4) items and hands back what they hold, with the status through
// the pointer. A place where nothing was stored still shows `unchanged`.
std::vector<int32_t> read_ints(const std::string& text, size_t count, int* status) {
    InputFile in(10, text);
    std::vector<int32_t> v(count, unchanged);
    Items it;
    // The list keeps the address of each element, so the vector has its full size before this loop
    // and must not grow until the READ is done.
    for (auto& x : v) it.i4(&x);
    it.end();
    *status = read10(it);
    return v;
}

// A blank or record end beside a comma belongs to that one separator, and two commas with only
// those between them enclose a null. In "1\n,3\n8\n" the record end and the comma together
// separate 1 from 3, so the items are 1, 3, 8 with no null.
TEST(ListRead, SeparatorsNullsAndRecordBoundaries) {
    const IntCase cases[] = {
        // READ (10,*) i, j, k
        {"1,,3\n", {1, unchanged, 3}},
        {",5\n", {unchanged, 5}},
        {"1, ,3\n", {1, unchanged, 3}},
        {"1 2\t3\n", {1, 2, 3}},
        {"  1  ,  2 , 3  \n", {1, 2, 3}},
        {"1,\n,3\n", {1, unchanged, 3}},  // the comma ending record 1 is a separator
        {"1\n,3\n8\n", {1, 3, 8}},       // nothing but a record end before ",3"
        {"1,2,3,4,5\n", {1, 2, 3}},        // values left in the record are ignored
        {",,,\n", {unchanged, unchanged, unchanged}},
        {"\n\n1\n\n2\n3\n", {1, 2, 3}},    // empty records are passed over
        {"1\r\n2\r\n", {1, 2}},           // line ends in CR LF
        {"7", {7}},                        // the last line needs no line end
    };
    for (const IntCase& c : cases) {
        // Adds the input text to the failure message, as the checks in the loop are the same for
        // each case.
        SCOPED_TRACE(c.text);
        int status = -1;
        EXPECT_EQ(c.expected, read_ints(c.text, c.expected.size(), &status));
        EXPECT_EQ(0, status);
    }
}

// A count with a value serves that many items, and a count with nothing after its star gives that
// many nulls. In "3*,8 9" the comma just ends the nulls: three items stay unchanged, then come 8
// and 9. In "1*4 5*6" four items are left for five sixes, and the spare one is dropped without an
// error.
TEST(ListRead, RepeatCounts) {
    const IntCase cases[] = {
        // READ (10,*) (a(i), i = 1, 5)
        {"3*7\n8 9\n", {7, 7, 7, 8, 9}},
        {"3*\n8 9\n", {unchanged, unchanged, unchanged, 8, 9}},
        {"3* \n8 9\n", {unchanged, unchanged, unchanged, 8, 9}},
        {"3*,8 9\n", {unchanged, unchanged, unchanged, 8, 9}},
        {"1 2*5 6 7\n", {1, 5, 5, 6, 7}},
        {"2*,1,2,3\n", {unchanged, unchanged, 1, 2, 3}},
        {"2* ,1,2,3\n", {unchanged, unchanged, 1, 2, 3}},  // "2* " ends with its blank
        {"1*4 5*6\n", {4, 6, 6, 6, 6}},
    };
    for (const IntCase& c : cases) {
        SCOPED_TRACE(c.text);
        int status = -1;
        EXPECT_EQ(c.expected, read_ints(c.text, c.expected.size(), &status));
        EXPECT_EQ(0, status);
    }
}

// The repeated value is converted afresh for each item. If the integer 2 stored in i were what is
// repeated, x and d would get 2 instead of 2.5.
TEST(ListRead, RepeatedValueServesItemsOfEveryTypeAndLaterCalls) {
    InputFile in(10, "3*2.5 4\n");
    // READ (10,*) i, x, d, k  in two transfer calls: the count stays in force across them
    int32_t i = 0, k = 0;
    float x = 0;
    double d = 0;
    Items it;
    // batch() ends the item list of the first call. The items after it form list 1, reached
    // through desc(1) and addr(1).
    it.i4(&i).r4(&x).batch().r8(&d).i4(&k).end();
    ASSERT_EQ(0, read10(it));
    // This call has to follow the first one and use the same frame: the third 2.5 is still owed to
    // d, and only then is 4 read for k.
    ASSERT_EQ(0, for_read_seq_lis_xmit(it.frame(), it.desc(1), it.addr(1)));
    EXPECT_EQ(2, i);
    EXPECT_EQ(2.5f, x);
    EXPECT_EQ(2.5, d);
    EXPECT_EQ(4, k);
}

// Each repetition of a character constant is padded with blanks to the length of its own item,
// just as a single constant is.
TEST(ListRead, RepeatedCharacterConstant) {
    InputFile in(10, "2*'ab' 'c'\n");
    // CHARACTER*4 a, b, c;  READ (10,*) a, b, c
    char a[4], b[4], c[4];
    Items it;
    it.chars(a).chars(b).chars(c).end();
    ASSERT_EQ(0, read10(it));
    // The arrays have no terminating NUL, so the length is given when the string is built, here
    // and in the tests below.
    EXPECT_EQ("ab  ", std::string(a, 4));
    EXPECT_EQ("ab  ", std::string(b, 4));
    EXPECT_EQ("c   ", std::string(c, 4));
}

// A slash ends the statement with status 0, even as the first thing in the record. Repetitions
// before it are still delivered: "2*4/" fills two items and leaves the third alone.
TEST(ListRead, SlashLeavesTheRemainingItemsAlone) {
    int status = -1;
    // READ (10,*) i, j, k, l   from "1 2 / 9"
    EXPECT_EQ((std::vector<int32_t>{1, 2, unchanged, unchanged}),
              read_ints("1 2 / 9\n", 4, &status));
    EXPECT_EQ(0, status);
    EXPECT_EQ((std::vector<int32_t>{unchanged, unchanged}), read_ints("/\n", 2, &status));
    EXPECT_EQ(0, status);
    EXPECT_EQ((std::vector<int32_t>{4, 4, unchanged}), read_ints("2*4/\n", 3, &status));
    EXPECT_EQ(0, status);
}

// The later calls must store nothing and must not move on to the next record. If one of them did,
// j or k would become 6.
TEST(ListRead, SlashHoldsAcrossTransferCalls) {
    InputFile in(10, "5 /\n6\n");
    int32_t i = 0, j = unchanged, k = unchanged;
    Items it;
    it.i4(&i).batch().i4(&j).batch().i4(&k).end();
    ASSERT_EQ(0, read10(it));
    ASSERT_EQ(0, for_read_seq_lis_xmit(it.frame(), it.desc(1), it.addr(1)));
    ASSERT_EQ(0, for_read_seq_lis_xmit(it.frame(), it.desc(2), it.addr(2)));
    EXPECT_EQ(5, i);
    EXPECT_EQ(unchanged, j);
    EXPECT_EQ(unchanged, k);
}

// The values 2 and 3 that the first statement leaves in its record are dropped, so b is 4 and not
// 2.
TEST(ListRead, EachReadStartsAtANewRecord) {
    InputFile in(10, "1 2 3\n4\n");
    int32_t a = 0, b = 0;
    // READ (10,*) a;  READ (10,*) b
    Items first, second;
    first.i4(&a).end();
    second.i4(&b).end();
    ASSERT_EQ(0, read10(first));
    ASSERT_EQ(0, read10(second));
    EXPECT_EQ(1, a);
    EXPECT_EQ(4, b);
}

// The formatted read takes only the character "1" and leaves the unit inside record 1. The
// list-directed read then starts that record from its first character, so j is 12 and not 2.
TEST(ListRead, RecordLeftByANonAdvancingReadIsReadAgain) {
    InputFile in(10, "12 34\n56\n");
    // READ (10, '(I1)', ADVANCE='NO') i;  READ (10,*) j, k
    uint8_t* format = nullptr;
    const for_text_descriptor text{4, "(I1)"};
    ASSERT_EQ(0u, for_fmt_compile(&text, &format));
    int32_t i = 0, j = 0, k = 0;
    Items first, second;
    // The ADVANCE= text goes in front of the data items, and FOR_SF_ADVANCE_ITEM in the call's
    // flags goes with it.
    first.chars("NO").i4(&i).end();
    second.i4(&j).i4(&k).end();
    ASSERT_EQ(0, for_read_seq_fmt(first.frame(), 10,
                                  FOR_SF_ERR_HANDLED | FOR_SF_ADVANCE_ITEM | FOR_SF_NEWER_RULES,
                                  first.desc(), first.addr(), format));
    // for_fmt_compile hands over an allocated format that the caller frees, and not before the
    // read that uses it has returned.
    std::free(format);
    ASSERT_EQ(0, read10(second));
    EXPECT_EQ(1, i);
    EXPECT_EQ(12, j);
    EXPECT_EQ(34, k);
}

// Even with no items the statement uses up a record: the first READ passes over "1", so b gets 2.
TEST(ListRead, EmptyListPassesOverOneRecord) {
    InputFile in(10, "1\n2\n");
    int32_t b = 0;
    Items skip, second;
    skip.end();
    second.i4(&b).end();
    ASSERT_EQ(0, read10(skip));  // READ (10,*)
    ASSERT_EQ(0, read10(second));
    EXPECT_EQ(2, b);
}

// The form of the text matters as well as its value. Here 1.0E3 goes into a one-byte item without
// an error, while "300", written as an integer, is a conversion error for such an item in
// ValuesTheItemCannotTake.
TEST(ListRead, NumericValuesIntoIntegerItemsOfEverySize) {
    InputFile in(10, "2.9 -2.9 1.0E3 12 -3 4.5D1 77 7\n");
    int32_t a = 0, b = 0;
    int8_t c = 0;
    int64_t d = 0;
    int16_t e = 0;
    int32_t g = 0;
    uint8_t h = 0;
    int32_t z = 0;
    Items it;
    it.i4(&a).i4(&b).i1(&c).i8(&d).i2(&e).i4(&g).u1(&h).i4(&z).end();
    ASSERT_EQ(0, read10(it));
    EXPECT_EQ(2, a);            // truncated toward zero
    EXPECT_EQ(-2, b);
    // 1000 is 0x3E8, so the stored byte is 0xE8, which is -24 as a signed value.
    EXPECT_EQ(static_cast<int8_t>(1000 & 0xFF), c);  // the low byte of 1000, no range check
    EXPECT_EQ(12, d);
    EXPECT_EQ(-3, e);
    EXPECT_EQ(45, g);
    EXPECT_EQ(77, h);
    EXPECT_EQ(7, z);
}

// The first letter after an optional point decides, and the rest of the word is passed over, so
// "Tuesday" is true. True is stored as -1 and false as 0.
TEST(ListRead, LogicalValues) {
    InputFile in(10, ".TRUE. t Tuesday .f. F,.false.\n");
    int32_t l[6];
    // The start value is neither -1 nor 0, so an item that was not stored cannot pass for a
    // logical value.
    std::fill(l, l + 6, unchanged);
    Items it;
    for (auto& x : l) it.l4(&x);
    it.end();
    ASSERT_EQ(0, read10(it));
    EXPECT_EQ((std::vector<int32_t>{-1, -1, -1, 0, 0, 0}), std::vector<int32_t>(l, l + 6));
}

// Each of the eight values meets an item of another type, except the last one, which checks that a
// one-byte LOGICAL also gets -1. Logical values reach numeric items as -1 and 0, also in REAL
// items.
TEST(ListRead, ValuesOfOneKindIntoItemsOfAnother) {
    InputFile in(10, "T .F. '12' 3 2.7 T F t\n");
    int32_t as_integer = 0;  // INTEGER from .F. : logical conversion
    int32_t from_t = 0;
    int32_t l_char = 0, l_int = 0, l_real = 0;
    float r_true = 5, r_false = 5;
    int8_t l1 = 0;
    Items it;
    it.i4(&from_t).i4(&as_integer).l4(&l_char).l4(&l_int).l4(&l_real).r4(&r_true).r4(&r_false)
        .l1(&l1).end();
    ASSERT_EQ(0, read10(it));
    EXPECT_EQ(-1, from_t);
    EXPECT_EQ(0, as_integer);
    EXPECT_EQ(12, l_char);  // a character constant's text as an integer
    EXPECT_EQ(3, l_int);    // numbers are truncated into LOGICAL items
    EXPECT_EQ(2, l_real);
    EXPECT_EQ(-1.0f, r_true);
    EXPECT_EQ(0.0f, r_false);
    EXPECT_EQ(-1, l1);
}

TEST(ListRead, CharacterConstants) {
    // CHARACTER*6 a, b, c, d
    InputFile in(10, "'It''s' \"say \"\"hi\"\"\" 'half\nway' '' \"it's\"\n");
    // The lengths are chosen for the padding: "It's" gets two blanks in a, and "it's" fills e
    // exactly. The empty constant '' is a value and not a null, so d is filled with blanks instead
    // of being left alone.
    char a[6], b[12], c[8], d[3], e[4];
    Items it;
    it.chars(a).chars(b).chars(c).chars(d).chars(e).end();
    ASSERT_EQ(0, read10(it));
    EXPECT_EQ("It's  ", std::string(a, 6));
    EXPECT_EQ("say \"hi\"    ", std::string(b, 12));
    EXPECT_EQ("halfway ", std::string(c, 8));  // joined with nothing between the records
    EXPECT_EQ("   ", std::string(d, 3));
    EXPECT_EQ("it's", std::string(e, 4));
}

// Cutting a constant down to the length of its item is not an error, so the status stays 0.
TEST(ListRead, LongerConstantKeepsItsLeftmostCharacters) {
    InputFile in(10, "'abcdefgh'\n");
    char a[3];
    Items it;
    it.chars(a).end();
    ASSERT_EQ(0, read10(it));
    EXPECT_EQ("abc", std::string(a, 3));
}

// The limit belongs to the constant and not to the item, which has room for 2100 characters in
// both rounds. 2049 characters are taken and padded with 51 blanks, and one more is a syntax
// error.
TEST(ListRead, CharacterConstantLengthLimit) {
    for (int length : {2049, 2050}) {
        SCOPED_TRACE(length);
        InputFile in(10, "'" + std::string(static_cast<size_t>(length), 'x') + "'\n");
        std::vector<char> v(2100, '?');
        Items it;
        it.chars(v.data(), static_cast<int32_t>(v.size())).end();
        const int status = read10(it);
        if (length == 2049) {
            ASSERT_EQ(0, status);
            EXPECT_EQ(std::string(2049, 'x') + std::string(51, ' '), std::string(v.data(), v.size()));
        } else {
            EXPECT_EQ(syntax_error, status);
        }
    }
}

TEST(ListRead, ComplexConstants) {
    struct Case {
        const char* text;
        std::complex<float> expected;
    };
    // Inside the parentheses a record may end before or after either part and around the comma. A
    // plain number sets just the real part of a complex item.
    const Case cases[] = {
        // COMPLEX z;  READ (10,*) z
        {"(1.5, -2)\n", {1.5f, -2.0f}},
        {"(1.5,\n-2)\n", {1.5f, -2.0f}},
        {"(1.5\n, -2)\n", {1.5f, -2.0f}},
        {"(\n1.5 ,\n -2\n)\n", {1.5f, -2.0f}},
        {"4.0\n", {4.0f, 9.0f}},  // the imaginary part is kept
        {",\n", {8.0f, 9.0f}},    // a null keeps both
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        InputFile in(10, c.text);
        // Both parts start with known values, so the last two cases can show which part was left
        // alone.
        std::complex<float> z{8.0f, 9.0f};
        Items it;
        it.c8(&z).end();
        ASSERT_EQ(0, read10(it));
        EXPECT_EQ(c.expected, z);
    }
}

// A complex constant counts as one value for the repeat count: 2*(4.5, 5) fills z(2) and z(3)
// whole, and the blank after its comma does not end it.
TEST(ListRead, ComplexFollowedByMoreValuesAndRepeats) {
    InputFile in(10, "(1,2) 3 2*(4.5, 5) (6,7)\n");
    // COMPLEX(8) z(4); INTEGER k: READ (10,*) z(1), k, z(2), z(3), z(4)
    std::complex<double> z[4];
    int32_t k = 0;
    Items it;
    it.c16(&z[0]).i4(&k).c16(&z[1]).c16(&z[2]).c16(&z[3]).end();
    ASSERT_EQ(0, read10(it));
    EXPECT_EQ(std::complex<double>(1, 2), z[0]);
    EXPECT_EQ(3, k);
    EXPECT_EQ(std::complex<double>(4.5, 5), z[1]);
    EXPECT_EQ(std::complex<double>(4.5, 5), z[2]);
    EXPECT_EQ(std::complex<double>(6, 7), z[3]);
}

// Each array element takes a whole parenthesised pair, so two constants fill two elements.
TEST(ListRead, ComplexArrayGetsPairs) {
    InputFile in(10, "(1,2) (3,4)\n");
    std::complex<float> z[2];
    Items it;
    it.array(z).end();
    ASSERT_EQ(0, read10(it));
    EXPECT_EQ(std::complex<float>(1, 2), z[0]);
    EXPECT_EQ(std::complex<float>(3, 4), z[1]);
}

// An item that is not complex takes the real part, and the imaginary part is not left over for the
// next item. So 2*(1.5,2) gives 1.5 to x and to y, (7.9, 1) is truncated to 7 for i, and l gets 3.
TEST(ListRead, ComplexConstantIntoOtherItems) {
    // REAL x, y; INTEGER i; LOGICAL l: READ (10,*) x, y, i, l
    InputFile in(10, "2*(1.5,2) (7.9, 1) (3,4)\n");
    float x = 0, y = 0;
    int32_t i = 0, l = 0;
    Items it;
    it.r4(&x).r4(&y).i4(&i).l4(&l).end();
    ASSERT_EQ(0, read10(it));
    EXPECT_EQ(1.5f, x);  // each repetition gives the real part
    EXPECT_EQ(1.5f, y);
    EXPECT_EQ(7, i);
    EXPECT_EQ(3, l);
}

// The imaginary part has no place in a REAL item, but it is still scanned: a missing comma or
// closing parenthesis is a syntax error.
TEST(ListRead, ComplexConstantIntoRealItem) {
    struct Case {
        const char* text;
        int status;
    };
    const Case cases[] = {
        // REAL x, y;  READ (10,*) x, y
        {"(1.5,2) 7\n", 0},
        {"(1.5 , -2.25E3 ) 7\n", 0},
        {"(1.5,\n.5) 7\n", 0},
        {"(1.5,2E-3) 7\n", syntax_error},
        {"(1.5 2) 7\n", syntax_error},
        {"(1.5,2 7\n", syntax_error},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        InputFile in(10, c.text);
        float x = 0, y = 0;
        Items it;
        it.r4(&x).r4(&y).end();
        EXPECT_EQ(c.status, read10(it));
        // This holds for the failing cases too, because the real part is stored before the rest of
        // the constant is found to be broken.
        EXPECT_EQ(1.5f, x);
        // After a good constant the next value must be 7, which shows that the scan went past the
        // closing parenthesis. After an error y was not reached.
        if (c.status == 0) {
            EXPECT_EQ(7.0f, y);
        }
    }
}

// A complex constant needs exactly two numeric parts. A null, which is allowed between items, is
// an error inside the parentheses, and so are a nested parenthesis, a third part and a character
// part.
TEST(ListRead, MalformedComplexConstants) {
    for (const char* text : {"(1.5 2) 7\n", "(,2)\n", "(1,,2)\n", "((1,2)\n", ")\n",
                             "(1)\n", "(1,2,3)\n", "('a',2)\n"}) {
        SCOPED_TRACE(text);
        InputFile in(10, text);
        std::complex<float> z;
        float y = 0;
        Items it;
        it.c8(&z).r4(&y).end();
        EXPECT_EQ(syntax_error, read10(it));
    }
}

TEST(ListRead, NumericSyntax) {
    struct Case {
        const char* text;
        bool syntax_ok;
    };
    // A sign alone can start an exponent, as in "1-2", and "1E" may lack its digits, but "1E+" may
    // not. In ASCII '/' comes just before '0', and ':' and ';' just after '9', so they catch a
    // digit test that is off by one. Runs of seven and eight digits put the slash last in the
    // first eight bytes and first in the next.
    const Case cases[] = {
        {"1-2", true}, {"1E", true}, {"+1.5e+3", true}, {".5", true}, {"5.", true},
        {"1d2", true}, {"1q2", true},
        {"--1", false}, {"1..2", false}, {"E5", false}, {"+", false}, {"12a", false},
        {"1+-2", false}, {"1EE2", false}, {"1E+", false}, {".", false}, {"+E1", false},
        {"*5", false}, {"1;", false},
        // Runs of digits long and short, ended by the characters beside the digits.
        {"1234567/", true}, {"12345678/", true}, {"1234567890123456789", true},
        {"123456789:", false}, {"1234:67890", false}, {"12;45678901", false},
        {"1234567890123456a", false}, {"12345678901234567/", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Items it;
        double x = 0;
        InternalFile file(c.text);
        file.add_to(it).r8(&x).end();
        const int status = for_read_int_lis(it.frame(), FOR_SF_ERR_HANDLED, it.desc(), it.addr());
        // A good text need only avoid status 59. The value itself is not compared here.
        if (c.syntax_ok) EXPECT_NE(syntax_error, status);
        else EXPECT_EQ(syntax_error, status);
    }
}

// The limits come from the item's type: 99999999999 is above 2147483647, and 300 is above 127.
// FOR_TYPE_LOGICAL_INT4 takes the logical constant T but neither 1 nor '1', unlike the l4 items
// above, which take numbers and character text.
TEST(ListRead, ValuesTheItemCannotTake) {
    struct Case {
        const char* text;
        int32_t type;
        int status;
    };
    const Case cases[] = {
        {"'abc'", FOR_TYPE_INT4, conversion_error},
        {"'abc'", FOR_TYPE_REAL8, conversion_error},
        {"'1'", FOR_TYPE_LOGICAL_INT4, conversion_error},
        {"1", FOR_TYPE_LOGICAL_INT4, conversion_error},
        {"99999999999", FOR_TYPE_INT4, conversion_error},
        {"300", FOR_TYPE_INT1, conversion_error},
        {"1.5*2", FOR_TYPE_INT4, conversion_error},  // the repeat count is not an integer
        {"T", FOR_TYPE_CHARACTER, syntax_error},
        {"12", FOR_TYPE_CHARACTER, syntax_error},
        {"1.0", FOR_TYPE_REAL4_NONNATIVE, 61},
        {"T", FOR_TYPE_LOGICAL_INT4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        uint8_t storage[16] = {};
        Items it;
        InternalFile file(c.text);
        // The internal file is the first entry of the item list, so it has to be added before the
        // data item.
        file.add_to(it);
        // A character item needs a length, here 4, as well as an address, so it does not go
        // through ref().
        if (c.type == FOR_TYPE_CHARACTER) it.chars(reinterpret_cast<char*>(storage), 4);
        else it.ref(c.type, storage);
        it.end();
        EXPECT_EQ(c.status, for_read_int_lis(it.frame(), FOR_SF_ERR_HANDLED, it.desc(), it.addr()));
    }
}

// Items are stored one at a time as their values are read, so a already holds 1 when 'x' fails to
// convert for b.
TEST(ListRead, ItemsBeforeAnErrorKeepTheirValues) {
    InputFile in(10, "1 'x' 3\n");
    int32_t a = 0, b = unchanged, c = unchanged;
    Items it;
    it.i4(&a).i4(&b).i4(&c).end();
    EXPECT_EQ(conversion_error, read10(it));
    EXPECT_EQ(1, a);
    EXPECT_EQ(unchanged, c);  // the statement ends at the failing value
}

TEST(ListRead, EndOfFile) {
    {
        // READ (10,*,END=99) i, j, k   from a file with two values
        InputFile in(10, "1 2\n");
        int32_t i = 0, j = 0, k = unchanged;
        Items it;
        it.i4(&i).i4(&j).i4(&k).end();
        // FOR_SF_END alone is enough to get end of file back as -1. The first two items are stored
        // before the third asks for another record and finds none.
        EXPECT_EQ(-1, read10(it, FOR_SF_END));
        EXPECT_EQ(1, i);
        EXPECT_EQ(2, j);
        EXPECT_EQ(unchanged, k);
    }
    {
        // READ (10,*,END=99) i   on an empty file: the first record is not there
        InputFile in(10, "");
        int32_t i = 0;
        Items it;
        it.i4(&i).end();
        EXPECT_EQ(-1, read10(it, FOR_SF_END | FOR_SF_ERR_HANDLED));
    }
    {
        // An unclosed character constant runs into the end of the file.
        InputFile in(10, "'abc\n");
        char a[4];
        Items it;
        it.chars(a).end();
        // A constant may go on into the next record, so a missing closing quote shows up as end of
        // file and not as a syntax error.
        EXPECT_EQ(-1, read10(it, FOR_SF_END | FOR_SF_ERR_HANDLED));
    }
}

TEST(ListRead, ManyRecordsThroughTheReadAhead) {
    // DO k = 1, 3000: READ (10,*) i, x  over lines of growing length
    std::string text;
    // Line k has k % 97 blanks in front and k % 13 letters z behind. For k = 100 that is three
    // blanks, "100, 100.5 " and nine z. The letters would be a syntax error if read, but the list
    // is full by then, and the next statement starts at a new record.
    for (int k = 1; k <= 3000; ++k)
        text += std::string(static_cast<size_t>(k % 97), ' ') + std::to_string(k) + ", " +
                std::to_string(k) + ".5 " + std::string(static_cast<size_t>(k % 13), 'z') + "\n";
    InputFile in(10, text);
    for (int k = 1; k <= 3000; ++k) {
        int32_t i = 0;
        double x = 0;
        Items it;
        it.i4(&i).r8(&x).end();
        ASSERT_EQ(0, read10(it)) << k;
        ASSERT_EQ(k, i);
        // A half is exact in binary, so the values can be compared with plain equality.
        ASSERT_EQ(k + 0.5, x);
    }
    int32_t i = 0;
    Items past;
    past.i4(&i).end();
    EXPECT_EQ(-1, read10(past, FOR_SF_END));
}

TEST(ListRead, OneLongRecordGrowsTheBuffer) {
    // INTEGER a(3000): READ (10,*) a   from one line of about 14000 characters
    std::string text;
    // Blanks and commas take turns as separators, and the last value, for k = 2999, is followed by
    // a comma.
    for (int k = 0; k < 3000; ++k) text += std::to_string(k * 7) + (k % 2 ? "," : " ");
    InputFile in(10, text + "\n");
    // The start value -1 is no multiple of 7, so an element that was not stored fails the check
    // below.
    std::vector<int32_t> a(3000, -1);
    Items it;
    it.array(a.data(), a.size()).end();
    ASSERT_EQ(0, read10(it));
    for (int k = 0; k < 3000; ++k) ASSERT_EQ(k * 7, a[static_cast<size_t>(k)]) << k;
}

// The file is empty, yet the result is 31 and no end-of-file status: the form of the connection is
// checked before a record is read.
TEST(ListRead, UnitOpenForUnformattedTransfers) {
    InputFile in(10, "", {{open_key::form, "UNFORMATTED"}});
    int32_t i = 0;
    Items it;
    it.i4(&i).end();
    EXPECT_EQ(31, read10(it));  // shown as 257, returned as 31
}

TEST(ListRead, InternalFileRecordsAreItsElements) {
    // CHARACTER*6 buf(3) = ['1,    ', ',3    ', '4 5   ']; READ (buf,*) i, j, k, l, m
    InternalFile file(6, 3);
    // The 18 bytes are three elements of 6. The comma ending the first and the comma starting the
    // second enclose a null, as between the records of a file, so j stays unchanged.
    std::memcpy(file.data(), "1,    ,3    4 5   ", 18);
    int32_t v[5];
    std::fill(v, v + 5, unchanged);
    Items it;
    file.add_to(it);
    for (auto& x : v) it.i4(&x);
    it.end();
    ASSERT_EQ(0, for_read_int_lis(it.frame(), FOR_SF_ERR_HANDLED, it.desc(), it.addr()));
    EXPECT_EQ((std::vector<int32_t>{1, unchanged, 3, 4, 5}), std::vector<int32_t>(v, v + 5));
    EXPECT_EQ("1,    ,3    4 5   ", file.text());  // the variable is only read
}

TEST(ListRead, LargeInternalFile) {
    // CHARACTER*100 buf(4), each record ending in its number;  READ (buf,*) i, j, k, l
    InternalFile file(100, 4);
    // The digit goes into the last byte of each element, at offsets 99, 199, 299 and 399, so each
    // record has to be scanned to its very end.
    for (int r = 0; r < 4; ++r) file.data()[r * 100 + 99] = static_cast<char>('1' + r);
    int32_t v[4] = {};
    Items it;
    file.add_to(it).array(v).end();
    ASSERT_EQ(0, for_read_int_lis(it.frame(), FOR_SF_ERR_HANDLED, it.desc(), it.addr()));
    EXPECT_EQ((std::vector<int32_t>{1, 2, 3, 4}), std::vector<int32_t>(v, v + 4));
}

TEST(ListRead, InternalFileEnds) {
    InternalFile file("1 2");
    int32_t i = 0, j = 0, k = 0;
    {
        Items it;
        file.add_to(it).i4(&i).i4(&j).i4(&k).end();
        // A scalar internal file is a single record. The third item asks for a second one, which
        // is end of file.
        EXPECT_EQ(-1, for_read_int_lis(it.frame(), FOR_SF_END, it.desc(), it.addr()));
    }
    {
        // An element whose second byte is NUL ends the file at that element.
        InternalFile terminated(4, 2);
        // The first element is "7   " and the second is "8" with three NULs. The 8 is not read as
        // a value, although it stands before the NUL.
        std::memcpy(terminated.data(), "7   8\0\0\0", 8);
        Items it;
        terminated.add_to(it).i4(&i).i4(&j).end();
        EXPECT_EQ(-1, for_read_int_lis(it.frame(), FOR_SF_END, it.desc(), it.addr()));
        EXPECT_EQ(7, i);
    }
}

TEST(ListRead, ReadingIntoTheInternalFileItself) {
    // CHARACTER*8 s = "'xyz' 5";  READ (s,*) s, n
    char s[8];
    std::memcpy(s, "'xyz' 5 ", 8);
    int32_t n = 0;
    Items it;
    // The first chars(s) is the internal file and the second is the item to fill.
    it.chars(s).chars(s).i4(&n).end();
    ASSERT_EQ(0, for_read_int_lis(it.frame(), FOR_SF_ERR_HANDLED, it.desc(), it.addr()));
    // Storing the first item overwrites all eight bytes, including the 5. n still gets 5, so the
    // record's text cannot be read from s again after that store.
    EXPECT_EQ("xyz     ", std::string(s, 8));
    EXPECT_EQ(5, n);
}

TEST(ListRead, UndelimitedCharacterValues) {
    // READ (buf,*) a, b, c, d, n  with the newer record rules (flags bit 18)
    InternalFile file("abc (x) T12 2*yz, 7");
    char a[4], b[4], c[4], d[4];
    int32_t n = 0;
    Items it;
    // Under the newer rules a character item takes text without quotes up to a separator. "(x)" is
    // then not the start of a complex constant, and "T12" is not a logical value.
    file.add_to(it).chars(a).chars(b).chars(c).chars(d).i4(&n).end();
    const int status = for_read_int_lis(it.frame(), FOR_SF_ERR_HANDLED | FOR_SF_NEWER_RULES,
                                        it.desc(), it.addr());
    // "2*yz": a repeat count, whose value cannot be undelimited
    EXPECT_EQ(syntax_error, status);
    EXPECT_EQ("abc ", std::string(a, 4));
    EXPECT_EQ("(x) ", std::string(b, 4));
    EXPECT_EQ("T12 ", std::string(c, 4));

    // A repeat count still works with a quoted constant under the same rules, so 'q' serves both g
    // and h, and 9 is left for n.
    InternalFile plain("abc 2*'q' 9");
    char e[4], g[4], h[4];
    Items it2;
    plain.add_to(it2).chars(e).chars(g).chars(h).i4(&n).end();
    ASSERT_EQ(0, for_read_int_lis(it2.frame(), FOR_SF_ERR_HANDLED | FOR_SF_NEWER_RULES,
                                  it2.desc(), it2.addr()));
    EXPECT_EQ("abc ", std::string(e, 4));
    EXPECT_EQ("q   ", std::string(g, 4));
    EXPECT_EQ("q   ", std::string(h, 4));
    EXPECT_EQ(9, n);
}

TEST(ListRead, UndelimitedPropertyComesFromTheConnectingStatement) {
    TempDir dir;
    const std::string path = dir.path("u.txt");
    ASSERT_TRUE(test::write_file(path, "word\n"));
    // The child process keeps the environment variable and the connection of unit 11 away from the
    // other tests. The lambda uses `path` by reference, which stays valid as run_child returns the
    // finished result.
    test::child_result r = test::run_child([&] {
        // Unit 11 is connected implicitly by this READ, with flags bit 18: FORT11 names the file.
        setenv("FORT11", path.c_str(), 1);
        char a[6];
        Items it;
        it.chars(a).end();
        const int status = for_read_seq_lis(it.frame(), 11, FOR_SF_ERR_HANDLED | FOR_SF_NEWER_RULES,
                                            it.desc(), it.addr());
        std::printf("%d [%.6s]\n", status, a);
    }, test::clean_child(dir.path()));
    EXPECT_EQ(0, r.exit_code) << r.err;
    EXPECT_EQ("0 [word  ]\n", r.out);
}

TEST(ListRead, ArraysWithBounds) {
    InputFile in(10, "1 2 3 4 5 6\n");
    // INTEGER a(3,2);  READ (10,*) a(3:1:-1, 2)  then a(:,1)
    int32_t a[6] = {0, 0, 0, 0, 0, 0};
    Items it;
    // The first section runs backwards through column 2, so 1, 2, 3 go to a[5], a[4], a[3]. The
    // second runs forwards through column 1, so 4, 5, 6 go to a[0], a[1], a[2].
    it.section(a, {3, 2}, {{3, 1, -1}, {2, 2}}).section(a, {3, 2}, {{1, 3}, {1, 1}}).end();
    ASSERT_EQ(0, read10(it));
    EXPECT_EQ((std::vector<int32_t>{4, 5, 6, 3, 2, 1}), std::vector<int32_t>(a, a + 6));
}

TEST(ListRead, FromAPipeOneRecordPerStatement) {
    test::child_options opts = test::clean_child();
    opts.stdin_data = "1 2\n3\n 4.5 , 'ok'\n";
    test::child_result r = test::run_child([] {
        int32_t a = 0, b = 0;
        double x = 0;
        char s[2];
        Items first, second;
        first.i4(&a).end();  // READ *, a   (the rest of "1 2" is ignored)
        second.i4(&b).r8(&x).chars(s).end();
        // FOR_UNIT_READ and unit 5 read the same standard input and share its position. The second
        // statement therefore starts at the record "3" and goes on into the third record for x and
        // s.
        const int s1 = for_read_seq_lis(first.frame(), FOR_UNIT_READ, 0, first.desc(), first.addr());
        const int s2 = for_read_seq_lis(second.frame(), 5, 0, second.desc(), second.addr());
        std::printf("%d %d %d %d %.1f %.2s\n", s1, s2, a, b, x, s);
    }, opts);
    EXPECT_EQ(0, r.exit_code) << r.err;
    EXPECT_EQ("0 0 1 3 4.5 ok\n", r.out);
}

TEST(ListRead, ErrorWithoutIostatIsReportedAndEndsTheProgram) {
    struct Case {
        const char* input;
        const char* message;
    };
    // "abc" is no value at all for an integer item, which is a syntax error. "'abc'" is a
    // well-formed constant that does not convert. Empty input has no record to read. Each text
    // stops before the file name, as only this much is searched for.
    const Case cases[] = {
        {"abc\n", "zizidi: severe (59): list-directed I/O syntax error, unit 5, file "},
        {"'abc'\n", "zizidi: severe (64): input conversion error, unit 5, file "},
        {"", "zizidi: severe (24): end-of-file during read, unit 5, file "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        test::child_options opts = test::clean_child();
        opts.stdin_data = c.input;
        test::child_result r = test::run_child([] {
            int32_t a = 0;
            Items it;
            it.i4(&a).end();
            for_read_seq_lis(it.frame(), 5, 0, it.desc(), it.addr());
            std::printf("not reached\n");
        }, opts);
        EXPECT_NE(0, r.exit_code);
        // The child must end inside the READ: if the call returned, "not reached" would be in the
        // output.
        EXPECT_EQ("", r.out);
        EXPECT_NE(std::string::npos, r.err.find(c.message)) << r.err;
    }
}

TEST(ListRead, InternalFileNameInDiagnostics) {
    test::child_result r = test::run_child([] {
        InternalFile file("x");
        int32_t a = 0;
        Items it;
        file.add_to(it).i4(&a).end();
        // With flags 0 the bad value "x" ends the child with a message. An internal file has no
        // unit or name of its own, so the message shows -5 and a fixed text in their place.
        for_read_int_lis(it.frame(), 0, it.desc(), it.addr());
    }, test::clean_child());
    EXPECT_NE(0, r.exit_code);
    EXPECT_NE(std::string::npos,
              r.err.find("(59): list-directed I/O syntax error, unit -5, file Internal "
                         "List-Directed Read"))
        << r.err;
}

}  // namespace
}  // namespace vornmd
