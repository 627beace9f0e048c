// The decimal symbol and the rounding mode of formatted statements: the DC, DP, RU, RD, RZ,
// RN, RC and RP descriptors of run-time formats, the DECIMAL=, ROUND=, SIGN=, BLANK= and PAD=
// a statement or its unit's OPEN gives, and how descriptors change them as the format runs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>

#include "format/fmt_support.hpp"
#include "support/specifiers.hpp"
#include "support/tempdir.hpp"
#include "zizidi/diag/conditions.hpp"

namespace vornmd::test {
namespace {

// WRITE (record, format[, specifiers]) values: the internal record of 24 characters,
// trailing blanks dropped.
std::string written(const char* format, std::initializer_list<double> values,
                    const Specifiers& s = {}) {
    const Format f(format);
    EXPECT_TRUE(f.ok()) << format;
    char record[24];
    Items it;
    it.chars(record);
    for (double v : values) it.value_r8(v);
    it.end();
    EXPECT_EQ(0, write_int_fmt(f.code(), it, s, FOR_SF_ERR_HANDLED)) << format;
    const std::string text(record, sizeof record);
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST(FormatModes, DecimalSymbolOfOutput) {
    EXPECT_EQ("  3,25  3.25", written("(DC,F6.2,DP,F6.2)", {3.25, 3.25}));
    EXPECT_EQ(" 0,123E+04", written("(DC,E10.3)", {1234.5}));
    EXPECT_EQ("  1,23E+03 ,500", written("(dc,ES10.2,1X,G8.3)", {1234.5, 0.5}));
    EXPECT_EQ("  7,", written("(DC,F4.0)", {7.0}));
}

TEST(FormatModes, RoundingModesOfOutput) {
    // 0.125 lies exactly halfway between 0.12 and 0.13.
    struct rounding_case {
        const char* format;
        const char* positive;
        const char* negative;
    } cases[] = {
        {"(RU,F6.2)", "  0.13", " -0.12"}, {"(RD,F6.2)", "  0.12", " -0.13"},
        {"(RZ,F6.2)", "  0.12", " -0.12"}, {"(RN,F6.2)", "  0.12", " -0.12"},
        {"(RC,F6.2)", "  0.13", " -0.13"}, {"(RP,F6.2)", "  0.12", " -0.12"},
        {"(F6.2)", "  0.12", " -0.12"},
    };
    for (const rounding_case& c : cases) {
        EXPECT_EQ(c.positive, written(c.format, {0.125})) << c.format;
        EXPECT_EQ(c.negative, written(c.format, {-0.125})) << c.format;
    }
    // A mode holds for the E forms too, until the next mode descriptor.
    EXPECT_EQ("  0.334E+00  0.333E+00", written("(RU,E11.3,RD,E11.3)", {1.0 / 3.0, 1.0 / 3.0}));
}

// Reversion goes back to the last group (here the format's start) without undoing DC.
TEST(FormatModes, ReversionKeepsTheModes) {
    const Format f("(F5.1,DC)");
    char records[2][5];
    Items it;
    it.char_array(records[0], 5, 2).value_r8(1.5).value_r8(2.5).end();
    ASSERT_EQ(0, write_int(f, it));
    EXPECT_EQ("  1.5  2,5", std::string(records[0], 10));
}

// READ (record, format) x[, y] from an internal record.
void read_two(const char* format, const char* text, double* x, double* y,
              const Specifiers& s = {}, int expected = 0) {
    const Format f(format);
    char record[16];
    std::memset(record, ' ', sizeof record);
    std::memcpy(record, text, std::strlen(text));
    Items it;
    it.chars(record).r8(x).r8(y).end();
    EXPECT_EQ(expected, read_int_fmt(f.code(), it, s, FOR_SF_ERR_HANDLED)) << format << " " << text;
}

TEST(FormatModes, DecimalSymbolOfInput) {
    double x = 0, y = 0;
    read_two("(DC,2F5.2)", "3,25  1,5", &x, &y);
    EXPECT_EQ(3.25, x);
    EXPECT_EQ(1.5, y);
    // Under DC a semicolon ends a field early, as the comma does under DP.
    read_two("(DC,2F5.2)", "1,5;2,5", &x, &y);
    EXPECT_EQ(1.5, x);
    EXPECT_EQ(2.5, y);
    read_two("(2F5.2)", "1.5,2.5", &x, &y);
    EXPECT_EQ(1.5, x);
    EXPECT_EQ(2.5, y);
    // The period is no decimal symbol under DC.
    read_two("(DC,2F5.2)", "1.5  2,0", &x, &y, {}, error_number::input_conversion);
}

TEST(FormatModes, RoundingModesOfInput) {
    // 0.1 lies between two single-precision values; the nearer is the upper one.
    const float upper = 0.1f, lower = std::nextafter(0.1f, 0.0f);
    struct input_case {
        const char* format;
        float positive, negative;  // what "0.1" and "-0.1" read as
    } cases[] = {
        {"(RU,F5.1)", upper, -lower}, {"(RD,F5.1)", lower, -upper},
        {"(RZ,F5.1)", lower, -lower}, {"(RN,F5.1)", upper, -upper},
        {"(RC,F5.1)", upper, -upper}, {"(F5.1)", upper, -upper},
    };
    for (const input_case& c : cases) {
        const Format f(c.format);
        for (const bool negative : {false, true}) {
            char record[6];
            std::memcpy(record, negative ? " -0.1" : "  0.1", 5);
            float v = 0;
            Items it;
            it.chars(record, 5).r4(&v).end();
            ASSERT_EQ(0, read_int(f, it, FOR_SF_ERR_HANDLED)) << c.format;
            EXPECT_EQ(negative ? c.negative : c.positive, v) << c.format << (negative ? " -" : " +");
        }
    }
}

TEST(FormatModes, StatementSpecifiersSetTheStartingModes) {
    // WRITE (record, '(F6.2,I4)', DECIMAL='COMMA', SIGN='PLUS', ROUND='UP') 0.125, 5
    const Format f("(F6.2,I4)");
    char record[10];
    Items it;
    it.chars(record).value_r8(0.125).value_i4(5).end();
    ASSERT_EQ(0, write_int_fmt(f.code(), it, Specifiers().decimal("COMMA").sign("PLUS").round("UP")));
    EXPECT_EQ(" +0,13  +5", std::string(record, sizeof record));
    // Descriptors in the format change what the statement began with.
    EXPECT_EQ("  0.12", written("(SS,DP,RN,F6.2)", {0.125},
                                Specifiers().decimal("comma").sign("plus").round("up")));

    // READ (record, '(I5)', BLANK='ZERO') and BLANK='NULL'
    struct blank_case {
        const char* blank;
        int32_t expected;
    } blanks[] = {{"ZERO", 102}, {"NULL", 12}};
    for (const blank_case& b : blanks) {
        const Format i5("(I5)");
        char text[] = "  1 2";
        int32_t n = -1;
        Items in;
        in.chars(text).i4(&n).end();
        ASSERT_EQ(0, read_int_fmt(i5.code(), in, Specifiers().blank(b.blank)));
        EXPECT_EQ(b.expected, n) << b.blank;
    }

    // READ (record, '(I5)', PAD=...) from a record of two characters (newer rules).
    struct pad_case {
        const char* pad;
        int expected;
    } pads[] = {{"NO", error_number::too_much_data}, {"YES", 0}};
    for (const pad_case& p : pads) {
        const Format i5("(I5)");
        char text[] = "12";
        int32_t n = -1;
        Items in;
        in.chars(text, 2).i4(&n).end();
        EXPECT_EQ(p.expected, read_int_fmt(i5.code(), in, Specifiers().pad(p.pad),
                                           FOR_SF_ERR_HANDLED | FOR_SF_NEWER_RULES)) << p.pad;
        if (p.expected == 0) {
            EXPECT_EQ(12, n);
        }
    }
}

TEST(FormatModes, UnitModesFromOpen) {
    TempDir dir;
    const std::string path = dir.path("modes.txt");
    // OPEN (21, FILE=path, DECIMAL='COMMA', SIGN='PLUS', ROUND='DOWN')
    ASSERT_EQ(0, open_file(21, path, {{open_key::decimal, "COMMA"}, {open_key::sign, "PLUS"},
                                      {open_key::round, "DOWN"}}));
    static const Format f("(F6.2)");
    Items a;
    a.value_r8(0.129).end();
    ASSERT_EQ(0, write_seq(21, f, a, FOR_SF_ERR_HANDLED));
    // WRITE (21, '(F6.2)', DECIMAL='POINT') overrides the unit's decimal symbol only.
    Items b;
    b.value_r8(0.129).end();
    ASSERT_EQ(0, write_seq_fmt(21, f.code(), b, Specifiers().decimal("POINT")));
    ASSERT_EQ(0, close_unit(21));
    EXPECT_EQ(crlf(" +0,12\n +0.12\n"), read_file(path));

    // OPEN (21, FILE=path, DECIMAL='COMMA') reads the first record back.
    ASSERT_EQ(0, open_file(21, path, {{open_key::decimal, "COMMA"}}));
    double x = 0;
    Items in;
    in.r8(&x).end();
    ASSERT_EQ(0, read_seq(21, f, in, FOR_SF_ERR_HANDLED));
    EXPECT_EQ(0.12, x);
    ASSERT_EQ(0, close_unit(21));
}

}  // namespace
}  // namespace vornmd::test
