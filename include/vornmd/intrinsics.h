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

/* ---- Array reductions along a dimension, character and string routines, bit intrinsics,
   64-bit integer, bit-field and memory-move support ---- */

/* SUM, PRODUCT, MAXVAL and MINVAL with DIM: the result (rank - 1 dimensions, contiguous,
   allocated with malloc and owned by the caller) is described in *result. The masked forms
   take an unused word, then the descriptor of a LOGICAL mask of 4, 1 or 2 bytes an element
   (m_l_, m_l1_, m_l2_); a null mask reduces every element. */
#define VORNMD_DIM_REDUCTION(name)                                                         \
    FOR_EXPORT void name(for_array_descriptor* result, int32_t rank,                       \
                         const for_array_descriptor* array, int32_t dim);
#define VORNMD_MASKED_DIM_REDUCTION(name)                                                  \
    FOR_EXPORT void name(for_array_descriptor* result, int32_t rank,                       \
                         const for_array_descriptor* array, int32_t dim, for_word unused,  \
                         const for_array_descriptor* mask);
VORNMD_DIM_REDUCTION(dimsum_r)
VORNMD_DIM_REDUCTION(dimsum_d)
VORNMD_DIM_REDUCTION(dimsum_c)
VORNMD_DIM_REDUCTION(dimsum_dc)
VORNMD_DIM_REDUCTION(dimprod_r)
VORNMD_DIM_REDUCTION(dimprod_d)
VORNMD_DIM_REDUCTION(dimprod_c)
VORNMD_DIM_REDUCTION(dimprod_dc)
VORNMD_DIM_REDUCTION(maxv_dim_r)
VORNMD_DIM_REDUCTION(maxv_dim_d)
VORNMD_DIM_REDUCTION(minv_dim_r)
VORNMD_DIM_REDUCTION(minv_dim_d)
VORNMD_MASKED_DIM_REDUCTION(m_l_maxvd_r)
VORNMD_MASKED_DIM_REDUCTION(m_l_maxvd_d)
VORNMD_MASKED_DIM_REDUCTION(m_l1_maxvd_r)
VORNMD_MASKED_DIM_REDUCTION(m_l1_maxvd_d)
VORNMD_MASKED_DIM_REDUCTION(m_l2_maxvd_r)
VORNMD_MASKED_DIM_REDUCTION(m_l2_maxvd_d)
VORNMD_MASKED_DIM_REDUCTION(m_l_minvd_r)
VORNMD_MASKED_DIM_REDUCTION(m_l_minvd_d)
VORNMD_MASKED_DIM_REDUCTION(m_l1_minvd_r)
VORNMD_MASKED_DIM_REDUCTION(m_l1_minvd_d)
VORNMD_MASKED_DIM_REDUCTION(m_l2_minvd_r)
VORNMD_MASKED_DIM_REDUCTION(m_l2_minvd_d)
#undef VORNMD_DIM_REDUCTION
#undef VORNMD_MASKED_DIM_REDUCTION

/* LLT, LLE, LGT, LGE: the shorter string is padded with blanks; bytes compare as signed
   8-bit values. The plain and _ssll forms return -1 for true, the _msf_ forms 1; 0 is
   false. _ssll forms take both addresses, then both lengths. */
#define VORNMD_LEXICAL(op)                                                                 \
    FOR_EXPORT int32_t for_##op(const char* a, int32_t a_length, const char* b,            \
                                int32_t b_length);                                         \
    FOR_EXPORT int32_t for_##op##_ssll(const char* a, const char* b, int32_t a_length,     \
                                       int32_t b_length);                                  \
    FOR_EXPORT int32_t for_##op##_msf_slsl(const char* a, int32_t a_length, const char* b, \
                                           int32_t b_length);                              \
    FOR_EXPORT int32_t for_##op##_msf_ssll(const char* a, const char* b, int32_t a_length, \
                                           int32_t b_length);
VORNMD_LEXICAL(llt)
VORNMD_LEXICAL(lle)
VORNMD_LEXICAL(lgt)
VORNMD_LEXICAL(lge)
#undef VORNMD_LEXICAL

/* INDEX, SCAN and VERIFY: 1-based positions, 0 for none. */
FOR_EXPORT int32_t for_index(const char* string, int32_t length, const char* substring,
                             int32_t substring_length);
