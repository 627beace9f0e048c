// Serial lines on POSIX in Windows terms: termios behind the device control block, the
// COMMTIMEOUTS rules of reads and writes kept with poll, and purges that abort a read or
// write in progress.
#ifndef _GNU_SOURCE
#define _GNU_SOURCE 1
#endif

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "zizidi/platform/platform.hpp"
#include "zizidi/platform/posix/posix_internal.hpp"

namespace vornmd::plat {

namespace {

// What the library keeps of an open line besides its descriptor: the control block fields
// termios has no place for, the time-outs, and the abort counts with the descriptors that
// wake a read or write waiting in poll when a purge aborts it.
struct serial_line {
    serial_line* next;
    int fd;
    int read_wake;
    int write_wake;
    uint32_t read_aborts;   // atomic: counts purges with rx_abort
    uint32_t write_aborts;  // atomic: counts purges with tx_abort
    bool pseudo_terminal;   // no framing on the line: data bits and parity are kept here
    comm_state kept;        // guarded by lines_lock
    comm_timeouts timeouts;  // guarded by lines_lock
};

pthread_mutex_t lines_lock = PTHREAD_MUTEX_INITIALIZER;
serial_line* lines = nullptr;

// A line handle is its descriptor plus 1, as for files. The record lives until the line is
// closed, which the caller does only once no other thread uses the line.
serial_line* find_line(handle h) {
    serial_line* found = nullptr;
    if (is_valid(h) && h > 0) {
        const int fd = static_cast<int>(h - 1);
        pthread_mutex_lock(&lines_lock);
        for (serial_line* line = lines; line != nullptr; line = line->next) {
            if (line->fd == fd) {
                found = line;
                break;
            }
        }
        pthread_mutex_unlock(&lines_lock);
    }
    if (found == nullptr) set_last_error(win_error::invalid_handle);
    return found;
}

comm_timeouts timeouts_of(serial_line* line) {
    pthread_mutex_lock(&lines_lock);
    const comm_timeouts t = line->timeouts;
    pthread_mutex_unlock(&lines_lock);
    return t;
}

// The code of a failed line operation. A line whose far end is gone reads as hung up (end
// of data or EIO): the device is no longer connected.
uint32_t line_error(int err) {
    switch (err) {
    case ENOTTY: return win_error::invalid_function;
    case EIO: return win_error::device_not_connected;
    case EBUSY:
    case EWOULDBLOCK: return win_error::access_denied;
    default: return posix::file_error_from_errno(err);
    }
}

bool fail(uint32_t code) {
    set_last_error(code);
    return false;
}

struct baud_entry {
    uint32_t rate;
    speed_t code;
};
constexpr baud_entry baud_table[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},
    {150, B150},         {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
};

bool speed_of_rate(uint32_t rate, speed_t* code) {
    for (const baud_entry& entry : baud_table) {
        if (entry.rate == rate) {
            *code = entry.code;
            return true;
        }
    }
    return false;
}

uint32_t rate_of_speed(speed_t code) {
    for (const baud_entry& entry : baud_table)
        if (entry.code == code) return entry.rate;
    return 0;
}

int64_t now_ms() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void drain_wake(int fd) {
    uint64_t count;
    while (::read(fd, &count, sizeof count) > 0) {
    }
}

void wake(int fd) {
    const uint64_t one = 1;
    (void)!::write(fd, &one, sizeof one);
}

constexpr int64_t no_limit = INT64_MAX;

// Waits until the descriptor is ready for `events`, a purge wakes the waiter, or `remaining`
// milliseconds pass.
void wait_ready(int fd, short events, int wake_fd, int64_t remaining) {
    pollfd fds[2] = {{fd, events, 0}, {wake_fd, POLLIN, 0}};
    const int timeout = remaining == no_limit ? -1
                        : remaining > INT_MAX ? INT_MAX
                                              : static_cast<int>(remaining);
    if (::poll(fds, 2, timeout) > 0 && (fds[1].revents & POLLIN)) drain_wake(wake_fd);
}

// A line newly opened and its kept fields: a binary line with DTR and RTS on, XON and XOFF
// at their usual limits, eight data bits and no parity.
void init_kept_state(comm_state* kept) {
    std::memset(kept, 0, sizeof *kept);
    kept->binary = true;
    kept->dtr_control = 1;
    kept->rts_control = 1;
    kept->xon_limit = 2048;
    kept->xoff_limit = 512;
    kept->xon_char = 0x11;
    kept->xoff_char = 0x13;
    kept->byte_size = 8;
}

// Unix98 pseudo-terminal slaves (majors 136 to 143) and the old BSD ones (major 3).
bool is_pseudo_terminal(int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return false;
    const unsigned kind = major(st.st_rdev);
    return (kind >= 136 && kind <= 143) || kind == 3;
}

// The termios framing bits of a control block's data bits, stop bits and parity.
tcflag_t framing_of(const comm_state* state) {
    tcflag_t bits = 0;
    switch (state->byte_size) {
    case 5: bits |= CS5; break;
    case 6: bits |= CS6; break;
    case 7: bits |= CS7; break;
    default: bits |= CS8; break;
    }
    if (state->stop_bits != comm_stop_bits::one) bits |= CSTOPB;
    switch (state->parity) {
    case comm_parity::odd: bits |= PARENB | PARODD; break;
    case comm_parity::even: bits |= PARENB; break;
    case comm_parity::mark: bits |= PARENB | CMSPAR | PARODD; break;
    case comm_parity::space: bits |= PARENB | CMSPAR; break;
    default: break;
    }
    return bits;
}
constexpr tcflag_t framing_mask = CSIZE | CSTOPB | PARENB | PARODD | CMSPAR;

}  // namespace

bool serial_device_path(uint32_t port, char* buffer, size_t size) {
    if (buffer == nullptr || size == 0) return false;
    char variable[32];
    std::snprintf(variable, sizeof variable, "VORNMD_COM%u", port);
    const char* mapped = get_env(variable);
    int n;
    if (mapped != nullptr && *mapped != '\0') {
        n = std::snprintf(buffer, size, "%s", mapped);
    } else if (port >= 1) {
        n = std::snprintf(buffer, size, "/dev/ttyS%u", port - 1);
    } else {
        return false;
    }
    return n > 0 && static_cast<size_t>(n) < size;
}

bool serial_port_mapped(uint32_t port) {
    char variable[32];
    std::snprintf(variable, sizeof variable, "VORNMD_COM%u", port);
    const char* mapped = get_env(variable);
    return mapped != nullptr && *mapped != '\0';
}

handle open_serial_port(uint32_t port) {
    char path[PATH_MAX];
    if (!serial_device_path(port, path, sizeof path)) {
        set_last_error(win_error::file_not_found);
        return invalid_handle;
    }
    int fd;
    do {
        fd = ::open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        set_last_error(line_error(errno));
        return invalid_handle;
    }
    // Exclusive among the programs that take the lock (this library and most terminal
    // programs), root included; TIOCEXCL adds the system's own refusal for others.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        set_last_error(err == EWOULDBLOCK ? win_error::access_denied : line_error(err));
        return invalid_handle;
    }
    termios tio;
    if (tcgetattr(fd, &tio) == 0) {
        ioctl(fd, TIOCEXCL);
        cfmakeraw(&tio);
        tio.c_cflag |= CLOCAL | CREAD;
        // Non-blocking with VMIN 1: no data is EAGAIN, and a read of 0 means the line hung up.
        tio.c_cc[VMIN] = 1;
        tio.c_cc[VTIME] = 0;
        tcsetattr(fd, TCSANOW, &tio);
    }
    auto* line = static_cast<serial_line*>(std::calloc(1, sizeof(serial_line)));
    int read_wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    int write_wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (line == nullptr || read_wake < 0 || write_wake < 0) {
        const uint32_t code = line == nullptr ? win_error::not_enough_memory
                                              : posix::file_error_from_errno(errno);
        if (read_wake >= 0) ::close(read_wake);
        if (write_wake >= 0) ::close(write_wake);
        std::free(line);
        ::close(fd);
        set_last_error(code);
        return invalid_handle;
    }
    line->fd = fd;
    line->read_wake = read_wake;
    line->write_wake = write_wake;
    line->pseudo_terminal = is_pseudo_terminal(fd);
    init_kept_state(&line->kept);
    pthread_mutex_lock(&lines_lock);
    line->next = lines;
    lines = line;
    pthread_mutex_unlock(&lines_lock);
    set_last_error(win_error::success);
    return static_cast<handle>(fd) + 1;
}

