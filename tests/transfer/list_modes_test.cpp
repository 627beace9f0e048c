// List-directed statements under the edit modes: the decimal comma with the semicolon as
// the value separator (both ways), SIGN= and ROUND= of values written and read, and DELIM=
// of character values written.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <string>

#include "support/items.hpp"
#include "support/specifiers.hpp"
#include "vornmd/vornmd.h"
#include "zizidi/diag/conditions.hpp"

namespace vornmd::test {
namespace {

// The record of a list-directed WRITE to a CHARACTER*60 internal file, trailing blanks
// dropped; `fill` puts the items.
template <class F>
std::string written(const Specifiers& s, F fill) {
    char record[60];
    Items it;
    it.chars(record);
    fill(it);
    it.end();
    EXPECT_EQ(0, write_int_lis(it, s));
    const std::string text(record, sizeof record);
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST(ListModes, OutputUnderTheStatementsModes) {
    // WRITE (record, *, DECIMAL='COMMA') 2.5, (1.5, -0.25)
    EXPECT_EQ("    2,500000     (1,500000;-0,2500000)", written(Specifiers().decimal("COMMA"), [](Items& it) {
                  it.value_r4(2.5f).value_c8({1.5f, -0.25f});
              }));
    // WRITE (record, *, SIGN='PLUS') 7, 2.5
    EXPECT_EQ("           +7  +2.500000", written(Specifiers().sign("PLUS"), [](Items& it) {
                  it.value_i4(7).value_r4(2.5f);
              }));
    // WRITE (record, *, ROUND='UP') 1.0/3.0 and ROUND='DOWN'
    EXPECT_EQ("   0.3333334", written(Specifiers().round("UP"), [](Items& it) { it.value_r4(1.0f / 3.0f); }));
    EXPECT_EQ("   0.3333333", written(Specifiers().round("DOWN"), [](Items& it) { it.value_r4(1.0f / 3.0f); }));
    // WRITE (record, *, DELIM='QUOTE') 'a"b' and DELIM='APOSTROPHE' "it's"
    EXPECT_EQ(" \"a\"\"b\"", written(Specifiers().delim("QUOTE"), [](Items& it) { it.chars("a\"b"); }));
    EXPECT_EQ(" 'it''s'", written(Specifiers().delim("apostrophe"), [](Items& it) { it.chars("it's"); }));
    EXPECT_EQ(" it's", written(Specifiers().delim("NONE"), [](Items& it) { it.chars("it's"); }));
}

// READ (record, *, <specifiers>) items from the internal file `text`; the status.
template <class F>
int read_from(const char* text, const Specifiers& s, F fill) {
    char record[64];
    std::memset(record, ' ', sizeof record);
    std::memcpy(record, text, std::strlen(text));
    Items it;
    it.chars(record);
    fill(it);
    it.end();
    return read_int_lis(it, s, FOR_SF_ERR_HANDLED);
}

TEST(ListModes, DecimalCommaInput) {
    double a = 0, b = 0, d[2] = {0, 0};
    std::complex<double> c;
    float e = 0;
    // READ (record, *, DECIMAL='COMMA') a, b, c, d, e
    ASSERT_EQ(0, read_from("1,5;2,5 (3,5 ; -4,5)  2*0,25; 1e1", Specifiers().decimal("COMMA"),
                           [&](Items& it) { it.r8(&a).r8(&b).c16(&c).array(d).r4(&e); }));
    EXPECT_EQ(1.5, a);
    EXPECT_EQ(2.5, b);
    EXPECT_EQ(std::complex<double>(3.5, -4.5), c);
    EXPECT_EQ(0.25, d[0]);
    EXPECT_EQ(0.25, d[1]);
    EXPECT_EQ(10.0f, e);
    // Two separators in a row are a null value; the item keeps its value.
    a = b = -1;
    double f = -1;
    ASSERT_EQ(0, read_from("1,5;;2", Specifiers().decimal("COMMA"),
                           [&](Items& it) { it.r8(&a).r8(&b).r8(&f); }));
    EXPECT_EQ(1.5, a);
    EXPECT_EQ(-1, b);
    EXPECT_EQ(2, f);
    // The period is no decimal symbol there, and the comma none under DECIMAL='POINT'.
    EXPECT_EQ(error_number::list_syntax,
              read_from("1.5", Specifiers().decimal("COMMA"), [&](Items& it) { it.r8(&a); }));
    ASSERT_EQ(0, read_from("1,5", Specifiers().decimal("POINT"), [&](Items& it) { it.r8(&a).r8(&b); }));
    EXPECT_EQ(1, a);
    EXPECT_EQ(5, b);
}

TEST(ListModes, RoundingOfInput) {
    const float upper = 0.1f, lower = std::nextafter(0.1f, 0.0f);
    float v = 0;
    ASSERT_EQ(0, read_from("0.1", Specifiers().round("UP"), [&](Items& it) { it.r4(&v); }));
    EXPECT_EQ(upper, v);
    ASSERT_EQ(0, read_from("0.1", Specifiers().round("DOWN"), [&](Items& it) { it.r4(&v); }));
    EXPECT_EQ(lower, v);
    ASSERT_EQ(0, read_from("-0.1", Specifiers().round("ZERO"), [&](Items& it) { it.r4(&v); }));
    EXPECT_EQ(-lower, v);
}

}  // namespace
}  // namespace vornmd::test