FOR_EXPORT int32_t for_index_ssll(const char* string, const char* substring, int32_t length,
                                  int32_t substring_length);
FOR_EXPORT int32_t for_index_back(const char* string, int32_t length, const char* substring,
                                  int32_t substring_length);
FOR_EXPORT int32_t for_f90_index(const char* string, int32_t length, const char* substring,
                                 int32_t substring_length, int32_t back);
FOR_EXPORT int32_t for_f90_scan(const char* string, int32_t length, const char* set,
                                int32_t set_length, int32_t back);
FOR_EXPORT int32_t for_scan_back(const char* string, int32_t length, const char* set,
                                 int32_t set_length);
FOR_EXPORT int32_t for_f90_verify(const char* string, int32_t length, const char* set,
                                  int32_t set_length, int32_t back);
FOR_EXPORT int32_t for_verify_back(const char* string, int32_t length, const char* set,
                                   int32_t set_length);

/* LEN, LEN_TRIM, TRIM, ADJUSTL, ADJUSTR, CHAR, ICHAR. */
FOR_EXPORT int32_t for_length(const char* string, int32_t length);
FOR_EXPORT int32_t for_len_trim(const char* string, int32_t length);
FOR_EXPORT int32_t for_trim(char* result, int32_t result_length, const char* string,
                            int32_t length);
FOR_EXPORT void for_adjustl(char* result, int32_t result_length, const char* string,
                            int32_t length);
FOR_EXPORT void for_adjustr(char* result, int32_t result_length, const char* string,
                            int32_t length);
/* The low byte of an integer of any kind (the byte at its address) becomes the character. */
FOR_EXPORT void for_char(char* result, int32_t result_length, const void* code);
FOR_EXPORT int32_t for_ichar(const char* string, int32_t length);

/* String support: 0-based positions, -1 for none; logical results 1 or 0. The names with
   inner underscores and those without take the same arguments. */
FOR_EXPORT int32_t _OtsStringCompareEql(const char* a, int32_t a_length, const char* b,
                                        int32_t b_length);
FOR_EXPORT int32_t _OtsStringCompareEqlSameLen(const char* a, const char* b, int32_t length);
FOR_EXPORT int32_t _OtsStringCompareEqlPadded(const char* a, int32_t a_length, const char* b,
                                              int32_t b_length, int32_t pad);
FOR_EXPORT int32_t _OtsStringCompareLeq(const char* a, int32_t a_length, const char* b,
                                        int32_t b_length);
FOR_EXPORT int32_t _OtsStringCompareLss(const char* a, int32_t a_length, const char* b,
                                        int32_t b_length);
FOR_EXPORT int32_t _OtsStringCompareLeqSameLen(const char* a, const char* b, int32_t length);
FOR_EXPORT int32_t _OtsStringCompareLssSameLen(const char* a, const char* b, int32_t length);
FOR_EXPORT int32_t _OtsStringCompareLeqPadded(const char* a, int32_t a_length, const char* b,
                                              int32_t b_length, int32_t pad);
FOR_EXPORT int32_t _OtsStringCompareLssPadded(const char* a, int32_t a_length, const char* b,
                                              int32_t b_length, int32_t pad);
#define VORNMD_STRING_SUPPORT(plain, underscored, ...)                                     \
    FOR_EXPORT int32_t plain(__VA_ARGS__);                                                 \
    FOR_EXPORT int32_t underscored(__VA_ARGS__);
VORNMD_STRING_SUPPORT(_OtsStringIndex, _Ots_String_Index, const char* string, int32_t length,
                      const char* substring, int32_t substring_length)
VORNMD_STRING_SUPPORT(_OtsStringIndexChar, _Ots_String_Index_Char, const char* string,
                      int32_t length, int32_t character)
VORNMD_STRING_SUPPORT(_OtsStringSearchChar, _Ots_String_Search_Char, const char* string,
                      int32_t length, int32_t character)
VORNMD_STRING_SUPPORT(_OtsStringSearch, _Ots_String_Search, const char* string, int32_t length,
                      const char* set, int32_t set_length)
VORNMD_STRING_SUPPORT(_OtsStringVerify, _Ots_String_Verify, const char* string, int32_t length,
                      const char* set, int32_t set_length)
VORNMD_STRING_SUPPORT(_OtsStringTranslate, _Ots_String_Translate, char* destination,
                      int32_t length, const char* source, const unsigned char* table)
VORNMD_STRING_SUPPORT(_OtsZero, _Ots_Zero, void* address, int32_t length)
#undef VORNMD_STRING_SUPPORT
FOR_EXPORT int32_t _OtsStringSearchMask(const char* string, int32_t length,
                                        const unsigned char* class_table, int32_t mask);
FOR_EXPORT int32_t _OtsStringVerifyChar(const char* string, int32_t length, int32_t character);
FOR_EXPORT int32_t _OtsStringVerifyMask(const char* string, int32_t length,
                                        const unsigned char* class_table, int32_t mask);

/* Bit intrinsics, for_ family: every argument by address, of the kind the name gives
   (ii INTEGER(2), j INTEGER(4), k INTEGER(8), i1 INTEGER(1)), at any byte address.
   Arguments out of range give the fallback results of each operation. BTEST returns -1
   for true (the _msf forms 1), 0 for false. */
FOR_EXPORT int16_t for_iibits(const int16_t* i, const int16_t* pos, const int16_t* len);
FOR_EXPORT int32_t for_jibits(const int32_t* i, const int32_t* pos, const int32_t* len);
FOR_EXPORT int16_t for_iibset(const int16_t* i, const int16_t* pos);
FOR_EXPORT int32_t for_jibset(const int32_t* i, const int32_t* pos);
FOR_EXPORT int16_t for_iibclr(const int16_t* i, const int16_t* pos);
FOR_EXPORT int32_t for_jibclr(const int32_t* i, const int32_t* pos);
FOR_EXPORT int32_t for_bitest(const int16_t* i, const int16_t* pos);
FOR_EXPORT int32_t for_bjtest(const int32_t* i, const int32_t* pos);
FOR_EXPORT int32_t for_bktest(const int64_t* i, const int64_t* pos);
FOR_EXPORT int32_t for_bitest_msf(const int16_t* i, const int16_t* pos);
FOR_EXPORT int32_t for_bjtest_msf(const int32_t* i, const int32_t* pos);
FOR_EXPORT int32_t for_bktest_msf(const int64_t* i, const int64_t* pos);
FOR_EXPORT int16_t for_iishft(const int16_t* i, const int16_t* shift);
FOR_EXPORT int32_t for_jishft(const int32_t* i, const int32_t* shift);
FOR_EXPORT int8_t for_i1shftc(const int8_t* i, const int8_t* shift, const int8_t* size);
FOR_EXPORT int16_t for_iishftc(const int16_t* i, const int16_t* shift, const int16_t* size);
FOR_EXPORT int32_t for_jishftc(const int32_t* i, const int32_t* shift, const int32_t* size);
FOR_EXPORT int64_t for_kishftc(const int64_t* i, const int64_t* shift, const int64_t* size);
FOR_EXPORT void for_imvbits(const int16_t* from, const int16_t* frompos, const int16_t* len,
                            int16_t* to, const int16_t* topos);
FOR_EXPORT void for_jmvbits(const int32_t* from, const int32_t* frompos, const int32_t* len,
                            int32_t* to, const int32_t* topos);
FOR_EXPORT void for_kmvbits(const int64_t* from, const int64_t* frompos, const int64_t* len,
                            int64_t* to, const int64_t* topos);

/* Bit intrinsics, _FX family and its fast _FXI twins (called as Fortran procedures): the
   integer by address, positions and counts by address and taken from the low byte of
   their argument as a signed count. */