bool close_serial_port(handle h) {
    serial_line* line = find_line(h);
    if (line == nullptr) return false;
    pthread_mutex_lock(&lines_lock);
    for (serial_line** at = &lines; *at != nullptr; at = &(*at)->next) {
        if (*at == line) {
            *at = line->next;
            break;
        }
    }
    pthread_mutex_unlock(&lines_lock);
    ::close(line->read_wake);
    ::close(line->write_wake);
    const bool ok = ::close(line->fd) == 0;
    const int err = errno;
    std::free(line);
    return ok ? true : fail(line_error(err));
}

bool get_comm_state(handle h, comm_state* state) {
    serial_line* line = find_line(h);
    if (line == nullptr) return false;
    if (state == nullptr) return fail(win_error::invalid_parameter);
    termios tio;
    if (tcgetattr(line->fd, &tio) != 0) return fail(line_error(errno));
    pthread_mutex_lock(&lines_lock);
    *state = line->kept;
    pthread_mutex_unlock(&lines_lock);
    state->baud_rate = rate_of_speed(cfgetospeed(&tio));
    // A pseudo-terminal carries bytes, not frames: it reports the framing it was given.
    if (line->pseudo_terminal) {
        tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR);
        tio.c_cflag |= framing_of(state) & (CSIZE | PARENB | PARODD | CMSPAR);
    }
    switch (tio.c_cflag & CSIZE) {
    case CS5: state->byte_size = 5; break;
    case CS6: state->byte_size = 6; break;
    case CS7: state->byte_size = 7; break;
    default: state->byte_size = 8; break;
    }
    // Two stop bits on a five-bit line are sent as one and a half.
    if (!(tio.c_cflag & CSTOPB)) state->stop_bits = comm_stop_bits::one;
    else state->stop_bits = state->byte_size == 5 ? comm_stop_bits::one_and_half : comm_stop_bits::two;
    if (!(tio.c_cflag & PARENB)) state->parity = comm_parity::none;
    else if (tio.c_cflag & CMSPAR)
        state->parity = (tio.c_cflag & PARODD) ? comm_parity::mark : comm_parity::space;
    else state->parity = (tio.c_cflag & PARODD) ? comm_parity::odd : comm_parity::even;
    state->parity_check = (tio.c_iflag & INPCK) != 0;
    const bool hardware_flow = (tio.c_cflag & CRTSCTS) != 0;
    state->out_cts_flow = hardware_flow;
    if (hardware_flow) state->rts_control = 2;
    else if (state->rts_control == 2) state->rts_control = 1;
    state->out_x = (tio.c_iflag & IXON) != 0;
    state->in_x = (tio.c_iflag & IXOFF) != 0;
    state->xon_char = tio.c_cc[VSTART];
    state->xoff_char = tio.c_cc[VSTOP];
    return true;
}

