// The item decoder, look ahead, the array odometer and element walking, fed by the
// compiled-code simulator exactly as compiled code lays the items out.
#include <gtest/gtest.h>

#include <complex>
#include <cstring>
#include <string>
#include <vector>

#include "support/child.hpp"
#include "support/items.hpp"
#include "zizidi/core/for_desc_item.hpp"
#include "zizidi/core/for_lub_mgt.hpp"
#include "zizidi/diag/for_diags.hpp"
#include "zizidi/io/transfer_statement.hpp"

using namespace vornmd;
using namespace vornmd::test;

namespace {

// The simulator writes address lists in units of this word, so expected word counts come from
// sizeof rather than being fixed numbers.
constexpr size_t word_size = sizeof(for_word);
// Rounds up to whole words: 16 bytes take 2 words where a word has 8 bytes and 4 where it has 4,
// while a 4-byte integer takes 1 in both cases.
constexpr size_t words_for(size_t bytes) { return (bytes + word_size - 1) / word_size; }

// One decoding result with the distance each cursor moved. The item address of a value passed by
// value points into the address list of its Items, so such a result may be walked only while that
// Items object is alive.
struct decoded {
    for_status status;
    desc_item item;
    array_shape shape;
    // A scalar, array or marker that is consumed takes 2 here, its type byte and its mechanism
    // byte; an end marker takes 0.
    ptrdiff_t desc_taken;  // bytes of the stream the item took
    ptrdiff_t words_taken; // words of the address list the item took
};

// Decodes just the first item through cursors of its own, so the list itself can be read again
// from the start. The status is handed back unchecked; a test has to look at it before it relies
// on the item or the shape.
decoded decode_first(const Items& it) {
    decoded d{};
    item_cursor c{it.desc(), it.addr()};
    d.status = decode_item(&c, &d.item, &d.shape);
    // Stream pointers step in bytes and address-list pointers in words, so the two differences
    // below have different units.
    d.desc_taken = c.desc - it.desc();
    d.words_taken = c.addr - it.addr();
    return d;
}

// Every value a walk visits, as (byte offset from base, length) pairs.
std::vector<std::pair<ptrdiff_t, int32_t>> walk(const decoded& d, const void* base) {
    std::vector<std::pair<ptrdiff_t, int32_t>> seen;
    // The visitor returns 0 each time, so the walk cannot stop early and its own status carries no
    // news here. A test that looks at the status calls for_each_element directly.
    for_each_element(d.item, d.shape, [&](void* at, int32_t length) -> for_status {
        seen.emplace_back(static_cast<const char*>(at) - static_cast<const char*>(base), length);
        return 0;
    });
    return seen;
}

// Collects what a walk visits as values of T. T must be the type of one transferred value, not of
// one element: for a COMPLEX item that is the real type of a single part.
template <class T>
std::vector<T> walk_values(const decoded& d) {
    std::vector<T> values;
    for_each_element(d.item, d.shape, [&](void* at, int32_t length) -> for_status {
        // A fatal assertion would need a function returning void, and this lambda returns a
        // status, so a wrong length is recorded and the walk goes on.
        EXPECT_EQ(static_cast<int32_t>(sizeof(T)), length);
        T v;
        // Copied bytewise because a value standing in the address list is only sure of word
        // alignment; a double there may be misaligned where words have 4 bytes.
        std::memcpy(&v, at, sizeof v);
        values.push_back(v);
        return 0;
    });
    return values;
}

}  // namespace

