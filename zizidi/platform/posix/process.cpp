// The process in Windows terms: interrupt signals, environment, the command line, the
// error mode, ending the process, and the debugger hooks.
#ifndef _GNU_SOURCE
#define _GNU_SOURCE 1
#endif

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "zizidi/platform/platform.hpp"

namespace vornmd::plat {

// ---- Interrupt signals ----
//
// Signal dispositions belong to the whole process, while the library ignores SIGINT and
// SIGABRT around short table changes on any thread. If each caller put back what it had
// saved, two overlapping callers would leave SIG_IGN behind for good. So the first caller
// saves the real actions and the last one restores them; the save area only reports the
// handlers that were in force. The signals are masked on the calling thread while the
// count changes, so a handler that does I/O cannot interrupt the change.
namespace {

pthread_mutex_t signal_guard = PTHREAD_MUTEX_INITIALIZER;
int signal_ignore_depth = 0;
struct sigaction saved_sigint_action;
struct sigaction saved_sigabrt_action;

void* handler_of(const struct sigaction& action) {
    if (action.sa_flags & SA_SIGINFO) return reinterpret_cast<void*>(action.sa_sigaction);
    return reinterpret_cast<void*>(action.sa_handler);
}

void mask_interrupts(sigset_t* previous) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGABRT);
    pthread_sigmask(SIG_BLOCK, &set, previous);
}

}  // namespace

void ignore_interrupt_signals(signal_save* save) {
    sigset_t previous;
    mask_interrupts(&previous);
    pthread_mutex_lock(&signal_guard);
    if (signal_ignore_depth++ == 0) {
        struct sigaction ignore;
        std::memset(&ignore, 0, sizeof ignore);
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGINT, &ignore, &saved_sigint_action);
        sigaction(SIGABRT, &ignore, &saved_sigabrt_action);
    }
    if (save != nullptr) {
        save->sigint_handler = handler_of(saved_sigint_action);
        save->sigabrt_handler = handler_of(saved_sigabrt_action);
    }
    pthread_mutex_unlock(&signal_guard);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

