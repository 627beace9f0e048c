// Handles in Windows terms over POSIX descriptors: standard handles, file types, reading,
// writing, positioning, cutting, flushing, sizes and file identities.
#ifndef _FILE_OFFSET_BITS
#define _FILE_OFFSET_BITS 64
#endif

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "zizidi/platform/platform.hpp"
#include "zizidi/platform/posix/posix_internal.hpp"

namespace vornmd::plat {

namespace {

// A handle is the descriptor plus 1, so that descriptor 0 is not the "none" handle 0.
int descriptor_of(handle h) { return static_cast<int>(h - 1); }

// Callers pass errno straight after the failed call, before another library call can overwrite it.
void fail_with_errno(int err) { set_last_error(posix::file_error_from_errno(err)); }

// The standard handles; FORT0-style redirection may replace them.
std::atomic<handle> standard_handles[3] = {1, 2, 3};

// Returns null for a value outside the three streams, which both callers turn into
// invalid_parameter.
std::atomic<handle>* standard_slot(std_stream which) {
    switch (which) {
    case std_stream::input: return &standard_handles[0];
    case std_stream::output: return &standard_handles[1];
    case std_stream::error: return &standard_handles[2];
    }
    return nullptr;
}

// Rejects 0 and negative handles before descriptor_of subtracts 1; handle 0 would otherwise become
// descriptor -1. Whether the descriptor is really open is left for the system call to report.
bool check_handle(handle h) {
    if (is_valid(h) && h > 0) return true;
    set_last_error(win_error::invalid_handle);
    return false;
}

}  // namespace

handle std_handle(std_stream which) {
    std::atomic<handle>* slot = standard_slot(which);
    if (slot == nullptr) {
        set_last_error(win_error::invalid_parameter);
        return invalid_handle;
    }
    return slot->load(std::memory_order_acquire);
}

// The handle is stored unchecked, so a bad one shows up only when a later call uses it. The handle
// it replaces is not closed and stays with its owner. The release store pairs with the acquire
// load in std_handle.
bool set_std_handle(std_stream which, handle h) {
    std::atomic<handle>* slot = standard_slot(which);
    if (slot == nullptr) {
        set_last_error(win_error::invalid_parameter);
        return false;
    }
    slot->store(h, std::memory_order_release);
    return true;
}

file_type get_file_type(handle h) {
    if (!check_handle(h)) return file_type::unknown;
    struct stat st;
    if (fstat(descriptor_of(h), &st) != 0) {
        fail_with_errno(errno);
        return file_type::unknown;
    }
    // unknown is also a valid answer, for instance for a directory or a block device. Clearing the
    // last error lets the caller tell that answer from a failure, which leaves an error code set.
    set_last_error(win_error::success);
    if (S_ISREG(st.st_mode)) return file_type::disk;
    if (S_ISCHR(st.st_mode)) return file_type::character;
    if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) return file_type::pipe;
    return file_type::unknown;
}

// The standard slots are not touched: after handle 2 is closed, a slot that holds 2 still returns
// it.
bool close_handle(handle h) {
    if (!check_handle(h)) return false;
    // Linux releases the descriptor even when close is interrupted: never retry.
    if (close(descriptor_of(h)) != 0 && errno != EINTR) {
        fail_with_errno(errno);
        return false;
    }
    return true;
}

// Makes one successful read at most, so a pipe or terminal may deliver fewer bytes than asked. End
// of file is success with a count of 0: with 10 bytes left and count 4096, the first call gives 10
// and the next gives 0.
bool read_file(handle h, void* buffer, uint32_t count, uint32_t* done) {
    if (done != nullptr) *done = 0;
    if (!check_handle(h)) return false;
    ssize_t n;
    do {
        n = read(descriptor_of(h), buffer, count);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        fail_with_errno(errno);
        return false;
    }
    if (done != nullptr) *done = static_cast<uint32_t>(n);
    return true;
}

bool write_file(handle h, const void* buffer, uint32_t count, uint32_t* done) {
    if (done != nullptr) *done = 0;
    if (!check_handle(h)) return false;
    const char* next = static_cast<const char*>(buffer);
    uint32_t written = 0;
    // A short write is not an error: the rest is written until all bytes are out.
    while (written < count) {
        // If 60 of 100 bytes went out, the next call starts at byte 60 and asks for 40.
        ssize_t n = write(descriptor_of(h), next + written, count - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail_with_errno(errno);
            if (done != nullptr) *done = written;
            return false;
        }
        // Without this exit, a write that makes no progress would repeat forever.
        if (n == 0) {
            set_last_error(win_error::disk_full);
            if (done != nullptr) *done = written;
            return false;
        }
        written += static_cast<uint32_t>(n);
    }
    if (done != nullptr) *done = written;
    return true;
}

// On failure new_position is left unwritten. Moving by -10 from position 4 fails with
// negative_seek.
bool seek(handle h, int64_t offset, seek_from from, int64_t* new_position) {
    if (!check_handle(h)) return false;
    int whence = from == seek_from::begin ? SEEK_SET : from == seek_from::current ? SEEK_CUR : SEEK_END;
    off_t position = lseek(descriptor_of(h), static_cast<off_t>(offset), whence);
    if (position < 0) {
        // A position before the start of the file is the system's "negative seek".
        if (errno == EINVAL && offset < 0)
            set_last_error(win_error::negative_seek);
        else
            fail_with_errno(errno);
        return false;
    }
    if (new_position != nullptr) *new_position = static_cast<int64_t>(position);
    return true;
}

bool set_end_of_file(handle h) {
    if (!check_handle(h)) return false;
    int fd = descriptor_of(h);
    // Moving by 0 from the current place only reads the position. The file is then cut or extended
    // to it: at position 100, a 40-byte file grows to 100 bytes, the new ones reading as zeros.
    off_t position = lseek(fd, 0, SEEK_CUR);
    // A pipe already fails in lseek, and the short circuit then keeps ftruncate from running and
    // replacing errno.
    if (position < 0 || ftruncate(fd, position) != 0) {
        fail_with_errno(errno);
        return false;
    }
    return true;
}

bool flush_file(handle h) {
    if (!check_handle(h)) return false;
    if (fsync(descriptor_of(h)) != 0) {
        // Terminals and pipes have nothing to commit to a disk.
        if (errno == EINVAL || errno == EROFS) return true;
        fail_with_errno(errno);
        return false;
    }
    return true;
}

// Takes the size from the file status, so the file position does not move.
bool file_size(handle h, int64_t* size) {
    if (!check_handle(h)) return false;
    struct stat st;
    if (fstat(descriptor_of(h), &st) != 0) {
        fail_with_errno(errno);
        return false;
    }
    if (size != nullptr) *size = static_cast<int64_t>(st.st_size);
    return true;
}

// Two handles refer to the same file when both fields match; an inode number is unique only within
// its device. Compare while the files are open, since the number may be reused after a file is
// deleted.
bool get_file_identity(handle h, file_identity* id) {
    if (!check_handle(h)) return false;
    struct stat st;
    if (fstat(descriptor_of(h), &st) != 0) {
        fail_with_errno(errno);
        return false;
    }
    if (id != nullptr) {
        id->volume = static_cast<uint64_t>(st.st_dev);
        id->index = static_cast<uint64_t>(st.st_ino);
    }
    return true;
}

}  // namespace vornmd::plat
