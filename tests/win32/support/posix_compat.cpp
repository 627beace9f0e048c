// The POSIX calls of the test suites over Windows handles (see compat/posix_compat.h).
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>

namespace {

// Runs descriptor-style calls directly on system handles, bypassing the C run-time's descriptor
// table, so its descriptors above 2 must not be mixed with these. A descriptor is the handle's
// value minus one, while 0, 1 and 2 look up the current standard handle on each call, which is how
// a dup2 onto them takes effect at once. Failures set errno through one helper and come back as -1
// or null. The environment calls update both the run-time's copy and the system's.
HANDLE handle_of(int fd) {
    switch (fd) {
    case 0: return GetStdHandle(STD_INPUT_HANDLE);
    case 1: return GetStdHandle(STD_OUTPUT_HANDLE);
    case 2: return GetStdHandle(STD_ERROR_HANDLE);
    default: return reinterpret_cast<HANDLE>(static_cast<intptr_t>(fd) + 1);
    }
}

// System handles are multiples of four, so a real one never lands on 0, 1 or 2: handle 4 becomes
// 3, handle 100 becomes 99.
int fd_of(HANDLE h) { return static_cast<int>(reinterpret_cast<intptr_t>(h) - 1); }

int fail(int err) {
    errno = err;
    return -1;
}

// Both pipe codes become EPIPE, a file held by another opener looks like a permission failure, and
// unlisted codes fall back to EIO.
int errno_of(DWORD code) {
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION: return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_INVALID_HANDLE: return EBADF;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA: return EPIPE;
    default: return EIO;
    }
}

// Call this directly after the failing call, since another system call in between may replace the
// last error.
int fail_with_system() { return fail(errno_of(GetLastError())); }

// Moving by 0 from FILE_CURRENT just reads the position; at may be null when the caller doesn't
// need the result.
bool position(HANDLE h, long long offset, DWORD method, long long* at) {
    LARGE_INTEGER distance, result;
    distance.QuadPart = offset;
    if (!SetFilePointerEx(h, distance, &result, method)) return false;
    if (at) *at = result.QuadPart;
    return true;
}

}  // namespace

extern "C" int vornmd_compat_setenv(const char* name, const char* value, int overwrite) {
    if (name == nullptr || *name == '\0' || std::strchr(name, '=')) return fail(EINVAL);
    if (!overwrite && std::getenv(name)) return 0;
    size_t n = std::strlen(name) + std::strlen(value) + 2;
    char* entry = static_cast<char*>(std::malloc(n));
    if (entry == nullptr) return fail(ENOMEM);
    std::snprintf(entry, n, "%s=%s", name, value);
    // An empty value would remove the variable from the C run-time's copy.
    int rc = *value ? _putenv(entry) : 0;
    std::free(entry);
    // Started processes inherit this copy, and an empty value is stored only here.
    SetEnvironmentVariableA(name, value);
    return rc == 0 ? 0 : fail(ENOMEM);
}

extern "C" int vornmd_compat_unsetenv(const char* name) {
    if (name == nullptr || *name == '\0' || std::strchr(name, '=')) return fail(EINVAL);
    size_t n = std::strlen(name) + 2;
    char* entry = static_cast<char*>(std::malloc(n));
    if (entry == nullptr) return fail(ENOMEM);
    // Nothing after the equals sign is how _putenv is told to remove a variable.
    std::snprintf(entry, n, "%s=", name);
    int rc = _putenv(entry);
    std::free(entry);
    SetEnvironmentVariableA(name, nullptr);
    return rc == 0 ? 0 : fail(ENOMEM);
}

