/* The intrinsic procedure families that compiled code calls: elemental math, reductions,
   character and bit routines, allocation, dates and clocks, random numbers, floating-point
   inquiry, and the support routines. Included by vornmd.h. */
#ifndef VORNMD_INTRINSICS_H
#define VORNMD_INTRINSICS_H

#include <stdint.h>
#include <vornmd/abi.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Allocation and array descriptors ----
   ALLOCATE and DEALLOCATE: 0 on success; on failure the error number when the flags say
   STAT=, else a severe diagnostic that ends the program. */
enum for_alloc_flag {
    FOR_ALLOC_STAT = 1u << 0,              /* STAT= present: return the error number */
    FOR_ALLOC_NOT_DEALLOCATABLE = 1u << 2, /* DEALLOCATE: the pointer's target cannot be */
    FOR_ALLOC_SIZE_OVERFLOW = 1u << 4      /* ALLOCATE: the size calculation overflowed */
};
/* The address a zero-byte allocation yields; never a real block. */
#define FOR_ZERO_SIZE_ADDRESS ((void*)(uintptr_t)0x100)
FOR_EXPORT int for_allocate(for_word size, void** pointer, uint32_t flags);
FOR_EXPORT int for_alloc_allocatable(for_word size, void** pointer, uint32_t flags);
FOR_EXPORT int for_deallocate(void* address, uint32_t flags);
FOR_EXPORT int for_dealloc_allocatable(void* address, uint32_t flags);
/* The product of `count` unsigned factors passed by value: 0 with the product stored, or 1
   (nothing stored) when it does not fit. */
FOR_EXPORT int for_check_mult_overflow(uint32_t* result, int32_t count, ...);
FOR_EXPORT int for_check_mult_overflow64(uint64_t* result, int32_t count, ...);
/* Fills a descriptor from `rank` (lower, upper, step) triples. */
FOR_EXPORT void for_descriptor_assign(for_array_descriptor* descriptor, void* base,
                                      for_word element_length, uint32_t flags, int32_t rank,
                                      const for_sword* bounds);

/* ---- Date, time and clocks ----
   Character arguments are (address, length); the text is blank-padded, never terminated. */
FOR_EXPORT int for_date(char* text, int32_t length);
FOR_EXPORT int for_date_numeric(char* text, int32_t ignored_length);
FOR_EXPORT int for_time(char* text, int32_t length);
FOR_EXPORT int for_time_numeric(char* text, int32_t ignored_length);
FOR_EXPORT void for_idate(int16_t* month, int16_t* day, int16_t* year);
FOR_EXPORT void for_jdate(int32_t* month, int32_t* day, int32_t* year);
FOR_EXPORT void for_kdate(int64_t* month, int64_t* day, int64_t* year);
/* DATE_AND_TIME: any address may be null (argument absent); `values` holds eight integers
   of `values_kind` bytes (2, 4 or 8). */
FOR_EXPORT void for_date_and_time(char* date, int32_t date_length, char* time,
                                  int32_t time_length, char* zone, int32_t zone_length,
                                  void* values, int32_t values_kind);
/* SYSTEM_CLOCK for an integer kind of 2, 4 or 8 bytes; 0 for any other kind. */
FOR_EXPORT int64_t for_system_clock_count(int32_t kind);
FOR_EXPORT int64_t for_system_clock_rate(int32_t kind);
FOR_EXPORT int64_t for_system_clock_max(int32_t kind);
/* SECNDS: seconds since local midnight minus *x. */
FOR_EXPORT float for_secnds(const float* x);
FOR_EXPORT double for_secnds_t(const double* x);
/* CPU_TIME: the processor time of the process in seconds. */
FOR_EXPORT void for_cpusec(float* result);
FOR_EXPORT void for_cpusec_t(double* result);

/* ---- Random numbers ----
   RANDOM_NUMBER and RANDOM_SEED draw from the calling thread's seeds (the process's in
   reentrancy modes 0 and 1); RAN and RANDU from the caller's own seed variables. */
FOR_EXPORT double for_random_number(void);
FOR_EXPORT float for_random_number_single(void);
FOR_EXPORT int32_t for_random_seed_bit_size(void);
FOR_EXPORT void for_random_seed_put(const int32_t* seed); /* two words, or null: the clock */
FOR_EXPORT void for_random_seed_get(int32_t* seed);
FOR_EXPORT float for_ran_(int32_t* seed);
FOR_EXPORT void for_randu_(int16_t* high, int16_t* low, float* result);
FOR_EXPORT float for_iran2_(int16_t* high, int16_t* low);
FOR_EXPORT float for_jran2_(int32_t* high, int32_t* low); /* the low 16 bits of each */

/* ---- Floating-point inquiry and manipulation ----
   `_r` REAL(4), `_d` REAL(8); FP_CLASS and ISNAN also for the 128-bit quadruple format
   (`_x_`, the address of its 16 bytes, least significant first). */
enum for_fp_class_code {
    FOR_FP_SIGNALING_NAN = 0,
    FOR_FP_QUIET_NAN = 1,
    FOR_FP_POSITIVE_INFINITY = 2,
    FOR_FP_NEGATIVE_INFINITY = 3,
    FOR_FP_POSITIVE_NORMAL = 4,
    FOR_FP_NEGATIVE_NORMAL = 5,
    FOR_FP_POSITIVE_DENORMAL = 6,
    FOR_FP_NEGATIVE_DENORMAL = 7,
    FOR_FP_POSITIVE_ZERO = 8,
    FOR_FP_NEGATIVE_ZERO = 9
};
FOR_EXPORT int32_t exponent_r(const float* x);
FOR_EXPORT int32_t exponent_d(const double* x);
FOR_EXPORT float fraction_r(const float* x);
FOR_EXPORT double fraction_d(const double* x);
FOR_EXPORT float scale_r(float x, int32_t i);
FOR_EXPORT double scale_d(double x, int32_t i);
FOR_EXPORT float setexp_r(float x, int32_t i);
FOR_EXPORT double setexp_d(double x, int32_t i);
FOR_EXPORT float spacing_r(const float* x);
FOR_EXPORT double spacing_d(const double* x);
FOR_EXPORT float rrspacing_r(const float* x);
FOR_EXPORT double rrspacing_d(const double* x);
FOR_EXPORT float nearest_r(float x, double s);
FOR_EXPORT double nearest_d(double x, double s);
FOR_EXPORT int32_t for_fp_class_s_(const float* x);
FOR_EXPORT int32_t for_fp_class_t_(const double* x);
FOR_EXPORT int32_t for_fp_class_x_(const void* x);
FOR_EXPORT int32_t for_is_nan_s_(const float* x); /* -1 for a NaN, else 0 */
FOR_EXPORT int32_t for_is_nan_t_(const double* x);
FOR_EXPORT int32_t for_is_nan_x_(const void* x);

#ifdef __cplusplus
}
#endif

#endif
