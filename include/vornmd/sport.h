/* The serial-port library: connecting COM ports, their state, and data transfer through the
   reader thread (called as Fortran procedures). Included by vornmd.h. */
#ifndef VORNMD_SPORT_H
#define VORNMD_SPORT_H

#include <stdint.h>
#include <vornmd/abi.h>

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif
