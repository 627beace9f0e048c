// SUM, PRODUCT, MAXVAL and MINVAL along a dimension: gfortran's own results over strided
// sections of ranks 1 to 7, the initial values, masks, NaNs, the result descriptor, and the
// errors that end the program.
#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "intrinsics/oracle_text.hpp"
#include "intrinsics/severe_ending.hpp"
#include "vornmd/vornmd.h"

namespace vornmd {
namespace {

using test::child_result;

const char reductions_oracle[] =
#include "reductions_oracle.inc"
    ;

using unmasked_routine = void (*)(for_array_descriptor*, int32_t, const for_array_descriptor*, int32_t);
using masked_routine = void (*)(for_array_descriptor*, int32_t, const for_array_descriptor*, int32_t,
                                for_word, const for_array_descriptor*);

// One dimension of a section of a column-major array: lower, upper and step, 1-based.
struct triple {
    long lower, upper, step;
};

long section_extent(const triple& t) {
    const long n = (t.upper - t.lower + t.step) / t.step;
    return n > 0 ? n : 0;
}

// The descriptor of a section of a whole array held in `storage`.
for_array_descriptor section_of(void* storage, size_t element, const std::vector<long>& shape,
                                const std::vector<triple>& section) {
    for_array_descriptor d{};
    d.element_length = element;
    d.rank = shape.size();
    long full_stride = static_cast<long>(element), first = 0;
    for (size_t k = 0; k < shape.size(); ++k) {
        d.dim[k].extent = section_extent(section[k]);
        d.dim[k].byte_stride = section[k].step * full_stride;
        d.dim[k].lower_bound = 1;
        first += (section[k].lower - 1) * full_stride;
        full_stride *= shape[k];
    }
    d.base = static_cast<char*>(storage) + first;
    return d;
}

// A contiguous array of the given extents.
for_array_descriptor contiguous(void* storage, size_t element, const std::vector<long>& extents) {
    std::vector<triple> whole;
    for (long e : extents) whole.push_back({1, e, 1});
    return section_of(storage, element, extents, whole);
}

// What a reduction produced: its descriptor and the bytes of its elements (the block freed).
struct reduced {
    for_array_descriptor descriptor;
    std::vector<unsigned char> bytes;
};

reduced take_result(const for_array_descriptor& result, size_t element) {
    reduced r{result, {}};
    size_t count = 1;
    for (for_word k = 0; k < result.rank; ++k) count *= static_cast<size_t>(result.dim[k].extent);
    const auto* p = static_cast<const unsigned char*>(result.base);
    r.bytes.assign(p, p + count * element);
    std::free(result.base);
    return r;
}

template <class T>
std::vector<T> values_of(const reduced& r) {
    std::vector<T> v(r.bytes.size() / sizeof(T));
    if (!v.empty()) std::memcpy(v.data(), r.bytes.data(), r.bytes.size());
    return v;
}

reduced reduce(unmasked_routine f, const for_array_descriptor& array, int dim, size_t element) {
    for_array_descriptor result{};
    f(&result, static_cast<int32_t>(array.rank), &array, dim);
    return take_result(result, element);
}

reduced reduce(masked_routine f, const for_array_descriptor& array, int dim,
               const for_array_descriptor* mask, size_t element) {
    for_array_descriptor result{};
    f(&result, static_cast<int32_t>(array.rank), &array, dim, 0, mask);
    return take_result(result, element);
}

// The element types of the oracle's cases: element bytes and the width of one printed word.
struct element_type {
    size_t bytes, word;
};
const std::map<std::string, element_type> element_types = {
    {"r", {4, 4}}, {"d", {8, 8}}, {"c", {8, 4}}, {"dc", {16, 8}}};

const std::map<std::string, unmasked_routine> unmasked_routines = {
    {"dimsum r", dimsum_r},     {"dimsum d", dimsum_d},       {"dimsum c", dimsum_c},
    {"dimsum dc", dimsum_dc},   {"dimprod r", dimprod_r},     {"dimprod d", dimprod_d},
    {"dimprod c", dimprod_c},   {"dimprod dc", dimprod_dc},   {"maxv_dim r", maxv_dim_r},
    {"maxv_dim d", maxv_dim_d}, {"minv_dim r", minv_dim_r},   {"minv_dim d", minv_dim_d}};

struct masked_form {
    masked_routine routine;
    int mask_bytes;
};
const std::map<std::string, std::vector<masked_form>> masked_routines = {
    {"maxvd_masked r", {{m_l_maxvd_r, 4}, {m_l1_maxvd_r, 1}, {m_l2_maxvd_r, 2}}},
    {"maxvd_masked d", {{m_l_maxvd_d, 4}, {m_l1_maxvd_d, 1}, {m_l2_maxvd_d, 2}}},
    {"minvd_masked r", {{m_l_minvd_r, 4}, {m_l1_minvd_r, 1}, {m_l2_minvd_r, 2}}},
    {"minvd_masked d", {{m_l_minvd_d, 4}, {m_l1_minvd_d, 1}, {m_l2_minvd_d, 2}}}};

// A LOGICAL mask of 1, 2 or 4 bytes an element. True elements have only their highest byte
// set, so a routine that looked at the low byte alone would see them false.
std::vector<unsigned char> mask_storage(const std::vector<long>& flags, int width) {
    std::vector<unsigned char> bytes(flags.size() * static_cast<size_t>(width), 0);
    for (size_t i = 0; i < flags.size(); ++i)
        if (flags[i]) bytes[i * static_cast<size_t>(width) + static_cast<size_t>(width) - 1] = 0x01;
    return bytes;
}

std::vector<unsigned char> words_to_bytes(const std::vector<uint64_t>& words, size_t word) {
    std::vector<unsigned char> bytes(words.size() * word);
    for (size_t i = 0; i < words.size(); ++i) std::memcpy(&bytes[i * word], &words[i], word);
    return bytes;
}

// Every case of the table: the routine over the same section of the same data gives the
// same bits as gfortran, and a result descriptor of the extents without DIM.
TEST(DimReductions, AgreeWithGfortranOverStridedSectionsOfEveryRank) {
    const auto lines = test::read_oracle(reductions_oracle);
    size_t cases = 0, checked = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        ASSERT_EQ("case", lines[i][0]);
        const std::string type = lines[i][1];
        const int rank = static_cast<int>(lines[i].number(2));
        const int dim = static_cast<int>(lines[i].number(3));
        const std::vector<long> shape = lines[i + 1].numbers(1);
        const std::vector<long> triples = lines[i + 2].numbers(1);
        std::vector<triple> section;
        for (int k = 0; k < rank; ++k) section.push_back({triples[3 * k], triples[3 * k + 1], triples[3 * k + 2]});
        const element_type et = element_types.at(type);
        std::vector<unsigned char> data = words_to_bytes(lines[i + 3].patterns(2), et.word);
        const std::vector<long> mask_flags = lines[i + 4].numbers(2);
        const for_array_descriptor array = section_of(data.data(), et.bytes, shape, section);
        std::string where = "case " + std::to_string(cases) + " (" + type + ", rank " +
                            std::to_string(rank) + ", DIM=" + std::to_string(dim) + ")";
        ++cases;

        std::vector<long> result_extents;
        for (int k = 0; k < rank; ++k)
            if (k != dim - 1) result_extents.push_back(section_extent(section[k]));

        for (i += 5; lines[i][0] != "end"; ++i) {
            ASSERT_EQ("result", lines[i][0]);
            const std::string key = lines[i][1] + " " + type;
            const std::vector<unsigned char> expected = words_to_bytes(lines[i].patterns(3), et.word);
            std::vector<reduced> results;
            std::vector<std::string> names;
            if (auto u = unmasked_routines.find(key); u != unmasked_routines.end()) {
                results.push_back(reduce(u->second, array, dim, et.bytes));
                names.push_back(key);
            } else {
                for (const masked_form& form : masked_routines.at(key)) {
                    std::vector<unsigned char> mask = mask_storage(mask_flags, form.mask_bytes);
                    const for_array_descriptor m =
                        section_of(mask.data(), static_cast<size_t>(form.mask_bytes), shape, section);
                    results.push_back(reduce(form.routine, array, dim, &m, et.bytes));
                    names.push_back(key + " mask of " + std::to_string(form.mask_bytes) + " bytes");
                }
            }
            for (size_t r = 0; r < results.size(); ++r) {
                const reduced& got = results[r];
                EXPECT_EQ(expected, got.bytes) << names[r] << " in " << where;
                EXPECT_EQ(for_word(rank - 1), got.descriptor.rank) << names[r] << " in " << where;
                EXPECT_EQ(0u, got.descriptor.element_length);
                EXPECT_EQ(for_word{30} << 8, got.descriptor.flags);
                for (size_t k = 0; k < result_extents.size(); ++k)
                    EXPECT_EQ(result_extents[k], got.descriptor.dim[k].extent) << names[r] << " in " << where;
                ++checked;
            }
        }
    }
    EXPECT_GT(cases, 0u);
    EXPECT_GT(checked, cases);
}

// An empty run along DIM leaves every result element at its initial value, and so does a
// mask that is false everywhere.
TEST(DimReductions, EmptyRunsAndFalseMasksGiveTheInitialValues) {
    float columns[2 * 3] = {1, 2, 3, 4, 5, 6};
    // SUM(A(1:0, :), DIM=1) and its kin: three result elements, nothing combined
    for_array_descriptor empty = section_of(columns, 4, {2, 3}, {{1, 0, 1}, {1, 3, 1}});
    struct {
        const char* statement;
        unmasked_routine f;
        float initial;
    } cases[] = {{"SUM", dimsum_r, 0.0f},
                 {"PRODUCT", dimprod_r, 1.0f},
                 {"MAXVAL", maxv_dim_r, -3.4028235e38f},
                 {"MINVAL", minv_dim_r, 3.4028235e38f}};
    for (const auto& c : cases)
        EXPECT_EQ(std::vector<float>(3, c.initial), values_of<float>(reduce(c.f, empty, 1, 4))) << c.statement;

    double plane[2 * 3] = {1, 2, 3, 4, 5, 6};
    const for_array_descriptor whole = contiguous(plane, 8, {2, 3});
    int32_t none[6] = {};
    const for_array_descriptor all_false = contiguous(none, 4, {2, 3});
    // MAXVAL(A, DIM=2, MASK=.FALSE.) and MINVAL(...)
    EXPECT_EQ(std::vector<double>(2, -DBL_MAX), values_of<double>(reduce(m_l_maxvd_d, whole, 2, &all_false, 8)));
    EXPECT_EQ(std::vector<double>(2, DBL_MAX), values_of<double>(reduce(m_l_minvd_d, whole, 2, &all_false, 8)));

    // COMPLEX: SUM starts at (0,0), PRODUCT at (1,0)
    float pairs[2 * 2] = {1, 2, 3, 4};
    const for_array_descriptor no_rows = section_of(pairs, 8, {2}, {{2, 1, 1}});
    EXPECT_EQ((std::vector<float>{0, 0}), values_of<float>(reduce(dimsum_c, no_rows, 1, 8)));
    EXPECT_EQ((std::vector<float>{1, 0}), values_of<float>(reduce(dimprod_c, no_rows, 1, 8)));
}

// A rank-1 argument gives one element; a zero extent outside DIM gives none, and the
// result descriptor still says how many there are along each dimension.
TEST(DimReductions, ResultDescriptorOfScalarAndEmptyResults) {
    double v[3] = {1, 2, 4};
    // SUM(V, DIM=1)
    reduced scalar = reduce(dimsum_d, contiguous(v, 8, {3}), 1, 8);
    EXPECT_EQ(0u, scalar.descriptor.rank);
    EXPECT_EQ(std::vector<double>{7}, values_of<double>(scalar));

    // SUM(A(:, 1:0), DIM=1) of a 3 x 0 section
    reduced none = reduce(dimsum_d, section_of(v, 8, {3, 1}, {{1, 3, 1}, {1, 0, 1}}), 1, 8);
    EXPECT_EQ(1u, none.descriptor.rank);
    EXPECT_EQ(0, none.descriptor.dim[0].extent);
    EXPECT_TRUE(none.bytes.empty());
}

// Each partial sum is rounded to the element type, and the elements along DIM are combined
// in increasing index order, also when the stride runs backwards.
TEST(DimReductions, PartialSumsAreRoundedToTheElementType) {
    float column[3] = {1.0e8f, 1.0f, -1.0e8f};
    // SUM(C, DIM=1) with C = [1.0E8, 1.0, -1.0E8]
    EXPECT_EQ(std::vector<float>{0.0f}, values_of<float>(reduce(dimsum_r, contiguous(column, 4, {3}), 1, 4)));
    // SUM(C(3:1:-1), DIM=1): -1.0E8 + 1.0 is rounded back to -1.0E8 as well
    const for_array_descriptor backwards = section_of(column, 4, {3}, {{3, 1, -1}});
    EXPECT_EQ(std::vector<float>{0.0f}, values_of<float>(reduce(dimsum_r, backwards, 1, 4)));
    // SUM over [1.0, 1.0E8, -1.0E8]: the 1.0 is lost in the first step and stays lost
    float other[3] = {1.0f, 1.0e8f, -1.0e8f};
    EXPECT_EQ(std::vector<float>{0.0f}, values_of<float>(reduce(dimsum_r, contiguous(other, 4, {3}), 1, 4)));
    // [1.0E8, -1.0E8, 1.0] keeps it
    float kept[3] = {1.0e8f, -1.0e8f, 1.0f};
    EXPECT_EQ(std::vector<float>{1.0f}, values_of<float>(reduce(dimsum_r, contiguous(kept, 4, {3}), 1, 4)));
}

// The complex product (a + bi)(c + di) = (ac - bd) + (ad + bc)i, in increasing index order.
TEST(DimReductions, ComplexProductsAndSums) {
    double z[3 * 2] = {1, 2, 3, 4, 0, 1};  // (1,2), (3,4), (0,1)
    // PRODUCT(Z, DIM=1): (1,2)(3,4) = (-5,10); times (0,1) = (-10,-5)
    EXPECT_EQ((std::vector<double>{-10, -5}), values_of<double>(reduce(dimprod_dc, contiguous(z, 16, {3}), 1, 16)));
    EXPECT_EQ((std::vector<double>{4, 7}), values_of<double>(reduce(dimsum_dc, contiguous(z, 16, {3}), 1, 16)));
}

// MINVAL takes up a NaN and lets the next element replace it; MAXVAL never takes one.
TEST(DimReductions, NaNsInMaxvalAndMinval) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    float middle[3] = {1.0f, nan, 2.0f}, last[3] = {1.0f, 2.0f, nan};
    const for_array_descriptor m = contiguous(middle, 4, {3}), l = contiguous(last, 4, {3});
    EXPECT_EQ(std::vector<float>{2.0f}, values_of<float>(reduce(minv_dim_r, m, 1, 4)));
    EXPECT_EQ(std::vector<float>{2.0f}, values_of<float>(reduce(maxv_dim_r, m, 1, 4)));
    EXPECT_TRUE(std::isnan(values_of<float>(reduce(minv_dim_r, l, 1, 4)).at(0)));
    EXPECT_EQ(std::vector<float>{2.0f}, values_of<float>(reduce(maxv_dim_r, l, 1, 4)));

