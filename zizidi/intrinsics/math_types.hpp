// The value types of the elemental math routines and the conversions between them: complex
// values in extended precision, the COMPLEX*8 result pair, and integer results stored the
// way the processor stores them.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "vornmd/intrinsics.h"
#include "zizidi/core/real_rounding.hpp"

namespace vornmd::math {

// Intermediate values are held in the x87 extended format.
static_assert(std::numeric_limits<long double>::digits == 64, "long double must be x87 extended");

using c8 = for_complex8;
using c16 = for_complex16;
using xcomplex = for_complex_ext;  // a complex intermediate in extended precision

template <class T>
inline constexpr bool is_complex = std::is_same_v<T, c8> || std::is_same_v<T, c16>;

// v converted to R. Where floating values live in wider registers (the x87 of the 32-bit
// targets, on which a cast does not round), the value is stored to R, so that it is rounded
// once to R as the algorithm says.
template <class R, class V>
inline R rounded_to(V v) {
    if constexpr (std::is_floating_point_v<R> && !std::is_same_v<R, long double>)
        return rounded(static_cast<R>(v));
    else
        return static_cast<R>(v);
}

// Any operand as an extended complex value (a real operand with imaginary part 0).
inline xcomplex widen(c8 z) { return {z.re, z.im}; }
inline xcomplex widen(c16 z) { return {z.re, z.im}; }
inline xcomplex widen(xcomplex z) { return z; }
template <class T>
    requires std::is_arithmetic_v<T>
inline xcomplex widen(T x) {
    return {static_cast<long double>(x), 0.0L};
}

// An extended complex value rounded to the parts of a complex kind.
template <class C>
inline C round_to(xcomplex z) {
    using part = decltype(C::re);
    return {rounded_to<part>(z.re), rounded_to<part>(z.im)};
}

// The COMPLEX*8 result pair: the real part's bits in the low half.
static_assert(sizeof(c8) == sizeof(for_complex8_pair));
inline for_complex8_pair pack(c8 z) { return std::bit_cast<for_complex8_pair>(z); }
inline c8 unpack(for_complex8_pair pair) { return std::bit_cast<c8>(pair); }

// The value the processor stores for a real that does not fit an integer kind (or NaN):
// the kind's most negative value.
template <class Int>
inline constexpr Int integer_indefinite = std::numeric_limits<Int>::min();

// An integral real value stored into an integer kind.
template <class Int, class Real = long double>
inline Int to_integer(Real v) {
    // The kind's limits as powers of two, exact in every real type.
    constexpr Real low = static_cast<Real>(std::numeric_limits<Int>::min());
    constexpr Real beyond = -low;  // the first value beyond the kind's maximum
    if (!(v >= low && v < beyond)) return integer_indefinite<Int>;
    return static_cast<Int>(v);
}

// Two's-complement arithmetic that wraps, as the processor's does.
template <class Int>
inline Int wrapping_negate(Int a) {
    using U = std::make_unsigned_t<Int>;
    return static_cast<Int>(static_cast<U>(U{0} - static_cast<U>(a)));
}
template <class Int>
inline Int wrapping_subtract(Int a, Int b) {
    using U = std::make_unsigned_t<Int>;
    return static_cast<Int>(static_cast<U>(static_cast<U>(a) - static_cast<U>(b)));
}
template <class Int>
inline Int wrapping_multiply(Int a, Int b) {
    using U = std::make_unsigned_t<Int>;
    // Through the wider of U and unsigned int, so that short kinds do not multiply as int.
    using W = std::conditional_t<(sizeof(U) < sizeof(unsigned)), unsigned, U>;
    return static_cast<Int>(static_cast<U>(static_cast<W>(static_cast<U>(a)) * static_cast<W>(static_cast<U>(b))));
}

// Round half away from zero: floor(x + 0.5) for x >= 0, -floor(0.5 - x) below; exact in
// extended precision for every REAL*4 and REAL*8 operand.
inline long double round_half_away(long double x) {
    return x >= 0 ? std::floor(x + 0.5L) : -std::floor(0.5L - x);
}

// The same rounding for an operand below 2^52 in magnitude, in the operand's own type: its
// fraction is exact there, and so is the result (with the zero's sign the rule gives).
template <class Real>
inline Real round_half_away_below_2_52(Real x) {
    Real whole = std::trunc(x);
    if (std::fabs(x - whole) >= Real{0.5}) whole += std::copysign(Real{1}, x);
    return x < 0 ? std::copysign(whole, Real{-1}) : std::fabs(whole);
}

}  // namespace vornmd::math