void restore_interrupt_signals(const signal_save*) {
    sigset_t previous;
    mask_interrupts(&previous);
    pthread_mutex_lock(&signal_guard);
    if (signal_ignore_depth > 0 && --signal_ignore_depth == 0) {
        sigaction(SIGINT, &saved_sigint_action, nullptr);
        sigaction(SIGABRT, &saved_sigabrt_action, nullptr);
    }
    pthread_mutex_unlock(&signal_guard);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

// ---- Environment ----

const char* get_env(const char* name) {
    if (name == nullptr) return nullptr;
    return std::getenv(name);
}

bool set_env(const char* name, const char* value) {
    if (name == nullptr || *name == '\0' || std::strchr(name, '=') != nullptr) {
        set_last_error(win_error::invalid_parameter);
        return false;
    }
    int rc = value == nullptr ? unsetenv(name) : setenv(name, value, 1);
    if (rc != 0) {
        set_last_error(win_error::not_enough_memory);
        return false;
    }
    return true;
}

// ---- The command line, read once from /proc/self/cmdline and kept for the process ----
namespace {

pthread_once_t arguments_once = PTHREAD_ONCE_INIT;
int process_argument_count = 0;
char** process_argument_vector = nullptr;
char* process_command_line = nullptr;

// Reads the whole of /proc/self/cmdline (NUL-separated arguments) into a malloc'ed buffer.
char* read_cmdline(size_t* length) {
    *length = 0;
    int fd;
    do {
        fd = open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return nullptr;
    size_t capacity = 4096, used = 0;
    char* data = static_cast<char*>(std::malloc(capacity + 1));
    while (data != nullptr) {
        if (used == capacity) {
            char* bigger = static_cast<char*>(std::realloc(data, capacity * 2 + 1));
            if (bigger == nullptr) {
                std::free(data);
                data = nullptr;
                break;
            }
            data = bigger;
            capacity *= 2;
        }
        ssize_t n = read(fd, data + used, capacity - used);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        used += static_cast<size_t>(n);
    }
    close(fd);
    if (data == nullptr) return nullptr;
    if (used > 0 && data[used - 1] != '\0') data[used++] = '\0';
    *length = used;
    return data;
}

bool needs_quotes(const char* argument) {
    if (*argument == '\0') return true;
    for (const char* p = argument; *p; ++p)
        if (*p == ' ' || *p == '\t' || *p == '"') return true;
    return false;
}

void capture_arguments() {
    size_t length = 0;
    char* data = read_cmdline(&length);
    if (data == nullptr) return;
    int count = 0;
    for (size_t i = 0; i < length; ++i)
        if (data[i] == '\0') ++count;
    char** vector = static_cast<char**>(std::calloc(static_cast<size_t>(count) + 1, sizeof(char*)));
    // Joined text: each quote may take three bytes, plus two quotes and a blank per argument.
    char* line = static_cast<char*>(std::malloc(length * 3 + 3 * static_cast<size_t>(count) + 1));
    if (vector == nullptr || line == nullptr) {
        std::free(vector);
        std::free(line);
        std::free(data);
        return;
    }
    char* out = line;
    size_t at = 0;
    for (int i = 0; i < count; ++i) {
        char* argument = data + at;
        vector[i] = argument;
        at += std::strlen(argument) + 1;
        if (i > 0) *out++ = ' ';
        if (!needs_quotes(argument)) {
            size_t n = std::strlen(argument);
            std::memcpy(out, argument, n);
            out += n;
            continue;
        }
        // A quoted section; a quote inside is written as two quotes (which store one and
        // close the section) and a quote that opens the section again.
        *out++ = '"';
        for (const char* p = argument; *p; ++p) {
            if (*p == '"') {
                *out++ = '"';
                *out++ = '"';
                *out++ = '"';
            } else {
                *out++ = *p;
            }
        }
        *out++ = '"';
    }
    *out = '\0';
    process_argument_count = count;
    process_argument_vector = vector;
    process_command_line = line;
}

}  // namespace

const char* command_line() {
    pthread_once(&arguments_once, capture_arguments);
    return process_command_line != nullptr ? process_command_line : "";
}

void crt_arguments(int* count, char*** vector) {
    pthread_once(&arguments_once, capture_arguments);
    if (count != nullptr) *count = process_argument_count;
    if (vector != nullptr) *vector = process_argument_vector;
}

// ---- Error mode: recorded only; POSIX shows no system error boxes ----
namespace {
std::atomic<uint32_t> process_error_mode{0};
}

void set_error_mode(uint32_t mode) { process_error_mode.store(mode); }
uint32_t get_error_mode() { return process_error_mode.load(); }

// ---- Ending the process ----

[[noreturn]] void exit_process(uint32_t code) {
    std::fflush(nullptr);
    // A POSIX exit status keeps only the low 8 bits of the code (0xC0000098 ends as 0x98).
    // A non-zero code whose low byte is zero (a severe error 256 is 0xC0000100) would read
    // as success; such codes end with 255 instead.
    uint32_t status = code & 0xFFu;
    if (code != 0 && status == 0) status = 0xFFu;
    std::exit(static_cast<int>(status));
}

[[noreturn]] void abort_process() { std::abort(); }

bool debugger_present() {
    int fd;
    do {
        fd = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    char text[4096];
    size_t used = 0;
    while (used < sizeof text - 1) {
        ssize_t n = read(fd, text + used, sizeof text - 1 - used);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        used += static_cast<size_t>(n);
    }
    close(fd);
    text[used] = '\0';
    const char* tracer = std::strstr(text, "TracerPid:");
    if (tracer == nullptr) return false;
    tracer += std::strlen("TracerPid:");
    while (*tracer == ' ' || *tracer == '\t') ++tracer;
    return *tracer >= '1' && *tracer <= '9';
}

void debug_break() {
    if (debugger_present()) raise(SIGTRAP);
}

void raise_exception(uint32_t, uint32_t) {
    // Only an attached debugger can catch it; without one the exception is ignored.
    if (debugger_present()) raise(SIGTRAP);
}

}  // namespace vornmd::plat