// Every mechanism with the words it takes and the item it gives.
TEST(DecodeItem, EveryMechanismTakesItsWordsAndGivesItsItem) {
    int32_t n = 0;
    double x = 0;
    std::complex<double> z;
    int32_t a[6] = {};
    std::complex<float> cz[3];
    char name[8] = {};
    char buf[12] = {};
    float m[2 * 3] = {};
    char cm[3 * 5] = {};

    struct row {
        const char* statement;
        Items items;
        const void* address;  // null: the value stands in the address list
        // The length covers the whole item in bytes and the element length one transferred value.
        // They differ for arrays and also for a complex scalar: COMPLEX*16 has 16 and 8.
        int32_t length, type, element_length;
        size_t words;
    };
    std::vector<row> rows;
    // The three int32_t arguments follow the order of the fields: total length, type, element
    // length. Swapping two of them would still compile, so keep the order when adding rows.
    auto add = [&](const char* s, Items it, const void* address, int32_t length, int32_t type,
                   int32_t element, size_t words) {
        rows.push_back({s, std::move(it), address, length, type, element, words});
    };
    add("WRITE n (by reference)", std::move(Items().i4(&n).end()), &n, 4, FOR_TYPE_INT4, 4, 1);
    // Mechanism 10 has to give the same item as plain by-reference: one word, holding the address.
    add("WRITE x (mechanism 10)", std::move(Items().ref_b(FOR_TYPE_REAL8, &x).end()), &x, 8,
        FOR_TYPE_REAL8, 8, 1);
    add("WRITE z, COMPLEX*16", std::move(Items().c16(&z).end()), &z, 16, FOR_TYPE_COMPLEX16, 8, 1);
    add("WRITE 7", std::move(Items().value_i4(7).end()), nullptr, 4, FOR_TYPE_INT4, 4, 1);
    // The value itself fills the address list, so an 8-byte real takes one 8-byte word or two
    // 4-byte words.
    add("WRITE 2.5D0", std::move(Items().value_r8(2.5).end()), nullptr, 8, FOR_TYPE_REAL8, 8,
        words_for(8));
    add("WRITE (1D0,2D0)", std::move(Items().value_c16({1, 2}).end()), nullptr, 16,
        FOR_TYPE_COMPLEX16, 8, words_for(16));
    static const char hello[] = "hello";
    // The array has 6 bytes with its terminator, but the item must have length 5. The two words
    // are the length and the address.
    add("WRITE 'hello'", std::move(Items().chars(hello).end()), hello, 5, FOR_TYPE_CHARACTER, 5, 2);
    // A character variable has no terminator to drop, so all 8 bytes count, unlike the literal
    // above.
    add("WRITE name, CHARACTER*8", std::move(Items().chars(name).end()), name, 8,
        FOR_TYPE_CHARACTER, 8, 2);
    add("WRITE a, INTEGER a(6)", std::move(Items().array(a).end()), a, 24, FOR_TYPE_INT4, 4, 2);
    // Three elements of 8 bytes make 24, while the element length is 4, the size of one real or
    // imaginary part.
    add("WRITE cz, COMPLEX cz(3)", std::move(Items().array(cz).end()), cz, 24, FOR_TYPE_COMPLEX8, 4, 2);
    // The element length needs a word of its own here, hence three words; the total is 3 * 4 = 12
    // bytes.
    add("WRITE buf, CHARACTER*3 buf(4)", std::move(Items().char_array(buf, 3, 4).end()), buf, 12,
        FOR_TYPE_CHARACTER, 3, 3);
    // An array with bounds takes the rank, two addresses and then lower bound, upper bound and
    // byte stride for each dimension. Rank 2 gives 3 + 2 * 3 = 9 words, and 2 * 3 elements of 4
    // bytes give 24.
    add("WRITE m, REAL m(0:1,3)", std::move(Items().array(m, {{0, 1}, {1, 3}}).end()), m, 24,
        FOR_TYPE_REAL4, 4, 3 + 2 * 3);
    // A character array with bounds has one word more than a numeric one, for the element length:
    // 3 + 1 + 3 = 7 words at rank 1.
    add("WRITE cm, CHARACTER*5 cm(3)", std::move(Items().char_whole(cm, 5, {{1, 3}}).end()), cm, 15,
        FOR_TYPE_CHARACTER, 5, 3 + 1 + 3);
    // A CHARACTER*0 array with bounds counts one byte per element in its total length.
    add("WRITE e, CHARACTER*0 e(3)", std::move(Items().char_bounded(cm, cm, 0, {{1, 3, 0}}).end()),
        cm, 3, FOR_TYPE_CHARACTER, 0, 3 + 1 + 3);
    add("variable-size item by length", std::move(Items().raw(FOR_TYPE_VARIABLE_SIZE, FOR_MECH_CHAR,
        {6, reinterpret_cast<for_word>(buf)}).end()), buf, 6, FOR_TYPE_VARIABLE_SIZE, 6, 2);

    for (const row& r : rows) {
        SCOPED_TRACE(r.statement);
        decoded d = decode_first(r.items);
        ASSERT_EQ(0u, d.status);
        // For a value by value the expected address is taken from the row's own Items only now,
        // because the list may have moved in memory while the rows were being collected.
        const void* expected = r.address ? r.address : static_cast<const void*>(r.items.addr());
        EXPECT_EQ(expected, d.item.address);
        EXPECT_EQ(r.length, d.item.length);
        EXPECT_EQ(r.type, d.item.type);
        EXPECT_EQ(r.element_length, d.item.element_length);
        // The end marker after the item must stay unread, so the stream moves by the item's two
        // bytes and no further.
        EXPECT_EQ(2, d.desc_taken);
        EXPECT_EQ(static_cast<ptrdiff_t>(r.words), d.words_taken);
    }
}

