// POSIX files, names and processes in Windows terms: opening with access, sharing and
// creation rules, full and temporary names, attributes, and the processes the library starts.
#ifndef _FILE_OFFSET_BITS
#define _FILE_OFFSET_BITS 64
#endif
#ifndef _GNU_SOURCE
#define _GNU_SOURCE 1
#endif

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "zizidi/platform/ascii_case.hpp"
#include "zizidi/platform/platform.hpp"
#include "zizidi/platform/posix/posix_internal.hpp"

extern char** environ;

// Device names of the system and what they are on POSIX:
//
//   CON, CONOUT$, USER  the standard output handle (CON is bidirectional: the statement
//                       picks standard input or output)
//   CONIN$              the standard input handle
//   ERR                 the standard error handle
//   NUL                 /dev/null
//   COM1..COM4, AUX,    the device that VORNMD_COM1..VORNMD_COM4 names (AUX, LINE and COM1
//   LINE                are all the first line), with or without an extension; a port
//                       without that variable has no device, and the name is a file
//   PRN, LPT1..LPT4     no printer device exists: the name is opened as a file of that
//                       name in the current directory (a CLOSE with PRINT hands a file
//                       to the print command, lpr)
//
// The connection layer decides which name is a device; open_file() translates the names
// that reach it (NUL, COMn, AUX, LINE) so the rest of the library can keep the system's
// own names.

namespace vornmd::plat {

namespace posix {

uint32_t file_error_from_errno(int err) {
    switch (err) {
    case 0: return win_error::success;
    case ENOENT: return win_error::file_not_found;
    case ENOTDIR: return win_error::path_not_found;
    case EMFILE:
    case ENFILE: return win_error::too_many_open_files;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY: return win_error::access_denied;
    case EBADF: return win_error::invalid_handle;
    case ENOMEM: return win_error::not_enough_memory;
    case EROFS: return win_error::write_protect;
    case ENXIO:
    case ENODEV: return win_error::invalid_drive;
    case EAGAIN: return win_error::sharing_violation;
    case EEXIST: return win_error::file_exists;
    case EINVAL: return win_error::invalid_parameter;
    case EPIPE: return win_error::broken_pipe;
    case ENOSPC:
    case EDQUOT: return win_error::disk_full;
    case ENAMETOOLONG: return win_error::filename_exceeds_range;
    case ELOOP: return win_error::invalid_name;
    case ENOTEMPTY: return win_error::dir_not_empty;
    case ESPIPE: return win_error::negative_seek;
    case EIO: return win_error::io_device;
    default: return win_error::io_device;
    }
}

}  // namespace posix

namespace {

void fail_with_errno(int err) { set_last_error(posix::file_error_from_errno(err)); }

// Whether a bare name is `device` with or without an extension ("NUL", "nul.dat"), as the
// system's device names are.
bool is_device_name(const char* name, const char* device) {
    for (; *device; ++name, ++device)
        if (ascii::upper(*name) != *device) return false;
    return *name == '\0' || *name == '.';
}

// The serial port a bare name stands for (COM1..COM4 and AUX with or without an extension,
// LINE without one, AUX and LINE being port 1); 0 for other names.
uint32_t serial_line_port(const char* name) {
    static constexpr struct {
        const char* name;
        uint32_t port;
    } lines[] = {{"COM1", 1}, {"COM2", 2}, {"COM3", 3}, {"COM4", 4}, {"AUX", 1}};
    for (const auto& line : lines)
        if (is_device_name(name, line.name)) return line.port;
    return ascii::equal_nocase(name, "LINE") ? 1 : 0;
}

// The POSIX path of a device name that is opened by name; the name itself otherwise. A
// serial-line name is its port's mapped device only when the port is mapped (into buffer).
const char* device_path(const char* name, char* buffer, size_t size) {
    if (is_device_name(name, "NUL")) return "/dev/null";
    const uint32_t port = serial_line_port(name);
    if (port != 0 && serial_port_mapped(port) && serial_device_path(port, buffer, size))
        return buffer;
    return name;
}

// Sharing between open file descriptions, enforced with open-file-description locks on
// one-byte ranges far beyond any real data, so they never collide with the record locks a
// program takes on its data:
//
//   gate        held exclusively (waiting) while one open checks and records its rules,
//               so two opens never interleave their checks
//   reading     shared lock: this description reads the file
//   writing     shared lock: this description writes the file
//   deny-read   shared lock: this description does not share reading
//   deny-write  shared lock: this description does not share writing
//
// An open with read access conflicts with any other description holding deny-read, and
// one that denies reading conflicts with any other holding reading (likewise for writing);
// F_OFD_GETLK with a write lock finds such a holder. Conflicts give sharing_violation.
// The locks vanish with the last descriptor of the description, so a process that is
// killed releases its rules. Every opener that uses this library obeys them; other programs
// are not bound. File systems without such locks simply do not enforce sharing.
// The system takes read locks only through a readable descriptor and write locks only
// through a writable one, so a write-only open is made read-write underneath when the
// file's permissions allow it, and a read-only open checks and records without the gate
// (two opens at the very same moment may then both succeed).
constexpr off_t share_lock_base = static_cast<off_t>(0x7FFFFFFF00000000LL);
enum share_byte : off_t { gate = 0, reading = 1, writing = 2, deny_read = 3, deny_write = 4 };

// A lock request of `type` on one of the sharing bytes.
struct flock share_byte_lock(short type, off_t which) {
    struct flock lk;
    std::memset(&lk, 0, sizeof lk);
    lk.l_type = type;
    lk.l_whence = SEEK_SET;
    lk.l_start = share_lock_base + which;
    lk.l_len = 1;
    return lk;
}

bool lock_byte(int fd, short type, off_t which, bool wait) {
    struct flock lk = share_byte_lock(type, which);
    int rc;
    do {
        rc = fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lk);
    } while (rc < 0 && errno == EINTR);
    return rc == 0;
}

// True when another description holds a lock on the byte.
bool byte_held_elsewhere(int fd, off_t which, bool* supported) {
    struct flock lk = share_byte_lock(F_WRLCK, which);
    if (fcntl(fd, F_OFD_GETLK, &lk) < 0) {
        *supported = false;
        return false;
    }
    return lk.l_type != F_UNLCK;
}

// Checks and records the sharing rules of a new description; false on a conflict.
bool apply_sharing(int fd, bool reads, bool writes, uint32_t share_mode) {
    int mode = fcntl(fd, F_GETFL) & O_ACCMODE;
    bool readable = mode == O_RDONLY || mode == O_RDWR;
    bool gated = mode != O_RDONLY && lock_byte(fd, F_WRLCK, gate, true);
    bool supported = true;
    bool conflict = (reads && byte_held_elsewhere(fd, deny_read, &supported)) ||
                    (writes && byte_held_elsewhere(fd, deny_write, &supported)) ||
                    (!(share_mode & share::read) && byte_held_elsewhere(fd, reading, &supported)) ||
                    (!(share_mode & share::write) && byte_held_elsewhere(fd, writing, &supported));
    if (!conflict && supported && readable) {
        if (reads) lock_byte(fd, F_RDLCK, reading, false);
        if (writes) lock_byte(fd, F_RDLCK, writing, false);
        if (!(share_mode & share::read)) lock_byte(fd, F_RDLCK, deny_read, false);
        if (!(share_mode & share::write)) lock_byte(fd, F_RDLCK, deny_write, false);
    }
    if (gated) lock_byte(fd, F_UNLCK, gate, false);
    return !conflict;
}

}  // namespace

