// List-directed READ into REAL scalars passed by reference (taken without the item decoder)
// beside the same values through the decoder (by reference with bounds, arrays, other types).
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "support/input_file.hpp"
#include "vornmd/vornmd.h"

namespace vornmd {
namespace {

using test::InputFile;
using test::Items;

constexpr double untouched = -77.0;

int read12(Items& it, uint32_t flags = FOR_SF_ERR_HANDLED) {
    return for_read_seq_lis(it.frame(), 12, flags, it.desc(), it.addr());
}

// READ (12,*) a, b, c(1:2), x, i, d, e  with a repeat count and a null crossing the items
// taken directly and those the decoder takes, then a slash that leaves the rest alone.
TEST(ListReadRealItems, RepeatsNullsAndSlashAcrossDirectAndDecodedItems) {
    InputFile in(12, "2*1.5 3*-2.25e1 ,, 7 /\n");
    double a = untouched, b = untouched, c[2] = {untouched, untouched}, d = untouched;
    float x = -77.0f, e = -77.0f;
    int32_t i = -77;
    Items it;
    it.r8(&a).ref_b(FOR_TYPE_REAL8, &b).array(c).r4(&x).i4(&i).r8(&d).r4(&e).end();
    ASSERT_EQ(0, read12(it));
    EXPECT_EQ(1.5, a);
    EXPECT_EQ(1.5, b);
    EXPECT_EQ(-22.5, c[0]);
    EXPECT_EQ(-22.5, c[1]);
    EXPECT_EQ(-22.5f, x);
    EXPECT_EQ(-77, i);  // the null between the two commas
    EXPECT_EQ(7.0, d);
    EXPECT_EQ(-77.0f, e);  // after the slash
}

// One REAL(8) per statement, the value ending at the record end or followed by blanks; a
// value that is no number is error 59 and the next statement reads the next record; then END=.
TEST(ListReadRealItems, OneValuePerStatementErrorsAndEndOfFile) {
    InputFile in(12, "  0.1\n-3.75e-2   \n  1.5x\n 12345678901234567890.5\n");
    double x = untouched;
    Items first;
    first.r8(&x).end();
    ASSERT_EQ(0, read12(first));
    EXPECT_EQ(0.1, x);
    Items second;
    second.r8(&x).end();
    ASSERT_EQ(0, read12(second));
    EXPECT_EQ(-3.75e-2, x);
    Items bad;
    bad.r8(&x).end();
    EXPECT_EQ(59, read12(bad));
    Items long_value;
    long_value.r8(&x).end();
    ASSERT_EQ(0, read12(long_value));
    EXPECT_EQ(12345678901234567890.5, x);
    Items past;
    past.r8(&x).end();
    EXPECT_EQ(-1, read12(past, FOR_SF_END));
}

}  // namespace
}  // namespace vornmd