bool set_comm_state(handle h, const comm_state* state) {
    serial_line* line = find_line(h);
    if (line == nullptr) return false;
    if (state == nullptr) return fail(win_error::invalid_parameter);
    speed_t speed;
    if (!speed_of_rate(state->baud_rate, &speed)) return fail(win_error::invalid_parameter);
    tcflag_t size;
    switch (state->byte_size) {
    case 5: size = CS5; break;
    case 6: size = CS6; break;
    case 7: size = CS7; break;
    case 8: size = CS8; break;
    default: return fail(win_error::invalid_parameter);
    }
    // One and a half stop bits exist only on five-bit lines, two only on the others.
    bool two_stop;
    switch (state->stop_bits) {
    case comm_stop_bits::one: two_stop = false; break;
    case comm_stop_bits::one_and_half:
        if (state->byte_size != 5) return fail(win_error::invalid_parameter);
        two_stop = true;
        break;
    case comm_stop_bits::two:
        if (state->byte_size == 5) return fail(win_error::invalid_parameter);
        two_stop = true;
        break;
    default: return fail(win_error::invalid_parameter);
    }
    if (state->parity > comm_parity::space) return fail(win_error::invalid_parameter);
    termios before;
    if (tcgetattr(line->fd, &before) != 0) return fail(line_error(errno));
    termios tio = before;
    cfsetispeed(&tio, speed);
    cfsetospeed(&tio, speed);
    tio.c_cflag &= ~(framing_mask | CRTSCTS);
    tio.c_cflag |= size | (two_stop ? CSTOPB : 0) | (framing_of(state) & ~(CSIZE | CSTOPB));
    if (state->out_cts_flow || state->rts_control == 2) tio.c_cflag |= CRTSCTS;
    tio.c_iflag &= ~(INPCK | IXON | IXOFF);
    if (state->parity_check) tio.c_iflag |= INPCK;
    if (state->out_x) tio.c_iflag |= IXON;
    if (state->in_x) tio.c_iflag |= IXOFF;
    tio.c_cc[VSTART] = state->xon_char;
    tio.c_cc[VSTOP] = state->xoff_char;
    if (tcsetattr(line->fd, TCSANOW, &tio) != 0) return fail(line_error(errno));
    // The system takes what it can: a line that did not take the rate or the framing is
    // put back as it was, except for the framing a pseudo-terminal has no use for.
    termios now;
    if (tcgetattr(line->fd, &now) != 0) return fail(line_error(errno));
    const tcflag_t ignored = line->pseudo_terminal ? (CSIZE | PARENB | PARODD | CMSPAR) : 0;
    if (cfgetospeed(&now) != speed || ((now.c_cflag ^ tio.c_cflag) & framing_mask & ~ignored)) {
        tcsetattr(line->fd, TCSANOW, &before);
        return fail(win_error::invalid_parameter);
    }
    pthread_mutex_lock(&lines_lock);
    line->kept = *state;
    pthread_mutex_unlock(&lines_lock);
    return true;
}

