// Environment, command line, signals, error mode and ending the process on Windows.
#include <windows.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "zizidi/platform/platform.hpp"

namespace vornmd::plat {

namespace {
volatile LONG signal_users = 0;
signal_save saved_handlers{};
UINT error_mode = 0;
}  // namespace

// The handlers are process-wide: the first caller saves them, the last one restores them.
void ignore_interrupt_signals(signal_save* save) {
    if (InterlockedIncrement(&signal_users) == 1) {
        saved_handlers.sigint_handler = reinterpret_cast<void*>(std::signal(SIGINT, SIG_IGN));
        saved_handlers.sigabrt_handler = reinterpret_cast<void*>(std::signal(SIGABRT, SIG_IGN));
    }
    if (save) *save = saved_handlers;
}

void restore_interrupt_signals(const signal_save*) {
    if (InterlockedDecrement(&signal_users) == 0) {
        std::signal(SIGINT, reinterpret_cast<void (*)(int)>(saved_handlers.sigint_handler));
        std::signal(SIGABRT, reinterpret_cast<void (*)(int)>(saved_handlers.sigabrt_handler));
    }
}

const char* get_env(const char* name) { return name ? std::getenv(name) : nullptr; }

bool set_env(const char* name, const char* value) {
    if (name == nullptr || *name == '\0' || std::strchr(name, '=') != nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    // The C run-time's copy of the environment is what get_env reads.
    size_t n = std::strlen(name) + (value ? std::strlen(value) : 0) + 2;
    char* entry = static_cast<char*>(std::malloc(n));
    if (entry == nullptr) return false;
    std::snprintf(entry, n, "%s=%s", name, value ? value : "");
    bool ok = _putenv(entry) == 0;
    std::free(entry);
    SetEnvironmentVariableA(name, value);
    return ok;
}

const char* command_line() { return GetCommandLineA(); }

void crt_arguments(int* count, char*** vector) {
    *count = __argc;
    *vector = __argv;
}

void set_error_mode(uint32_t mode) {
    error_mode = mode;
    SetErrorMode(mode);
}
uint32_t get_error_mode() { return error_mode; }

[[noreturn]] void exit_process(uint32_t code) {
    std::fflush(nullptr);
    ExitProcess(code);
}

[[noreturn]] void abort_process() { std::abort(); }

void debug_break() {
    if (IsDebuggerPresent()) DebugBreak();
}
bool debugger_present() { return IsDebuggerPresent() != 0; }

void raise_exception(uint32_t code, uint32_t flags) { RaiseException(code, flags, 0, nullptr); }

}  // namespace vornmd::plat
