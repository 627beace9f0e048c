// The one switch of every short way taken for speed. With it off (the `general` build) each
// statement takes the general path, and the whole suite proves the short ways against it.
#pragma once

#ifndef VORNMD_FAST_PATHS
#define VORNMD_FAST_PATHS 1
#endif

namespace vornmd {

// Guards each short way: `if (fast_paths && <the case it serves>) { ... }`. The condition
// folds away at compile time, so the general path costs nothing in the fast build.
inline constexpr bool fast_paths = VORNMD_FAST_PATHS != 0;

}  // namespace vornmd
