/* The portability library: file-system, process, environment, time and console routines, and
   character access to units (called as Fortran procedures). Included by vornmd.h. */
#ifndef VORNMD_PORTLIB_H
#define VORNMD_PORTLIB_H

#include <stdint.h>
#include <vornmd/abi.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Date and time ----
   INTEGER(2) fields by reference; SETDAT and SETTIM are LOGICAL(4): 1 when the clock was
   set, 0 when the process may not set it or a field is out of range. A packed time counts
   seconds since 1970-01-01 00:00:00 UTC. */
FOR_EXPORT void FOR_FORTRAN_CALL GETDAT(int16_t* year, int16_t* month, int16_t* day);
FOR_EXPORT void FOR_FORTRAN_CALL GETTIM(int16_t* hour, int16_t* minute, int16_t* second,
                                        int16_t* hundredths);
FOR_EXPORT int32_t FOR_FORTRAN_CALL SETDAT(const int16_t* year, const int16_t* month,
                                           const int16_t* day);
FOR_EXPORT int32_t FOR_FORTRAN_CALL SETTIM(const int16_t* hour, const int16_t* minute,
                                           const int16_t* second, const int16_t* hundredths);
FOR_EXPORT void FOR_FORTRAN_CALL PACKTIMEQQ(int32_t* time, const int16_t* year,
                                            const int16_t* month, const int16_t* day,
                                            const int16_t* hour, const int16_t* minute,
                                            const int16_t* second);
FOR_EXPORT void FOR_FORTRAN_CALL UNPACKTIMEQQ(const int32_t* time, int16_t* year, int16_t* month,
                                              int16_t* day, int16_t* hour, int16_t* minute,
                                              int16_t* second);

/* ---- Random numbers ----
   One process-wide generator of its own (not RANDOM_NUMBER's); the __FF routines are its
   support entries, called in the default C convention. */
FOR_EXPORT void FOR_FORTRAN_CALL RANDOM(float* result);
FOR_EXPORT void FOR_FORTRAN_CALL SEED(const int32_t* seed); /* -1: a seed from the clock */
FOR_EXPORT int32_t __FFirand(void);
FOR_EXPORT float __FFfrand(void);
FOR_EXPORT double __FFdrand(void);
FOR_EXPORT int32_t __FFgetseed(void);
FOR_EXPORT void __FFsetseed(int32_t seed);
FOR_EXPORT void __FFresetseed(void);

#ifdef __cplusplus
}
#endif

#endif
