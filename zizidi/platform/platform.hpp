// The services the library needs from the operating system, in Windows terms: handles,
// file types, sharing and creation rules, Windows error codes. The only door to the system.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vornmd::plat {

// A system handle. 0 and -1 mean "none". On POSIX a file handle is the descriptor plus 1,
// so descriptor 0 (standard input) is never mistaken for "no handle".
using handle = intptr_t;
inline constexpr handle no_handle = 0;
inline constexpr handle invalid_handle = -1;
inline bool is_valid(handle h) { return h != no_handle && h != invalid_handle; }

// Windows system error codes the library reasons about.
namespace win_error {
inline constexpr uint32_t success = 0;
inline constexpr uint32_t file_not_found = 2;
inline constexpr uint32_t path_not_found = 3;
inline constexpr uint32_t too_many_open_files = 4;
inline constexpr uint32_t access_denied = 5;
inline constexpr uint32_t invalid_handle = 6;
inline constexpr uint32_t not_enough_memory = 8;
inline constexpr uint32_t invalid_drive = 15;
inline constexpr uint32_t write_protect = 19;
inline constexpr uint32_t not_ready = 21;
inline constexpr uint32_t sharing_violation = 32;
inline constexpr uint32_t lock_violation = 33;
inline constexpr uint32_t handle_eof = 38;
inline constexpr uint32_t handle_disk_full = 39;
inline constexpr uint32_t not_supported = 50;
inline constexpr uint32_t file_exists = 80;
inline constexpr uint32_t invalid_parameter = 87;
inline constexpr uint32_t broken_pipe = 109;
inline constexpr uint32_t disk_full = 112;
inline constexpr uint32_t invalid_name = 123;
inline constexpr uint32_t negative_seek = 131;
inline constexpr uint32_t dir_not_empty = 145;
inline constexpr uint32_t already_exists = 183;
inline constexpr uint32_t filename_exceeds_range = 206;
inline constexpr uint32_t no_data = 232;
inline constexpr uint32_t directory = 267;
inline constexpr uint32_t operation_aborted = 995;
inline constexpr uint32_t io_device = 1117;
}  // namespace win_error

// The calling thread's last system error (GetLastError / SetLastError).
uint32_t last_error();
void set_last_error(uint32_t code);
// The system's text for an error code (FormatMessageA: no inserts, default language).
// Returns false when the system has none. The text is NUL-terminated and cut to fit.
bool system_error_text(uint32_t code, char* buffer, size_t size);

// ---- Threads and synchronization ----
#ifdef _WIN32
uint32_t current_thread_id();
inline uint32_t current_thread_id_if_known() { return current_thread_id(); }
#else
// The system's id of the calling thread (never 0), read from the system once per thread.
namespace detail {
inline thread_local uint32_t cached_thread_id = 0;
uint32_t fetch_thread_id();
}  // namespace detail
inline uint32_t current_thread_id() {
    const uint32_t id = detail::cached_thread_id;
    return id != 0 ? id : detail::fetch_thread_id();
}
// The id when the thread has asked for it before, else 0 (without asking the system).
inline uint32_t current_thread_id_if_known() { return detail::cached_thread_id; }
#endif
void yield_thread();                 // Sleep(0)
void sleep_ms(uint32_t milliseconds);
int32_t atomic_exchange(volatile int32_t* target, int32_t value);  // InterlockedExchange
// Unnamed mutexes with Windows semantics: owned by a thread, recursive for its owner.
handle mutex_create();
void mutex_close(handle mutex);
#ifdef _WIN32
bool mutex_wait(handle mutex);       // waits without time limit
void mutex_release(handle mutex);
// Takes the mutex only when that needs no wait; here the caller always waits instead.
inline bool mutex_take_if_free(handle, uint32_t) { return false; }
#else
// A mutex handle on POSIX is the address of this lock, taken and released inline: a free
// lock, or one taken again by its holder, costs one atomic operation; only a thread that
// must sleep, or must wake a sleeper, calls into the system.
namespace detail {
struct owned_mutex {
    uint32_t word;   // 0 free, 1 held, 2 held and a thread may sleep on it
    uint32_t owner;  // thread id of the holder, 0 when free; written only by the holder
    uint32_t depth;  // times the holder has taken it
};
void wait_for_mutex(owned_mutex* m);      // until the word could be taken
void wake_mutex_waiter(owned_mutex* m);   // one sleeper, after the word was cleared
void report_invalid_mutex();              // last error: invalid handle
}  // namespace detail

inline bool mutex_wait(handle mutex) {   // waits without time limit
    if (!is_valid(mutex)) {
        detail::report_invalid_mutex();
        return false;
    }
    auto* m = reinterpret_cast<detail::owned_mutex*>(mutex);
    const uint32_t me = current_thread_id();
    // Only this thread stores its own id there, so seeing it means this thread holds it.
    if (__atomic_load_n(&m->owner, __ATOMIC_RELAXED) == me) {
        ++m->depth;
        return true;
    }
    uint32_t expected = 0;
    if (!__atomic_compare_exchange_n(&m->word, &expected, 1u, false, __ATOMIC_ACQUIRE,
                                     __ATOMIC_RELAXED))
        detail::wait_for_mutex(m);
    __atomic_store_n(&m->owner, me, __ATOMIC_RELAXED);
    m->depth = 1;
    return true;
}

// Takes the mutex for the calling thread, whose id is `me` (current_thread_id()), when it
// is free and returns true; returns false, changing nothing, when any thread (this one
// too) holds it or the handle is not valid.
inline bool mutex_take_if_free(handle mutex, uint32_t me) {
    if (!is_valid(mutex)) return false;
    auto* m = reinterpret_cast<detail::owned_mutex*>(mutex);
    uint32_t expected = 0;
    if (!__atomic_compare_exchange_n(&m->word, &expected, 1u, false, __ATOMIC_ACQUIRE,
                                     __ATOMIC_RELAXED))
        return false;
    __atomic_store_n(&m->owner, me, __ATOMIC_RELAXED);
    m->depth = 1;
    return true;
}

inline void mutex_release(handle mutex) {
    if (!is_valid(mutex)) return;
    auto* m = reinterpret_cast<detail::owned_mutex*>(mutex);
    // A thread that does not hold the mutex cannot release it.
    if (__atomic_load_n(&m->owner, __ATOMIC_RELAXED) != current_thread_id()) return;
    if (--m->depth != 0) return;
    __atomic_store_n(&m->owner, 0u, __ATOMIC_RELAXED);
    if (__atomic_exchange_n(&m->word, 0u, __ATOMIC_RELEASE) == 2u) detail::wake_mutex_waiter(m);
}
#endif
// Thread-local storage slots (TlsAlloc / TlsGetValue / TlsSetValue).
uint32_t tls_alloc();
inline constexpr uint32_t tls_out_of_indexes = 0xFFFFFFFFu;
void* tls_get(uint32_t index);
bool tls_set(uint32_t index, void* value);
// Runs when a thread that used a slot ends, with the slot's value (thread detach).
void tls_on_thread_exit(uint32_t index, void (*destructor)(void*));

// ---- Signals: the asynchronous reentrancy mode ignores SIGINT and SIGABRT meanwhile ----
struct signal_save {
    void* sigint_handler;
    void* sigabrt_handler;
};
void ignore_interrupt_signals(signal_save* save);
void restore_interrupt_signals(const signal_save* save);

// ---- Process ----
const char* get_env(const char* name);   // null when the variable is not set
bool set_env(const char* name, const char* value);  // value null removes it
const char* command_line();              // the whole command line, as one text
void crt_arguments(int* count, char*** vector);  // the run-time library's argc and argv
void set_error_mode(uint32_t mode);      // SetErrorMode (no effect on POSIX)
uint32_t get_error_mode();               // the mode last set (GetErrorMode)
// Ends the process. On POSIX the exit status keeps the low 8 bits of the code.
[[noreturn]] void exit_process(uint32_t code);
[[noreturn]] void abort_process();       // the run-time library's abort (crash dump)
void debug_break();                      // break into an attached debugger
bool debugger_present();
// Raises a software exception (RaiseException); on POSIX a SIGTRAP that an attached
// debugger catches and that is ignored otherwise.
void raise_exception(uint32_t code, uint32_t flags);

