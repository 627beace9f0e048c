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
#include <cstring>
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

// A mutex handle is the address of a heap-allocated detail::owned_mutex (taken and released
// inline, see platform.hpp): like a Windows mutex it belongs to the thread that waited on
// it, may be taken again by that thread and is released by it only. A waiter sleeps on
// the lock word with futex; the releaser that finds the word contended wakes one.
namespace {

long futex(uint32_t* word, int operation, uint32_t value) {
    return syscall(SYS_futex, word, operation, value, nullptr, nullptr, 0);
}

}  // namespace

void detail::wait_for_mutex(owned_mutex* m) {
    // Mark the word contended before sleeping, so that the holder's release wakes a sleeper.
    while (__atomic_exchange_n(&m->word, 2u, __ATOMIC_ACQUIRE) != 0)
        futex(&m->word, FUTEX_WAIT_PRIVATE, 2u);
}

void detail::wake_mutex_waiter(owned_mutex* m) { futex(&m->word, FUTEX_WAKE_PRIVATE, 1u); }

void detail::report_invalid_mutex() { set_last_error(win_error::invalid_handle); }

handle mutex_create() {
    // A cache line of its own: the mutexes of units that different threads use are made one
    // after another, and would otherwise share lines.
    constexpr size_t line = 64;
    static_assert(sizeof(detail::owned_mutex) <= line);
    auto* mutex = static_cast<detail::owned_mutex*>(std::aligned_alloc(line, line));
    if (mutex == nullptr) {
        set_last_error(win_error::not_enough_memory);
        return no_handle;
    }
    std::memset(static_cast<void*>(mutex), 0, line);
    return reinterpret_cast<handle>(mutex);
}

void mutex_close(handle mutex) {
    if (!is_valid(mutex)) return;
    std::free(reinterpret_cast<detail::owned_mutex*>(mutex));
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