// WRITE 7, 2.5D0: values by value can be read where the item points.
TEST(DecodeItem, ValuesByValueAreReadInPlaceAndConsecutiveItemsFollow) {
    Items it;
    it.value_i4(7).value_r8(2.5).value_i8(-3).end();
    item_cursor c{it.desc(), it.addr()};
    desc_item item;
    array_shape shape;
    ASSERT_EQ(0u, decode_item(&c, &item, &shape));
    EXPECT_EQ(7, *static_cast<int32_t*>(item.address));
    ASSERT_EQ(0u, decode_item(&c, &item, &shape));
    double x;
    // The double starts one word into the list, after the integer 7, which is offset 4 where words
    // have 4 bytes; it is therefore copied out rather than read through a double pointer.
    std::memcpy(&x, item.address, sizeof x);
    EXPECT_EQ(2.5, x);
    ASSERT_EQ(0u, decode_item(&c, &item, &shape));
    int64_t k;
    std::memcpy(&k, item.address, sizeof k);
    EXPECT_EQ(-3, k);
    ASSERT_EQ(0u, decode_item(&c, &item, &shape));
    EXPECT_EQ(FOR_TYPE_END, item.type);
    // One word for the 7 and words_for(8) for each 8-byte value: 3 words in all with 8-byte words,
    // 5 with 4-byte words. The end marker adds nothing.
    EXPECT_EQ(it.addr() + 1 + words_for(8) * 2, c.addr);
}

// The end and batch markers, and the type-63 marker, leave both cursors in place; the
// no-word marker 61 and the two-word item 60 take exactly what they say.
TEST(DecodeItem, MarkersAndSpecialItems) {
    for (int type : {FOR_TYPE_END, FOR_TYPE_BATCH, FOR_TYPE_MARKER_END}) {
        SCOPED_TRACE(type);
        Items it;
        // Mechanism 0 is an error for an INTEGER item, yet these types decode with it: their type
        // code alone settles the outcome.
        it.raw(type, 0);
        decoded d = decode_first(it);
        EXPECT_EQ(0u, d.status);
        EXPECT_EQ(type, d.item.type);
        EXPECT_EQ(0, d.desc_taken);
        EXPECT_EQ(0, d.words_taken);
    }
    {
        Items it;
        // The stream moves past this marker although no address word belongs to it, so a following
        // item would still find its own words.
        it.marker(FOR_MECH_REF).end();
        decoded d = decode_first(it);
        EXPECT_EQ(0u, d.status);
        EXPECT_EQ(FOR_TYPE_MARKER, d.item.type);
        EXPECT_EQ(2, d.desc_taken);
        EXPECT_EQ(0, d.words_taken);
    }
    // The mechanism byte has no influence on this item; even 0, refused for an INTEGER, is
    // accepted.
    for (uint8_t mechanism : {uint8_t{FOR_MECH_REF}, uint8_t{FOR_MECH_CHAR_ARRAY}, uint8_t{0}}) {
        SCOPED_TRACE(mechanism);
        Items it;
        // The two words are the total length, 40, and the element length, 8. No address is among
        // them, so the item's address comes out null.
        it.two_word(40, 8, mechanism).end();
        decoded d = decode_first(it);
        EXPECT_EQ(0u, d.status);
        EXPECT_EQ(nullptr, d.item.address);
        EXPECT_EQ(40, d.item.length);
        EXPECT_EQ(8, d.item.element_length);
        EXPECT_EQ(2, d.desc_taken);
        EXPECT_EQ(2, d.words_taken);
    }
}

