// Drives, directories, full path names, file searches by wildcard, renaming and file times,
// in Windows terms: drive letters and "X:" prefixes, FILETIME values, attribute bits.
#pragma once

#include <cstdint>

#include "zizidi/platform/files.hpp"
#include "zizidi/platform/handles.hpp"

namespace vornmd::plat {

// ---- Names ----
// Gives a name written in the system's form the form the file system takes, into `buffer`.
// Windows takes it as it stands. POSIX has one drive, C:, the whole tree from "/": its
// prefix goes ("C:\x" is "/x", "C:x" is "x" in the current directory) and every "\" becomes
// "/". False with last_error() invalid_drive for another drive letter, or
// filename_exceeds_range when the name does not fit. `buffer` may be `name` itself.
bool native_name(const char* name, char* buffer, uint32_t size);
// GetFullPathNameA: the name made absolute against the current drive and directory, "."
// and ".." resolved by the text alone (nothing need exist). Returns the length stored, or
// the size needed (terminator included) when the buffer is too small, or 0 on failure.
uint32_t expand_path(const char* name, char* buffer, uint32_t size);
// The separator between the directories of a search-path variable such as PATH.
#ifdef _WIN32
inline constexpr char path_list_separator = ';';
#else
inline constexpr char path_list_separator = ':';
#endif

// ---- Directories ----
bool make_directory(const char* name);         // CreateDirectoryA
bool remove_directory(const char* name);       // RemoveDirectoryA: an empty directory only
bool set_current_directory(const char* name);  // SetCurrentDirectoryA
// GetCurrentDirectoryA: the length stored, or the size needed when the buffer is too small.
uint32_t current_directory(char* buffer, uint32_t size);

// ---- Drives, numbered 1 (A:) to 26 (Z:) ----
uint32_t logical_drives();     // GetLogicalDrives: bit n set when drive n + 1 exists
int current_drive();           // the drive of the current directory
bool change_drive(int drive);  // makes the drive's own current directory current
// The current directory of a drive (0: the current drive): its length, or 0 when the drive
// does not exist (invalid_drive) or the buffer is too small (filename_exceeds_range).
uint32_t drive_directory(int drive, char* buffer, uint32_t size);
// GetDiskFreeSpaceA of a drive (0: the current drive); free_clusters are those the caller
// may use.
struct disk_space {
    uint32_t sectors_per_cluster;
    uint32_t bytes_per_sector;
    uint64_t free_clusters;
    uint64_t total_clusters;
};
bool drive_space(int drive, disk_space* out);
// GetDiskFreeSpaceExA of the volume that holds `root` (null: the current directory).
struct disk_space_ex {
    uint64_t available_bytes;  // free bytes the caller may use
    uint64_t total_bytes;
    uint64_t free_bytes;       // all free bytes
};
bool drive_space_ex(const char* root, disk_space_ex* out);

// ---- File searches ----
// One entry found (WIN32_FIND_DATAA): attribute bits, FILETIME values (100-nanosecond
// intervals since 1601-01-01 UTC), length and the name without its directory.
struct find_data {
    uint32_t attributes;
    uint64_t creation_time;
    uint64_t last_access_time;
    uint64_t last_write_time;
    uint64_t size;
    char name[max_path];
};
// FindFirstFileA: the entries of one directory whose names match the last component of
// `pattern`, in which "*" and "?" are wildcards as Windows has them ("*.*" is every name,
// "?" matches one character other than "."); the directory part is taken as it stands.
// invalid_handle when nothing matches (last_error() file_not_found) or on failure.
handle find_first_file(const char* pattern, find_data* out);
// FindNextFileA: false at the end (last_error() no_more_files) or on failure.
bool find_next_file(handle search, find_data* out);
bool find_close(handle search);

// ---- Changing files ----
// MoveFileA: renames a file or directory; fails (file_exists) when `to` exists already.
bool move_file(const char* from, const char* to);
// The last-access and last-write times of a file (FILETIME values); null: the current time.
bool set_file_times(const char* name, const uint64_t* file_time);

}  // namespace vornmd::plat