#define VORNMD_FX_BITS(kind, type)                                                         \
    FOR_EXPORT type FOR_FORTRAN_CALL _FXIBITS##kind(const type* i, const void* pos,        \
                                                    const void* len);                      \
    FOR_EXPORT type FOR_FORTRAN_CALL _FXIIBITS##kind(const type* i, const void* pos,       \
                                                     const void* len);                     \
    FOR_EXPORT type FOR_FORTRAN_CALL _FXIBSET##kind(const type* i, const void* pos);       \
    FOR_EXPORT type FOR_FORTRAN_CALL _FXIIBSET##kind(const type* i, const void* pos);      \
    FOR_EXPORT type FOR_FORTRAN_CALL _FXIBCLR##kind(const type* i, const void* pos);       \
    FOR_EXPORT type FOR_FORTRAN_CALL _FXIIBCLR##kind(const type* i, const void* pos);      \
    FOR_EXPORT int32_t FOR_FORTRAN_CALL _FXBTEST##kind(const type* i, const void* pos);    \
    FOR_EXPORT int32_t FOR_FORTRAN_CALL _FXIBTEST##kind(const type* i, const void* pos);   \
    FOR_EXPORT type FOR_FORTRAN_CALL _FXIAND##kind(const type* a, const type* b);          \
    FOR_EXPORT type FOR_FORTRAN_CALL _FXIIAND##kind(const type* a, const type* b);         \
    FOR_EXPORT type FOR_FORTRAN_CALL _FXIOR##kind(const type* a, const type* b);           \
    FOR_EXPORT type FOR_FORTRAN_CALL _FXIIOR##kind(const type* a, const type* b);          \
    FOR_EXPORT type FOR_FORTRAN_CALL _FXIEOR##kind(const type* a, const type* b);          \
    FOR_EXPORT type FOR_FORTRAN_CALL _FXIIEOR##kind(const type* a, const type* b);         \
    FOR_EXPORT type FOR_FORTRAN_CALL _FXNOT##kind(const type* i);                          \
    FOR_EXPORT type FOR_FORTRAN_CALL _FXINOT##kind(const type* i);                         \
    FOR_EXPORT type FOR_FORTRAN_CALL _FXISHFT##kind(const type* i, const void* shift);     \
    FOR_EXPORT type FOR_FORTRAN_CALL _FXIISHFT##kind(const type* i, const void* shift);
/* IBCHNG, ISHL, ISHA and ISHC exist for INTEGER(2) and INTEGER(4). */
#define VORNMD_FX_BITS_SHORT(kind, type)                                                   \
    FOR_EXPORT type FOR_FORTRAN_CALL _FXIBCHNG##kind(const type* i, const void* pos);      \
    FOR_EXPORT type FOR_FORTRAN_CALL _FXIIBCHNG##kind(const type* i, const void* pos);     \
    FOR_EXPORT type FOR_FORTRAN_CALL _FXISHL##kind(const type* i, const void* shift);      \
    FOR_EXPORT type FOR_FORTRAN_CALL _FXIISHL##kind(const type* i, const void* shift);     \
    FOR_EXPORT type FOR_FORTRAN_CALL _FXISHA##kind(const type* i, const void* shift);      \
    FOR_EXPORT type FOR_FORTRAN_CALL _FXIISHA##kind(const type* i, const void* shift);     \
    FOR_EXPORT type FOR_FORTRAN_CALL _FXISHC##kind(const type* i, const void* shift);      \
    FOR_EXPORT type FOR_FORTRAN_CALL _FXIISHC##kind(const type* i, const void* shift);
VORNMD_FX_BITS(2, int16_t)
VORNMD_FX_BITS(4, int32_t)
VORNMD_FX_BITS(8, int64_t)
VORNMD_FX_BITS_SHORT(2, int16_t)
VORNMD_FX_BITS_SHORT(4, int32_t)
#undef VORNMD_FX_BITS
#undef VORNMD_FX_BITS_SHORT

/* IBITS by value: (i shifted right arithmetically by pos) AND (2**len - 1). */
FOR_EXPORT int8_t _FIibits1(int32_t i, int32_t pos, int32_t len);
FOR_EXPORT int16_t _FIibits2(int32_t i, int32_t pos, int32_t len);
FOR_EXPORT int32_t _FIibits4(int32_t i, int32_t pos, int32_t len);
/* ISHFTC by value on the low `bits` bits (8, 16 or 32) of i; SIZE and SHIFT out of range
   are severe errors. */
FOR_EXPORT int32_t ishftc(int32_t i, int32_t shift, int32_t size, int32_t bits);

/* 64-bit integer support. The divisions raise the processor's divide exception for a
   zero divisor. */
