// The plain-named entries (sin_r, mod_i, cpowi, cdivc, the forms ending in 1 and in _c77),
// made from the table in vornmd/math_entries.h.
#include <cstdarg>

#include "vornmd/intrinsics.h"
#include "zizidi/intrinsics/math_ops.hpp"

// Exports table rows under C names, with operands taken by address or by value as the row's shape
// says. Apart from the list form, every macro ends in the operation's plain function with the
// result type as template argument; what differs is how the result travels back. COMPLEX*8 is
// packed into a pair, COMPLEX*16 is written through a pointer that is also returned, and the forms
// with a C parameter go through with_complex_routine.
#define VORNMD_OPERATION(operation) ::vornmd::math::op::operation
using vornmd::math::c16;
using vornmd::math::c8;

#define VORNMD_PLAIN_1(name, operation, R, A) \
    FOR_EXPORT R name(const A* x) { return VORNMD_OPERATION(operation)::plain<R>(*x); }
#define VORNMD_PLAIN_2(name, operation, R, A) \
    FOR_EXPORT R name(const A* a, const A* b) { return VORNMD_OPERATION(operation)::plain<R>(*a, *b); }
#define VORNMD_PLAIN_C8(name, operation)                                     \
    FOR_EXPORT for_complex8_pair name(const for_complex8* z) {                \
        return ::vornmd::math::pack(VORNMD_OPERATION(operation)::plain<c8>(*z)); \
    }
#define VORNMD_PLAIN_C16(name, operation)                                         \
    FOR_EXPORT for_complex16* name(for_complex16* result, const for_complex16* z) { \
        *result = VORNMD_OPERATION(operation)::plain<c16>(*z);                     \
        return result;                                                             \
    }
// The lambda copies the pointer, not the value, and runs the computation when the helper calls it.
// The operand is also passed separately, so the helper has it without running the lambda.
#define VORNMD_PLAIN_C1(name, operation, C)                                        \
    FOR_EXPORT C* name(C* result, const C* z) {                                     \
        return ::vornmd::math::with_complex_routine<VORNMD_OPERATION(operation)>(   \
            result, [z] { return VORNMD_OPERATION(operation)::plain<C>(*z); }, *z);  \
    }
// The computation is that of the C8 form, but the result is stored through a pointer rather than
// returned as a packed pair, so the two are not interchangeable to a caller.
#define VORNMD_PLAIN_C77(name, operation)                                 \
    FOR_EXPORT void name(for_complex8* result, const for_complex8* z) {    \
        *result = VORNMD_OPERATION(operation)::plain<c8>(*z);              \
    }
// count must be the last named parameter, since va_start begins after it. The list function
// consumes values, after which only va_end may be applied to it here.
#define VORNMD_PLAIN_LIST(name, operation, R, A)                               \
    FOR_EXPORT R name(int32_t count, ...) {                                     \
        va_list values;                                                         \
        va_start(values, count);                                                \
        R result = VORNMD_OPERATION(operation)::list<R, A>(count, values);      \
        va_end(values);                                                         \
        return result;                                                          \
    }
// A and B may differ, as for a base and its integer exponent. With op::power, R must be the same
// type as A, because integer_power::plain asserts it.
#define VORNMD_PLAIN_V2(name, operation, R, A, B) \
    FOR_EXPORT R name(A a, B b) { return VORNMD_OPERATION(operation)::plain<R>(a, b); }
#define VORNMD_PLAIN_V1_C8(name, operation, A)                                 \
    FOR_EXPORT for_complex8_pair name(A a) {                                    \
        return ::vornmd::math::pack(VORNMD_OPERATION(operation)::plain<c8>(a)); \
    }
#define VORNMD_PLAIN_V2_C8(name, operation, A, B)                                 \
    FOR_EXPORT for_complex8_pair name(A a, B b) {                                  \
        return ::vornmd::math::pack(VORNMD_OPERATION(operation)::plain<c8>(a, b)); \
    }
#define VORNMD_PLAIN_V1_C16(name, operation, A)                    \
    FOR_EXPORT for_complex16* name(for_complex16* result, A a) {    \
        *result = VORNMD_OPERATION(operation)::plain<c16>(a);      \
        return result;                                             \
    }
#define VORNMD_PLAIN_V2_C16(name, operation, A, B)                  \
    FOR_EXPORT for_complex16* name(for_complex16* result, A a, B b) { \
        *result = VORNMD_OPERATION(operation)::plain<c16>(a, b);     \
        return result;                                               \
    }
// Both operands are captured by copy for the computation and passed again after the lambda, in the
// same order.
#define VORNMD_PLAIN_V2_1(name, operation, C, A, B)                                 \
    FOR_EXPORT C* name(C* result, A a, B b) {                                        \
        return ::vornmd::math::with_complex_routine<VORNMD_OPERATION(operation)>(    \
            result, [a, b] { return VORNMD_OPERATION(operation)::plain<C>(a, b); }, a, b); \
    }

extern "C" {
#include "vornmd/math_entries.h"
}
