// Drives, directories, full path names, renaming and file times on POSIX, in Windows terms.
// POSIX has one drive, C:, which is the whole tree from "/"; its current directory is the
// process's current directory, and its size is that of the file system holding it.
#ifndef _FILE_OFFSET_BITS
#define _FILE_OFFSET_BITS 64
#endif
#ifndef _GNU_SOURCE
// glibc declares renameat2 and RENAME_NOREPLACE, which move_file needs, only when this is defined
// before the first system header.
#define _GNU_SOURCE 1
#endif

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "zizidi/platform/ascii_case.hpp"
#include "zizidi/platform/platform.hpp"
#include "zizidi/platform/posix/posix_internal.hpp"

namespace vornmd::plat {

namespace {

constexpr int the_drive = 3;  // C:
constexpr uint32_t sector_bytes = 512;
// Counted in FILETIME's unit of 100 nanoseconds, so differences from it divide by
// file_time_per_second to give seconds.
constexpr uint64_t file_time_of_1970 = 116444736000000000ull;  // FILETIME of the POSIX epoch
constexpr uint64_t file_time_per_second = 10000000ull;

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A drive number names the one drive when it is 0 (the current drive) or 3 (C:).
bool is_the_drive(int drive) { return drive == 0 || drive == the_drive; }

}  // namespace

void posix::fail_with_errno(int err) { set_last_error(file_error_from_errno(err)); }

// Builds the Windows attribute bits from the mode and the name. Read-only means that no write bit
// is set for owner, group or others, whatever this process may do. Only the start of `base` is
// tested for the hidden dot, so it must be the last component and not a path; "." and ".." are not
// hidden.
uint32_t posix::attributes_of(const struct stat& st, const char* base) {
    uint32_t result = 0;
    if (S_ISDIR(st.st_mode)) result |= attribute::directory;
    if ((st.st_mode & 0222) == 0) result |= attribute::readonly;
    if (base[0] == '.' && base[1] != '\0' && std::strcmp(base, "..") != 0)
        result |= attribute::hidden;
    // Archive and normal stand only when no other bit is set: a writable regular file ".profile"
    // is hidden alone, without archive.
    if (result == 0) result = S_ISREG(st.st_mode) ? attribute::archive : attribute::normal;
    return result;
}

// Works for times before 1970 too: the unsigned product wraps and the sum wraps back. Seconds 1
// and nanoseconds 250 add 10000000 + 2 units; the remaining 50 nanoseconds are dropped.
uint64_t posix::file_time_of(int64_t seconds, int64_t nanoseconds) {
    return file_time_of_1970 + static_cast<uint64_t>(seconds) * file_time_per_second +
           static_cast<uint64_t>(nanoseconds / 100);
}

// ---- Names ----

bool native_name(const char* name, char* buffer, uint32_t size) {
    if (name == nullptr || buffer == nullptr || size == 0) {
        set_last_error(win_error::invalid_parameter);
        return false;
    }
    const char* from = name;
    if (is_letter(from[0]) && from[1] == ':') {
        if (ascii::upper(from[0]) != 'C') {
            set_last_error(win_error::invalid_drive);
            return false;
        }
        from += 2;
        if (*from == '\0') from = ".";  // the drive alone: its current directory
    }
    const size_t n = std::strlen(from);
    // `size` counts the terminator, so a name of n characters needs n + 1 bytes.
    if (n + 1 > size) {
        set_last_error(win_error::filename_exceeds_range);
        return false;
    }
    for (size_t i = 0; i < n; ++i) buffer[i] = from[i] == '\\' ? '/' : from[i];
    buffer[n] = '\0';
    return true;
}

// Returns the length without the terminator on success, the size needed with the terminator when
// the buffer is too small, and 0 with the last error set on failure. A result of 6 characters
// returns 6 if size is at least 7, otherwise 7 with the buffer untouched.
uint32_t expand_path(const char* name, char* buffer, uint32_t size) {
    // Holds the longest current directory, a separator and the longest native name, since the two
    // parts are each limited to PATH_MAX bytes.
    char path[2 * PATH_MAX + 2];
    size_t used = 0;
    if (name == nullptr || *name == '\0') {
        set_last_error(win_error::invalid_name);
        return 0;
    }
    char native[PATH_MAX];
    if (!native_name(name, native, sizeof native)) return 0;
    if (native[0] != '/') {
        if (getcwd(path, PATH_MAX) == nullptr) {
            posix::fail_with_errno(errno);
            return 0;
        }
        used = std::strlen(path);
        path[used++] = '/';
    }
    const size_t n = std::strlen(native);
    std::memcpy(path + used, native, n + 1);
    used += n;
    // A name that ends with a separator keeps it, as Windows keeps it.
    const bool trailing = used > 1 && path[used - 1] == '/';
    used = posix::normalize_path(path);
    // The root alone already ends with its separator, so a length of 1 gets no second one.
    if (trailing && used > 1) {
        path[used++] = '/';
        path[used] = '\0';
    }
    if (used + 1 > size) return static_cast<uint32_t>(used + 1);
    std::memcpy(buffer, path, used + 1);
    return static_cast<uint32_t>(used);
}

// ---- Directories ----

bool make_directory(const char* name) {
    if (::mkdir(name, 0777) == 0) return true;
    if (errno == EEXIST) set_last_error(win_error::already_exists);
    else posix::fail_with_errno(errno);
    return false;
}

bool remove_directory(const char* name) {
    if (::rmdir(name) == 0) return true;
    // rmdir of a plain file: Windows says the directory name is invalid.
    if (errno == ENOTDIR) set_last_error(win_error::directory);
    else posix::fail_with_errno(errno);
    return false;
}

// The directory belongs to the whole process, so this also changes, for all threads, what
// expand_path and the drive queries work from.
bool set_current_directory(const char* name) {
    if (::chdir(name) == 0) return true;
    posix::fail_with_errno(errno);
    return false;
}

// Follows the same return convention as expand_path: a result of `size` or more means that nothing
// was copied. The last error is not set in that case.
uint32_t current_directory(char* buffer, uint32_t size) {
    char path[PATH_MAX];
    if (getcwd(path, sizeof path) == nullptr) {
        posix::fail_with_errno(errno);
        return 0;
    }
    const size_t n = std::strlen(path);
    if (n + 1 > size) return static_cast<uint32_t>(n + 1);
    std::memcpy(buffer, path, n + 1);
    return static_cast<uint32_t>(n);
}

// ---- Drives ----

uint32_t logical_drives() { return 1u << (the_drive - 1); }

int current_drive() { return the_drive; }

// Unlike the queries, which take 0 for the current drive, this accepts only 3.
bool change_drive(int drive) {
    if (drive == the_drive) return true;
    set_last_error(win_error::invalid_drive);
    return false;
}

uint32_t drive_directory(int drive, char* buffer, uint32_t size) {
    if (!is_the_drive(drive)) {
        set_last_error(win_error::invalid_drive);
        return 0;
    }
    const uint32_t n = current_directory(buffer, size);
    // A successful length is below `size`, so this catches the needed size that current_directory
    // returns for a short buffer. Its failure value 0 passes through with the error already set,
    // unless `size` is 0.
    if (n >= size) {
        set_last_error(win_error::filename_exceeds_range);
        return 0;
    }
    return n;
}

namespace {

bool space_of_current_directory(struct statvfs* out) {
    if (statvfs(".", out) == 0) return true;
    posix::fail_with_errno(errno);
    return false;
}

}  // namespace

bool drive_space(int drive, disk_space* out) {
    if (!is_the_drive(drive)) {
        set_last_error(win_error::invalid_drive);
        return false;
    }
    struct statvfs fs;
    if (!space_of_current_directory(&fs)) return false;
    const uint64_t block = fs.f_frsize != 0 ? fs.f_frsize : fs.f_bsize;
    // A cluster is one block of the file system, counted in 512-byte sectors.
    out->bytes_per_sector = sector_bytes;
    // A block of 4096 bytes gives 4096 / 512 = 8 sectors per cluster.
    out->sectors_per_cluster = static_cast<uint32_t>(block >= sector_bytes ? block / sector_bytes : 1);
    out->total_clusters = fs.f_blocks;
    out->free_clusters = fs.f_bavail;
    return true;
}

// `root` is only checked for its form and drive letter; the figures describe the file system of
// the current directory. Available bytes leave out the blocks reserved for privileged users, which
// free bytes include.
bool drive_space_ex(const char* root, disk_space_ex* out) {
    if (root != nullptr) {
        char native[PATH_MAX];
        if (!native_name(root, native, sizeof native)) return false;
    }
    struct statvfs fs;
    if (!space_of_current_directory(&fs)) return false;
    const uint64_t block = fs.f_frsize != 0 ? fs.f_frsize : fs.f_bsize;
    out->available_bytes = static_cast<uint64_t>(fs.f_bavail) * block;
    out->total_bytes = static_cast<uint64_t>(fs.f_blocks) * block;
    out->free_bytes = static_cast<uint64_t>(fs.f_bfree) * block;
    return true;
}

// ---- Changing files ----

bool move_file(const char* from, const char* to) {
    // Never replaces an existing target, as Windows does not.
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return true;
    // These two errors can mean that the flag or the call is unsupported. EINVAL also reports a
    // directory moved into itself; the plain rename below then fails with the same error.
    if (errno != EINVAL && errno != ENOSYS) {
        posix::fail_with_errno(errno);
        return false;
    }
    // A file system without the no-replace rename: look first.
    struct stat st;
    // lstat does not follow links, so a symbolic link whose target is gone still counts as an
    // existing name.
    if (lstat(to, &st) == 0) {
        set_last_error(win_error::file_exists);
        return false;
    }
    if (::rename(from, to) == 0) return true;
    posix::fail_with_errno(errno);
    return false;
}

// Sets the access and modification times to the same value. A null `file_time` means the present
// moment, for which the system ignores tv_sec.
bool set_file_times(const char* name, const uint64_t* file_time) {
    struct timespec times[2];
    if (file_time == nullptr) {
        times[0].tv_sec = times[1].tv_sec = 0;
        times[0].tv_nsec = times[1].tv_nsec = UTIME_NOW;
    } else {
        // FILETIME to seconds and nanoseconds since the POSIX epoch, rounding down.
        const int64_t since = static_cast<int64_t>(*file_time - file_time_of_1970);
        int64_t seconds = since / static_cast<int64_t>(file_time_per_second);
        int64_t rest = since % static_cast<int64_t>(file_time_per_second);
        // Division rounds toward zero, but tv_nsec must not be negative. One unit before 1970
        // gives seconds 0 and rest -1, corrected to seconds -1 and rest 9999999, which is
        // 999999900 nanoseconds.
        if (rest < 0) {
            rest += static_cast<int64_t>(file_time_per_second);
            --seconds;
        }
        times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(seconds);
        times[0].tv_nsec = times[1].tv_nsec = static_cast<long>(rest * 100);
    }
    if (utimensat(AT_FDCWD, name, times, 0) == 0) return true;
    posix::fail_with_errno(errno);
    return false;
}

}  // namespace vornmd::plat