FOR_EXPORT int64_t _OtsMultiply64(int64_t a, int64_t b);
FOR_EXPORT int64_t _OtsDivide64(int64_t a, int64_t b);
FOR_EXPORT uint64_t _OtsDivide64Unsigned(uint64_t a, uint64_t b);
FOR_EXPORT int64_t _OtsRemainder64(int64_t a, int64_t b);
FOR_EXPORT uint64_t _OtsRemainder64Unsigned(uint64_t a, uint64_t b);
FOR_EXPORT int64_t _OtsModulus64(int64_t a, int64_t b);
FOR_EXPORT int64_t _OtsShiftLeft64(int64_t a, uint32_t count);
FOR_EXPORT int64_t _OtsShiftRight64(int64_t a, uint32_t count);
FOR_EXPORT uint64_t _OtsShiftRight64Unsigned(uint64_t a, uint32_t count);
/* The low byte of count is a signed count: left when >= 0, else right. */
FOR_EXPORT int64_t _OtsShift64(int64_t a, int32_t count);
FOR_EXPORT uint64_t _OtsShift64Unsigned(uint64_t a, int32_t count);

/* Bit fields at a signed bit offset from a base address, of 0 to 32 bits. */
FOR_EXPORT int32_t _OtsFieldExtractSigned(const void* base, int32_t bit_offset, int32_t size);
FOR_EXPORT uint32_t _OtsFieldExtractUnsigned(const void* base, int32_t bit_offset,
                                             int32_t size);
FOR_EXPORT void _OtsFieldInsert(void* base, int32_t bit_offset, int32_t size, uint32_t value);

/* Byte fills and moves; lengths of 0 or less do nothing, overlapping moves are handled. */
FOR_EXPORT void _Ots_Fill(void* destination, int32_t length, int32_t byte);
FOR_EXPORT void _OtsFill(void* destination, int32_t length, int32_t byte);
FOR_EXPORT void _Ots_Move(void* destination, int32_t length, const void* source);
FOR_EXPORT void _OtsMove(void* destination, int32_t length, const void* source);
FOR_EXPORT void _Ots_Move_Minimum(void* destination, int32_t destination_length,
                                  const void* source, int32_t source_length);
FOR_EXPORT void _OtsMoveMinimum(void* destination, int32_t destination_length,
                                const void* source, int32_t source_length);

/* ---- Elemental math: operand types ---- */

typedef struct for_complex8 { float re, im; } for_complex8;    /* COMPLEX*8 */
typedef struct for_complex16 { double re, im; } for_complex16; /* COMPLEX*16 */
/* A COMPLEX*8 function result: one 64-bit pair, the real part's bits in the low half (on
   the 32-bit targets the pair is EDX:EAX, the real part in EAX). */
typedef uint64_t for_complex8_pair;
/* A complex result of the _FI family on x86-64: two extended-precision parts. */
typedef struct for_complex_ext { long double re, im; } for_complex_ext;

/* ---- Elemental math: calling conventions of the families ----

   _FI and _FII (extended-precision operands):
     32-bit x86 (Linux i386 and VORNMD.DLL): the operands are on the x87 register stack, the
       first pushed first, so the last operand is ST(0); the routine pops them and leaves
       its result in ST(0) (a complex result as two values: ST(0) the real part, ST(1) the
       imaginary part). A complex operand is two values, the real part pushed first. The
       routine keeps whatever else the caller holds deeper on the register stack. No C
       prototype expresses this, so these routines are declared here as void (void).
     x86-64: the C convention: each extended operand a long double by value, the result a
       long double (a complex operand two long doubles, real part first; a complex result a
       for_complex_ext).
     The degree functions (_FIsind, _FIdsind and kin) take REAL*4 or REAL*8 values and
     _FIizext and _FIjzext two integers, by value in the C convention on every target; the
     degree functions return long double (in ST(0) on 32-bit x86).
   _FX and _FXI: called as Fortran procedures: every operand by address, the routine removes
     its own arguments (stdcall on 32-bit x86); a real or integer result is the function
     value, a complex result is written through an address given first.
   Plain names (sin_r, mod_i, ...): the C convention; operands by address, except the powers
     and complex divisions, which take the values themselves. A COMPLEX*8 result is a
     for_complex8_pair; a COMPLEX*16 result is written through an address given first,
     which is also returned.
   Forms ending in 1 (sin_c1, cpowi1, ...): the result's address first, then the operands as
     the base form takes them; the result is written there and the address returned.
   Forms ending in _c77: the result's address, then the operand's address. */

/* The declarations of the table's forms (see math_entries.h). */
#if (defined(__i386__) || defined(_M_IX86)) && !defined(VORNMD_EXPORT_SCAN)
#define VORNMD_FI_1(name, op) FOR_EXPORT void name(void);
#define VORNMD_FI_2(name, op) FOR_EXPORT void name(void);
#define VORNMD_FI_CR(name, op) FOR_EXPORT void name(void);
#define VORNMD_FI_C1(name, op) FOR_EXPORT void name(void);
#define VORNMD_FI_C2(name, op) FOR_EXPORT void name(void);
#else
#define VORNMD_FI_1(name, op) FOR_EXPORT long double name(long double x);
#define VORNMD_FI_2(name, op) FOR_EXPORT long double name(long double a, long double b);
#define VORNMD_FI_CR(name, op) FOR_EXPORT long double name(long double re, long double im);
#define VORNMD_FI_C1(name, op) FOR_EXPORT for_complex_ext name(long double re, long double im);
#define VORNMD_FI_C2(name, op)                                                       \
    FOR_EXPORT for_complex_ext name(long double a_re, long double a_im, long double b_re, \
                                    long double b_im);
#endif
#define VORNMD_FII_1(name, op) VORNMD_FI_1(name, op)
#define VORNMD_FII_2(name, op) VORNMD_FI_2(name, op)
#define VORNMD_FII_CR(name, op) VORNMD_FI_CR(name, op)
#define VORNMD_FII_C1(name, op) VORNMD_FI_C1(name, op)
#define VORNMD_FII_C2(name, op) VORNMD_FI_C2(name, op)
#define VORNMD_FI_ALIAS_1(name, target) VORNMD_FI_1(name, target)
#define VORNMD_FI_DEG_1(name, op, T) FOR_EXPORT long double name(T x);
#define VORNMD_FI_DEG_2(name, op, T) FOR_EXPORT long double name(T y, T x);
#define VORNMD_FI_ZEXT(name, op, R) FOR_EXPORT R name(int32_t value, int32_t size);
#define VORNMD_FX_1(name, op, R, A) FOR_EXPORT R FOR_FORTRAN_CALL name(const A* x);
#define VORNMD_FX_2(name, op, R, A) FOR_EXPORT R FOR_FORTRAN_CALL name(const A* a, const A* b);
#define VORNMD_FX_C(name, op, C) FOR_EXPORT void FOR_FORTRAN_CALL name(C* result, const C* z);
#define VORNMD_FXI_1(name, op, R, A) VORNMD_FX_1(name, op, R, A)
#define VORNMD_FXI_2(name, op, R, A) VORNMD_FX_2(name, op, R, A)
#define VORNMD_FXI_C(name, op, C) VORNMD_FX_C(name, op, C)
#define VORNMD_PLAIN_1(name, op, R, A) FOR_EXPORT R name(const A* x);
#define VORNMD_PLAIN_2(name, op, R, A) FOR_EXPORT R name(const A* a, const A* b);
#define VORNMD_PLAIN_C8(name, op) FOR_EXPORT for_complex8_pair name(const for_complex8* z);
#define VORNMD_PLAIN_C16(name, op) \
    FOR_EXPORT for_complex16* name(for_complex16* result, const for_complex16* z);
#define VORNMD_PLAIN_C1(name, op, C) FOR_EXPORT C* name(C* result, const C* z);
#define VORNMD_PLAIN_C77(name, op) FOR_EXPORT void name(for_complex8* result, const for_complex8* z);
#define VORNMD_PLAIN_LIST(name, op, R, A) FOR_EXPORT R name(int32_t count, ...);
#define VORNMD_PLAIN_V2(name, op, R, A, B) FOR_EXPORT R name(A a, B b);
#define VORNMD_PLAIN_V1_C8(name, op, A) FOR_EXPORT for_complex8_pair name(A a);
#define VORNMD_PLAIN_V2_C8(name, op, A, B) FOR_EXPORT for_complex8_pair name(A a, B b);
#define VORNMD_PLAIN_V1_C16(name, op, A) FOR_EXPORT for_complex16* name(for_complex16* result, A a);
#define VORNMD_PLAIN_V2_C16(name, op, A, B) \
    FOR_EXPORT for_complex16* name(for_complex16* result, A a, B b);
#define VORNMD_PLAIN_V2_1(name, op, C, A, B) FOR_EXPORT C* name(C* result, A a, B b);
#include <vornmd/math_entries.h>

#ifdef __cplusplus
}
#endif

#endif
