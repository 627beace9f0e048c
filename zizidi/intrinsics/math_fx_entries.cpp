// The _FX and _FXI entries (operands by address, called as Fortran procedures), made from
// the table in vornmd/math_entries.h.
#include "vornmd/intrinsics.h"
#include "zizidi/intrinsics/math_ops.hpp"

// Exports table rows as procedures that receive their operands as pointers and load them before
// calling the operation. FX rows use by_reference and FXI rows use fast, each given the result
// type explicitly as a template argument. The pointers are dereferenced without a null test, so
// callers must pass valid addresses.
#define VORNMD_OPERATION(operation) ::vornmd::math::op::operation

#define VORNMD_FX_1(name, operation, R, A)                              \
    FOR_EXPORT R FOR_FORTRAN_CALL name(const A* x) {                     \
        return VORNMD_OPERATION(operation)::by_reference<R>(*x);         \
    }
#define VORNMD_FX_2(name, operation, R, A)                              \
    FOR_EXPORT R FOR_FORTRAN_CALL name(const A* a, const A* b) {         \
        return VORNMD_OPERATION(operation)::by_reference<R>(*a, *b);     \
    }
// A complex result goes through the leading pointer instead of the return value. It is stored only
// after the operation has returned, so z is still intact while the operation runs.
#define VORNMD_FX_C(name, operation, C)                                 \
    FOR_EXPORT void FOR_FORTRAN_CALL name(C* result, const C* z) {       \
        *result = VORNMD_OPERATION(operation)::by_reference<C>(*z);      \
    }
#define VORNMD_FXI_1(name, operation, R, A)                             \
    FOR_EXPORT R FOR_FORTRAN_CALL name(const A* x) {                     \
        return VORNMD_OPERATION(operation)::fast<R>(*x);                 \
    }
#define VORNMD_FXI_2(name, operation, R, A)                             \
    FOR_EXPORT R FOR_FORTRAN_CALL name(const A* a, const A* b) {         \
        return VORNMD_OPERATION(operation)::fast<R>(*a, *b);             \
    }
#define VORNMD_FXI_C(name, operation, C)                                \
    FOR_EXPORT void FOR_FORTRAN_CALL name(C* result, const C* z) {       \
        *result = VORNMD_OPERATION(operation)::fast<C>(*z);              \
    }

extern "C" {
#include "vornmd/math_entries.h"
}
