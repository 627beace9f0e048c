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

#ifdef __cplusplus
}
#endif

#endif
