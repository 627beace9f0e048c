// Every operation of the elemental math table (vornmd::math::op), for the entry files.
#pragma once

#include "zizidi/intrinsics/active_routine.hpp"
#include "zizidi/intrinsics/complex_ops.hpp"
#include "zizidi/intrinsics/degree_trig.hpp"
#include "zizidi/intrinsics/elementary.hpp"
#include "zizidi/intrinsics/extremum.hpp"
#include "zizidi/intrinsics/integer_powers.hpp"
#include "zizidi/intrinsics/math_types.hpp"
#include "zizidi/intrinsics/remainder.hpp"
#include "zizidi/intrinsics/sign_rounding.hpp"
