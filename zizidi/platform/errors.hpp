// Windows system error codes and the calling thread's last error.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vornmd::plat {

namespace win_error {
inline constexpr uint32_t success = 0;
inline constexpr uint32_t invalid_function = 1;
inline constexpr uint32_t file_not_found = 2;
inline constexpr uint32_t path_not_found = 3;
inline constexpr uint32_t too_many_open_files = 4;
inline constexpr uint32_t access_denied = 5;
inline constexpr uint32_t invalid_handle = 6;
inline constexpr uint32_t not_enough_memory = 8;
inline constexpr uint32_t invalid_access = 12;
inline constexpr uint32_t invalid_drive = 15;
inline constexpr uint32_t no_more_files = 18;
inline constexpr uint32_t write_protect = 19;
inline constexpr uint32_t bad_unit = 20;
inline constexpr uint32_t not_ready = 21;
inline constexpr uint32_t write_fault = 29;
inline constexpr uint32_t sharing_violation = 32;
inline constexpr uint32_t lock_violation = 33;
inline constexpr uint32_t handle_eof = 38;
inline constexpr uint32_t handle_disk_full = 39;
inline constexpr uint32_t not_supported = 50;
inline constexpr uint32_t file_exists = 80;
inline constexpr uint32_t invalid_parameter = 87;
inline constexpr uint32_t broken_pipe = 109;
inline constexpr uint32_t disk_full = 112;
inline constexpr uint32_t invalid_name = 123;
inline constexpr uint32_t negative_seek = 131;
inline constexpr uint32_t bad_pathname = 161;
inline constexpr uint32_t dir_not_empty = 145;
inline constexpr uint32_t already_exists = 183;
inline constexpr uint32_t filename_exceeds_range = 206;
inline constexpr uint32_t no_data = 232;
inline constexpr uint32_t directory = 267;
inline constexpr uint32_t operation_aborted = 995;
inline constexpr uint32_t io_device = 1117;
inline constexpr uint32_t device_not_connected = 1167;
inline constexpr uint32_t privilege_not_held = 1314;
}  // namespace win_error

// The calling thread's last system error (GetLastError / SetLastError).
uint32_t last_error();
void set_last_error(uint32_t code);
// The system's text for an error code (FormatMessageA: no inserts, default language).
// Returns false when the system has none. The text is NUL-terminated and cut to fit.
bool system_error_text(uint32_t code, char* buffer, size_t size);

}  // namespace vornmd::plat