// OPEN (UNIT=9, FILE='a.dat', RECL=80): each keyword item has its code and a reserved byte.
TEST(DecodeKeywordItem, ReadsTheCodeAndStepsOverTheReservedByte) {
    Keys k;
    // A keyword item takes four stream bytes: type, mechanism, keyword code and the reserved one.
    // The negative code shows that the code byte is read as signed.
    k.key(17).chars("a.dat").key(-4).value_i4(80).end();
    item_cursor c{k.desc(), k.addr()};
    desc_item item;
    array_shape shape;
    int8_t code = 0;
    ASSERT_EQ(0u, decode_keyword_item(&c, &item, &shape, &code));
    EXPECT_EQ(17, code);
    EXPECT_EQ(5, item.length);
    EXPECT_EQ(0, std::memcmp("a.dat", item.address, 5));
    ASSERT_EQ(0u, decode_keyword_item(&c, &item, &shape, &code));
    EXPECT_EQ(-4, code);
    EXPECT_EQ(80, *static_cast<int32_t*>(item.address));
    // Remembered to show that the end takes no bytes at all, not even a code and a reserved byte.
    // Two items of four bytes put the end at offset 8.
    const uint8_t* before = c.desc;
    ASSERT_EQ(0u, decode_keyword_item(&c, &item, &shape, &code));
    EXPECT_EQ(FOR_TYPE_END, item.type);
    EXPECT_EQ(before, c.desc);
    EXPECT_EQ(k.desc() + 8, c.desc);
}

// Untrusted codes: type codes above 63, unknown mechanisms and impossible shapes are
// error 48 and take nothing.
TEST(DecodeItem, OutOfRangeCodesAndShapesAreInvalidArguments) {
    int32_t n = 0;
    const for_word p = reinterpret_cast<for_word>(&n);
    // Each row spoils one thing. In the last, 100000 * 100000 elements of 8 bytes are
    // 80,000,000,000 bytes, far beyond what the 32-bit item length can hold; each extent by itself
    // would be acceptable.
    struct row {
        const char* what;
        int type, mechanism;
        std::vector<for_word> words;
    } rows[] = {
        {"type 64", 64, FOR_MECH_REF, {p}},
        {"type 200", 200, FOR_MECH_REF, {p}},
        {"type 255 (-1 as a signed byte)", 255, FOR_MECH_REF, {p}},
        {"mechanism 0", FOR_TYPE_INT4, 0, {p}},
        {"mechanism 11", FOR_TYPE_INT4, 11, {p}},
        {"mechanism 255", FOR_TYPE_INT4, 255, {p}},
        {"rank 32", FOR_TYPE_INT4, FOR_MECH_BOUNDED, {32, p, p}},
        {"rank as a huge word", FOR_TYPE_INT4, FOR_MECH_BOUNDED, {~for_word{0}, p, p}},
        {"extents overflowing the length", FOR_TYPE_REAL8, FOR_MECH_BOUNDED,
         {2, p, p, 1, 100000, 8, 1, 100000, 800000}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        Items exact;
        // Only the two code bytes come from the builder. The address list is the separate vector
        // below, holding just the words of the row, and no end marker follows.
        exact.raw(r.type, r.mechanism, {});
        std::vector<for_word> words = r.words;
        item_cursor c{exact.desc(), words.data()};
        desc_item item;
        array_shape shape;
        EXPECT_EQ(cond::invalid_argument, decode_item(&c, &item, &shape));
        // Neither cursor may move on a failure, not even past the type byte, so the position of
        // the bad item is still known to the caller.
        EXPECT_EQ(exact.desc(), c.desc);
        EXPECT_EQ(words.data(), c.addr);
    }
}

// Mechanisms 2 and 9 and the codes compiled code never sends (library-internal and
// unassigned) are internal consistency failures reported with the module's name.
TEST(DecodeItem, ImpossibleCodesAreInternalConsistencyFailures) {
    struct row {
        int type, mechanism;
    } rows[] = {
        {FOR_TYPE_INT4, 2}, {FOR_TYPE_INT4, 9}, {0, FOR_MECH_REF}, {3, FOR_MECH_REF},
        {20, FOR_MECH_REF}, {FOR_TYPE_REAL4_INTERNAL, FOR_MECH_REF},
        {FOR_TYPE_CHARACTER_INTERNAL, FOR_MECH_CHAR}, {59, FOR_MECH_REF},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << "type " << r.type << " mechanism " << r.mechanism);
        // This kind of failure ends the process instead of returning a status, so each row runs in
        // a child whose exit code and output are examined here.
        auto result = run_child([&] {
            int32_t n = 0;
            Items it;
            // The extra zero words give the decoder something to read should it take the code for
            // one with a longer argument list.
            it.raw(r.type, r.mechanism, {reinterpret_cast<for_word>(&n), 0, 0, 0}).end();
            item_cursor c{it.desc(), it.addr()};
            desc_item item;
            array_shape shape;
            const for_status s = decode_item(&c, &item, &shape);
            // Reached only if decode_item returns. The check for empty output below then fails and
            // shows which condition came back.
            std::printf("returned %u", static_cast<unsigned>(condition_number(s)));
        });
        EXPECT_NE(0, result.exit_code);
        // The text stops before the line number, so moving code about in the decoder does not
        // break the test.
        EXPECT_NE(std::string::npos,
                  result.err.find("zizidi: severe (8): internal consistency check failure, file "
                                  "for_desc_item, line "))
            << result.err;
        EXPECT_EQ("", result.out);
    }
}