int vornmd_compat_open(const char* path, int flags, int mode) {
    DWORD access = 0;
    // _O_RDONLY is 0 and has no bit to test, so reading is the default case.
    switch (flags & (_O_RDONLY | _O_WRONLY | _O_RDWR)) {
    case _O_WRONLY: access = GENERIC_WRITE; break;
    case _O_RDWR: access = GENERIC_READ | GENERIC_WRITE; break;
    default: access = GENERIC_READ; break;
    }
    DWORD creation = OPEN_EXISTING;
    // The order matters: _O_EXCL must win over _O_TRUNC, or an existing file would be emptied
    // instead of refused. _O_CREAT alone keeps existing content.
    if ((flags & _O_CREAT) && (flags & _O_EXCL)) creation = CREATE_NEW;
    else if ((flags & _O_CREAT) && (flags & _O_TRUNC)) creation = CREATE_ALWAYS;
    else if (flags & _O_CREAT) creation = OPEN_ALWAYS;
    else if (flags & _O_TRUNC) creation = TRUNCATE_EXISTING;
    // Only the owner's write bit counts: mode 0444 creates a read-only file, 0644 a normal one.
    DWORD attributes = (flags & _O_CREAT) && !(mode & 0200) ? FILE_ATTRIBUTE_READONLY
                                                            : FILE_ATTRIBUTE_NORMAL;
    // Sharing everything, deletion included, lets a file be reopened or deleted while this handle
    // is open, as on POSIX.
    HANDLE h = CreateFileA(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, creation, attributes, nullptr);
    if (h == INVALID_HANDLE_VALUE) return fail_with_system();
    if (flags & _O_APPEND) position(h, 0, FILE_END, nullptr);
    return fd_of(h);
}

int vornmd_compat_close(int fd) { return CloseHandle(handle_of(fd)) ? 0 : fail(EBADF); }

long long vornmd_compat_read(int fd, void* buffer, size_t count) {
    DWORD got = 0;
    if (ReadFile(handle_of(fd), buffer, static_cast<DWORD>(count), &got, nullptr)) return got;
    DWORD code = GetLastError();
    // A pipe whose writer has closed reports an error here, where POSIX readers expect a count of
    // 0.
    if (code == ERROR_BROKEN_PIPE || code == ERROR_HANDLE_EOF) return 0;
    if (code == ERROR_MORE_DATA) return got;  // a message longer than the buffer
    return fail(errno_of(code));
}

long long vornmd_compat_write(int fd, const void* buffer, size_t count) {
    DWORD put = 0;
    if (!WriteFile(handle_of(fd), buffer, static_cast<DWORD>(count), &put, nullptr))
        return fail_with_system();
    return put;
}

long long vornmd_compat_lseek(int fd, long long offset, int whence) {
    long long at = 0;
    // SEEK_SET, SEEK_CUR and SEEK_END have the same values, 0 to 2, as the system's move methods,
    // so whence passes unchanged.
    if (!position(handle_of(fd), offset, static_cast<DWORD>(whence), &at)) return fail(EINVAL);
    return at;
}

// Unlike ReadFile and WriteFile at an offset, pwrite leaves the file position alone.
long long vornmd_compat_pwrite(int fd, const void* buffer, size_t count, long long offset) {
    HANDLE h = handle_of(fd);
    long long was = 0;
    if (!position(h, 0, FILE_CURRENT, &was) || !position(h, offset, FILE_BEGIN, nullptr))
        return fail(EINVAL);
    DWORD put = 0;
    BOOL ok = WriteFile(h, buffer, static_cast<DWORD>(count), &put, nullptr);
    // Taken before the position is restored, because that call could overwrite the error.
    DWORD code = GetLastError();
    position(h, was, FILE_BEGIN, nullptr);
    return ok ? static_cast<long long>(put) : fail(errno_of(code));
}

int vornmd_compat_ftruncate(int fd, long long length) {
    HANDLE h = handle_of(fd);
    long long was = 0;
    // SetEndOfFile cuts or extends at the current position, so the handle has to move there first.
    // With a 40-byte file and length 100, the file grows to 100 and the old position comes back.
    if (!position(h, 0, FILE_CURRENT, &was) || !position(h, length, FILE_BEGIN, nullptr))
        return fail(EINVAL);
    BOOL ok = SetEndOfFile(h);
    DWORD code = GetLastError();
    position(h, was, FILE_BEGIN, nullptr);
    return ok ? 0 : fail(errno_of(code));
}

int vornmd_compat_dup(int fd) {
    HANDLE copy = nullptr;
    // TRUE makes the copy inheritable, as a POSIX dup is.
    if (!DuplicateHandle(GetCurrentProcess(), handle_of(fd), GetCurrentProcess(), &copy, 0, TRUE,
                         DUPLICATE_SAME_ACCESS))
        return fail(EBADF);
    return fd_of(copy);
}

// Only the standard descriptors can be chosen as targets: a handle's value is the system's.
int vornmd_compat_dup2(int fd, int target) {
    static const DWORD which[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    if (target < 0 || target > 2) return fail(EBADF);
    // The target gets its own copy, so closing fd later leaves the standard handle working.
    int copy = vornmd_compat_dup(fd);
    if (copy < 0) return -1;
    if (!SetStdHandle(which[target], handle_of(copy))) return fail(EBADF);
    return target;
}

int vornmd_compat_pipe(int fds[2]) {
    HANDLE r = nullptr, w = nullptr;
    // Null attributes keep both ends from being inherited; the size is only a suggestion to the
    // system.
    if (!CreatePipe(&r, &w, nullptr, 1 << 20)) return fail(EMFILE);
    fds[0] = fd_of(r);
    fds[1] = fd_of(w);
    return 0;
}

// O_DIRECT: a message-mode pipe, where each write arrives as one read.
int vornmd_compat_pipe2(int fds[2], int flags) {
    if (!(flags & 0x00100000)) return vornmd_compat_pipe(fds);
    static volatile LONG serial = 0;
    char name[96];
    // Process id plus serial keeps names distinct across processes and across threads calling at
    // once.
    std::snprintf(name, sizeof name, "\\\\.\\pipe\\vornmd-test-%lu-%ld", GetCurrentProcessId(),
                  InterlockedIncrement(&serial));
    HANDLE r = CreateNamedPipeA(name, PIPE_ACCESS_INBOUND,
                                PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, 1, 1 << 16,
                                1 << 16, 0, nullptr);
    if (r == INVALID_HANDLE_VALUE) return fail(EMFILE);
    // This open connects the pipe by itself and uses up its single instance, so nobody else can
    // join.
    HANDLE w = CreateFileA(name, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (w == INVALID_HANDLE_VALUE) {
        CloseHandle(r);
        return fail(EMFILE);
    }
    fds[0] = fd_of(r);
    fds[1] = fd_of(w);
    return 0;
}

char* vornmd_compat_realpath(const char* path, char* resolved) {
    char full[MAX_PATH];
    DWORD n = GetFullPathNameA(path, sizeof full, full, nullptr);
    if (n == 0 || n >= sizeof full) return fail(ENAMETOOLONG), nullptr;
    // GetFullPathNameA works on the text alone, so existence needs its own check.
    if (GetFileAttributesA(full) == INVALID_FILE_ATTRIBUTES) return fail(ENOENT), nullptr;
    // On success n leaves out the terminator, hence the extra byte; resolved must have room for
    // it.
    std::memcpy(resolved, full, n + 1);
    return resolved;
}

int vornmd_compat_pause() {
    for (;;) Sleep(INFINITE);
}

// The pseudo-terminal calls fail with ENOSYS whatever the argument.
int vornmd_compat_posix_openpt(int) { return fail(ENOSYS); }
int vornmd_compat_grantpt(int) { return fail(ENOSYS); }
int vornmd_compat_unlockpt(int) { return fail(ENOSYS); }
char* vornmd_compat_ptsname(int) { return fail(ENOSYS), nullptr; }
