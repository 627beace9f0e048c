// Storing into memory a program hands in, when it is writable: the system tells by filling
// it from /dev/zero, which fails with EFAULT on memory that cannot be written.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "zizidi/platform/user_memory.hpp"

namespace vornmd::plat {

namespace {

// Opened on first use and kept; -2 while not yet tried, -1 when it cannot be had.
int zero_source = -2;

int zero_descriptor() {
    int fd = __atomic_load_n(&zero_source, __ATOMIC_ACQUIRE);
    if (fd != -2) return fd;
    int opened = ::open("/dev/zero", O_RDONLY | O_CLOEXEC);
    if (opened < 0) opened = -1;
    int expected = -2;
    if (!__atomic_compare_exchange_n(&zero_source, &expected, opened, false, __ATOMIC_ACQ_REL,
                                     __ATOMIC_ACQUIRE)) {
        if (opened >= 0) ::close(opened);
        return expected;
    }
    return opened;
}

}  // namespace

bool store_if_writable(void* dest, const void* value, size_t size) {
    if (dest == nullptr) return false;
    const int fd = zero_descriptor();
    if (fd >= 0 && size > 0) {
        ssize_t n;
        do {
            n = ::read(fd, dest, size);
        } while (n < 0 && errno == EINTR);
        if (n < 0 && errno == EFAULT) return false;
    }
    std::memcpy(dest, value, size);
    return true;
}

}  // namespace vornmd::plat
