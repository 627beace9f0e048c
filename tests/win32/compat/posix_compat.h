/* The POSIX calls the test suites use, over the Windows interfaces: included ahead of every
   test source of the Windows build. A "descriptor" of these calls is a Windows handle less
   one (so a test's `fd + 1` is the handle the library uses); 0, 1 and 2 are the standard
   handles. */
#ifndef VORNMD_TEST_POSIX_COMPAT_H
#define VORNMD_TEST_POSIX_COMPAT_H

#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#ifdef __cplusplus
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
extern "C" {
#endif

int vornmd_compat_setenv(const char* name, const char* value, int overwrite);
int vornmd_compat_unsetenv(const char* name);
#define setenv vornmd_compat_setenv
#define unsetenv vornmd_compat_unsetenv

#ifdef __cplusplus
}

#ifndef SIGPIPE
#define SIGPIPE 13
#endif
#ifndef SIGUSR1
#define SIGUSR1 30 /* never delivered on Windows; the tests that send it are not run */
#define SIGUSR2 31
#endif
#ifndef O_DIRECT
#define O_DIRECT 0x00100000 /* pipe2: each write is one read at the far end */
#endif
#ifndef O_CLOEXEC
#define O_CLOEXEC 0
#endif
#ifndef O_NOCTTY
#define O_NOCTTY 0
#endif

int vornmd_compat_open(const char* path, int flags, int mode = 0666);
int vornmd_compat_close(int fd);
long long vornmd_compat_read(int fd, void* buffer, size_t count);
long long vornmd_compat_write(int fd, const void* buffer, size_t count);
long long vornmd_compat_pwrite(int fd, const void* buffer, size_t count, long long offset);
long long vornmd_compat_lseek(int fd, long long offset, int whence);
int vornmd_compat_ftruncate(int fd, long long length);
int vornmd_compat_dup(int fd);
int vornmd_compat_dup2(int fd, int target);
int vornmd_compat_pipe(int fds[2]);
int vornmd_compat_pipe2(int fds[2], int flags);
char* vornmd_compat_realpath(const char* path, char* resolved);
int vornmd_compat_pause();
/* Windows has no pseudo-terminals: these fail (the tests that need one are not run). */
int vornmd_compat_posix_openpt(int flags);
int vornmd_compat_grantpt(int fd);
int vornmd_compat_unlockpt(int fd);
char* vornmd_compat_ptsname(int fd);

#define open(...) vornmd_compat_open(__VA_ARGS__)
#define close(fd) vornmd_compat_close(fd)
#define read(fd, b, n) vornmd_compat_read(fd, b, n)
#define write(fd, b, n) vornmd_compat_write(fd, b, n)
#define pwrite(fd, b, n, o) vornmd_compat_pwrite(fd, b, n, o)
#define lseek(fd, o, w) vornmd_compat_lseek(fd, o, w)
#define ftruncate(fd, n) vornmd_compat_ftruncate(fd, n)
#define dup(fd) vornmd_compat_dup(fd)
#define dup2(fd, t) vornmd_compat_dup2(fd, t)
#define pipe(f) vornmd_compat_pipe(f)
#define pipe2(f, g) vornmd_compat_pipe2(f, g)
#define realpath(p, r) vornmd_compat_realpath(p, r)
#define pause() vornmd_compat_pause()
#define posix_openpt(f) vornmd_compat_posix_openpt(f)
#define grantpt(fd) vornmd_compat_grantpt(fd)
#define unlockpt(fd) vornmd_compat_unlockpt(fd)
#define ptsname(fd) vornmd_compat_ptsname(fd)

inline int mkdir(const char* path, int) { return _mkdir(path); }

#endif /* __cplusplus */
#endif
