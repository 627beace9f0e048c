/* The portability library: file-system, process, environment, time and console routines, and
   character access to units (called as Fortran procedures). Included by vornmd.h. */
#ifndef VORNMD_PORTLIB_H
#define VORNMD_PORTLIB_H

#include <stdint.h>
#include <vornmd/abi.h>

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif
