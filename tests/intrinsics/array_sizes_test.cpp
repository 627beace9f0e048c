// The size checks before an allocation and the array descriptors that for_descriptor_assign
// fills: extents, byte strides and the offset that together address every element.
#include <gtest/gtest.h>

#include <cstdint>

#include "vornmd/vornmd.h"

namespace vornmd {
namespace {

TEST(MultOverflow, ThirtyTwoBitProducts) {
    uint32_t product = 7;
    EXPECT_EQ(1, for_check_mult_overflow(&product, 2, 65536u, 65536u));
    EXPECT_EQ(7u, product);  // nothing stored
    EXPECT_EQ(0, for_check_mult_overflow(&product, 2, 65535u, 65537u));
    EXPECT_EQ(4294967295u, product);
    EXPECT_EQ(0, for_check_mult_overflow(&product, 3, 4u, 10u, 25u));
    EXPECT_EQ(1000u, product);
    // The partial product overflows before the factor 0 would bring it back.
    product = 7;
    EXPECT_EQ(1, for_check_mult_overflow(&product, 3, 0xFFFFFFFFu, 2u, 0u));
    EXPECT_EQ(7u, product);
    EXPECT_EQ(0, for_check_mult_overflow(&product, 0));
    EXPECT_EQ(0u, product);
}

TEST(MultOverflow, SixtyFourBitProducts) {
    struct product_case {
        uint64_t a, b;
        int overflows;
        uint64_t product;
    };
    const product_case cases[] = {
        {0x100000000ull, 0x100000000ull, 1, 0},            // high halves both set
        {0xFFFFFFFFull, 0x100000001ull, 0, ~uint64_t{0}},  // fits exactly
        {0x8000000000000000ull, 2, 1, 0},                  // a cross product's high half
        {0x180000000ull, 0xFFFFFFFFull, 1, 0},             // the middle sum carries out
        {0x180000000ull, 0xAAAAAAAAull, 0, 0xFFFFFFFF00000000ull},
        {3, 0x5555555555555555ull, 0, 0xFFFFFFFFFFFFFFFFull},
        {3, 0x5555555555555556ull, 1, 0},
    };
    for (const product_case& c : cases) {
        uint64_t product = 5;
        EXPECT_EQ(c.overflows, for_check_mult_overflow64(&product, 2, c.a, c.b)) << std::hex << c.a << " " << c.b;
        EXPECT_EQ(c.overflows ? 5u : c.product, product) << std::hex << c.a << " " << c.b;
    }
    uint64_t product = 5;
    EXPECT_EQ(0, for_check_mult_overflow64(&product, 0));
    EXPECT_EQ(0u, product);
}

// The address of element (i, j, ...) in the descriptor's own indexing, which starts at 1.
const char* element(const for_array_descriptor& d, std::initializer_list<for_sword> index) {
    for_sword at = d.offset;
    int k = 0;
    for (for_sword i : index) at += i * d.dim[k++].byte_stride;
    return static_cast<const char*>(d.base) + at;
}

TEST(DescriptorAssign, StridedSectionOfAMatrix) {
    // INTEGER(4) A(10, 6); the section A(1:10:3, 2:5), whose storage starts at A(1, 2).
    int32_t a[6][10];
    const for_sword bounds[] = {1, 10, 3, 2, 5, 1};
    for_array_descriptor d;
    for_descriptor_assign(&d, &a[1][0], sizeof(int32_t), 0xFFu, 2, bounds);
    EXPECT_EQ(&a[1][0], d.base);
    EXPECT_EQ(sizeof(int32_t), d.element_length);
    EXPECT_EQ(2u, d.rank);
    EXPECT_EQ(FOR_DESC_CALLER_BITS, d.flags);  // bits 0..2 only
    EXPECT_EQ(4, d.dim[0].extent);               // 1, 4, 7, 10
    EXPECT_EQ(4, d.dim[1].extent);               // 2 .. 5
    EXPECT_EQ(12, d.dim[0].byte_stride);
    // The second dimension steps over the first's whole length of 10, not its extent of 4.
    EXPECT_EQ(40, d.dim[1].byte_stride);
    EXPECT_EQ(1, d.dim[0].lower_bound);
    EXPECT_EQ(1, d.dim[1].lower_bound);
    // The section's subscripts address its elements: (1, 2) is A(1, 2), (2, 2) is A(4, 2).
    for (for_sword i = 0; i < d.dim[0].extent; ++i)
        for (for_sword j = 0; j < d.dim[1].extent; ++j)
            EXPECT_EQ(reinterpret_cast<const char*>(&a[1 + j][3 * i]), element(d, {1 + i, 2 + j}))
                << i << "," << j;
}

TEST(DescriptorAssign, ExtentsOfEmptyReversedAndOddSections) {
    struct extent_case {
        for_sword lower, upper, step;
        for_sword extent;
    };
    const extent_case cases[] = {
        {1, 10, 3, 4}, {5, 4, 1, 0}, {1, 1, 1, 1},  {10, 1, -3, 4}, {1, 10, -1, 0},
        {-5, 5, 2, 6}, {3, 2, 5, 0}, {1, 10, 20, 1}, {1, 10, 0, 0},  // a step of 0 selects nothing
    };
    for (const extent_case& c : cases) {
        const for_sword bounds[] = {c.lower, c.upper, c.step};
        for_array_descriptor d;
        for_descriptor_assign(&d, nullptr, 8, 0, 1, bounds);
        EXPECT_EQ(c.extent, d.dim[0].extent) << c.lower << ":" << c.upper << ":" << c.step;
        EXPECT_EQ(8 * c.step, d.dim[0].byte_stride);
        EXPECT_EQ(-8 * c.step * c.lower, d.offset);
    }
}

TEST(DescriptorAssign, ReversedSectionWalksBackwards) {
    // REAL(8) V(10); V(10:1:-3) is V(10), V(7), V(4), V(1), its storage starting at V(10).
    double v[10];
    const for_sword bounds[] = {10, 1, -3};
    for_array_descriptor d;
    for_descriptor_assign(&d, &v[9], sizeof(double), 0, 1, bounds);
    ASSERT_EQ(4, d.dim[0].extent);
    // Subscripts 10, 11, 12, 13 reach the four elements.
    const int expected[] = {9, 6, 3, 0};
    for (for_sword k = 0; k < 4; ++k)
        EXPECT_EQ(reinterpret_cast<const char*>(&v[expected[k]]), element(d, {10 + k})) << k;
}

}  // namespace
}  // namespace vornmd
