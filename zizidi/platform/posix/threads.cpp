// Threads, sleeping, atomic exchange, Windows-style recursive mutexes and thread-local slots.
#ifndef _GNU_SOURCE
#define _GNU_SOURCE 1
#endif

#include <pthread.h>
#include <linux/futex.h>
#include <sched.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <utility>

#include "zizidi/platform/platform.hpp"

namespace vornmd::plat {

[[gnu::noinline]] uint32_t detail::fetch_thread_id() {
    detail::cached_thread_id = static_cast<uint32_t>(syscall(SYS_gettid));
    return detail::cached_thread_id;
}

void yield_thread() { sched_yield(); }

void sleep_ms(uint32_t milliseconds) {
    if (milliseconds == 0) {
        sched_yield();
        return;
    }
    struct timespec left;
    left.tv_sec = static_cast<time_t>(milliseconds / 1000);
    left.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

int32_t atomic_exchange(volatile int32_t* target, int32_t value) {
    return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}

// A mutex handle is the address of a heap-allocated owner-aware recursive lock: like a
// Windows mutex it belongs to the thread that waited on it, may be taken again by that
// thread and is released by it only. The lock word is 0 (free), 1 (held) or 2 (held, and
// a thread may sleep on it); a waiter sleeps on the word with futex and the releaser that
// finds 2 wakes one. Taking a free lock or taking it again costs one atomic operation.
namespace {

struct owned_mutex {
    uint32_t word;
    uint32_t owner;  // thread id of the holder, 0 when free; written only by the holder
    uint32_t depth;  // times the holder has taken it
};

long futex(uint32_t* word, int operation, uint32_t value) {
    return syscall(SYS_futex, word, operation, value, nullptr, nullptr, 0);
}

[[gnu::noinline]] void wait_for_word(owned_mutex* m) {
    // Mark the word contended before sleeping, so that the holder's release wakes a sleeper.
    while (__atomic_exchange_n(&m->word, 2u, __ATOMIC_ACQUIRE) != 0)
        futex(&m->word, FUTEX_WAIT_PRIVATE, 2u);
}

}  // namespace

handle mutex_create() {
    auto* mutex = static_cast<owned_mutex*>(std::calloc(1, sizeof(owned_mutex)));
    if (mutex == nullptr) {
        set_last_error(win_error::not_enough_memory);
        return no_handle;
    }
    return reinterpret_cast<handle>(mutex);
}

bool mutex_wait(handle mutex) {
    if (!is_valid(mutex)) {
        set_last_error(win_error::invalid_handle);
        return false;
    }
    auto* m = reinterpret_cast<owned_mutex*>(mutex);
    const uint32_t me = current_thread_id();
    // Only this thread stores its own id there, so seeing it means this thread holds it.
    if (__atomic_load_n(&m->owner, __ATOMIC_RELAXED) == me) {
        ++m->depth;
        return true;
    }
    uint32_t expected = 0;
    if (!__atomic_compare_exchange_n(&m->word, &expected, 1u, false, __ATOMIC_ACQUIRE,
                                     __ATOMIC_RELAXED))
        wait_for_word(m);
    __atomic_store_n(&m->owner, me, __ATOMIC_RELAXED);
    m->depth = 1;
    return true;
}

void mutex_release(handle mutex) {
    if (!is_valid(mutex)) return;
    auto* m = reinterpret_cast<owned_mutex*>(mutex);
    // A thread that does not hold the mutex cannot release it.
    if (__atomic_load_n(&m->owner, __ATOMIC_RELAXED) != current_thread_id()) return;
    if (--m->depth != 0) return;
    __atomic_store_n(&m->owner, 0u, __ATOMIC_RELAXED);
    if (__atomic_exchange_n(&m->word, 0u, __ATOMIC_RELEASE) == 2u)
        futex(&m->word, FUTEX_WAKE_PRIVATE, 1u);
}

void mutex_close(handle mutex) {
    if (!is_valid(mutex)) return;
    std::free(reinterpret_cast<owned_mutex*>(mutex));
}

// Thread-local slots. pthread keys take their destructor when they are created, while the
// library names a slot's exit routine later; so every slot is created with a trampoline of
// its own that calls the routine registered for it, if any.
namespace {

constexpr uint32_t max_tls_slots = 64;
pthread_key_t tls_keys[max_tls_slots];
void (*tls_destructors[max_tls_slots])(void*);
uint32_t tls_slots_used = 0;
pthread_mutex_t tls_guard = PTHREAD_MUTEX_INITIALIZER;

template <uint32_t Slot>
void tls_trampoline(void* value) {
    void (*destructor)(void*) = __atomic_load_n(&tls_destructors[Slot], __ATOMIC_ACQUIRE);
    if (destructor != nullptr && value != nullptr) destructor(value);
}

template <uint32_t... Slots>
constexpr auto make_trampolines(std::integer_sequence<uint32_t, Slots...>) {
    using fn = void (*)(void*);
    return std::array<fn, sizeof...(Slots)>{&tls_trampoline<Slots>...};
}

constexpr auto tls_trampolines = make_trampolines(std::make_integer_sequence<uint32_t, max_tls_slots>{});
}  // namespace

uint32_t tls_alloc() {
    pthread_mutex_lock(&tls_guard);
    uint32_t slot = tls_slots_used;
    if (slot >= max_tls_slots || pthread_key_create(&tls_keys[slot], tls_trampolines[slot]) != 0) {
        pthread_mutex_unlock(&tls_guard);
        set_last_error(win_error::not_enough_memory);
        return tls_out_of_indexes;
    }
    tls_slots_used = slot + 1;
    pthread_mutex_unlock(&tls_guard);
    return slot;
}

void* tls_get(uint32_t index) {
    if (index >= max_tls_slots) {
        set_last_error(win_error::invalid_parameter);
        return nullptr;
    }
    return pthread_getspecific(tls_keys[index]);
}

bool tls_set(uint32_t index, void* value) {
    if (index >= max_tls_slots) {
        set_last_error(win_error::invalid_parameter);
        return false;
    }
    return pthread_setspecific(tls_keys[index], value) == 0;
}

void tls_on_thread_exit(uint32_t index, void (*destructor)(void*)) {
    if (index < max_tls_slots) __atomic_store_n(&tls_destructors[index], destructor, __ATOMIC_RELEASE);
}

}  // namespace vornmd::plat
