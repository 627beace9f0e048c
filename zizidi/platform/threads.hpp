// Threads, sleeping, atomic exchange, Windows-style recursive mutexes and thread-local slots.
#pragma once

#include <cstdint>

#include "zizidi/platform/handles.hpp"

namespace vornmd::plat {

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
// ---- Threads of the library's own and events (CreateThread, CreateEvent and relatives) ----
// A thread's routine; what it returns is the thread's exit code.
using thread_routine = uint32_t (*)(void* argument);
inline constexpr uint32_t wait_infinite = 0xFFFFFFFFu;   // INFINITE
inline constexpr uint32_t still_active = 259;            // STILL_ACTIVE
enum class wait_status : uint32_t { signaled = 0, timeout = 258, failed = 0xFFFFFFFFu };
namespace thread_priority {
inline constexpr int normal = 0, above_normal = 1, highest = 2;
}
// Starts routine(argument) on a new thread; a suspended one waits before the routine until
// thread_resume. *id (when given) receives the thread's system id. no_handle on failure.
handle thread_create(thread_routine routine, void* argument, bool suspended, uint32_t* id);
bool thread_resume(handle thread);
// Above normal needs a privilege on POSIX; without it the call fails and nothing changes.
bool thread_set_priority(handle thread, int priority);
// Waits until the thread has ended (signaled) or the time is up.
wait_status thread_wait(handle thread, uint32_t milliseconds);
// The exit code, or still_active while the thread runs.
bool thread_exit_code(handle thread, uint32_t* code);
// Ends the thread where it stands (at its next wait on POSIX) with this exit code.
bool thread_terminate(handle thread, uint32_t code);
// Gives the handle back; a thread that has not ended runs on.
bool thread_close(handle thread);
// Events: a manual-reset event stays set until reset; an automatic one wakes one waiter and
// is reset by that wait.
handle event_create(bool manual_reset, bool initially_set);
bool event_set(handle event);
bool event_reset(handle event);
wait_status event_wait(handle event, uint32_t milliseconds);
bool event_close(handle event);

// Thread-local storage slots (TlsAlloc / TlsGetValue / TlsSetValue).
uint32_t tls_alloc();
inline constexpr uint32_t tls_out_of_indexes = 0xFFFFFFFFu;
void* tls_get(uint32_t index);
bool tls_set(uint32_t index, void* value);
// Runs when a thread that used a slot ends, with the slot's value (thread detach).
void tls_on_thread_exit(uint32_t index, void (*destructor)(void*));

}  // namespace vornmd::plat