// The statement entries tell an empty I/O list from one that still holds data.
TEST(LookAhead, SkipsEmptyArraysAndTellsWhatFollows) {
    int32_t n = 0;
    int32_t empty[1] = {};
    float m[1] = {};
    struct row {
        const char* statement;
        Items items;
        int count;
        // 0 means that data may follow, 1 that the list ends here and 2 that the present batch
        // ends here.
        int expected;
    };
    std::vector<row> rows;
    rows.push_back({"WRITE n", std::move(Items().i4(&n).end()), 1, 0});
    // Counts 0 and 1 let the end marker be reported as 1. With a count of 2 the answer is 0
    // although the same marker comes next.
    rows.push_back({"WRITE (no items)", std::move(Items().end()), 1, 1});
    rows.push_back({"WRITE (no items), count 0", std::move(Items().end()), 0, 1});
    rows.push_back({"WRITE (no items), count 2", std::move(Items().end()), 2, 0});
    rows.push_back({"first batch ends at once", std::move(Items().batch()), 1, 2});
    // A zero-size array is stepped over and the marker behind it decides the result; with count 3
    // the answer is again 0.
    rows.push_back({"WRITE a(1:0)", std::move(Items().array(empty, size_t{0}).end()), 1, 1});
    rows.push_back({"WRITE a(1:0), count 3", std::move(Items().array(empty, size_t{0}).end()), 3, 0});
    // One empty dimension, 1:0, makes the whole array empty, so the search goes on and finds n,
    // which is data.
    rows.push_back({"WRITE m(1:0,1:2), n",
                    std::move(Items().array(m, {{1, 0}, {1, 2}}).i4(&n).end()), 1, 0});
    rows.push_back({"WRITE a(1:0) then batch",
                    std::move(Items().array(empty, size_t{0}).char_array(nullptr, 4, 0).batch()), 1, 2});
    // Only arrays can be skipped as empty. A scalar of length zero still counts as an item to
    // transfer.
    rows.push_back({"WRITE '' (empty scalar is data)", std::move(Items().chars("").end()), 1, 0});
    rows.push_back({"type 63 ends like type 1", std::move(Items().marker_end()), 1, 1});
    rows.push_back({"an undecodable item", std::move(Items().raw(64, FOR_MECH_REF, {0})), 1, 1});
    // A library-internal code fails decoding quietly: look ahead reports nothing itself.
    rows.push_back({"an internal-only code", std::move(Items().raw(FOR_TYPE_REAL8_INTERNAL, 3, {0})), 1, 1});
    // decode_item on its own ends the program for this mechanism; look ahead must answer 1 and
    // leave the report to the later decoding.
    rows.push_back({"mechanism 9", std::move(Items().raw(FOR_TYPE_INT4, 9, {0})), 1, 1});
    for (const row& r : rows) {
        SCOPED_TRACE(r.statement);
        EXPECT_EQ(r.expected, look_ahead({r.items.desc(), r.items.addr()}, r.count));
    }
}

