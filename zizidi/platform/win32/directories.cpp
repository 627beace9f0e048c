// Drives, directories, full path names, file searches, renaming and file times on Windows.
#include <windows.h>

#include <direct.h>

#include <cerrno>
#include <cstring>

#include "zizidi/platform/platform.hpp"

namespace vornmd::plat {

namespace {

// Joins the two halves into one count of 100-nanosecond ticks. The high half is widened first,
// because shifting a 32-bit value by 32 is undefined; high 1 and low 5 give 4294967301.
uint64_t file_time_value(const FILETIME& t) {
    return (uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime;
}

// The inverse of file_time_value: the first cast keeps only the low 32 bits, the shift brings down
// the rest.
FILETIME file_time_of(uint64_t value) {
    FILETIME t;
    t.dwLowDateTime = static_cast<DWORD>(value);
    t.dwHighDateTime = static_cast<DWORD>(value >> 32);
    return t;
}

void copy_find_data(const WIN32_FIND_DATAA& from, find_data* out) {
    out->attributes = from.dwFileAttributes;
    out->creation_time = file_time_value(from.ftCreationTime);
    out->last_access_time = file_time_value(from.ftLastAccessTime);
    out->last_write_time = file_time_value(from.ftLastWriteTime);
    out->size = (uint64_t{from.nFileSizeHigh} << 32) | from.nFileSizeLow;
    // Copies as many bytes as out->name holds, so that array must be no larger than cFileName. The
    // terminator written next cuts off a name that does not fit.
    std::memcpy(out->name, from.cFileName, sizeof out->name);
    out->name[sizeof out->name - 1] = '\0';
}

// "X:\" of a drive number, or null for the current drive.
const char* root_of(int drive, char* root) {
    if (drive == 0) return nullptr;
    // Drives count from 1, so 3 gives 'A' + 3 - 1 = 'C'. The number is not checked here, and root
    // must have room for four bytes.
    root[0] = static_cast<char>('A' + drive - 1);
    root[1] = ':';
    root[2] = '\\';
    root[3] = '\0';
    return root;
}

}  // namespace

// The name is copied unchanged. A name that does not fit is refused rather than cut: "abc" needs a
// size of at least 4, counting its terminator.
bool native_name(const char* name, char* buffer, uint32_t size) {
    if (name == nullptr || buffer == nullptr || size == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    const size_t n = std::strlen(name);
    if (n + 1 > size) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return false;
    }
    // memmove, unlike memcpy, allows name and buffer to overlap or be the same.
    std::memmove(buffer, name, n + 1);
    return true;
}

// The result is the length without the terminator, or 0 on failure. When the buffer is too small
// it is the size needed, so a caller must check that it is below size before using the buffer.
uint32_t expand_path(const char* name, char* buffer, uint32_t size) {
    return GetFullPathNameA(name, size, buffer, nullptr);
}

bool make_directory(const char* name) { return CreateDirectoryA(name, nullptr) != 0; }
bool remove_directory(const char* name) { return RemoveDirectoryA(name) != 0; }
bool set_current_directory(const char* name) { return SetCurrentDirectoryA(name) != 0; }
// The result follows the same convention as that of expand_path.
uint32_t current_directory(char* buffer, uint32_t size) {
    return GetCurrentDirectoryA(size, buffer);
}

// Bit 0 stands for A:, whereas current_drive and the other drive numbers here start at 1 for A:,
// so drive n is bit n - 1.
uint32_t logical_drives() { return GetLogicalDrives(); }
int current_drive() { return _getdrive(); }

bool change_drive(int drive) {
    if (_chdrive(drive) == 0) return true;
    // _chdrive is a run-time library call, so the system error is set here for callers that read
    // GetLastError.
    SetLastError(ERROR_INVALID_DRIVE);
    return false;
}

// Drive 0 means the current drive. The run-time library reports through errno, which is turned
// into a system error code; 0 is returned only on failure, as a directory is never an empty
// string.
uint32_t drive_directory(int drive, char* buffer, uint32_t size) {
    if (_getdcwd(drive, buffer, static_cast<int>(size)) == nullptr) {
        SetLastError(errno == ERANGE ? ERROR_FILENAME_EXCED_RANGE : ERROR_INVALID_DRIVE);
        return 0;
    }
    return static_cast<uint32_t>(std::strlen(buffer));
}

bool drive_space(int drive, disk_space* out) {
    // Exactly the three characters of "X:\" and the terminator. The structure behind out is left
    // untouched when the query fails.
    char root_text[4];
    DWORD sectors = 0, bytes = 0, free_clusters = 0, total_clusters = 0;
    if (!GetDiskFreeSpaceA(root_of(drive, root_text), &sectors, &bytes, &free_clusters,
                           &total_clusters))
        return false;
    out->sectors_per_cluster = sectors;
    out->bytes_per_sector = bytes;
    out->free_clusters = free_clusters;
    out->total_clusters = total_clusters;
    return true;
}

namespace {

// Older systems lack GetDiskFreeSpaceExA: it is looked up once.
using space_ex_fn = BOOL(WINAPI*)(LPCSTR, PULARGE_INTEGER, PULARGE_INTEGER, PULARGE_INTEGER);
space_ex_fn look_up_space_ex() {
    // GetModuleHandleA adds no reference to the module, so there is nothing to release afterwards.
    HMODULE kernel = GetModuleHandleA("KERNEL32.DLL");
    if (kernel == nullptr) return nullptr;
    return reinterpret_cast<space_ex_fn>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "GetDiskFreeSpaceExA")));
}

}  // namespace

