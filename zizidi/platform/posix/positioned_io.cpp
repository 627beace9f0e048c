// Positioned reading and writing over POSIX descriptors: pread and pwrite.
#ifndef _FILE_OFFSET_BITS
#define _FILE_OFFSET_BITS 64
#endif

#include <sys/types.h>
#include <unistd.h>

#include <cerrno>

#include "zizidi/platform/platform.hpp"
#include "zizidi/platform/posix/posix_internal.hpp"

namespace vornmd::plat {

namespace {

int descriptor_of(handle h) { return static_cast<int>(h - 1); }

// Checks the handle before the offset, so a call with both wrong reports invalid_handle.
bool usable(handle h, int64_t offset) {
    if (!is_valid(h) || h <= 0) {
        set_last_error(win_error::invalid_handle);
        return false;
    }
    if (offset < 0) {
        set_last_error(win_error::negative_seek);
        return false;
    }
    return true;
}

}  // namespace

// Unlike read_file, this leaves the descriptor's file position alone and requires a non-null done.
// It also keeps reading until count is reached or the file ends.
bool read_file_at(handle h, int64_t offset, void* buffer, uint32_t count, uint32_t* done) {
    *done = 0;
    if (!usable(h, offset)) return false;
    char* into = static_cast<char*>(buffer);
    uint32_t got = 0;
    // A disk file delivers less only at its end; the loop covers an interrupted call.
    while (got < count) {
        // Buffer and file offset advance together. Reading 500 bytes at 1000 from a file of 1200
        // gets 200 first, then asks for 300 at 1200.
        const ssize_t n = pread(descriptor_of(h), into + got, count - got,
                                static_cast<off_t>(offset + got));
        if (n < 0) {
            if (errno == EINTR) continue;
            set_last_error(posix::file_error_from_errno(errno));
            *done = got;
            return false;
        }
        // End of file is success with a short count, 200 in that case, so callers must compare
        // done with count.
        if (n == 0) break;
        got += static_cast<uint32_t>(n);
    }
    *done = got;
    return true;
}

// On failure done holds the bytes already written, which stay in the file; nothing is rolled back.
bool write_file_at(handle h, int64_t offset, const void* buffer, uint32_t count, uint32_t* done) {
    *done = 0;
    if (!usable(h, offset)) return false;
    const char* from = static_cast<const char*>(buffer);
    uint32_t put = 0;
    while (put < count) {
        const ssize_t n = pwrite(descriptor_of(h), from + put, count - put,
                                 static_cast<off_t>(offset + put));
        if (n < 0) {
            if (errno == EINTR) continue;
            set_last_error(posix::file_error_from_errno(errno));
            *done = put;
            return false;
        }
        // No progress counts as a full disk, which also keeps the loop from spinning.
        if (n == 0) {
            set_last_error(win_error::disk_full);
            *done = put;
            return false;
        }
        put += static_cast<uint32_t>(n);
    }
    *done = put;
    return true;
}

}  // namespace vornmd::plat