bool get_comm_timeouts(handle h, comm_timeouts* timeouts) {
    serial_line* line = find_line(h);
    if (line == nullptr) return false;
    if (timeouts == nullptr) return fail(win_error::invalid_parameter);
    *timeouts = timeouts_of(line);
    return true;
}

bool set_comm_timeouts(handle h, const comm_timeouts* timeouts) {
    serial_line* line = find_line(h);
    if (line == nullptr) return false;
    if (timeouts == nullptr) return fail(win_error::invalid_parameter);
    pthread_mutex_lock(&lines_lock);
    line->timeouts = *timeouts;
    pthread_mutex_unlock(&lines_lock);
    return true;
}

bool purge_comm(handle h, uint32_t flags) {
    serial_line* line = find_line(h);
    if (line == nullptr) return false;
    if (flags & ~purge::all) return fail(win_error::invalid_parameter);
    if (flags & purge::rx_abort) {
        __atomic_add_fetch(&line->read_aborts, 1u, __ATOMIC_SEQ_CST);
        wake(line->read_wake);
    }
    if (flags & purge::tx_abort) {
        __atomic_add_fetch(&line->write_aborts, 1u, __ATOMIC_SEQ_CST);
        wake(line->write_wake);
    }
    if ((flags & purge::rx_clear) && tcflush(line->fd, TCIFLUSH) != 0) return fail(line_error(errno));
    if ((flags & purge::tx_clear) && tcflush(line->fd, TCOFLUSH) != 0) return fail(line_error(errno));
    return true;
}

bool escape_comm_function(handle h, uint32_t function) {
    serial_line* line = find_line(h);
    if (line == nullptr) return false;
    int rc;
    int bits;
    switch (function) {
    case comm_function::set_xoff: rc = tcflow(line->fd, TCOOFF); break;
    case comm_function::set_xon: rc = tcflow(line->fd, TCOON); break;
    case comm_function::set_rts:
    case comm_function::clear_rts:
        bits = TIOCM_RTS;
        rc = ioctl(line->fd, function == comm_function::set_rts ? TIOCMBIS : TIOCMBIC, &bits);
        break;
    case comm_function::set_dtr:
    case comm_function::clear_dtr:
        bits = TIOCM_DTR;
        rc = ioctl(line->fd, function == comm_function::set_dtr ? TIOCMBIS : TIOCMBIC, &bits);
        break;
    case comm_function::set_break: rc = ioctl(line->fd, TIOCSBRK); break;
    case comm_function::clear_break: rc = ioctl(line->fd, TIOCCBRK); break;
    default: return fail(win_error::invalid_parameter);
    }
    return rc == 0 ? true : fail(line_error(errno));
}