    // The same along the second dimension, where each column updates its own element.
    const double dnan = std::numeric_limits<double>::quiet_NaN();
    double rows[2 * 3] = {1.0, 5.0, dnan, dnan, 2.0, 4.0};  // rows (1, NaN, 2) and (5, NaN, 4)
    const std::vector<double> mins = values_of<double>(reduce(minv_dim_d, contiguous(rows, 8, {2, 3}), 2, 8));
    EXPECT_EQ((std::vector<double>{2.0, 4.0}), mins);
}

// A masked form given no mask reduces every element; a mask element of any non-zero value
// counts as true.
TEST(DimReductions, MaskedFormsWithoutAMaskAndWithWideTrueValues) {
    float a[2 * 2] = {3, -1, 7, 9};
    const for_array_descriptor whole = contiguous(a, 4, {2, 2});
    EXPECT_EQ((std::vector<float>{7, 9}), values_of<float>(reduce(m_l1_maxvd_r, whole, 2, nullptr, 4)));
    EXPECT_EQ((std::vector<float>{-1, 7}), values_of<float>(reduce(m_l2_minvd_r, whole, 1, nullptr, 4)));

    uint16_t odd_true[4] = {0x8000, 0, 0x0002, 0};  // (1,1) and (1,2) true
    const for_array_descriptor mask = contiguous(odd_true, 2, {2, 2});
    EXPECT_EQ((std::vector<float>{7, -3.4028235e38f}), values_of<float>(reduce(m_l2_maxvd_r, whole, 2, &mask, 4)));
}

