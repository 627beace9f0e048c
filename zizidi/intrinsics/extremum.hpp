// MAX and MIN of a count and that many values (REAL values widened to double, short
// integers in int slots): the first value, replaced by each later one that is greater
// (smaller); ties keep the earlier value.
#pragma once

#include <cmath>
#include <cstdarg>
#include <type_traits>

#include "zizidi/intrinsics/math_types.hpp"

namespace vornmd::math {

template <bool Greatest>
struct extremum {
    template <class R, class Slot>
    static R list(int32_t count, va_list values) {
        if (count < 1) return R{0};  // no value to read
        Slot best = va_arg(values, Slot);
        for (int32_t i = 1; i < count; ++i) {
            Slot value = va_arg(values, Slot);
            if (Greatest ? value > best : value < best) best = value;
        }
        // MAX1, MIN1: a REAL result truncated toward zero into INTEGER.
        if constexpr (std::is_integral_v<R> && std::is_floating_point_v<Slot>)
            return to_integer<R>(std::trunc(best));
        else
            return rounded_to<R>(best);
    }
};

namespace op {
using max = extremum<true>;
using min = extremum<false>;
}  // namespace op

}  // namespace vornmd::math
