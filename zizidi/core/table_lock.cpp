// Locks of table entries: lazily created mutexes under their lock words (threaded mode)
// or the lock word alone (no locking and asynchronous modes).
#include "zizidi/core/table_lock.hpp"

#include "zizidi/core/for_reentrancy.hpp"
#include "zizidi/diag/for_diags.hpp"

namespace vornmd {

for_status ensure_entry_mutex(plat::handle* mutex, volatile int32_t* lock_word) {
    if (__atomic_load_n(mutex, __ATOMIC_ACQUIRE) != plat::no_handle) return 0;
    // Two threads that reach the entry first at the same moment make one mutex.
    if (global_lock_acquire(lock_word) != 0) return cond::contention;
    for_status made = 0;
    if (__atomic_load_n(mutex, __ATOMIC_RELAXED) == plat::no_handle) {
        plat::handle fresh = plat::mutex_create();
        if (fresh == plat::no_handle)
            made = cond::no_memory;
        else
            __atomic_store_n(mutex, fresh, __ATOMIC_RELEASE);
    }
    global_lock_release(lock_word);
    return made;
}

for_status take_entry_lock(plat::handle* mutex, volatile int32_t* lock_word, int32_t mode) {
    if (mode != reentrancy::threaded) {
        if (plat::atomic_exchange(lock_word, 1) != 0) return cond::contention;
        return 0;
    }
    plat::handle held = __atomic_load_n(mutex, __ATOMIC_ACQUIRE);
    if (held == plat::no_handle) {
        if (for_status made = ensure_entry_mutex(mutex, lock_word); made != 0) return made;
        held = __atomic_load_n(mutex, __ATOMIC_ACQUIRE);
    }
    if (!plat::mutex_wait(held)) return cond::contention;
    if (global_lock_acquire(lock_word) != 0) {
        plat::mutex_release(held);
        return cond::contention;
    }
    return 0;
}

void drop_entry_lock(plat::handle* mutex, volatile int32_t* lock_word, int32_t mode) {
    global_lock_release(lock_word);
    if (mode == reentrancy::threaded) {
        plat::handle held = __atomic_load_n(mutex, __ATOMIC_ACQUIRE);
        if (held != plat::no_handle) plat::mutex_release(held);
    }
}

}  // namespace vornmd