// An argument whose elements lie in records of a derived type: byte strides that are not
// multiples of the element size.
TEST(DimReductions, ComponentSectionsWithRecordStrides) {
    struct particle {
        double mass;
        int32_t id, flags;
    } p[2][3] = {};
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 3; ++i) p[j][i] = {1.0 + i + 10.0 * j, -1, -1};
    // SUM(P%MASS, DIM=1) with P(3,2)
    for_array_descriptor masses{};
    masses.base = &p[0][0].mass;
    masses.rank = 2;
    masses.dim[0] = {3, static_cast<for_sword>(sizeof(particle)), 1};
    masses.dim[1] = {2, static_cast<for_sword>(3 * sizeof(particle)), 1};
    EXPECT_EQ((std::vector<double>{6, 36}), values_of<double>(reduce(dimsum_d, masses, 1, 8)));
    EXPECT_EQ((std::vector<double>{11, 24, 39}), values_of<double>(reduce(dimprod_d, masses, 2, 8)));
}

// ---- Errors: each ends the program with its message ----

TEST(DimReductionErrors, DimOutOfRangeNamesTheIntrinsicAndTheRank) {
    float a[2 * 3] = {};
    const for_array_descriptor array = contiguous(a, 4, {2, 3});
    struct {
        unmasked_routine f;
        int dim;
        int number;
        const char* text;
    } cases[] = {
        {dimsum_r, 0, 697, "Out of range: DIM argument to SUM has value 0"},
        {dimsum_dc, 3, 694, "Out of range: DIM argument to SUM has value 3 with ARRAY of rank 2"},
        {dimprod_d, -1, 692, "Out of range: DIM argument to PRODUCT has value -1"},
        {dimprod_c, 3, 693, "Out of range: DIM argument to PRODUCT has value 3 with ARRAY of rank 2"},
        {maxv_dim_r, 0, 716, "Out of range: DIM argument to MAXVAL has value 0"},
        {maxv_dim_d, 7, 717, "Out of range: DIM argument to MAXVAL has value 7 with ARRAY of rank 2"},
        {minv_dim_d, 0, 730, "Out of range: DIM argument to MINVAL has value 0"},
        {minv_dim_r, 3, 731, "Out of range: DIM argument to MINVAL has value 3 with ARRAY of rank 2"},
    };
    for (const auto& c : cases) {
        child_result r = test::run_to_severe_end([&] {
            for_array_descriptor result{};
            c.f(&result, 2, &array, c.dim);
        });
        EXPECT_EQ("zizidi: severe (" + std::to_string(c.number) + "): " + c.text + "\r\n", r.err);
        EXPECT_EQ("", r.out);
        EXPECT_EQ(c.number & 0xFF, r.exit_code) << c.text;
    }

    // The masked forms check DIM as well.
    int8_t mask[6] = {};
    const for_array_descriptor m = contiguous(mask, 1, {2, 3});
    child_result masked = test::run_to_severe_end([&] {
        for_array_descriptor result{};
        m_l1_minvd_r(&result, 2, &array, 0, 0, &m);
    });
    EXPECT_EQ("zizidi: severe (730): Out of range: DIM argument to MINVAL has value 0\r\n", masked.err);
}