// The column-major odometer over REAL a(1:2, 0:1, 3:4), and a walk started further in.
TEST(NextArrayIndex, CarriesFromTheFirstDimensionOnward) {
    array_shape shape{};
    // Each dimension below is given as upper bound, lower bound, byte stride, whereas the address
    // list has the lower bound first. So {2, 1, 4} is 1:2 with 4 bytes between elements.
    shape.rank = 3;
    shape.dim[0] = {2, 1, 4};
    shape.dim[1] = {1, 0, 8};
    shape.dim[2] = {4, 3, 16};
    // The result is the zero-based dimension that finally advanced, or the rank, 3, when all of
    // the dimensions stepped have wrapped to their lower bounds. From (2,1,3) the first two wrap
    // and the third advances, giving (1,0,4) and 2.
    struct row {
        // Dimensions before this one are left alone: starting at 1, (2,0,3) becomes (2,1,3) with
        // the first index still at its upper bound.
        int first;
        std::vector<for_sword> before, after;
        int result;
    } rows[] = {
        {0, {1, 0, 3}, {2, 0, 3}, 0},
        {0, {2, 0, 3}, {1, 1, 3}, 1},
        {0, {2, 1, 3}, {1, 0, 4}, 2},
        {0, {2, 1, 4}, {1, 0, 3}, 3},
        {1, {2, 0, 3}, {2, 1, 3}, 1},
        {2, {1, 1, 4}, {1, 1, 3}, 3},
    };
    for (const row& r : rows) {
        // The index is advanced in place, so each row works on a copy.
        for_sword index[3] = {r.before[0], r.before[1], r.before[2]};
        EXPECT_EQ(r.result, next_array_index(r.first, index, &shape));
        EXPECT_EQ(r.after, std::vector<for_sword>(index, index + 3));
    }
}

// INTEGER a(2,3,2) = [1..12]; WRITE a walks in memory order, column-major.
TEST(ForEachElement, RankThreeArrayIsWalkedColumnMajor) {
    int32_t a[12];
    for (int i = 0; i < 12; ++i) a[i] = i + 1;
    Items it;
    it.array(a, {{1, 2}, {1, 3}, {1, 2}}).end();
    decoded d = decode_first(it);
    ASSERT_EQ(0u, d.status);
    // 2 * 3 * 2 elements of 4 bytes.
    EXPECT_EQ(48, d.item.length);
    EXPECT_EQ((std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}), walk_values<int32_t>(d));
}

// INTEGER b(4,3); WRITE b(4:1:-2, 3:1:-1) visits b(4,3) b(2,3) b(4,2) b(2,2) b(4,1) b(2,1).
TEST(ForEachElement, SectionsWithNegativeStridesRunFromTheirFirstElement) {
    // Each element is given the value 10 * i + j, so a visited value spells its own subscripts: 43
    // is b(4,3).
    int32_t b[12];
    for (int j = 1; j <= 3; ++j)
        for (int i = 1; i <= 4; ++i) b[(j - 1) * 4 + (i - 1)] = 10 * i + j;
    Items it;
    // The first subscript takes 4 and 2, the second 3, 2 and 1, which makes 6 elements. The item
    // address is that of the first one visited, b(4,3), at index (3 - 1) * 4 + (4 - 1) = 11, not
    // the start of the array.
    it.section(b, {4, 3}, {{4, 1, -2}, {3, 1, -1}}).end();
    decoded d = decode_first(it);
    ASSERT_EQ(0u, d.status);
    EXPECT_EQ(6 * 4, d.item.length);
    EXPECT_EQ(&b[11], d.item.address);
    EXPECT_EQ((std::vector<int32_t>{43, 23, 42, 22, 41, 21}), walk_values<int32_t>(d));

    // WRITE v(5:1:-1) of a contiguous vector spelled with explicit strides.
    int32_t v[5] = {1, 2, 3, 4, 5};
    Items back;
    // The first element, v(5), and the start of the storage are given separately; the stride of -4
    // bytes then leads from one back to the other.
    back.bounded(FOR_TYPE_INT4, &v[4], v, {{1, 5, -4}}).end();
    EXPECT_EQ((std::vector<int32_t>{5, 4, 3, 2, 1}), walk_values<int32_t>(decode_first(back)));
}

