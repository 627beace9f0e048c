// SUM, PRODUCT, MAXVAL and MINVAL along a dimension: the DIM and shape checks, the result
// array and its descriptor, and one walk over the argument in storage order.
#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "vornmd/intrinsics.h"
#include "zizidi/core/fast_path.hpp"
#include "zizidi/core/real_rounding.hpp"
#include "zizidi/diag/for_diags.hpp"
#include "zizidi/intrinsics/argument_errors.hpp"

namespace vornmd {
namespace {

template <class T>
struct complex_value {
    T re, im;
};

template <class T>
constexpr T largest_finite() {
    if constexpr (sizeof(T) == sizeof(float)) return FLT_MAX;
    else return DBL_MAX;
}

// Each operation: the element type, the initial value of a result element, the combining
// step and the error numbers of its DIM checks. Every step is rounded to the element type
// (on the x87 a store does it).
template <class T>
struct real_sum {
    using element = T;
    static constexpr int dim_below_one = error_number::sum_dim;
    static constexpr int dim_above_rank = error_number::sum_dim_rank;
    static element initial() { return T(0); }
    static void combine(element& r, element x) { r = rounded<T>(r + x); }
};

template <class T>
struct complex_sum {
    using element = complex_value<T>;
    static constexpr int dim_below_one = error_number::sum_dim;
    static constexpr int dim_above_rank = error_number::sum_dim_rank;
    static element initial() { return {T(0), T(0)}; }
    static void combine(element& r, element x) {
        r.re = rounded<T>(r.re + x.re);
        r.im = rounded<T>(r.im + x.im);
    }
};

template <class T>
struct real_product {
    using element = T;
    static constexpr int dim_below_one = error_number::product_dim;
    static constexpr int dim_above_rank = error_number::product_dim_rank;
    static element initial() { return T(1); }
    static void combine(element& r, element x) { r = rounded<T>(r * x); }
};

// The parts of a complex product are formed in extended precision and rounded once.
template <class T>
struct complex_product {
    using element = complex_value<T>;
    static constexpr int dim_below_one = error_number::product_dim;
    static constexpr int dim_above_rank = error_number::product_dim_rank;
    static element initial() { return {T(1), T(0)}; }
    static void combine(element& r, element x) {
        const long double a = r.re, b = r.im, c = x.re, d = x.im;
        r.re = rounded<T>(static_cast<T>(a * c - b * d));
        r.im = rounded<T>(static_cast<T>(a * d + b * c));
    }
};

// A NaN never replaces the running maximum.
template <class T>
struct real_maximum {
    using element = T;
    static constexpr int dim_below_one = error_number::maxval_dim;
    static constexpr int dim_above_rank = error_number::maxval_dim_rank;
    static element initial() { return -largest_finite<T>(); }
    static void combine(element& r, element x) {
        if (x > r) r = x;
    }
};

// An element below the running minimum or unordered with it replaces it: a NaN element
// takes the place, and the next element takes it from the NaN.
template <class T>
struct real_minimum {
    using element = T;
    static constexpr int dim_below_one = error_number::minval_dim;
    static constexpr int dim_above_rank = error_number::minval_dim_rank;
    static element initial() { return largest_finite<T>(); }
    static void combine(element& r, element x) {
        if (!(x >= r)) r = x;
    }
};

template <class E>
inline E load(const char* address) {
    E value;
    std::memcpy(&value, address, sizeof value);
    return value;
}

// A LOGICAL mask element of 1, 2 or 4 bytes is true when it is not zero; width 0 is no mask.
template <int MaskBytes>
inline bool mask_true(const char* address) {
    if constexpr (MaskBytes == 0) {
        return true;
    } else if constexpr (MaskBytes == 1) {
        return *address != 0;
    } else if constexpr (MaskBytes == 2) {
        return load<uint16_t>(address) != 0;
    } else {
        return load<uint32_t>(address) != 0;
    }
}

// Combines a contiguous run of the argument into consecutive result elements. Four at a
// time, so that the compiler may pair them in vector registers (each element's own
// sequence of steps is unchanged).
template <class Op>
void combine_contiguous(typename Op::element* __restrict r,
                        const typename Op::element* __restrict a, for_sword n) {
    for_sword i = 0;
    for (; n - i >= 4; i += 4) {
        Op::combine(r[i], a[i]);
        Op::combine(r[i + 1], a[i + 1]);
        Op::combine(r[i + 2], a[i + 2]);
        Op::combine(r[i + 3], a[i + 3]);
    }
    for (; i < n; ++i) Op::combine(r[i], a[i]);
}

// One run of the first dimension: into one result element (reducing along it, result_step
// 0) or into consecutive ones (result_step 1).
template <class Op, int MaskBytes>
void combine_run(typename Op::element* r, size_t result_step, const char* p, for_sword stride,
                 const char* m, for_sword mask_stride, for_sword n) {
    using E = typename Op::element;
    const bool contiguous = MaskBytes == 0 && stride == static_cast<for_sword>(sizeof(E));
    if (result_step == 0) {
        E acc = *r;
        if (fast_paths && contiguous) {
            const E* a = reinterpret_cast<const E*>(p);
            for (for_sword i = 0; i < n; ++i) Op::combine(acc, a[i]);
        } else {
            for (for_sword i = 0; i < n; ++i)
                if (mask_true<MaskBytes>(m + i * mask_stride)) Op::combine(acc, load<E>(p + i * stride));
        }
        *r = acc;
        return;
    }
    if (fast_paths && contiguous) {
        combine_contiguous<Op>(r, reinterpret_cast<const E*>(p), n);
        return;
    }
    for (for_sword i = 0; i < n; ++i)
        if (mask_true<MaskBytes>(m + i * mask_stride)) Op::combine(r[i], load<E>(p + i * stride));
}

// The result array: the argument's extents without dimension `dim`, contiguous, at least 4
// bytes, from the heap. Null when its size cannot be had (also when it overflows).
template <class E>
E* allocate_result(const for_array_descriptor* array, int rank, int dim, size_t* count) {
    size_t elements = 1;
    for (int k = 0; k < rank; ++k) {
        if (k == dim - 1) continue;
        const for_sword extent = array->dim[k].extent;
        if (__builtin_mul_overflow(elements, static_cast<size_t>(extent > 0 ? extent : 0), &elements))
            return nullptr;
    }
    size_t bytes;
    if (__builtin_mul_overflow(elements, sizeof(E), &bytes)) return nullptr;
    *count = elements;
    return static_cast<E*>(std::malloc(bytes < 4 ? 4 : bytes));
}

template <class Op, int MaskBytes>
void reduce_dim(for_array_descriptor* result, int32_t rank, const for_array_descriptor* array,
                int32_t dim, const for_array_descriptor* mask) {
    using E = typename Op::element;
    if (rank > FOR_DESCRIPTOR_MAX_RANK) {
        for__internal_error("reductions_dim", __LINE__);
        return;
    }
    if constexpr (MaskBytes != 0) {
        for (int k = 0; k < rank; ++k) {
            if (array->dim[k].extent != mask->dim[k].extent) {
                signal_argument_error(error_number::shape_mismatch, k + 1,
                                      static_cast<int32_t>(array->dim[k].extent),
                                      static_cast<int32_t>(mask->dim[k].extent));
                return;
            }
        }
    }
    if (dim < 1) {
        signal_argument_error(Op::dim_below_one, dim);
        return;
    }
    if (dim > rank) {
        signal_argument_error(Op::dim_above_rank, dim, rank);
        return;
    }

    size_t count = 0;
    E* elements = allocate_result<E>(array, rank, dim, &count);
    if (elements == nullptr) {
        signal_argument_error(error_number::temporary_no_memory);
        return;
    }
    result->base = elements;
    result->element_length = 0;
    result->flags = for_word{30} << FOR_DESC_RESULT_TYPE_SHIFT;
    result->rank = static_cast<for_word>(rank - 1);
    for (int k = 0, r = 0; k < rank; ++k)
        if (k != dim - 1) result->dim[r++].extent = array->dim[k].extent;
    const E initial = Op::initial();
    for (size_t i = 0; i < count; ++i) elements[i] = initial;

    // Levels beyond the rank have extent 1; the result steps are those of the contiguous
    // result, with 0 along DIM so that all elements along it meet in one result element.
    for_sword extent[FOR_DESCRIPTOR_MAX_RANK], stride[FOR_DESCRIPTOR_MAX_RANK];
    for_sword mask_stride[FOR_DESCRIPTOR_MAX_RANK] = {};
    size_t result_step[FOR_DESCRIPTOR_MAX_RANK];
    size_t step = 1;
    for (int k = 0; k < rank; ++k) {
        extent[k] = array->dim[k].extent;
        if (extent[k] <= 0) return;  // nothing to combine: every element keeps its initial value
        stride[k] = array->dim[k].byte_stride;
        if constexpr (MaskBytes != 0) mask_stride[k] = mask->dim[k].byte_stride;
        if (k == dim - 1) {
            result_step[k] = 0;
        } else {
            result_step[k] = step;
            step *= static_cast<size_t>(extent[k]);
        }
    }

    // Storage order, first dimension fastest: each pass runs the first dimension, then the
    // counters of the outer levels advance like an odometer.
    const char* p = static_cast<const char*>(array->base);
    const char* m = nullptr;
    if constexpr (MaskBytes != 0) m = static_cast<const char*>(mask->base);
    E* r = elements;
    for_sword index[FOR_DESCRIPTOR_MAX_RANK] = {};
    for (;;) {
        combine_run<Op, MaskBytes>(r, result_step[0], p, stride[0], m, mask_stride[0], extent[0]);
        int k = 1;
        for (; k < rank; ++k) {
            if (++index[k] < extent[k]) {
                p += stride[k];
                if constexpr (MaskBytes != 0) m += mask_stride[k];
                r += result_step[k];
                break;
            }
            index[k] = 0;
            p -= (extent[k] - 1) * stride[k];
            if constexpr (MaskBytes != 0) m -= (extent[k] - 1) * mask_stride[k];
            r -= static_cast<size_t>(extent[k] - 1) * result_step[k];
        }
        if (k >= rank) break;
    }
}

// A masked form without a mask reduces every element.
template <class Op, int MaskBytes>
void reduce_dim_masked(for_array_descriptor* result, int32_t rank,
                       const for_array_descriptor* array, int32_t dim,
                       const for_array_descriptor* mask) {
    if (mask == nullptr) reduce_dim<Op, 0>(result, rank, array, dim, nullptr);
    else reduce_dim<Op, MaskBytes>(result, rank, array, dim, mask);
}

}  // namespace
}  // namespace vornmd

