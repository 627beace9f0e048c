// What the math tests share: children run with the diagnostic switches removed, the texts
// of the math-error report and of a severe condition, and exact comparisons of reals.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "support/child.hpp"
#include "vornmd/vornmd.h"
#include "zizidi/diag/conditions.hpp"
#include "zizidi/diag/for_diags.hpp"

namespace vornmd::test {

inline child_result run_quiet(std::function<void()> body) {
    return run_child([&] {
        body();
        std::printf("returned\n");
    }, quiet_diagnostics());
}

// What a DOMAIN error shows on standard error: the compatibility form of message 6201.
inline std::string domain_report(const std::string& text) {
    return "\r\nrun-time error M6201: MATH\r\n- " + text + ": DOMAIN error\r\n";
}
inline constexpr int math_error_exit_code = 3;

// The line of a severe catalog condition, and the exit status it leaves (the low 8 bits of
// the condition value).
inline std::string severe_line(for_status condition) {
    return "zizidi: severe (" + std::to_string(condition_number(condition)) +
           "): " + catalog_text(condition);
}
inline int severe_exit_code(for_status condition) {
    int low = static_cast<int>(condition & 0xFFu);
    return low == 0 ? 255 : low;
}

// Bitwise equality, so that -0.0 differs from +0.0 and a NaN equals itself.
template <class T>
::testing::AssertionResult same_bits(T expected, T actual) {
    if constexpr (sizeof(T) == 8) {
        if (std::bit_cast<uint64_t>(expected) == std::bit_cast<uint64_t>(actual))
            return ::testing::AssertionSuccess();
    } else {
        if (std::bit_cast<uint32_t>(expected) == std::bit_cast<uint32_t>(actual))
            return ::testing::AssertionSuccess();
    }
    char text[128];
    std::snprintf(text, sizeof text, "expected %a, got %a", static_cast<double>(expected),
                  static_cast<double>(actual));
    return ::testing::AssertionFailure() << text;
}

}  // namespace vornmd::test