// COMPLEX z(3) = (1,2),(3,4),(5,6): 2n values, alternating real and imaginary parts,
// whether contiguous, with bounds, a scalar or a value in the list.
TEST(ForEachElement, ComplexItemsGiveTwoValuesPerElement) {
    std::complex<float> z[3] = {{1, 2}, {3, 4}, {5, 6}};
    const std::vector<float> all{1, 2, 3, 4, 5, 6};
    EXPECT_EQ(all, walk_values<float>(decode_first(std::move(Items().array(z).end()))));
    EXPECT_EQ(all, walk_values<float>(decode_first(std::move(Items().array(z, {1, 3}).end()))));
    // The walk goes backwards from z(3) to z(1), but inside each element the real part still comes
    // before the imaginary one: 5, 6, 1, 2.
    EXPECT_EQ((std::vector<float>{5, 6, 1, 2}),
              walk_values<float>(decode_first(std::move(Items().section(z, {3}, {{3, 1, -2}}).end()))));
    std::complex<double> w{7, 8};
    EXPECT_EQ((std::vector<double>{7, 8}), walk_values<double>(decode_first(std::move(Items().c16(&w).end()))));
    // The value lies in the address list of the temporary Items, which lives until the end of the
    // full expression. Decoding and walking therefore have to stay nested; storing the decoded
    // item first would leave its address dangling.
    EXPECT_EQ((std::vector<double>{-1, 9}),
              walk_values<double>(decode_first(std::move(Items().value_c16({-1, 9}).end()))));
}

// CHARACTER*3 c(4): every element once, with its own length; scalars once.
TEST(ForEachElement, CharacterArraysAndScalars) {
    char c[12];
    std::memcpy(c, "abcdefghijkl", 12);
    // Offsets advance by the element length, 3. The same pairs are expected from the form with an
    // element count and from the one with bounds.
    const std::vector<std::pair<ptrdiff_t, int32_t>> elements{{0, 3}, {3, 3}, {6, 3}, {9, 3}};
    EXPECT_EQ(elements, walk(decode_first(std::move(Items().char_array(c, 3, 4).end())), c));
    EXPECT_EQ(elements, walk(decode_first(std::move(Items().char_whole(c, 3, {{1, 4}}).end())), c));
    // The same 12 bytes passed as a scalar are one value, not four.
    EXPECT_EQ((std::vector<std::pair<ptrdiff_t, int32_t>>{{0, 12}}),
              walk(decode_first(std::move(Items().chars(c, 12).end())), c));
}

// Zero-size arrays transfer nothing, whatever their mechanism.
TEST(ForEachElement, ZeroSizeArraysVisitNothing) {
    int32_t a[4] = {};
    char c[4] = {};
    std::vector<Items> lists;
    lists.push_back(std::move(Items().array(a, size_t{0}).end()));          // a(1:0)
    lists.push_back(std::move(Items().char_array(c, 2, 0).end()));          // c(1:0)
    // The first dimension has two elements, but 5:4 has none, which empties the array.
    lists.push_back(std::move(Items().array(a, {{1, 2}, {5, 4}}).end()));   // a(2,5:4)
    // The bounds 1:4 would be full with a positive stride; with -1 the section has no elements.
    lists.push_back(std::move(Items().section(a, {4}, {{1, 4, -1}}).end())); // a(1:4:-1)
    lists.push_back(std::move(Items().char_whole(c, 2, {{3, 1}}).end()));   // c(3:1)
    // Here there are four elements, but each has length zero, and they are not visited either.
    lists.push_back(std::move(Items().char_array(c, 0, 4).end()));          // CHARACTER*0 c(4)
    for (size_t i = 0; i < lists.size(); ++i) {
        SCOPED_TRACE(i);
        decoded d = decode_first(lists[i]);
        ASSERT_EQ(0u, d.status);
        EXPECT_TRUE(walk(d, a).empty());
    }
}

