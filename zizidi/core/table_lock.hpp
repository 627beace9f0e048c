// The lock of a table entry (a unit slot, a unit block or a bucket): a lazily created mutex
// plus a lock word in threaded mode, the lock word alone in the other modes.
#pragma once

#include <cstdint>

#include "vornmd/abi.h"
#include "zizidi/core/for_reentrancy.hpp"
#include "zizidi/diag/for_diags.hpp"
#include "zizidi/platform/platform.hpp"

namespace vornmd {

// Takes the entry's lock in the given reentrancy mode. Threaded: creates the mutex under
// the lock word if it is missing, waits on it without time limit, then takes the lock word
// by the global-resource discipline. Modes 0 and 1: a lock word already set is contention.
// Errors: 152 contention, 41 when no mutex could be made.
inline for_status take_entry_lock(plat::handle* mutex, volatile int32_t* lock_word, int32_t mode);
// Clears the lock word and, in threaded mode, releases the mutex.
inline void drop_entry_lock(plat::handle* mutex, volatile int32_t* lock_word, int32_t mode);
// Creates the entry's mutex if it has none (under the lock word). Errors: 152, 41.
for_status ensure_entry_mutex(plat::handle* mutex, volatile int32_t* lock_word);
// The entry's first lock in threaded mode: makes the mutex, then takes it as above.
for_status take_new_entry_lock(plat::handle* mutex, volatile int32_t* lock_word);

// Threaded: waits for the existing mutex, then takes the lock word. Errors: 152.
inline for_status take_entry_mutex_and_word(plat::handle held, volatile int32_t* lock_word) {
    if (!plat::mutex_wait(held)) return cond::contention;
    if (global_lock_acquire(lock_word) != 0) {
        plat::mutex_release(held);
        return cond::contention;
    }
    return 0;
}

inline for_status take_entry_lock(plat::handle* mutex, volatile int32_t* lock_word, int32_t mode) {
    if (mode != reentrancy::threaded)
        return __atomic_exchange_n(lock_word, 1, __ATOMIC_SEQ_CST) != 0 ? cond::contention : 0;
    const plat::handle held = __atomic_load_n(mutex, __ATOMIC_ACQUIRE);
    if (held == plat::no_handle) return take_new_entry_lock(mutex, lock_word);
    return take_entry_mutex_and_word(held, lock_word);
}

inline void drop_entry_lock(plat::handle* mutex, volatile int32_t* lock_word, int32_t mode) {
    global_lock_release(lock_word);
    if (mode == reentrancy::threaded) {
        const plat::handle held = __atomic_load_n(mutex, __ATOMIC_ACQUIRE);
        if (held != plat::no_handle) plat::mutex_release(held);
    }
}

// A table bucket (of the unit table or the table of open files) held for a lookup, with
// SIGINT and SIGABRT ignored meanwhile in modes 1 and 2, so that a signal handler's I/O
// does not find it locked.
struct bucket_hold {
    plat::handle* mutex;
    volatile int32_t* lock_word;
    int32_t mode;
    plat::signal_save signals;
};

inline for_status hold_bucket(plat::handle* mutex, volatile int32_t* lock_word, bucket_hold* hold) {
    hold->mutex = mutex;
    hold->lock_word = lock_word;
    hold->mode = reentrancy_mode();
    if (hold->mode != reentrancy::none) block_signals(&hold->signals);
    for_status status = take_entry_lock(mutex, lock_word, hold->mode);
    if (status != 0 && hold->mode != reentrancy::none) restore_signals(&hold->signals);
    return status;
}

inline void let_go_bucket(bucket_hold* hold) {
    drop_entry_lock(hold->mutex, hold->lock_word, hold->mode);
    if (hold->mode != reentrancy::none) restore_signals(&hold->signals);
}

// The owner and busy words of a unit: read without the lock for the recursion test,
// written only by the thread that holds the lock.
inline bool held_by_caller(const uint32_t* owner, const volatile int32_t* busy, uint32_t me) {
    return __atomic_load_n(busy, __ATOMIC_RELAXED) != 0 &&
           __atomic_load_n(owner, __ATOMIC_RELAXED) == me;
}
inline void mark_held(uint32_t* owner, volatile int32_t* busy, uint32_t me) {
    __atomic_store_n(owner, me, __ATOMIC_RELAXED);
    __atomic_store_n(busy, 1, __ATOMIC_RELAXED);
}
inline void mark_free(volatile int32_t* busy) { __atomic_store_n(busy, 0, __ATOMIC_RELAXED); }

}  // namespace vornmd
