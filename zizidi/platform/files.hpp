// Files, standard handles and names in Windows terms: access, sharing and creation rules,
// reading, writing, positioning, attributes, temporary names.
#pragma once

#include <cstddef>
#include <cstdint>

#include "zizidi/platform/handles.hpp"

namespace vornmd::plat {

// ---- Files and handles ----
enum class file_type : uint32_t { unknown = 0, disk = 1, character = 2, pipe = 3 };
enum class std_stream : int { input = -10, output = -11, error = -12 };  // GetStdHandle
handle std_handle(std_stream which);
bool set_std_handle(std_stream which, handle h);
file_type get_file_type(handle h);

// Access, sharing and creation rules of open_file (CreateFileA's values).
namespace access {
inline constexpr uint32_t read = 0x80000000u, write = 0x40000000u;
}
namespace share {
inline constexpr uint32_t none = 0, read = 1, write = 2, both = 3;
}
enum class creation : uint32_t {
    create_new = 1, create_always = 2, open_existing = 3, open_always = 4,
    truncate_existing = 5
};
namespace attribute {
inline constexpr uint32_t readonly = 0x1, hidden = 0x2, system = 0x4, directory = 0x10,
                          archive = 0x20, normal = 0x80, temporary = 0x100;
inline constexpr uint32_t delete_on_close = 0x04000000u;  // FILE_FLAG_DELETE_ON_CLOSE
inline constexpr uint32_t invalid = 0xFFFFFFFFu;
}  // namespace attribute

// Opens a file; on failure returns invalid_handle and sets last_error().
handle open_file(const char* name, uint32_t desired_access, uint32_t share_mode,
                 creation disposition, uint32_t attributes);
bool close_handle(handle h);
// ReadFile / WriteFile: synchronous; *done receives the byte count. A read of 0 bytes
// with success means end of file (or an empty line on a pipe that was closed).
bool read_file(handle h, void* buffer, uint32_t count, uint32_t* done);
bool write_file(handle h, const void* buffer, uint32_t count, uint32_t* done);
enum class seek_from : uint32_t { begin = 0, current = 1, end = 2 };
bool seek(handle h, int64_t offset, seek_from from, int64_t* new_position);
bool set_end_of_file(handle h);          // cut the file at the current position
bool flush_file(handle h);
bool file_size(handle h, int64_t* size);
// Identity of an open file (volume and file index), for the same-file test of a re-OPEN.
struct file_identity {
    uint64_t volume;
    uint64_t index;
};
bool get_file_identity(handle h, file_identity* id);

// ---- Names ----
// GetFullPathNameA: returns the length written (0 on failure, or the size needed when
// the buffer is too small, as Windows does).
uint32_t full_path_name(const char* name, char* buffer, uint32_t size);
uint32_t temp_path(char* buffer, uint32_t size);     // GetTempPathA, with a trailing separator
// GetTempFileNameA: a new unique file "<dir><prefix><hex>.TMP", created empty.
uint32_t temp_file_name(const char* dir, const char* prefix, char* buffer, uint32_t size);
bool delete_file(const char* name);
uint32_t get_file_attributes(const char* name);      // attribute::invalid when missing
bool set_file_attributes(const char* name, uint32_t attributes);
#ifdef _WIN32
inline constexpr char path_separator = '\\';
#else
inline constexpr char path_separator = '/';
#endif
inline constexpr uint32_t max_path = 260;

}  // namespace vornmd::plat
