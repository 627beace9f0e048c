// The size checks compiled code makes before an allocation, and filling an array
// descriptor from bounds.
#include <cstdarg>

#include "vornmd/vornmd.h"

namespace vornmd {
namespace {

// Wide enough for the difference of two bounds plus a step, so an extent is exact.
#if UINTPTR_MAX == 0xFFFFFFFFu
using wide_bound = int64_t;
#else
using wide_bound = __int128;
#endif

// The product of `count` unsigned factors of the result's width: 0 with the product
// stored, or 1 with nothing stored as soon as a partial product does not fit.
template <class Word>
int multiply_factors(Word* result, int32_t count, va_list factors) {
    Word product = count > 0 ? 1u : 0u;
    for (int32_t i = 0; i < count; ++i)
        if (__builtin_mul_overflow(product, va_arg(factors, Word), &product)) return 1;
    *result = product;
    return 0;
}

}  // namespace
}  // namespace vornmd

using namespace vornmd;

extern "C" {

FOR_EXPORT int for_check_mult_overflow(uint32_t* result, int32_t count, ...) {
    va_list factors;
    va_start(factors, count);
    const int overflowed = multiply_factors(result, count, factors);
    va_end(factors);
    return overflowed;
}

FOR_EXPORT int for_check_mult_overflow64(uint64_t* result, int32_t count, ...) {
    va_list factors;
    va_start(factors, count);
    const int overflowed = multiply_factors(result, count, factors);
    va_end(factors);
    return overflowed;
}

FOR_EXPORT void for_descriptor_assign(for_array_descriptor* descriptor, void* base,
                                      for_word element_length, uint32_t flags, int32_t rank,
                                      const for_sword* bounds) {
    descriptor->base = base;
    descriptor->element_length = element_length;
    descriptor->rank = static_cast<for_word>(rank);
    descriptor->flags = flags & FOR_DESC_CALLER_BITS;
    // Strides and the offset are machine words that wrap as compiled code's arithmetic does.
    for_word offset = 0;
    for_word multiplier = element_length;
    // The language has no more dimensions than a descriptor holds.
    const int32_t dimensions = rank < FOR_DESCRIPTOR_MAX_RANK ? rank : FOR_DESCRIPTOR_MAX_RANK;
    for (int32_t i = 0; i < dimensions; ++i) {
        const for_sword lower = bounds[3 * i], upper = bounds[3 * i + 1], step = bounds[3 * i + 2];
        // A step of 0 (which compiled code does not pass) selects nothing instead of trapping.
        wide_bound extent = step == 0 ? 0 : (wide_bound{upper} - lower + step) / step;
        const for_word stride = static_cast<for_word>(step) * multiplier;
        for_array_dimension& dim = descriptor->dim[i];
        dim.extent = static_cast<for_sword>(extent < 0 ? 0 : extent);
        dim.byte_stride = static_cast<for_sword>(stride);
        dim.lower_bound = 1;
        offset -= stride * static_cast<for_word>(lower);
        // The next dimension's stride steps over the whole declared length of this one.
        multiplier *= static_cast<for_word>(upper) - static_cast<for_word>(lower) + 1u;
    }
    descriptor->offset = static_cast<for_sword>(offset);
}

}  // extern "C"
