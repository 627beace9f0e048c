// FP_CLASS and ISNAN for the IEEE single, double and quadruple formats, read from the bits.
#include <cstring>

#include "vornmd/vornmd.h"

namespace vornmd {
namespace {

// A value's fields: sign, whether the exponent is all zeros or all ones, and whether the
// fraction and its top bit are set.
struct fp_fields {
    bool negative;
    bool exponent_zero;
    bool exponent_ones;
    bool fraction_nonzero;
    bool fraction_top;
};

int32_t class_of(const fp_fields& f) {
    int32_t code;
    if (f.exponent_ones) {
        if (!f.fraction_nonzero) return f.negative ? FOR_FP_NEGATIVE_INFINITY : FOR_FP_POSITIVE_INFINITY;
        return f.fraction_top ? FOR_FP_QUIET_NAN : FOR_FP_SIGNALING_NAN;
    }
    if (f.exponent_zero) code = f.fraction_nonzero ? FOR_FP_POSITIVE_DENORMAL : FOR_FP_POSITIVE_ZERO;
    else code = FOR_FP_POSITIVE_NORMAL;
    return f.negative ? code + 1 : code;  // each negative class follows its positive one
}

fp_fields single_fields(const float* x) {
    uint32_t bits;
    std::memcpy(&bits, x, sizeof bits);
    const uint32_t exponent = (bits >> 23) & 0xFFu, fraction = bits & 0x7FFFFFu;
    return {(bits >> 31) != 0, exponent == 0, exponent == 0xFFu, fraction != 0, ((bits >> 22) & 1u) != 0};
}

fp_fields double_fields(const double* x) {
    uint64_t bits;
    std::memcpy(&bits, x, sizeof bits);
    const uint64_t exponent = (bits >> 52) & 0x7FFu, fraction = bits & 0xFFFFFFFFFFFFFull;
    return {(bits >> 63) != 0, exponent == 0, exponent == 0x7FFu, fraction != 0, ((bits >> 51) & 1u) != 0};
}

// Sixteen bytes, least significant first: 1 sign bit, 15 exponent bits, 112 fraction bits.
fp_fields quad_fields(const void* x) {
    uint64_t low, high;
    std::memcpy(&low, x, sizeof low);
    std::memcpy(&high, static_cast<const unsigned char*>(x) + sizeof low, sizeof high);
    const uint64_t exponent = (high >> 48) & 0x7FFFu, fraction_high = high & 0xFFFFFFFFFFFFull;
    return {(high >> 63) != 0, exponent == 0, exponent == 0x7FFFu, (fraction_high | low) != 0,
            ((high >> 47) & 1u) != 0};
}

int32_t nan_logical(int32_t code) {
    return code == FOR_FP_SIGNALING_NAN || code == FOR_FP_QUIET_NAN ? -1 : 0;
}

}  // namespace
}  // namespace vornmd

using namespace vornmd;

extern "C" {

FOR_EXPORT int32_t for_fp_class_s_(const float* x) { return class_of(single_fields(x)); }
FOR_EXPORT int32_t for_fp_class_t_(const double* x) { return class_of(double_fields(x)); }
FOR_EXPORT int32_t for_fp_class_x_(const void* x) { return class_of(quad_fields(x)); }
FOR_EXPORT int32_t for_is_nan_s_(const float* x) { return nan_logical(for_fp_class_s_(x)); }
FOR_EXPORT int32_t for_is_nan_t_(const double* x) { return nan_logical(for_fp_class_t_(x)); }
FOR_EXPORT int32_t for_is_nan_x_(const void* x) { return nan_logical(for_fp_class_x_(x)); }

}  // extern "C"
