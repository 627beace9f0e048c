// Copies of a few bytes as fixed-size moves, for the hot paths that place short fields.
#pragma once

#include <cstddef>
#include <cstring>

#include "zizidi/core/fast_path.hpp"

namespace vornmd {

// Copies n bytes with a few overlapping word moves that stay inside the n bytes (the short
// way); long runs, and every run in the general build, go to the library. Only fixed sizes:
// a loop here would become a call of memmove.
[[gnu::always_inline]] inline void copy_short(void* to, const void* from, std::ptrdiff_t n) {
    auto* dst = static_cast<char*>(to);
    const auto* src = static_cast<const char*>(from);
    if (fast_paths ? n > 64 : n > 0) {
        std::memcpy(dst, src, static_cast<size_t>(n));
    } else if (n > 32) {
        std::memcpy(dst, src, 32);
        std::memcpy(dst + n - 32, src + n - 32, 32);
    } else if (n >= 16) {
        std::memcpy(dst, src, 16);
        std::memcpy(dst + n - 16, src + n - 16, 16);
    } else if (n >= 8) {
        std::memcpy(dst, src, 8);
        std::memcpy(dst + n - 8, src + n - 8, 8);
    } else if (n >= 4) {
        std::memcpy(dst, src, 4);
        std::memcpy(dst + n - 4, src + n - 4, 4);
    } else if (n >= 2) {
        std::memcpy(dst, src, 2);
        std::memcpy(dst + n - 2, src + n - 2, 2);
    } else if (n == 1) {
        *dst = *src;
    }
}

}  // namespace vornmd