bool serial_read(handle h, void* buffer, uint32_t count, uint32_t* done, handle) {
    if (done != nullptr) *done = 0;
    serial_line* line = find_line(h);
    if (line == nullptr) return false;
    if (buffer == nullptr && count > 0) return fail(win_error::invalid_parameter);
    const uint32_t aborts = __atomic_load_n(&line->read_aborts, __ATOMIC_SEQ_CST);
    const comm_timeouts t = timeouts_of(line);
    // The system's special cases: everything waiting now and no wait; or a wait for the
    // first byte only, up to the constant.
    const bool no_wait = t.read_interval == timeout_maximum && t.read_total_multiplier == 0 &&
                         t.read_total_constant == 0;
    const bool first_byte_only = t.read_interval == timeout_maximum &&
                                 t.read_total_multiplier == timeout_maximum &&
                                 t.read_total_constant != 0 &&
                                 t.read_total_constant != timeout_maximum;
    int64_t total = no_limit;
    if (first_byte_only) total = t.read_total_constant;
    else if (t.read_total_multiplier != 0 || t.read_total_constant != 0)
        total = static_cast<int64_t>(t.read_total_multiplier) * count + t.read_total_constant;
    const int64_t interval = (t.read_interval == 0 || t.read_interval == timeout_maximum)
                                 ? no_limit
                                 : static_cast<int64_t>(t.read_interval);
    auto* at = static_cast<char*>(buffer);
    const int64_t start = now_ms();
    int64_t last_byte = start;
    uint32_t got = 0;
    while (got < count) {
        const ssize_t n = ::read(line->fd, at + got, count - got);
        if (n > 0) {
            got += static_cast<uint32_t>(n);
            last_byte = now_ms();
            if (first_byte_only) break;
            continue;
        }
        if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
            // What came before the line failed is delivered; the next read reports it.
            if (got > 0) break;
            const uint32_t code = n == 0 ? win_error::device_not_connected : line_error(errno);
            return fail(code);
        }
        if (errno == EINTR) continue;
        if (no_wait) break;
        const int64_t now = now_ms();
        int64_t remaining = total == no_limit ? no_limit : start + total - now;
        if (interval != no_limit && got > 0) {
            const int64_t gap_left = last_byte + interval - now;
            if (gap_left < remaining) remaining = gap_left;
        }
        if (remaining <= 0) break;
        wait_ready(line->fd, POLLIN, line->read_wake, remaining);
        if (__atomic_load_n(&line->read_aborts, __ATOMIC_SEQ_CST) != aborts) {
            if (done != nullptr) *done = got;
            return fail(win_error::operation_aborted);
        }
    }
    if (done != nullptr) *done = got;
    return true;
}

bool serial_write(handle h, const void* data, uint32_t count, uint32_t* done, handle) {
    if (done != nullptr) *done = 0;
    serial_line* line = find_line(h);
    if (line == nullptr) return false;
    if (data == nullptr && count > 0) return fail(win_error::invalid_parameter);
    const uint32_t aborts = __atomic_load_n(&line->write_aborts, __ATOMIC_SEQ_CST);
    const comm_timeouts t = timeouts_of(line);
    const int64_t total =
        (t.write_total_multiplier == 0 && t.write_total_constant == 0)
            ? no_limit
            : static_cast<int64_t>(t.write_total_multiplier) * count + t.write_total_constant;
    const auto* at = static_cast<const char*>(data);
    const int64_t start = now_ms();
    uint32_t sent = 0;
    while (sent < count) {
        const ssize_t n = ::write(line->fd, at + sent, count - sent);
        if (n > 0) {
            sent += static_cast<uint32_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) {
            if (done != nullptr) *done = sent;
            return fail(line_error(errno));
        }
        // The line takes no more now (its buffer is full, or output is held by XOFF).
        const int64_t remaining = total == no_limit ? no_limit : start + total - now_ms();
        if (remaining <= 0) break;
        wait_ready(line->fd, POLLOUT, line->write_wake, remaining);
        if (__atomic_load_n(&line->write_aborts, __ATOMIC_SEQ_CST) != aborts) {
            if (done != nullptr) *done = sent;
            return fail(win_error::operation_aborted);
        }
    }
    if (done != nullptr) *done = sent;
    return true;
}

}  // namespace vornmd::plat
