// Reading and writing at an offset of a disk file in one call, whatever the handle's file
// pointer: the record calls of direct-access units.
#pragma once

#include <cstdint>

#include "zizidi/platform/handles.hpp"

namespace vornmd::plat {

// Reads up to `count` bytes from `offset`; *done receives the byte count. Success with 0
// bytes means the offset is at or beyond the end of the file. The data is the file's
// current data, as another handle or process last wrote it.
bool read_file_at(handle h, int64_t offset, void* buffer, uint32_t count, uint32_t* done);
// Writes all `count` bytes at `offset`; they are in the file, for every other reader, when
// the call returns.
bool write_file_at(handle h, int64_t offset, const void* buffer, uint32_t count, uint32_t* done);
// Both leave the handle's file pointer where the system puts it (POSIX: where it was,
// Windows: after the bytes), so callers that use the file pointer later set it first.

}  // namespace vornmd::plat
