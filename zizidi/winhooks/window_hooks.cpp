// The window-library entry points of the console library: the windowed mode is never on, so
// each reports through __FF_error that the windowed library cannot be used, a severe error
// that ends the program; GETHWNDQQ answers that the unit has no window.
#include "vornmd/vornmd.h"
#include "zizidi/diag/conditions.hpp"

namespace vornmd {
namespace {

// __FF_error numbers its conditions from the subscript message (error 540) on; the
// windowed library's messages are of their own class.
constexpr int window_library_index =
    error_number::window_library_in_console - error_number::subscript_expression_out_of_range;
constexpr int window_library_class = 17;
static_assert(window_library_index == 115, "error 655 is entry 115 of __FF_error's family");

void window_library_missing() { __FF_error(window_library_index, window_library_class); }

}  // namespace
}  // namespace vornmd

using vornmd::window_library_missing;

extern "C" {

FOR_EXPORT int32_t FOR_FORTRAN_CALL FOCUSQQ(const int32_t*) {
    window_library_missing();
    return 0;
}

FOR_EXPORT int32_t FOR_FORTRAN_CALL INQFOCUSQQ(int32_t*) {
    window_library_missing();
    return 0;
}

FOR_EXPORT intptr_t FOR_FORTRAN_CALL GETHANDLEQQ(const int32_t*) {
    window_library_missing();
    return -1;
}

FOR_EXPORT int32_t FOR_FORTRAN_CALL GETUNITQQ(const intptr_t*) {
    window_library_missing();
    return -1;
}

FOR_EXPORT int32_t FOR_FORTRAN_CALL SETWSIZEQQ(const int32_t*, void*) {
    window_library_missing();
    return 0;
}

FOR_EXPORT int32_t FOR_FORTRAN_CALL GETWSIZEQQ(const int32_t*, const int32_t*, void*) {
    window_library_missing();
    return 0;
}

FOR_EXPORT intptr_t FOR_FORTRAN_CALL GETHWNDQQ(const int32_t*) { return 0; }

FOR_EXPORT void FOR_FORTRAN_CALL _FQclearscreen(const int16_t*) { window_library_missing(); }

FOR_EXPORT int16_t FOR_FORTRAN_CALL _FQdisplaycursor(const int16_t*) {
    window_library_missing();
    return 0;
}

FOR_EXPORT void FOR_FORTRAN_CALL _FQscrolltextwindow(const int16_t*) { window_library_missing(); }

FOR_EXPORT void FOR_FORTRAN_CALL _fq_outtext(const char*, int32_t) { window_library_missing(); }

FOR_EXPORT void FOR_FORTRAN_CALL _fq_gettextposition(void*) { window_library_missing(); }

FOR_EXPORT void FOR_FORTRAN_CALL _fq_settextposition(const int16_t*, const int16_t*, void*) {
    window_library_missing();
}

}  // extern "C"
