// The console keyboard key by key on POSIX: a terminal is put in raw mode without echo for
// the one key and given back as it was; the escape sequences of the keys that have no
// character become the two codes Windows gives them. A pipe or a file gives its bytes.
#ifndef _FILE_OFFSET_BITS
#define _FILE_OFFSET_BITS 64
#endif

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "zizidi/platform/platform.hpp"
#include "zizidi/platform/posix/posix_internal.hpp"

namespace vornmd::plat {

namespace {

constexpr uint8_t escape = 27;
constexpr uint8_t extended_prefix = 224;  // cursor and editing keys
constexpr uint8_t function_prefix = 0;    // F1 to F10
// How long the rest of an escape sequence may take to follow its escape byte; a key alone
// is an escape pressed on its own.
constexpr int sequence_gap_ms = 25;
constexpr size_t longest_sequence = 8;

// Escape sequences (after the escape byte) of the keys without a character of their own,
// and the two codes that stand for each key.
struct key_code {
    const char* sequence;
    uint8_t prefix;
    uint8_t code;
};
constexpr key_code escape_keys[] = {
    {"[A", extended_prefix, 72},    {"[B", extended_prefix, 80},    // up, down
    {"[C", extended_prefix, 77},    {"[D", extended_prefix, 75},    // right, left
    {"[H", extended_prefix, 71},    {"[F", extended_prefix, 79},    // Home, End
    {"OH", extended_prefix, 71},    {"OF", extended_prefix, 79},
    {"[1~", extended_prefix, 71},   {"[4~", extended_prefix, 79},
    {"[7~", extended_prefix, 71},   {"[8~", extended_prefix, 79},
    {"[2~", extended_prefix, 82},   {"[3~", extended_prefix, 83},   // Insert, Delete
    {"[5~", extended_prefix, 73},   {"[6~", extended_prefix, 81},   // Page Up, Page Down
    {"OP", function_prefix, 59},    {"OQ", function_prefix, 60},    // F1 .. F4
    {"OR", function_prefix, 61},    {"OS", function_prefix, 62},
    {"[11~", function_prefix, 59},  {"[12~", function_prefix, 60},
    {"[13~", function_prefix, 61},  {"[14~", function_prefix, 62},
    {"[15~", function_prefix, 63},  {"[17~", function_prefix, 64},  // F5 .. F10
    {"[18~", function_prefix, 65},  {"[19~", function_prefix, 66},
    {"[20~", function_prefix, 67},  {"[21~", function_prefix, 68},
    {"[23~", extended_prefix, 133}, {"[24~", extended_prefix, 134},  // F11, F12
};

// Bytes owed to the next calls: the second code of a key, or the rest of a sequence that
// stands for no key. Process-wide, as the keyboard is.
pthread_mutex_t queue_guard = PTHREAD_MUTEX_INITIALIZER;
uint8_t queued[longest_sequence + 1];
size_t queued_count = 0;

int take_queued() {
    pthread_mutex_lock(&queue_guard);
    int key = -1;
    if (queued_count != 0) {
        key = queued[0];
        std::memmove(queued, queued + 1, --queued_count);
    }
    pthread_mutex_unlock(&queue_guard);
    return key;
}

void queue_bytes(const uint8_t* bytes, size_t count) {
    pthread_mutex_lock(&queue_guard);
    for (size_t i = 0; i < count && queued_count < sizeof queued; ++i) queued[queued_count++] = bytes[i];
    pthread_mutex_unlock(&queue_guard);
}

bool anything_queued() {
    pthread_mutex_lock(&queue_guard);
    const bool any = queued_count != 0;
    pthread_mutex_unlock(&queue_guard);
    return any;
}

int input_descriptor() {
    const handle h = std_handle(std_stream::input);
    return is_valid(h) ? posix::descriptor_of(h) : -1;
}

// Raw mode: each key as it is pressed, no echo, carriage return kept as typed (Enter is
// 13, as Windows gives it). Input typed ahead is kept.
bool enter_raw_mode(int fd, struct termios* saved) {
    if (tcgetattr(fd, saved) != 0) return false;
    struct termios raw = *saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
    raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    return tcsetattr(fd, TCSANOW, &raw) == 0;
}

void leave_raw_mode(int fd, const struct termios& saved) { tcsetattr(fd, TCSANOW, &saved); }

bool byte_within(int fd, int milliseconds) {
    struct pollfd p{fd, POLLIN, 0};
    int ready;
    do {
        ready = poll(&p, 1, milliseconds);
    } while (ready < 0 && errno == EINTR);
    return ready > 0 && (p.revents & POLLIN) != 0;
}

int read_byte(int fd) {
    for (;;) {
        uint8_t c;
        const ssize_t n = read(fd, &c, 1);
        if (n == 1) return c;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) posix::fail_with_errno(errno);
        else set_last_error(win_error::handle_eof);
        return -1;
    }
}

// After an escape byte from the terminal: the key its sequence stands for, as two codes,
// or the escape itself with the sequence's bytes kept for the next calls.
int key_after_escape(int fd) {
    uint8_t sequence[longest_sequence];
    size_t length = 0;
    while (length < sizeof sequence && byte_within(fd, sequence_gap_ms)) {
        const int b = read_byte(fd);
        if (b < 0) break;
        sequence[length++] = static_cast<uint8_t>(b);
        // "[" and "O" open a sequence; a byte from "@" to "~" after them ends it.
        if (length == 1 && b != '[' && b != 'O') break;
        if (length > 1 && b >= 0x40 && b <= 0x7E) break;
        if (length == 2 && sequence[0] == 'O') break;
    }
    for (const key_code& k : escape_keys) {
        if (std::strlen(k.sequence) == length && std::memcmp(k.sequence, sequence, length) == 0) {
            queue_bytes(&k.code, 1);
            return k.prefix;
        }
    }
    queue_bytes(sequence, length);
    return escape;
}

bool is_terminal(int fd) { return fd >= 0 && isatty(fd) == 1; }

// A plain file given as the input has a byte waiting until its end.
bool file_has_more(int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    const off_t at = lseek(fd, 0, SEEK_CUR);
    return at >= 0 && at < st.st_size;
}

}  // namespace

