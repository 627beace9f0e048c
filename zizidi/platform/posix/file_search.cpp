// File searches by wildcard on POSIX, with the wildcard rules of Windows: the entries of one
// directory whose names match a pattern; nothing outside that directory is looked at.
#ifndef _FILE_OFFSET_BITS
#define _FILE_OFFSET_BITS 64
#endif
#ifndef _GNU_SOURCE
#define _GNU_SOURCE 1
#endif

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "zizidi/platform/platform.hpp"
#include "zizidi/platform/posix/posix_internal.hpp"

namespace vornmd::plat {

namespace {

// Windows reads a pattern as FindFirstFileA does: "*" matches any run of characters; a
// "*" that a "." follows stops before the name's last "." ("*.txt" does not match
// "a.txt.bak"); "?" matches one character other than ".", or nothing where the name has
// its "." or has ended ("a??" matches "a" and "ab"); a "." that ends the pattern or that
// a wildcard follows matches a "." or the end of the name (so "*.*" matches "README"). Letters match exactly,
// as the file system names them.
bool wildcard_match(const char* pattern, const char* name) {
    const size_t p = std::strlen(pattern);
    const size_t n = std::strlen(name);
    if (p > max_path || n > max_path) return false;
    size_t last_dot = n;
    for (size_t j = n; j > 0; --j)
        if (name[j - 1] == '.') {
            last_dot = j - 1;
            break;
        }
    // matches[i][j]: pattern from i matches name from j; two rows of it at a time.
    bool next_row[max_path + 2];
    bool row[max_path + 2];
    for (size_t j = 0; j <= n; ++j) next_row[j] = j == n;
    for (size_t i = p; i-- > 0;) {
        const char c = pattern[i];
        const char following = i + 1 < p ? pattern[i + 1] : '\0';
        const bool dos_star = c == '*' && following == '.';
        const bool dos_dot = c == '.' && (following == '\0' || following == '*' || following == '?');
        for (size_t j = n + 1; j-- > 0;) {
            const bool at_end = j == n;
            bool m = false;
            if (c == '*') {
                // Take nothing here, or one more character and stay on the star.
                m = next_row[j] || (!at_end && (!dos_star || j < last_dot) && row[j + 1]);
            } else if (c == '?') {
                if (!at_end && name[j] != '.') m = next_row[j + 1];
                if (at_end || name[j] == '.') m = m || next_row[j];
            } else if (dos_dot) {
                m = at_end ? next_row[j] : (name[j] == '.' && next_row[j + 1]);
            } else {
                m = !at_end && name[j] == c && next_row[j + 1];
            }
            row[j] = m;
        }
        std::memcpy(next_row, row, sizeof(bool) * (n + 1));
    }
    return next_row[0];
}

bool has_wildcards(const char* text) { return std::strpbrk(text, "*?") != nullptr; }

struct search_state {
    DIR* dir;  // null for a name without wildcards: its one entry is already delivered
    char directory[PATH_MAX];  // with its final "/", or empty for the current directory
    char pattern[max_path + 1];
};

// Fills `out` for the entry `name` of the search's directory; false when it has vanished.
bool describe(const search_state& s, const char* name, find_data* out) {
    char path[PATH_MAX + max_path + 2];
    const size_t dlen = std::strlen(s.directory);
    const size_t nlen = std::strlen(name);
    if (dlen + nlen + 1 > sizeof path || nlen >= sizeof out->name) return false;
    std::memcpy(path, s.directory, dlen);
    std::memcpy(path + dlen, name, nlen + 1);
    struct stat st;
    // A link is described by what it points to; a dangling link by itself.
    if (stat(path, &st) != 0 && lstat(path, &st) != 0) return false;
    out->attributes = posix::attributes_of(st, name);
    out->last_access_time = posix::file_time_of(st.st_atim.tv_sec, st.st_atim.tv_nsec);
    out->last_write_time = posix::file_time_of(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    out->creation_time = out->last_write_time;
    struct statx sx;
    if (statx(AT_FDCWD, path, AT_STATX_SYNC_AS_STAT, STATX_BTIME, &sx) == 0 &&
        (sx.stx_mask & STATX_BTIME) != 0)
        out->creation_time = posix::file_time_of(sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec);
    out->size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
    std::memcpy(out->name, name, nlen + 1);
    return true;
}

// The next entry of the directory that matches; false at its end.
bool next_match(search_state* s, find_data* out) {
    for (;;) {
        errno = 0;
        const struct dirent* entry = readdir(s->dir);
        if (entry == nullptr) {
            if (errno != 0) posix::fail_with_errno(errno);
            else set_last_error(win_error::no_more_files);
            return false;
        }
        if (wildcard_match(s->pattern, entry->d_name) && describe(*s, entry->d_name, out))
            return true;
    }
}

}  // namespace

handle find_first_file(const char* pattern, find_data* out) {
    char path[PATH_MAX];
    if (pattern == nullptr || !native_name(pattern, path, sizeof path)) return invalid_handle;
    auto* s = static_cast<search_state*>(std::calloc(1, sizeof(search_state)));
    if (s == nullptr) {
        set_last_error(win_error::not_enough_memory);
        return invalid_handle;
    }
    const char* slash = std::strrchr(path, '/');
    const char* last = slash != nullptr ? slash + 1 : path;
    const size_t dlen = static_cast<size_t>(last - path);
    const size_t plen = std::strlen(last);
    if (plen == 0 || plen > max_path || dlen >= sizeof s->directory) {
        std::free(s);
        set_last_error(plen == 0 ? win_error::file_not_found : win_error::filename_exceeds_range);
        return invalid_handle;
    }
    std::memcpy(s->directory, path, dlen);
    std::memcpy(s->pattern, last, plen + 1);

    if (!has_wildcards(s->pattern)) {
        // One name: the entry itself, when it exists.
        if (!describe(*s, s->pattern, out)) {
            std::free(s);
            set_last_error(win_error::file_not_found);
            return invalid_handle;
        }
        return reinterpret_cast<handle>(s);
    }
    s->dir = opendir(dlen != 0 ? s->directory : ".");
    if (s->dir == nullptr) {
        const int err = errno;
        std::free(s);
        if (err == ENOENT || err == ENOTDIR) set_last_error(win_error::path_not_found);
        else posix::fail_with_errno(err);
        return invalid_handle;
    }
    if (!next_match(s, out)) {
        const uint32_t code = last_error();
        closedir(s->dir);
        std::free(s);
        set_last_error(code == win_error::no_more_files ? win_error::file_not_found : code);
        return invalid_handle;
    }
    return reinterpret_cast<handle>(s);
}

bool find_next_file(handle search, find_data* out) {
    if (!is_valid(search)) {
        set_last_error(win_error::invalid_handle);
        return false;
    }
    auto* s = reinterpret_cast<search_state*>(search);
    if (s->dir == nullptr) {
        set_last_error(win_error::no_more_files);
        return false;
    }
    return next_match(s, out);
}

bool find_close(handle search) {
    if (!is_valid(search)) {
        set_last_error(win_error::invalid_handle);
        return false;
    }
    auto* s = reinterpret_cast<search_state*>(search);
    if (s->dir != nullptr) closedir(s->dir);
    std::free(s);
    return true;
}

}  // namespace vornmd::plat
