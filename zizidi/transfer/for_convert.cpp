// Non-native numeric conversions (placeholder bodies until the converters land).
#include "vornmd/vornmd.h"

extern "C" {
// Exports pairs of C entry points that answer with the fixed status CVT_NN_INVALID_OPTIONS. In a
// pair, the plain name takes the options word by value and returns the status; the name with a
// trailing underscore takes the options by address, loads the word and forwards to its partner. No
// state is shared and the output area is not written, so a caller must test the status before it
// reads the result.
FOR_EXPORT int32_t cvt_ieee_single_to_zol_f(const void*, uint32_t, void*) { return CVT_NN_INVALID_OPTIONS; }
// The options word is loaded before the call, so the pointer must not be null and must address a
// readable 32-bit value, although the callee ignores it. The in and out pointers are passed on
// without being dereferenced.
FOR_EXPORT int32_t cvt_ieee_single_to_zol_f_(const void* in, const uint32_t* options, void* out) { return cvt_ieee_single_to_zol_f(in, *options, out); }
FOR_EXPORT int32_t cvt_ieee_double_to_zol_d(const void*, uint32_t, void*) { return CVT_NN_INVALID_OPTIONS; }
// Functions with C linkage cannot be overloaded, so the by-value and by-address forms need
// distinct symbol names; the underscore is the whole difference between them.
FOR_EXPORT int32_t cvt_ieee_double_to_zol_d_(const void* in, const uint32_t* options, void* out) { return cvt_ieee_double_to_zol_d(in, *options, out); }
FOR_EXPORT int32_t cvt_ieee_double_to_zol_g(const void*, uint32_t, void*) { return CVT_NN_INVALID_OPTIONS; }
FOR_EXPORT int32_t cvt_ieee_double_to_zol_g_(const void* in, const uint32_t* options, void* out) { return cvt_ieee_double_to_zol_g(in, *options, out); }
FOR_EXPORT int32_t cvt_ieee_double_to_zol_h(const void*, uint32_t, void*) { return CVT_NN_INVALID_OPTIONS; }
FOR_EXPORT int32_t cvt_ieee_double_to_zol_h_(const void* in, const uint32_t* options, void* out) { return cvt_ieee_double_to_zol_h(in, *options, out); }
// Both data pointers are untyped, so the compiler cannot tell one source or target format from
// another; the choice of function is what names the formats.
FOR_EXPORT int32_t cvt_ieee_single_to_ibm_short(const void*, uint32_t, void*) { return CVT_NN_INVALID_OPTIONS; }
FOR_EXPORT int32_t cvt_ieee_single_to_ibm_short_(const void* in, const uint32_t* options, void* out) { return cvt_ieee_single_to_ibm_short(in, *options, out); }
FOR_EXPORT int32_t cvt_ieee_double_to_ibm_long(const void*, uint32_t, void*) { return CVT_NN_INVALID_OPTIONS; }
FOR_EXPORT int32_t cvt_ieee_double_to_ibm_long_(const void* in, const uint32_t* options, void* out) { return cvt_ieee_double_to_ibm_long(in, *options, out); }
FOR_EXPORT int32_t cvt_ieee_single_to_cray(const void*, uint32_t, void*) { return CVT_NN_INVALID_OPTIONS; }
FOR_EXPORT int32_t cvt_ieee_single_to_cray_(const void* in, const uint32_t* options, void* out) { return cvt_ieee_single_to_cray(in, *options, out); }
FOR_EXPORT int32_t cvt_ieee_double_to_cray(const void*, uint32_t, void*) { return CVT_NN_INVALID_OPTIONS; }
FOR_EXPORT int32_t cvt_ieee_double_to_cray_(const void* in, const uint32_t* options, void* out) { return cvt_ieee_double_to_cray(in, *options, out); }
// The opposite direction keeps the same signature and status, so callers can treat both directions
// alike.
FOR_EXPORT int32_t cvt_zol_f_to_ieee_single(const void*, uint32_t, void*) { return CVT_NN_INVALID_OPTIONS; }
FOR_EXPORT int32_t cvt_zol_f_to_ieee_single_(const void* in, const uint32_t* options, void* out) { return cvt_zol_f_to_ieee_single(in, *options, out); }
FOR_EXPORT int32_t cvt_zol_d_to_ieee_double(const void*, uint32_t, void*) { return CVT_NN_INVALID_OPTIONS; }
FOR_EXPORT int32_t cvt_zol_d_to_ieee_double_(const void* in, const uint32_t* options, void* out) { return cvt_zol_d_to_ieee_double(in, *options, out); }
FOR_EXPORT int32_t cvt_zol_g_to_ieee_double(const void*, uint32_t, void*) { return CVT_NN_INVALID_OPTIONS; }
FOR_EXPORT int32_t cvt_zol_g_to_ieee_double_(const void* in, const uint32_t* options, void* out) { return cvt_zol_g_to_ieee_double(in, *options, out); }
FOR_EXPORT int32_t cvt_zol_h_to_ieee_double(const void*, uint32_t, void*) { return CVT_NN_INVALID_OPTIONS; }
FOR_EXPORT int32_t cvt_zol_h_to_ieee_double_(const void* in, const uint32_t* options, void* out) { return cvt_zol_h_to_ieee_double(in, *options, out); }
FOR_EXPORT int32_t cvt_ibm_short_to_ieee_single(const void*, uint32_t, void*) { return CVT_NN_INVALID_OPTIONS; }
FOR_EXPORT int32_t cvt_ibm_short_to_ieee_single_(const void* in, const uint32_t* options, void* out) { return cvt_ibm_short_to_ieee_single(in, *options, out); }
FOR_EXPORT int32_t cvt_ibm_long_to_ieee_double(const void*, uint32_t, void*) { return CVT_NN_INVALID_OPTIONS; }
FOR_EXPORT int32_t cvt_ibm_long_to_ieee_double_(const void* in, const uint32_t* options, void* out) { return cvt_ibm_long_to_ieee_double(in, *options, out); }
FOR_EXPORT int32_t cvt_cray_to_ieee_single(const void*, uint32_t, void*) { return CVT_NN_INVALID_OPTIONS; }
FOR_EXPORT int32_t cvt_cray_to_ieee_single_(const void* in, const uint32_t* options, void* out) { return cvt_cray_to_ieee_single(in, *options, out); }
FOR_EXPORT int32_t cvt_cray_to_ieee_double(const void*, uint32_t, void*) { return CVT_NN_INVALID_OPTIONS; }
// Forwarding instead of repeating the constant means that a change to the by-value function also
// reaches callers of this form.
FOR_EXPORT int32_t cvt_cray_to_ieee_double_(const void* in, const uint32_t* options, void* out) { return cvt_cray_to_ieee_double(in, *options, out); }
}
