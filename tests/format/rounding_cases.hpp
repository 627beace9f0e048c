// The rounding modes of floating-point input as flags, and what each does to the magnitude of
// a positive and a negative value, for the tests against the exact reference.
#pragma once

#include <vornmd/vornmd.h>

#include "format/exact_binary.hpp"

namespace rounding_cases {

constexpr int RZ = CVT_FIN_ROUND_TOWARD_ZERO << CVT_FIN_ROUNDING_SHIFT;
constexpr int RU = CVT_FIN_ROUND_UP << CVT_FIN_ROUNDING_SHIFT;
constexpr int RD = CVT_FIN_ROUND_DOWN << CVT_FIN_ROUNDING_SHIFT;

struct mode_case {
    int flags;
    bool negative;
    exact_binary::mode magnitude;
};
using exact_binary::mode;
constexpr mode_case mode_cases[] = {
    {0, false, mode::nearest_away}, {0, true, mode::nearest_away},
    {RZ, false, mode::toward_zero}, {RZ, true, mode::toward_zero},
    {RU, false, mode::away_from_zero}, {RU, true, mode::toward_zero},
    {RD, false, mode::toward_zero}, {RD, true, mode::away_from_zero},
};

}  // namespace rounding_cases