TEST(DimReductionErrors, MaskOfAnotherShapeIsReportedBeforeDim) {
    double a[2 * 3] = {};
    int32_t mask[2 * 4] = {};
    const for_array_descriptor array = contiguous(a, 8, {2, 3});
    const for_array_descriptor wider = contiguous(mask, 4, {2, 4});
    // MAXVAL(A, DIM=5, MASK=M) with A(2,3) and M(2,4)
    child_result r = test::run_to_severe_end([&] {
        for_array_descriptor result{};
        m_l_maxvd_d(&result, 2, &array, 5, 0, &wider);
    });
    EXPECT_EQ("zizidi: severe (747): Shape mismatch: Dimension 2 extents are 3 and 4\r\n", r.err);
    EXPECT_EQ(747 & 0xFF, r.exit_code);
}

// A result whose size cannot be represented is a failed allocation, not a small block.
TEST(DimReductionErrors, ResultTooLargeToAllocate) {
    float a[1] = {};
    for_array_descriptor huge{};
    huge.base = a;
    huge.rank = 4;
    huge.dim[0] = {1, 4, 1};
    for (int k = 1; k < 4; ++k) huge.dim[k] = {0x7FFFFFFF, 4, 1};
    child_result r = test::run_to_severe_end([&] {
        for_array_descriptor result{};
        dimsum_r(&result, 4, &huge, 1);
    });
    EXPECT_EQ("zizidi: severe (718): Cannot allocate array temporary - out of memory\r\n", r.err);
    EXPECT_EQ(718 & 0xFF, r.exit_code);
}

// A rank beyond the seven levels of the walk is a fault of the caller's descriptor.
TEST(DimReductionErrors, RankAboveSevenIsAnInternalError) {
    float a[1] = {};
    for_array_descriptor array = contiguous(a, 4, {1});
    child_result r = test::run_to_severe_end([&] {
        for_array_descriptor result{};
        dimsum_r(&result, 8, &array, 1);
    });
    EXPECT_EQ(0u, r.err.rfind("zizidi: severe (8): internal consistency check failure, file reductions_dim, line ", 0))
        << r.err;
    EXPECT_EQ(8, r.exit_code);
}

}  // namespace
}  // namespace vornmd
