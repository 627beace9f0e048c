/* The window-library entry points; without the windowed library each reports that it is not
   present. Included by vornmd.h. */
#ifndef VORNMD_WINHOOKS_H
#define VORNMD_WINHOOKS_H

#include <stdint.h>
#include <vornmd/abi.h>

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif
