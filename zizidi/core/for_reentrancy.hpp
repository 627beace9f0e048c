// Start-up, the reentrancy mode, per-thread state, one-time initialization and the
// global-resource lock discipline shared by every lock word of the library.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "vornmd/abi.h"
#include "zizidi/core/fast_path.hpp"
#include "zizidi/platform/platform.hpp"

namespace vornmd {

struct lub;
struct stmt_block;

// The five words of the last-error record (ERRSNS, GERROR).
struct last_error_record {
    int32_t condition;
    int32_t system_error;
    int32_t reserved1;
    int32_t unit;
    int32_t reserved2;
};

// The diagnostic of the last I/O error, kept so that IOMSG= can receive its text: the
// condition the message shows, what the statement returned, and the unit and file name
// the message names.
struct io_message_record {
    static constexpr size_t name_capacity = 396;  // as much as a message text holds
    for_status shown;
    int32_t result;
    int32_t unit;
    char file_name[name_capacity];
};

// Per-thread block; the process block is the template of every thread's copy.
struct thread_state {
    lub* internal_stack;
    uint32_t random_seed[2];
    last_error_record last_error;
    io_message_record last_message;
    plat::signal_save saved_signals;
    // One internal-file block and statement block kept for the thread's next internal
    // statement (in every mode but the asynchronous one), so internal I/O does not allocate
    // per statement.
    lub* spare_internal;
    stmt_block* spare_statement;
};

// Reentrancy modes.
namespace reentrancy {
inline constexpr int32_t none = 0, asynchronous = 1, threaded = 2, inquire = 3;
}
namespace detail {
extern std::atomic<int32_t> current_reentrancy_mode;
}
inline int32_t reentrancy_mode() {
    return detail::current_reentrancy_mode.load(std::memory_order_relaxed);
}
// Sets the mode and returns the one in force before (for_set_reentrancy without inquiry).
int32_t set_reentrancy_mode(int32_t mode);

// The calling thread's block (the process block in modes 0 and 1). Error 41 on failure.
namespace detail {
// The calling thread's block once it exists (threaded mode), so that finding it again
// costs one load.
inline thread_local thread_state* calling_thread_state = nullptr;
for_status find_thread_state(thread_state** out);
}  // namespace detail
// Short way: the block this thread found before. Reference: detail::find_thread_state.
inline for_status get_thread_state(thread_state** out) {
    thread_state* known = detail::calling_thread_state;
    if (fast_paths && known != nullptr && reentrancy_mode() == reentrancy::threaded) {
        *out = known;
        return 0;
    }
    return detail::find_thread_state(out);
}
// As above, and in modes 1 and 2 SIGINT and SIGABRT are ignored until the caller restores
// them from the block's saved_signals.
for_status get_thread_state_for_change(thread_state** out);
thread_state* process_thread_state();
// Frees the calling thread's copy, if it has one (thread and process detach).
void free_calling_thread_state();

// SIGINT and SIGABRT ignored / restored (modes 1 and 2 use this around table changes).
void block_signals(plat::signal_save* save);
void restore_signals(const plat::signal_save* save);

// Global-resource lock discipline: up to 1,439,999 atomic exchanges with yields and
// sleeps; 0 on success, cond::contention (error 152) when every attempt failed.
// The first attempt is made inline: a free lock word costs one exchange.
for_status global_lock_acquire_after_miss(volatile int32_t* lock_word);
inline for_status global_lock_acquire(volatile int32_t* lock_word) {
    if (__atomic_exchange_n(lock_word, 1, __ATOMIC_SEQ_CST) == 0) return 0;
    return global_lock_acquire_after_miss(lock_word);
}
inline void global_lock_release(volatile int32_t* lock_word) {
    __atomic_exchange_n(lock_word, 0, __ATOMIC_SEQ_CST);
}

// One-time initialization: the lock word and the done flag.
struct once_control {
    volatile int32_t lock;
    volatile int32_t done;
};
void run_once(once_control* control, void (*initializer)());

// The captured command-line arguments (program name included).
int argument_count();
char** argument_vector();
// Splits a command line as the start-up does when the argument count is 0.
// Returns a malloc'ed vector (its texts in one malloc'ed buffer at vector[0]), or null.
char** split_command_line(const char* line, int* count);

// The exception context record: three words, allocated by start-up (null when memory
// was short).
struct exception_context {
    void* exception_pointers;  // the plat::exception_pointers being handled, or null
    // Set while the exception handler issues a diagnostic that must not end the process.
    uint32_t continue_mark;
    // 1 once an exception has been passed on to a debugger; floating-point exceptions are
    // then not reported again.
    uint32_t debugger_mark;
};
exception_context* exception_context_record();
// Allocates the zeroed record once (start-up); leaves it null when memory is short.
void allocate_exception_context();
void release_exception_context();

}  // namespace vornmd
