// How the library's math routines run as the active math routine: the real-valued checked
// and unchecked bodies, and the marking of the forms ending in 1.
#pragma once

#include "zizidi/diag/math_error.hpp"
#include "zizidi/intrinsics/math_types.hpp"

namespace vornmd::math {

// A real-valued routine: `id` is active while `compute` runs; when `rejected` (an operand
// the routine does not accept) the result is a DOMAIN error instead.
template <class Compute, class... Operands>
inline long double real_routine(int32_t id, bool rejected, Compute compute, Operands... operands) {
    math_enter(math_kind::real, id, operands...);
    if (rejected) return math_domain_error(id).re;
    long double r = compute();
    math_leave();
    return r;
}

// An operation whose fast and plain forms compute what its by-reference form does.
template <class Op>
struct alike_in_every_family {
    template <class R, class... A>
    static R fast(A... operands) {
        return Op::template by_reference<R>(operands...);
    }
    template <class R, class... A>
    static R plain(A... operands) {
        return Op::template by_reference<R>(operands...);
    }
};

// The saved operands of a complex routine are the real and imaginary parts of each operand.
template <class A>
inline void enter_complex_routine(int32_t id, A a) {
    xcomplex x = widen(a);
    math_enter(math_kind::complex, id, x.re, x.im);
}
template <class A, class B>
inline void enter_complex_routine(int32_t id, A a, B b) {
    xcomplex x = widen(a), y = widen(b);
    math_enter(math_kind::complex, id, x.re, x.im, y.re, y.im);
}

// A form ending in 1: the operation's routine is the active complex routine while the base
// form computes the result, which is written through the first address and returned.
template <class Op, class C, class Compute, class... Operands>
inline C* with_complex_routine(C* result, Compute compute, Operands... operands) {
    if constexpr (Op::routine != math_routine::none) enter_complex_routine(Op::routine, operands...);
    *result = compute();
    if constexpr (Op::routine != math_routine::none) math_leave();
    return result;
}

}  // namespace vornmd::math
