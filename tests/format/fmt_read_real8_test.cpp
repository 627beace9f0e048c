// Formatted READ of REAL(8) values under REAL descriptors with a width: fields inside the
// record, fields the record's end cuts short, commas, blanks, scale factors and the items
// and descriptors that are read the general way.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "format/fmt_support.hpp"
#include "support/input_file.hpp"
#include "support/internal.hpp"

namespace vornmd::test {
namespace {

constexpr int32_t unit = 23;

TEST(FormattedReadReal8, EveryRealDescriptorWithAWidth) {
    const char* formats[] = {"(D8.2)",  "(E8.2)",    "(E8.2E2)", "(EN8.2)",  "(EN8.2E2)",
                             "(ES8.2)", "(ES8.2E2)", "(F8.2)",   "(G8.2)",   "(G8.2E2)"};
    for (const char* format : formats) {
        SCOPED_TRACE(format);
        // The field fills the record exactly.
        InputFile in(unit, "1.25E+01\n-2.5D-01x\n");
        double x = 0, y = 0;
        Format f(format);
        Items first;
        first.r8(&x).end();
        ASSERT_EQ(0, read_seq(unit, f, first));
        EXPECT_EQ(12.5, x);
        // A field that ends before the record does: the rest is not read.
        Items second;
        second.r8(&y).end();
        ASSERT_EQ(0, read_seq(unit, f, second));
        EXPECT_EQ(-0.25, y);
    }
}

TEST(FormattedReadReal8, RecordEndInsideTheField) {
    struct short_case {
        const char* name;
        std::initializer_list<std::pair<int, const char*>> words;
        uint32_t flags;  // of the OPEN and of the READ
        int status;
        double value;
    };
    const short_case cases[] = {
        // READ (u,'(ES8.2)') x from «1.25E+1», one character short of the field.
        {"older rules: the field is shortened", {}, 0, 0, 12.5},
        {"older rules, BZ: a shortened field has no blanks", {{open_key::blank, "ZERO"}}, 0, 0,
         12.5},
        {"newer rules, padded, BN", {{open_key::pad, "YES"}}, FOR_SF_NEWER_RULES, 0, 12.5},
        // The supplied blank is a zero: the exponent becomes +10.
        {"newer rules, padded, BZ", {{open_key::pad, "YES"}, {open_key::blank, "ZERO"}},
         FOR_SF_NEWER_RULES, 0, 1.25e10},
        {"newer rules, no padding", {{open_key::pad, "NO"}}, FOR_SF_NEWER_RULES, 67, 0.0},
    };
    for (const short_case& c : cases) {
        SCOPED_TRACE(c.name);
        InputFile in(unit, "1.25E+1\n", c.words, c.flags);
        double x = 0;
        Format f("(ES8.2)");
        Items it;
        it.r8(&x).end();
        EXPECT_EQ(c.status, read_seq(unit, f, it, c.flags | FOR_SF_ERR_HANDLED));
        EXPECT_EQ(c.value, x);
    }
}

TEST(FormattedReadReal8, CommasBlanksScaleAndErrors) {
    {
        // READ (u,'(3F8.0)') x, y, z from «1.5,2.5,12345.5,7»: a comma ends a field and is
        // consumed with it, also as the field's last character.
        InputFile in(unit, "1.5,2.5,12345.5,7\n");
        double x = 0, y = 0, z = 0;
        Format f("(3F8.0)");
        Items it;
        it.r8(&x).r8(&y).r8(&z).end();
        ASSERT_EQ(0, read_seq(unit, f, it));
        EXPECT_EQ(1.5, x);
        EXPECT_EQ(2.5, y);
        EXPECT_EQ(12345.5, z);
    }
    {
        // «1 5     » under F8.1: blanks ignored (BN) give 1.5, blanks as zeros (BZ) 1050000.0.
        // A scale factor divides a value without an exponent and leaves one with it alone.
        const struct {
            const char* format;
            const char* record;
            double value;
        } cases[] = {{"(BN,F8.1)", "1 5     \n", 1.5},    {"(BZ,F8.1)", "1 5     \n", 1050000.0},
                     {"(2P,F8.0)", "  15    \n", 0.15},   {"(-1P,F8.0)", "  15    \n", 150.0},
                     {"(2P,E8.0)", "  15    \n", 0.15},   {"(2P,E8.0)", "  15E+01\n", 150.0}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.format);
            SCOPED_TRACE(c.record);
            InputFile in(unit, c.record);
            double x = 0;
            Format f(c.format);
            Items it;
            it.r8(&x).end();
            ASSERT_EQ(0, read_seq(unit, f, it));
            EXPECT_DOUBLE_EQ(c.value, x);
        }
    }
    {
        // A malformed field is error 64; the record is not advanced past it by the item.
        InputFile in(unit, "1.2.3   \n");
        double x = 0;
        Format f("(F8.0)");
        Items it;
        it.r8(&x).end();
        EXPECT_EQ(64, read_seq(unit, f, it, FOR_SF_ERR_HANDLED));
    }
    {
        // Infinity and NaN are values, not errors.
        InputFile in(unit, "Infinity\n     NaN\n");
        double x = 0, y = 0;
        Format f("(F8.0)");
        Items a, b;
        a.r8(&x).end();
        b.r8(&y).end();
        ASSERT_EQ(0, read_seq(unit, f, a));
        ASSERT_EQ(0, read_seq(unit, f, b));
        EXPECT_TRUE(std::isinf(x) && x > 0);
        EXPECT_TRUE(std::isnan(y));
    }
}

TEST(FormattedReadReal8, ItemsAndDescriptorsReadTheGeneralWay) {
    InputFile in(unit, "1.25E+01\n1.25E+01\n      12\n");
    // A REAL(4) under the same descriptor.
    float r = 0;
    Format fes("(ES8.2)");
    Items a;
    a.r4(&r).end();
    ASSERT_EQ(0, read_seq(unit, fes, a));
    EXPECT_EQ(12.5f, r);
    // A REAL(8) under I: a format/variable-type mismatch.
    double x = 0;
    Format fi("(I8)");
    Items b;
    b.r8(&x).end();
    EXPECT_EQ(61, read_seq(unit, fi, b, FOR_SF_ERR_HANDLED));
    // An INTEGER(8) under F is a mismatch too.
    int64_t n = 0;
    Format ff("(F8.0)");
    Items c;
    c.i8(&n).end();
    EXPECT_EQ(61, read_seq(unit, ff, c, FOR_SF_ERR_HANDLED));
}

TEST(FormattedReadReal8, NonAdvancingWithSize) {
    // READ (u,'(F5.0)',ADVANCE='NO',SIZE=k) x, twice, then an advancing READ of the rest.
    InputFile in(unit, "2.5,123456789\n", {}, FOR_SF_NEWER_RULES);
    double x = 0, y = 0, z = 0;
    int32_t k = -1, m = -1;
    Format f("(F5.0)");
    Items first;
    first.chars("NO").i4(&k).r8(&x).end();
    ASSERT_EQ(0, read_seq(unit, f, first, advance_flags | FOR_SF_SIZE));
    EXPECT_EQ(2.5, x);
    EXPECT_EQ(4, k);  // the comma is counted
    Items second;
    second.chars("NO").i4(&m).r8(&y).end();
    ASSERT_EQ(0, read_seq(unit, f, second, advance_flags | FOR_SF_SIZE));
    EXPECT_EQ(12345.0, y);
    EXPECT_EQ(5, m);
    Items third;
    third.r8(&z).end();
    ASSERT_EQ(0, read_seq(unit, f, third, FOR_SF_NEWER_RULES));
    EXPECT_EQ(6789.0, z);
}

}  // namespace
}  // namespace vornmd::test