// ---- Files and handles ----
enum class file_type : uint32_t { unknown = 0, disk = 1, character = 2, pipe = 3 };
enum class std_stream : int { input = -10, output = -11, error = -12 };  // GetStdHandle
handle std_handle(std_stream which);
bool set_std_handle(std_stream which, handle h);
file_type get_file_type(handle h);

// Access, sharing and creation rules of open_file (CreateFileA's values).
namespace access {
inline constexpr uint32_t read = 0x80000000u, write = 0x40000000u;
}
namespace share {
inline constexpr uint32_t none = 0, read = 1, write = 2, both = 3;
}
enum class creation : uint32_t {
    create_new = 1, create_always = 2, open_existing = 3, open_always = 4,
    truncate_existing = 5
};
namespace attribute {
inline constexpr uint32_t readonly = 0x1, hidden = 0x2, system = 0x4, directory = 0x10,
                          archive = 0x20, normal = 0x80, temporary = 0x100;
inline constexpr uint32_t delete_on_close = 0x04000000u;  // FILE_FLAG_DELETE_ON_CLOSE
inline constexpr uint32_t invalid = 0xFFFFFFFFu;
}  // namespace attribute

// Opens a file; on failure returns invalid_handle and sets last_error().
handle open_file(const char* name, uint32_t desired_access, uint32_t share_mode,
                 creation disposition, uint32_t attributes);
bool close_handle(handle h);
// ReadFile / WriteFile: synchronous; *done receives the byte count. A read of 0 bytes
// with success means end of file (or an empty line on a pipe that was closed).
bool read_file(handle h, void* buffer, uint32_t count, uint32_t* done);
bool write_file(handle h, const void* buffer, uint32_t count, uint32_t* done);
enum class seek_from : uint32_t { begin = 0, current = 1, end = 2 };
bool seek(handle h, int64_t offset, seek_from from, int64_t* new_position);
bool set_end_of_file(handle h);          // cut the file at the current position
bool flush_file(handle h);
bool file_size(handle h, int64_t* size);
// Identity of an open file (volume and file index), for the same-file test of a re-OPEN.
struct file_identity {
    uint64_t volume;
    uint64_t index;
};
bool get_file_identity(handle h, file_identity* id);

// ---- Names ----
// GetFullPathNameA: returns the length written (0 on failure, or the size needed when
// the buffer is too small, as Windows does).
uint32_t full_path_name(const char* name, char* buffer, uint32_t size);
uint32_t temp_path(char* buffer, uint32_t size);     // GetTempPathA, with a trailing separator
// GetTempFileNameA: a new unique file "<dir><prefix><hex>.TMP", created empty.
uint32_t temp_file_name(const char* dir, const char* prefix, char* buffer, uint32_t size);
bool delete_file(const char* name);
uint32_t get_file_attributes(const char* name);      // attribute::invalid when missing
bool set_file_attributes(const char* name, uint32_t attributes);
#ifdef _WIN32
inline constexpr char path_separator = '\\';
#else
inline constexpr char path_separator = '/';
#endif
inline constexpr uint32_t max_path = 260;

// ---- Processes ----
// Starts a command through the system's command interpreter without waiting for it.
bool start_process(const char* command_line);
// The run-time library's system(): runs a command and waits; returns its status.
int run_command(const char* command_line);
// Runs a program with an argument vector, found on PATH, without any command interpreter,
// so no argument can change what is run. With wait: its exit status (-1 when it cannot be
// started); without: 0 when started.
int run_program(const char* const* argv, bool wait);
#ifdef _WIN32
// Starts this exact command line (CreateProcessA) and waits for it: its exit code, -1 when
// it cannot be started.
int run_command_line_and_wait(const char* command_line);
#endif

}  // namespace vornmd::plat