bool console_key_waiting() {
    if (anything_queued()) return true;
    const int fd = input_descriptor();
    if (fd < 0) return false;
    if (is_terminal(fd)) {
        // The terminal is asked without waiting, in raw mode, so that a key counts without
        // the line it would otherwise wait for.
        struct termios saved;
        if (!enter_raw_mode(fd, &saved)) return false;
        const bool waiting = byte_within(fd, 0);
        leave_raw_mode(fd, saved);
        return waiting;
    }
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) return file_has_more(fd);
    return byte_within(fd, 0);
}

int console_read_key() {
    const int queued_key = take_queued();
    if (queued_key >= 0) return queued_key;
    const int fd = input_descriptor();
    if (fd < 0) {
        set_last_error(win_error::invalid_handle);
        return -1;
    }
    if (!is_terminal(fd)) return read_byte(fd);
    struct termios saved;
    if (!enter_raw_mode(fd, &saved)) return read_byte(fd);
    int key = read_byte(fd);
    if (key == escape) key = key_after_escape(fd);
    leave_raw_mode(fd, saved);
    return key;
}

void beep(uint32_t frequency, uint32_t duration_ms) {
    // No tone generator: the terminal's bell, when the process has a terminal.
    if (frequency != 0) {
        const int tty = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (tty >= 0) {
            const char bell = '\a';
            if (write(tty, &bell, 1) < 0) {
                // Nothing to report: a bell that cannot ring is no failure of the call.
            }
            close(tty);
        }
    }
    sleep_ms(duration_ms);
}

}  // namespace vornmd::plat
