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

for_status take_new_entry_lock(plat::handle* mutex, volatile int32_t* lock_word) {
    if (for_status made = ensure_entry_mutex(mutex, lock_word); made != 0) return made;
    return take_entry_mutex_and_word(__atomic_load_n(mutex, __ATOMIC_ACQUIRE), lock_word);
}

}  // namespace vornmd