// A failing transfer stops the walk and its status comes back.
TEST(ForEachElement, StopsAtTheFirstFailure) {
    int32_t a[5] = {1, 2, 3, 4, 5};
    decoded d = decode_first(std::move(Items().array(a).end()));
    int visits = 0;
    const for_status s = for_each_element(d.item, d.shape, [&](void* at, int32_t) -> for_status {
        ++visits;
        // The third element fails, so the count of 3 proves both that the failing element was
        // visited and that nothing after it was.
        return *static_cast<int32_t*>(at) == 3 ? cond::write_error : 0;
    });
    EXPECT_EQ(cond::write_error, s);
    EXPECT_EQ(3, visits);
}

// Sizes are those of a whole element, so a complex type counts both parts. Character gives 0,
// since its length belongs to the item and not to the type; codes without a size give -1,
// including a negative code and one above the range.
TEST(TypeSize, SizesAndComplexTypes) {
    struct row {
        int32_t type, size;
        bool complex;
    } rows[] = {
        {FOR_TYPE_INT1, 1, false}, {FOR_TYPE_UINT2, 2, false}, {FOR_TYPE_LOGICAL_INT4, 4, false},
        {FOR_TYPE_LOGICAL8, 8, false}, {FOR_TYPE_REAL4_NONNATIVE, 4, false},
        {FOR_TYPE_COMPLEX8_B, 8, true}, {FOR_TYPE_COMPLEX8_NONNATIVE, 8, true},
        {FOR_TYPE_COMPLEX16_NONNATIVE_B, 16, true}, {FOR_TYPE_REAL8_NONNATIVE_B, 8, false},
        {FOR_TYPE_REAL16, 16, false}, {FOR_TYPE_COMPLEX32, 32, true},
        {FOR_TYPE_CHARACTER, 0, false}, {FOR_TYPE_REAL16_INTERNAL, -1, false},
        {18, -1, false}, {64, -1, false}, {-1, -1, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.type);
        EXPECT_EQ(r.size, type_size(r.type));
        EXPECT_EQ(r.complex, is_complex_type(r.type));
    }
}

// WRITE (20,*,IOSTAT=ios) <an item with type code 70>: the transfer call leaves through
// the error exit with the unit released; IOSTAT= receives 48, and without IOSTAT= the
// program ends with the message.
TEST(DecodeItem, InvalidArgumentLeavesThroughTheErrorExit) {
    auto transfer_bad_item = [](uint32_t flags) {
        lub* unit = nullptr;
        // The unit is made to look like one opened for formatted sequential output, without a file
        // behind it, and is released again so that the statement start can acquire it.
        EXPECT_EQ(0u, acquire_unit(20, &unit, nullptr, statement_kind::open));
        unit->open_flags = open_flag::connected | open_flag::sequential | open_flag::formatted;
        release_unit(20, false);
        Items it;
        it.raw(70, FOR_MECH_REF, {0}).end();
        start_result r = start_statement<family::write_list>(it.frame(), 20, flags, 0);
        EXPECT_NE(nullptr, r.unit);
        item_cursor c{it.desc(), it.addr()};
        desc_item item;
        array_shape shape;
        const for_status s = decode_item(&c, &item, &shape);
        // The unit is still held by the statement when decoding fails. This call releases it and,
        // if the flags say errors are handled, returns the number for IOSTAT=; otherwise it does
        // not come back.
        return static_cast<int>(for__io_error(io_action::release, s, s, r.unit));
    };
    auto result = run_child([&] {
        const int returned = transfer_bad_item(FOR_SF_ERR_HANDLED);
        lub* unit = nullptr;
        // Acquiring the unit again succeeds only if the error exit let go of it, and it is then
        // released for the second run.
        const bool released = acquire_unit(20, &unit, nullptr, statement_kind::inquire) == 0;
        if (released) release_unit(20, false);
        std::printf("returned %d released %d", returned, released ? 1 : 0);
        // Flushed now because the next call ends the process, and the text must reach the parent
        // however that happens.
        std::fflush(stdout);
        // Without the handled flag the program has to end inside this call. The exact comparison
        // of the output below fails if " went on" is ever printed.
        transfer_bad_item(0);
        std::printf(" went on");
    });
    EXPECT_EQ("returned 48 released 1", result.out);
    EXPECT_EQ(0u, result.err.find("zizidi: severe (48): invalid argument to DEDIDUD Ure-Razu Zaruzir"))
        << result.err;
}
