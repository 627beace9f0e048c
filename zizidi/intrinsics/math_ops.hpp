// Every operation of the elemental math table (vornmd::math::op), and what the entry forms
// share: the marking of the forms ending in 1.
#pragma once

#include "zizidi/diag/math_error.hpp"
#include "zizidi/intrinsics/complex_ops.hpp"
#include "zizidi/intrinsics/degree_trig.hpp"
#include "zizidi/intrinsics/elementary.hpp"
#include "zizidi/intrinsics/extremum.hpp"
#include "zizidi/intrinsics/integer_powers.hpp"
#include "zizidi/intrinsics/math_types.hpp"
#include "zizidi/intrinsics/remainder.hpp"
#include "zizidi/intrinsics/sign_rounding.hpp"

namespace vornmd::math {

// A form ending in 1: the operation's routine is the active complex routine while the base
// form computes the result, which is written through the first address and returned.
// The saved operands are the real and imaginary parts of each operand in turn.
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
template <class Op, class C, class Compute, class... Operands>
inline C* with_complex_routine(C* result, Compute compute, Operands... operands) {
    if constexpr (Op::routine != math_routine::none) enter_complex_routine(Op::routine, operands...);
    *result = compute();
    if constexpr (Op::routine != math_routine::none) math_leave();
    return result;
}

}  // namespace vornmd::math