handle open_file(const char* name, uint32_t desired_access, uint32_t share_mode,
                 creation disposition, uint32_t attributes) {
    if (name == nullptr || *name == '\0') {
        set_last_error(win_error::file_not_found);
        return invalid_handle;
    }
    char mapped[PATH_MAX];
    const char* path = device_path(name, mapped, sizeof mapped);
    bool reads = (desired_access & access::read) != 0;
    bool writes = (desired_access & access::write) != 0;
    int flags = O_CLOEXEC | O_NOCTTY;
    flags |= reads && writes ? O_RDWR : writes ? O_WRONLY : O_RDONLY;
    switch (disposition) {
    case creation::create_new: flags |= O_CREAT | O_EXCL; break;
    case creation::create_always: flags |= O_CREAT | O_TRUNC; break;
    case creation::open_existing: break;
    case creation::open_always: flags |= O_CREAT; break;
    case creation::truncate_existing: flags |= O_TRUNC; break;
    default: set_last_error(win_error::invalid_parameter); return invalid_handle;
    }
    if ((flags & O_TRUNC) && !writes) {
        set_last_error(win_error::invalid_parameter);
        return invalid_handle;
    }
    // The read-only attribute is the absence of every write bit. It refuses writing to
    // everyone, the administrator too, as the attribute does on the system it models.
    struct stat before;
    bool existed = stat(path, &before) == 0;
    if (existed && S_ISDIR(before.st_mode)) {
        set_last_error(win_error::access_denied);
        return invalid_handle;
    }
    if (existed && writes && S_ISREG(before.st_mode) && (before.st_mode & 0222) == 0) {
        set_last_error(win_error::access_denied);
        return invalid_handle;
    }
    mode_t mode = (attributes & attribute::readonly) ? 0444 : 0666;
    int fd = -1;
    if (writes && !reads) {
        // Readable underneath, so the description can carry the sharing locks.
        do {
            fd = ::open(path, (flags & ~O_ACCMODE) | O_RDWR, mode);
        } while (fd < 0 && errno == EINTR);
    }
    if (fd < 0) {
        do {
            fd = ::open(path, flags, mode);
        } while (fd < 0 && errno == EINTR);
    }
    if (fd < 0) {
        int err = errno;
        // A missing directory on the way is "path not found", as the system reports it.
        if (err == ENOENT && (disposition == creation::create_new ||
                              disposition == creation::create_always ||
                              disposition == creation::open_always)) {
            err = ENOTDIR;
        }
        fail_with_errno(err);
        return invalid_handle;
    }
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        set_last_error(win_error::access_denied);
        return invalid_handle;
    }
    if (S_ISREG(st.st_mode) && !apply_sharing(fd, reads, writes, share_mode)) {
        ::close(fd);
        set_last_error(win_error::sharing_violation);
        return invalid_handle;
    }
    // A file deleted at close is unlinked now: it is gone even when the process is killed.
    if ((attributes & attribute::delete_on_close) && S_ISREG(st.st_mode)) unlink(path);
    set_last_error(existed && (disposition == creation::open_always ||
                               disposition == creation::create_always)
                       ? win_error::already_exists
                       : win_error::success);
    return static_cast<handle>(fd) + 1;
}

// Removes "." and ".." components and doubled separators from an absolute path.
size_t posix::normalize_path(char* path) {
    char* out = path;
    const char* in = path;
    while (*in) {
        while (*in == '/') ++in;
        if (!*in) break;
        const char* end = in;
        while (*end && *end != '/') ++end;
        size_t n = static_cast<size_t>(end - in);
        if (n == 1 && in[0] == '.') {
        } else if (n == 2 && in[0] == '.' && in[1] == '.') {
            while (out > path && *--out != '/') {
            }
        } else {
            *out++ = '/';
            std::memmove(out, in, n);
            out += n;
        }
        in = end;
    }
    if (out == path) *out++ = '/';
    *out = '\0';
    return static_cast<size_t>(out - path);
}

namespace {

// Appends text to a bounded buffer; false when it does not fit.
bool append(char* out, size_t cap, size_t* len, const char* text, size_t n) {
    if (*len + n >= cap) return false;
    std::memcpy(out + *len, text, n);
    *len += n;
    out[*len] = '\0';
    return true;
}

uint32_t copy_out(const char* text, size_t n, char* buffer, uint32_t size) {
    if (n + 1 > size) return static_cast<uint32_t>(n + 1);
    std::memcpy(buffer, text, n + 1);
    return static_cast<uint32_t>(n);
}

}  // namespace

uint32_t full_path_name(const char* name, char* buffer, uint32_t size) {
    if (name == nullptr || *name == '\0') {
        set_last_error(win_error::invalid_name);
        return 0;
    }
    char joined[2 * PATH_MAX + 2];
    size_t len = 0;
    joined[0] = '\0';
    if (name[0] != '/') {
        if (getcwd(joined, PATH_MAX) == nullptr) {
            fail_with_errno(errno);
            return 0;
        }
        len = std::strlen(joined);
        if (!append(joined, sizeof joined, &len, "/", 1)) goto too_long;
    }
    if (!append(joined, sizeof joined, &len, name, std::strlen(name))) goto too_long;
    len = posix::normalize_path(joined);
    {
        // Resolve the directory (links included); the final component need not exist.
        char* slash = std::strrchr(joined, '/');
        const char* last = slash + 1;
        if (slash != joined && *last != '\0') {
            *slash = '\0';
            char resolved[PATH_MAX];
            bool ok = realpath(joined, resolved) != nullptr;
            *slash = '/';
            if (ok) {
                char result[2 * PATH_MAX + 2];
                size_t rlen = 0;
                result[0] = '\0';
                size_t dlen = std::strlen(resolved);
                if (!append(result, sizeof result, &rlen, resolved, dlen)) goto too_long;
                if (dlen != 1 && !append(result, sizeof result, &rlen, "/", 1)) goto too_long;
                if (!append(result, sizeof result, &rlen, last, std::strlen(last)))
                    goto too_long;
                return copy_out(result, rlen, buffer, size);
            }
        }
    }
    return copy_out(joined, len, buffer, size);
too_long:
    set_last_error(win_error::filename_exceeds_range);
    return 0;
}

uint32_t temp_path(char* buffer, uint32_t size) {
    const char* dir = std::getenv("TMPDIR");
    if (dir == nullptr || *dir == '\0') dir = "/tmp";
    size_t n = std::strlen(dir);
    bool slash = n > 0 && dir[n - 1] == '/';
    size_t need = n + (slash ? 0 : 1);
    if (need + 1 > size) return static_cast<uint32_t>(need + 1);
    std::memcpy(buffer, dir, n);
    if (!slash) buffer[n] = '/';
    buffer[need] = '\0';
    return static_cast<uint32_t>(need);
}

uint32_t temp_file_name(const char* dir, const char* prefix, char* buffer, uint32_t size) {
    if (dir == nullptr || *dir == '\0') dir = ".";
    if (prefix == nullptr) prefix = "";
    size_t dlen = std::strlen(dir);
    bool slash = dir[dlen - 1] == '/';
    // The name is "<dir><up to three characters of the prefix><hex>.TMP".
    char pre[4] = {0, 0, 0, 0};
    std::strncpy(pre, prefix, 3);
    static unsigned counter_seed = 0;
    unsigned unique = (static_cast<unsigned>(getpid()) * 2654435761u) ^
                      (++counter_seed * 40503u);
    for (int attempt = 0; attempt < 65535; ++attempt) {
        unique = (unique + 1) & 0xFFFFu;
        if (unique == 0) continue;
        char name[PATH_MAX];
        int n = std::snprintf(name, sizeof name, "%s%s%s%X.TMP", dir, slash ? "" : "/", pre,
                              unique);
        if (n < 0 || static_cast<size_t>(n) >= sizeof name ||
            static_cast<uint32_t>(n) + 1 > size) {
            set_last_error(win_error::filename_exceeds_range);
            return 0;
        }
        int fd = ::open(name, O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            std::memcpy(buffer, name, static_cast<size_t>(n) + 1);
            return unique;
        }
        if (errno != EEXIST) {
            int err = errno;
            if (err == ENOENT) err = ENOTDIR;
            fail_with_errno(err);
            return 0;
        }
    }
    set_last_error(win_error::file_exists);
    return 0;
}

bool delete_file(const char* name) {
    if (name == nullptr || *name == '\0') {
        set_last_error(win_error::file_not_found);
        return false;
    }
    if (unlink(name) == 0) return true;
    fail_with_errno(errno);
    return false;
}

uint32_t get_file_attributes(const char* name) {
    struct stat st;
    char mapped[PATH_MAX];
    if (name == nullptr || stat(device_path(name, mapped, sizeof mapped), &st) != 0) {
        fail_with_errno(name == nullptr ? ENOENT : errno);
        return attribute::invalid;
    }
    const char* base = std::strrchr(name, '/');
    return posix::attributes_of(st, base ? base + 1 : name);
}

bool set_file_attributes(const char* name, uint32_t attributes) {
    struct stat st;
    if (name == nullptr || stat(name, &st) != 0) {
        fail_with_errno(name == nullptr ? ENOENT : errno);
        return false;
    }
    mode_t mode = st.st_mode & 07777;
    if (attributes & attribute::readonly) {
        mode &= ~static_cast<mode_t>(0222);
    } else if ((mode & 0222) == 0) {
        mode |= S_IWUSR;
    }
    if (chmod(name, mode) != 0) {
        fail_with_errno(errno);
        return false;
    }
    return true;
}

int run_program(const char* const* argv, bool wait) {
    if (argv == nullptr || argv[0] == nullptr) {
        set_last_error(win_error::invalid_parameter);
        return -1;
    }
    pid_t pid;
    int rc = posix_spawnp(&pid, argv[0], nullptr, nullptr, const_cast<char* const*>(argv),
                          environ);
    if (rc != 0) {
        fail_with_errno(rc == ENOENT ? ENOENT : rc);
        return -1;
    }
    if (!wait) return 0;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            fail_with_errno(errno);
            return -1;
        }
    }
    if (WIFEXITED(status)) {
        // 127 is how a spawned program says the command itself could not be run.
        if (WEXITSTATUS(status) == 127) set_last_error(win_error::file_not_found);
        return WEXITSTATUS(status);
    }
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

bool start_process(const char* command_line) {
    const char* argv[] = {"/bin/sh", "-c", command_line, nullptr};
    return command_line != nullptr && run_program(argv, false) == 0;
}

int run_command(const char* command_line) {
    if (command_line == nullptr) return ::access("/bin/sh", X_OK) == 0 ? 1 : 0;
    const char* argv[] = {"/bin/sh", "-c", command_line, nullptr};
    return run_program(argv, true);
}

}  // namespace vornmd::plat
