// Helpers shared by the POSIX files of the platform layer (never included outside it).
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>

#include "zizidi/platform/handles.hpp"

namespace vornmd::plat::posix {

// The Windows system error code that stands for an errno value of a file operation.
uint32_t file_error_from_errno(int err);
// Sets the calling thread's last error from an errno value.
void fail_with_errno(int err);

// The descriptor of a file handle (a handle is the descriptor plus 1).
inline int descriptor_of(handle h) { return static_cast<int>(h - 1); }

// The Windows attribute bits of a file whose status is `st` and whose name (without its
// directory) is `base`: directory, read-only when no one may write it, hidden for a name
// that starts with "." (other than "." and ".."), archive for a plain file with none of
// these, normal otherwise.
uint32_t attributes_of(const struct stat& st, const char* base);

// Removes "." and ".." components and doubled separators from an absolute path in place;
// returns its new length.
size_t normalize_path(char* path);

// FILETIME (100-nanosecond intervals since 1601-01-01 UTC) of a POSIX time.
uint64_t file_time_of(int64_t seconds, int64_t nanoseconds);

}  // namespace vornmd::plat::posix
