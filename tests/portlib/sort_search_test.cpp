// SORTQQ and BSEARCHQQ over every element type of the size codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "portlib/port_support.hpp"

namespace vornmd::test {
namespace {

// CALL SORTQQ(LOC(array), count, size)
template <class T>
int32_t sort(T* data, int32_t count, int32_t size_code) {
    // SORTQQ takes every argument by reference, the array's address included, so the address is
    // first stored in a word of its own.
    const for_word address = reinterpret_cast<for_word>(data);
    SORTQQ(&address, &count, &size_code);
    // count is this function's own copy. SORTQQ sets it to 0 when it refuses the arguments, so
    // returning it tells the caller whether the sort took place.
    return count;
}

// i = BSEARCHQQ(LOC(key), LOC(array), count, size)
template <class T>
int32_t search(const T* key, const T* data, int32_t count, int32_t size_code) {
    // Key and array are both passed as addresses held in words. The result is the element's
    // position counted from 1, or 0 when there is no match.
    const for_word key_address = reinterpret_cast<for_word>(key);
    const for_word array_address = reinterpret_cast<for_word>(data);
    return BSEARCHQQ(&key_address, &array_address, &count, &size_code);
}

TEST(Sort, SmallIntegersAndCharactersAsUnsignedBytes) {
    int8_t bytes[] = {5, -3, 127, -128};
    EXPECT_EQ(4, sort(bytes, 4, FOR_SORT_INT1));
    EXPECT_EQ((std::vector<int8_t>{-128, -3, 5, 127}), std::vector<int8_t>(bytes, bytes + 4));
    // CHARACTER(2): 'b ', 'a ', 'a' // CHAR(233)
    char text[] = "b a a\xE9";
    // A small size code is the length of CHARACTER elements, so this sorts three elements of two
    // bytes. "a " comes before "a\xE9" because 0x20 is less than 0xE9 unsigned; as signed bytes
    // the order would be reversed.
    EXPECT_EQ(3, sort(text, 3, 2));
    // The literal is split because a hexadecimal escape takes in all hex digits after it, and "b"
    // is one.
    EXPECT_EQ(std::string("a a\xE9" "b "), std::string(text, 6));
}

// Random arrays of every numeric type, sorted as std::sort sorts them.
template <class T>
void expect_sorted_like_std(int32_t size_code, int32_t count) {
    // A fixed seed makes a failure repeatable with the same values.
    std::mt19937 random(static_cast<uint32_t>(size_code) + static_cast<uint32_t>(count));
    std::vector<T> values(static_cast<size_t>(count));
    for (T& v : values) {
        // Reals are drawn from a finite range, so no NaN upsets std::sort. Integers keep the low
        // bits of a 32-bit draw: 1000 values of int8_t must contain duplicates, since only 256 are
        // possible.
        if constexpr (std::is_floating_point_v<T>)
            v = static_cast<T>(std::uniform_real_distribution<double>(-1e6, 1e6)(random));
        else
            v = static_cast<T>(random());
    }
    // Copied before the call, since SORTQQ sorts in place.
    std::vector<T> expected = values;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(count, sort(values.data(), count, size_code));
    EXPECT_EQ(expected, values) << size_code << " " << count;
}

TEST(Sort, EveryNumericTypeLikeTheStandardSort) {
    for (int32_t count : {1, 2, 17, 1000}) {
        expect_sorted_like_std<int8_t>(FOR_SORT_INT1, count);
        expect_sorted_like_std<int16_t>(FOR_SORT_INT2, count);
        expect_sorted_like_std<int32_t>(FOR_SORT_INT4, count);
        expect_sorted_like_std<float>(FOR_SORT_REAL4, count);
        expect_sorted_like_std<double>(FOR_SORT_REAL8, count);
    }
}

TEST(Sort, CharactersOfEveryLengthByteByByte) {
    // CHARACTER(len) array(500), few distinct bytes (high ones too), so that long elements
    // often agree in their first bytes
    for (size_t length : {size_t{1}, size_t{5}, size_t{8}, size_t{9}, size_t{13}}) {
        std::mt19937 random(static_cast<uint32_t>(length));
        std::vector<std::string> words(500);
        std::string packed;
        for (std::string& w : words) {
            // Each byte is one of four values: 'a', 'b', 0xE0 or 0xE1. With length 1 the 500 words
            // therefore consist mostly of duplicates.
            for (size_t i = 0; i < length; ++i)
                w.push_back(static_cast<char>(random() % 4 == 0 ? 0xE0 + random() % 2 : 'a' + random() % 2));
            // The elements stand back to back without terminators, as in a CHARACTER array.
            packed += w;
        }
        // The expected order: memcmp compares bytes as unsigned values.
        std::sort(words.begin(), words.end(), [length](const std::string& a, const std::string& b) {
            return std::memcmp(a.data(), b.data(), length) < 0;
        });
        // The element length itself is the size code.
        EXPECT_EQ(500, sort(packed.data(), 500, static_cast<int32_t>(length)));
        std::string expected;
        for (const std::string& w : words) expected += w;
        EXPECT_EQ(expected, packed) << length;
    }
}

TEST(Sort, NotANumberComesFirst) {
    // Every comparison with a NaN says "less": the NaNs lead, the numbers follow in order.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The NaNs start at positions 2 and 5, and the infinities are ordered like other numbers.
    float values[] = {3.0f, nan, -inf, 1.0f, nan, inf, -2.0f};
    EXPECT_EQ(7, sort(values, 7, FOR_SORT_REAL4));
    EXPECT_TRUE(std::isnan(values[0]) && std::isnan(values[1]));
    // Compared from the third element on, because a NaN is unequal even to itself and would make
    // the vectors differ.
    EXPECT_EQ((std::vector<float>{-inf, -2.0f, 1.0f, 3.0f, inf}), std::vector<float>(values + 2, values + 7));
    double wide[] = {std::nan(""), 0.5, -0.5};
    EXPECT_EQ(3, sort(wide, 3, FOR_SORT_REAL8));
    EXPECT_TRUE(std::isnan(wide[0]));
    EXPECT_EQ(-0.5, wide[1]);
    EXPECT_EQ(0.5, wide[2]);
}

TEST(Sort, UnalignedArrayIsSortedWhereItStands) {
    // The array starts one byte past an aligned address, so its int32_t elements are misaligned.
    // They are copied in and out with memcpy, as access through an int32_t pointer would be
    // undefined.
    alignas(8) unsigned char storage[1 + 4 * sizeof(int32_t)];
    const int32_t values[] = {40, -1, 7, 3};
    std::memcpy(storage + 1, values, sizeof values);
    // The pointer is to unsigned char: the size code alone decides the element type, and the count
    // is 4 elements, not 16 bytes.
    EXPECT_EQ(4, sort(storage + 1, 4, FOR_SORT_INT4));
    int32_t sorted[4];
    std::memcpy(sorted, storage + 1, sizeof sorted);
    EXPECT_EQ((std::vector<int32_t>{-1, 3, 7, 40}), std::vector<int32_t>(sorted, sorted + 4));
}

TEST(Sort, BadArgumentsSetCountToZero) {
    // Out of order, so a call that sorted in spite of a bad argument would move the 1 to the
    // front.
    int32_t values[] = {2, 1};
    struct bad_case {
        int32_t* data;
        int32_t count;
        int32_t size_code;
    } cases[] = {
        {values, 0, FOR_SORT_INT4},
        {values, -3, FOR_SORT_INT4},
        {nullptr, 2, FOR_SORT_INT4},
        {values, 2, 0},
        {values, 2, 0x60000},
        {values, 2, 0x10001},
    };
    for (const bad_case& c : cases) {
        clear_indicator();
        EXPECT_EQ(0, sort(c.data, c.count, c.size_code)) << c.count << " " << c.size_code;
        EXPECT_EQ(EINVAL, GETLASTERRORQQ());
    }
    EXPECT_EQ(2, values[0]);  // untouched
}

TEST(Search, FindsEachElementAndNothingElse) {
    const int16_t shorts[] = {-40, -3, 0, 8, 1000};
    // Each element is found at its own position counted from 1, the first and the last included.
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(i + 1, search(&shorts[i], shorts, 5, FOR_SORT_INT2));
    // One key below the first element, two in gaps between neighbours, and one above the last.
    const int16_t absent[] = {-41, -2, 9, 1001};
    for (const int16_t& key : absent) EXPECT_EQ(0, search(&key, shorts, 5, FOR_SORT_INT2)) << key;
    // The key is the array's first element, but with a count of 0 there is nothing to find.
    EXPECT_EQ(0, search(&shorts[0], shorts, 0, FOR_SORT_INT2));

    const double reals[] = {-1.5, 0.0, 2.25};
    const double two = 2.25, nan = std::nan("");
    EXPECT_EQ(3, search(&two, reals, 3, FOR_SORT_REAL8));
    // A NaN equals nothing, itself included.
    const double with_nan[] = {nan, 1.0};
    EXPECT_EQ(0, search(&nan, with_nan, 2, FOR_SORT_REAL8));

    // CHARACTER(3)
    const char words[] = "abcabdxyz";
    const char key[] = "abd", missing[] = "abe";
    // Three bytes are compared, so the NUL that ends key plays no part.
    EXPECT_EQ(2, search(key, words, 3, 3));
    EXPECT_EQ(0, search(missing, words, 3, 3));

    clear_indicator();
    // The key is in the array, so the 0 comes from the refused size code. A result of 0 alone
    // looks like "not found"; the indicator tells the two apart.
    EXPECT_EQ(0, search(&shorts[0], shorts, 5, 0x70000));
    EXPECT_EQ(EINVAL, GETLASTERRORQQ());
}

}  // namespace
}  // namespace vornmd::test
