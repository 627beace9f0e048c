// The item decoder leaves no trace of an earlier array item in a shape it reuses: after an
// array with bounds, a scalar by reference and the end of the list (decoded the short way)
// and a character scalar (decoded the general way) each report their own mechanism, rank 0
// and no first element; with no shape given, they decode all the same.
#include <gtest/gtest.h>

#include "support/items.hpp"
#include "zizidi/core/for_desc_item.hpp"

namespace vornmd {
namespace {

using test::Items;

TEST(DecodeItemShape, ScalarsAndTheEndAfterAnArrayResetTheShape) {
    double grid[2][3] = {};
    double x = 1.5;
    int16_t k = 7;
    char text[4] = {'a', 'b', 'c', 'd'};
    Items it;
    it.array(&grid[0][0], {{1, 3}, {1, 2}}).r8(&x).i2(&k).chars(text).end();

    struct expected_item {
        int32_t type;
        int32_t mechanism;
        const void* address;
        int32_t length;
    };
    const expected_item after_the_array[] = {
        {FOR_TYPE_REAL8, FOR_MECH_REF, &x, 8},
        {FOR_TYPE_INT2, FOR_MECH_REF, &k, 2},
        {FOR_TYPE_CHARACTER, FOR_MECH_CHAR, text, 4},
        {FOR_TYPE_END, 0, nullptr, 0},
    };
    for (const bool with_shape : {true, false}) {
        SCOPED_TRACE(with_shape ? "shape given" : "no shape");
        item_cursor cursor{it.desc(), it.addr()};
        desc_item item{};
        array_shape shape{};
        ASSERT_EQ(0u, decode_item(&cursor, &item, &shape));
        ASSERT_EQ(FOR_MECH_BOUNDED, shape.mechanism);
        ASSERT_EQ(2, shape.rank);
        for (const expected_item& e : after_the_array) {
            SCOPED_TRACE(e.type);
            ASSERT_EQ(0u, decode_item(&cursor, &item, with_shape ? &shape : nullptr));
            EXPECT_EQ(e.type, item.type);
            EXPECT_EQ(e.address, item.address);
            EXPECT_EQ(e.length, item.length);
            if (e.type == FOR_TYPE_END) {
                EXPECT_EQ(0, item.element_length);
            } else {
                EXPECT_EQ(e.length, item.element_length);
            }
            if (with_shape) {
                EXPECT_EQ(e.mechanism, shape.mechanism);
                EXPECT_EQ(0, shape.rank);
                EXPECT_EQ(nullptr, shape.first);
            }
        }
        // The end of the list moves neither cursor.
        const item_cursor at_end = cursor;
        ASSERT_EQ(0u, decode_item(&cursor, &item, &shape));
        EXPECT_EQ(at_end.desc, cursor.desc);
        EXPECT_EQ(at_end.addr, cursor.addr);
    }
}

}  // namespace
}  // namespace vornmd
