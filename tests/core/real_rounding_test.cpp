// Products rounded once to a double, as SSE2 gives them, also where the x87 would round
// twice: ties, the widest products, and products of the random generators' scales.
#include <gtest/gtest.h>

#include <random>

#include "zizidi/core/real_rounding.hpp"

namespace vornmd {
namespace {

TEST(RealRounding, ProductsRoundOnceToNearestEven) {
    struct product_case {
        uint32_t n;
        double c, product;
    };
    const product_case cases[] = {
        // Exact halfway: to the even neighbour, up and down.
        {3, 0x1.0000000000001p+0, 0x1.8000000000002p+1},
        {3, 0x1.0000000000003p+0, 0x1.8000000000004p+1},
        // The widest products, of either sign.
        {0xFFFFFFFFu, -0x1.0000000000001p+0, -0x1.fffffffe00002p+31},
        {0xFFFFFFFFu, 0x1.fffffffffffffp-1, 0x1.fffffffdfffffp+31},
        // Rounded to 64 bits first, these would land on a halfway point and round wrongly.
        {10241, 4.65661305739176e-10, 0x1.400800d4854fdp-18},
        {14335, 4.65661305739176e-10, 0x1.bff801297aafdp-18},
        {17585, 4.6566129e-10, 0x1.12c4001aa6e75p-17},
        {4, 0.5, 2.0},
        {0, 3.0, 0.0},
        {1, 0x1p-1022, 0x1p-1022},
    };
    for (const product_case& c : cases) {
        EXPECT_EQ(c.product, product_rounded_once_exactly(c.n, c.c)) << c.n << " " << c.c;
        EXPECT_EQ(c.product, product_rounded_once(c.n, c.c)) << c.n << " " << c.c;
    }
}

TEST(RealRounding, IntegerProductAgreesWithTheProcessorsSingleRounding) {
    if constexpr (registers_keep_excess_precision) GTEST_SKIP() << "the processor rounds twice here";
    std::mt19937_64 rng(6);
    std::uniform_int_distribution<int> exponent(-300, 300);
    for (int i = 0; i < 200000; ++i) {
        const uint32_t n = static_cast<uint32_t>(rng() >> (rng() % 32));
        const double c = std::ldexp(1.0 + static_cast<double>(rng() >> 11) * 0x1p-53, exponent(rng));
        ASSERT_EQ(static_cast<double>(n) * c, product_rounded_once_exactly(n, c)) << n << " " << c;
    }
}

}  // namespace
}  // namespace vornmd
