// Severe argument errors of the intrinsic procedures (catalog entries from 540 up), raised
// through __FF_error with the class of intrinsic argument errors.
#pragma once

#include "vornmd/vornmd.h"
#include "zizidi/diag/conditions.hpp"

namespace vornmd {

inline constexpr int intrinsic_argument_class = 16;

// __FF_error numbers its entries from 540.
constexpr int ff_error_index(int number) {
    return number - error_number::subscript_expression_out_of_range;
}

// Shows the diagnostic of `number` filled with `args` and ends the program; returns only
// when the exception handler's continue mark lets the program go on.
template <class... Args>
void signal_argument_error(int number, Args... args) {
    __FF_error(ff_error_index(number), intrinsic_argument_class, args...);
}

}  // namespace vornmd
