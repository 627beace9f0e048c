/* The window-library entry points; without the windowed library each reports that it is not
   present. Included by vornmd.h.

   Each is called as a Fortran procedure (arguments by reference, a CHARACTER argument's
   length by value after it). Every one but GETHWNDQQ signals the severe error 655 ("Using
   Casement is illegal in console application"), which ends the program; GETHWNDQQ returns
   0, the handle of no window. The window-size and text-position records are the windowed
   library's own and are not looked at. */
#ifndef VORNMD_WINHOOKS_H
#define VORNMD_WINHOOKS_H

#include <stdint.h>
#include <vornmd/abi.h>

#ifdef __cplusplus
extern "C" {
#endif

FOR_EXPORT int32_t FOR_FORTRAN_CALL FOCUSQQ(const int32_t* unit);
FOR_EXPORT int32_t FOR_FORTRAN_CALL INQFOCUSQQ(int32_t* unit);
FOR_EXPORT intptr_t FOR_FORTRAN_CALL GETHANDLEQQ(const int32_t* unit);
FOR_EXPORT int32_t FOR_FORTRAN_CALL GETUNITQQ(const intptr_t* window);
FOR_EXPORT int32_t FOR_FORTRAN_CALL SETWSIZEQQ(const int32_t* unit, void* window_size);
FOR_EXPORT int32_t FOR_FORTRAN_CALL GETWSIZEQQ(const int32_t* unit, const int32_t* request,
                                               void* window_size);
FOR_EXPORT intptr_t FOR_FORTRAN_CALL GETHWNDQQ(const int32_t* unit);
FOR_EXPORT void FOR_FORTRAN_CALL _FQclearscreen(const int16_t* area);
FOR_EXPORT int16_t FOR_FORTRAN_CALL _FQdisplaycursor(const int16_t* toggle);
FOR_EXPORT void FOR_FORTRAN_CALL _FQscrolltextwindow(const int16_t* rows);
FOR_EXPORT void FOR_FORTRAN_CALL _fq_outtext(const char* text, int32_t text_length);
FOR_EXPORT void FOR_FORTRAN_CALL _fq_gettextposition(void* position);
FOR_EXPORT void FOR_FORTRAN_CALL _fq_settextposition(const int16_t* row, const int16_t* column,
                                                     void* previous);

#ifdef __cplusplus
}
#endif

#endif
