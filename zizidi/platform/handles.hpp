// System handles in Windows terms: 0 and -1 mean none.
#pragma once

#include <cstdint>

namespace vornmd::plat {

// A system handle. 0 and -1 mean "none". On POSIX a file handle is the descriptor plus 1,
// so descriptor 0 (standard input) is never mistaken for "no handle".
using handle = intptr_t;
inline constexpr handle no_handle = 0;
inline constexpr handle invalid_handle = -1;
inline bool is_valid(handle h) { return h != no_handle && h != invalid_handle; }
// The number the system itself knows a file handle by: the Windows handle, or on POSIX the
// descriptor (-1 for none).
#ifdef _WIN32
inline intptr_t system_handle_value(handle h) { return h; }
#else
inline intptr_t system_handle_value(handle h) { return is_valid(h) ? h - 1 : -1; }
#endif

// Windows system error codes the library reasons about.

}  // namespace vornmd::plat