using vornmd::complex_product;
using vornmd::complex_sum;
using vornmd::real_maximum;
using vornmd::real_minimum;
using vornmd::real_product;
using vornmd::real_sum;

#define VORNMD_UNMASKED(name, op)                                                          \
    FOR_EXPORT void name(for_array_descriptor* result, int32_t rank,                       \
                         const for_array_descriptor* array, int32_t dim) {                 \
        vornmd::reduce_dim<op, 0>(result, rank, array, dim, nullptr);                      \
    }
#define VORNMD_MASKED(name, op, mask_bytes)                                                \
    FOR_EXPORT void name(for_array_descriptor* result, int32_t rank,                       \
                         const for_array_descriptor* array, int32_t dim, for_word,         \
                         const for_array_descriptor* mask) {                               \
        vornmd::reduce_dim_masked<op, mask_bytes>(result, rank, array, dim, mask);         \
    }

VORNMD_UNMASKED(dimsum_r, real_sum<float>)
VORNMD_UNMASKED(dimsum_d, real_sum<double>)
VORNMD_UNMASKED(dimsum_c, complex_sum<float>)
VORNMD_UNMASKED(dimsum_dc, complex_sum<double>)
VORNMD_UNMASKED(dimprod_r, real_product<float>)
VORNMD_UNMASKED(dimprod_d, real_product<double>)
VORNMD_UNMASKED(dimprod_c, complex_product<float>)
VORNMD_UNMASKED(dimprod_dc, complex_product<double>)
VORNMD_UNMASKED(maxv_dim_r, real_maximum<float>)
VORNMD_UNMASKED(maxv_dim_d, real_maximum<double>)
VORNMD_UNMASKED(minv_dim_r, real_minimum<float>)
VORNMD_UNMASKED(minv_dim_d, real_minimum<double>)
VORNMD_MASKED(m_l_maxvd_r, real_maximum<float>, 4)
VORNMD_MASKED(m_l_maxvd_d, real_maximum<double>, 4)
VORNMD_MASKED(m_l1_maxvd_r, real_maximum<float>, 1)
VORNMD_MASKED(m_l1_maxvd_d, real_maximum<double>, 1)
VORNMD_MASKED(m_l2_maxvd_r, real_maximum<float>, 2)
VORNMD_MASKED(m_l2_maxvd_d, real_maximum<double>, 2)
VORNMD_MASKED(m_l_minvd_r, real_minimum<float>, 4)
VORNMD_MASKED(m_l_minvd_d, real_minimum<double>, 4)
VORNMD_MASKED(m_l1_minvd_r, real_minimum<float>, 1)
VORNMD_MASKED(m_l1_minvd_d, real_minimum<double>, 1)
VORNMD_MASKED(m_l2_minvd_r, real_minimum<float>, 2)
VORNMD_MASKED(m_l2_minvd_d, real_minimum<double>, 2)