bool drive_space_ex(const char* root, disk_space_ex* out) {
    // Initialised on the first call, under the compiler's guard for threads arriving together. A
    // null result is kept as well, so the lookup is not repeated.
    static const space_ex_fn space_ex = look_up_space_ex();
    if (space_ex != nullptr) {
        // Available counts what the calling user may still use, which a quota can make smaller
        // than free.
        ULARGE_INTEGER available, total, free;
        if (!space_ex(root, &available, &total, &free)) return false;
        out->available_bytes = available.QuadPart;
        out->total_bytes = total.QuadPart;
        out->free_bytes = free.QuadPart;
        return true;
    }
    // Without it the clusters of GetDiskFreeSpaceA are multiplied out in 64 bits.
    DWORD sectors = 0, bytes = 0, free_clusters = 0, total_clusters = 0;
    if (!GetDiskFreeSpaceA(root, &sectors, &bytes, &free_clusters, &total_clusters)) return false;
    // With 64 sectors of 512 bytes a cluster is 32768 bytes, and 200000 of them make 6553600000,
    // which would not fit in 32 bits.
    const uint64_t cluster = uint64_t{sectors} * bytes;
    out->available_bytes = cluster * free_clusters;
    out->total_bytes = cluster * total_clusters;
    // This call reports a single free count, so both fields get the same value.
    out->free_bytes = out->available_bytes;
    return true;
}

// The first match is already in out when this returns, so a caller uses it before calling
// find_next_file. A valid handle must be ended with find_close.
handle find_first_file(const char* pattern, find_data* out) {
    WIN32_FIND_DATAA data;
    HANDLE h = FindFirstFileA(pattern, &data);
    if (h == INVALID_HANDLE_VALUE) return invalid_handle;
    copy_find_data(data, out);
    return reinterpret_cast<handle>(h);
}

// False covers both the end of the matches and a real failure; GetLastError gives
// ERROR_NO_MORE_FILES for the former.
bool find_next_file(handle search, find_data* out) {
    WIN32_FIND_DATAA data;
    if (!FindNextFileA(reinterpret_cast<HANDLE>(search), &data)) return false;
    copy_find_data(data, out);
    return true;
}

// Search handles need FindClose; close_handle, which calls CloseHandle, does not fit them.
bool find_close(handle search) { return FindClose(reinterpret_cast<HANDLE>(search)) != 0; }

bool move_file(const char* from, const char* to) { return MoveFileA(from, to) != 0; }

// A null file_time means the present moment.
bool set_file_times(const char* name, const uint64_t* file_time) {
    FILETIME when;
    if (file_time != nullptr) {
        when = file_time_of(*file_time);
    } else {
        GetSystemTimeAsFileTime(&when);
    }
    // Directories open only with the backup-semantics flag.
    HANDLE h = CreateFileA(name, FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    // The null leaves the creation time as it was; last access and last write get the same value.
    const bool ok = SetFileTime(h, nullptr, &when, &when) != 0;
    // Read before CloseHandle, which may overwrite the error of a failed SetFileTime.
    const DWORD code = GetLastError();
    CloseHandle(h);
    if (!ok) SetLastError(code);
    return ok;
}

}  // namespace vornmd::plat
