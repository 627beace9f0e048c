// Threads of the library's own and events, in Windows terms over pthreads: suspended starts,
// exit codes, waits with time limits, termination, and manual or automatic events.
#ifndef _GNU_SOURCE
#define _GNU_SOURCE 1
#endif

#include <pthread.h>
#include <sys/resource.h>
#include <time.h>

#include <cerrno>
#include <cstdlib>

#include "zizidi/platform/platform.hpp"

namespace vornmd::plat {

namespace {

// A point on the monotonic clock `milliseconds` from now, for the timed condition waits.
timespec deadline_after(uint32_t milliseconds) {
    timespec at;
    clock_gettime(CLOCK_MONOTONIC, &at);
    at.tv_sec += static_cast<time_t>(milliseconds / 1000);
    at.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
    if (at.tv_nsec >= 1000000000L) {
        at.tv_nsec -= 1000000000L;
        ++at.tv_sec;
    }
    return at;
}

bool init_monotonic_condition(pthread_cond_t* condition) {
    pthread_condattr_t attributes;
    if (pthread_condattr_init(&attributes) != 0) return false;
    pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
    bool ok = pthread_cond_init(condition, &attributes) == 0;
    pthread_condattr_destroy(&attributes);
    return ok;
}

// Waits on the condition until pred() holds or the time is up (false then).
template <typename Pred>
bool wait_until(pthread_cond_t* condition, pthread_mutex_t* lock, uint32_t milliseconds,
                Pred pred) {
    if (pred()) return true;
    if (milliseconds == 0) return false;
    if (milliseconds == wait_infinite) {
        while (!pred()) pthread_cond_wait(condition, lock);
        return true;
    }
    const timespec at = deadline_after(milliseconds);
    while (!pred()) {
        if (pthread_cond_timedwait(condition, lock, &at) == ETIMEDOUT) return pred();
    }
    return true;
}

// A thread handle is the address of this record. The thread and the handle share it: the
// one that finds the other gone frees it (a thread whose handle was closed frees it as it
// ends; closing the handle of an ended thread joins and frees it).
struct thread_object {
    pthread_t thread;
    pthread_mutex_t lock;
    pthread_cond_t changed;
    thread_routine routine;
    void* argument;
    uint32_t id;
    uint32_t exit_code;
    uint32_t terminate_code;
    bool id_known;
    bool resumed;
    bool terminate_requested;
    bool finished;
    bool closed;
    bool joined;
};

thread_object* thread_of(handle h) {
    if (!is_valid(h)) {
        set_last_error(win_error::invalid_handle);
        return nullptr;
    }
    return reinterpret_cast<thread_object*>(h);
}

void destroy_thread_object(thread_object* t) {
    pthread_cond_destroy(&t->changed);
    pthread_mutex_destroy(&t->lock);
    std::free(t);
}

void finish_thread(thread_object* t, uint32_t code) {
    pthread_mutex_lock(&t->lock);
    t->finished = true;
    t->exit_code = code;
    const bool orphan = t->closed;
    pthread_cond_broadcast(&t->changed);
    pthread_mutex_unlock(&t->lock);
    if (orphan) destroy_thread_object(t);
}

// Runs when a terminated thread is cancelled at one of its waits.
void finish_terminated(void* p) {
    auto* t = static_cast<thread_object*>(p);
    pthread_mutex_lock(&t->lock);
    const uint32_t code = t->terminate_code;
    pthread_mutex_unlock(&t->lock);
    finish_thread(t, code);
}

void* thread_start(void* p) {
    auto* t = static_cast<thread_object*>(p);
    pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, nullptr);
    const uint32_t id = current_thread_id();
    pthread_mutex_lock(&t->lock);
    t->id = id;
    t->id_known = true;
    pthread_cond_broadcast(&t->changed);
    // A suspended thread waits here; one terminated meanwhile never runs its routine.
    while (!t->resumed && !t->terminate_requested) pthread_cond_wait(&t->changed, &t->lock);
    const bool terminated = t->terminate_requested;
    const uint32_t terminate_code = t->terminate_code;
    pthread_mutex_unlock(&t->lock);
    if (terminated) {
        finish_thread(t, terminate_code);
        return nullptr;
    }
    uint32_t code = 0;
    pthread_cleanup_push(finish_terminated, t);
    pthread_setcancelstate(PTHREAD_CANCEL_ENABLE, nullptr);
    code = t->routine(t->argument);
    pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, nullptr);
    pthread_cleanup_pop(0);
    finish_thread(t, code);
    return nullptr;
}

void fail_with(int err) {
    set_last_error(err == EAGAIN || err == ENOMEM ? win_error::not_enough_memory
                                                  : win_error::invalid_parameter);
}

}  // namespace

handle thread_create(thread_routine routine, void* argument, bool suspended, uint32_t* id) {
    if (routine == nullptr) {
        set_last_error(win_error::invalid_parameter);
        return no_handle;
    }
    auto* t = static_cast<thread_object*>(std::calloc(1, sizeof(thread_object)));
    if (t == nullptr) {
        set_last_error(win_error::not_enough_memory);
        return no_handle;
    }
    if (pthread_mutex_init(&t->lock, nullptr) != 0) {
        std::free(t);
        set_last_error(win_error::not_enough_memory);
        return no_handle;
    }
    if (!init_monotonic_condition(&t->changed)) {
        pthread_mutex_destroy(&t->lock);
        std::free(t);
        set_last_error(win_error::not_enough_memory);
        return no_handle;
    }
    t->routine = routine;
    t->argument = argument;
    t->resumed = !suspended;
    const int rc = pthread_create(&t->thread, nullptr, thread_start, t);
    if (rc != 0) {
        destroy_thread_object(t);
        fail_with(rc);
        return no_handle;
    }
    // The system id is the new thread's to read; it publishes it before anything else.
    pthread_mutex_lock(&t->lock);
    while (!t->id_known) pthread_cond_wait(&t->changed, &t->lock);
    const uint32_t new_id = t->id;
    pthread_mutex_unlock(&t->lock);
    if (id != nullptr) *id = new_id;
    return reinterpret_cast<handle>(t);
}

bool thread_resume(handle thread) {
    thread_object* t = thread_of(thread);
    if (t == nullptr) return false;
    pthread_mutex_lock(&t->lock);
    t->resumed = true;
    pthread_cond_broadcast(&t->changed);
    pthread_mutex_unlock(&t->lock);
    return true;
}

bool thread_set_priority(handle thread, int priority) {
    thread_object* t = thread_of(thread);
    if (t == nullptr) return false;
    if (priority < -2 || priority > 2) {
        set_last_error(win_error::invalid_parameter);
        return false;
    }
    pthread_mutex_lock(&t->lock);
    const bool ended = t->finished;
    const uint32_t id = t->id;
    pthread_mutex_unlock(&t->lock);
    if (ended) return true;
    // Linux keeps a nice value per thread: each step above normal is one step of nice.
    if (setpriority(PRIO_PROCESS, static_cast<id_t>(id), -priority) != 0) {
        set_last_error(errno == EACCES || errno == EPERM ? win_error::access_denied
                                                         : win_error::invalid_parameter);
        return false;
    }
    return true;
}

wait_status thread_wait(handle thread, uint32_t milliseconds) {
    thread_object* t = thread_of(thread);
    if (t == nullptr) return wait_status::failed;
    pthread_mutex_lock(&t->lock);
    const bool ended = wait_until(&t->changed, &t->lock, milliseconds, [t] { return t->finished; });
    const bool join = ended && !t->joined;
    if (join) t->joined = true;
    pthread_mutex_unlock(&t->lock);
    if (!ended) return wait_status::timeout;
    // The routine has returned; joining lets the system take the thread away at once.
    if (join) pthread_join(t->thread, nullptr);
    return wait_status::signaled;
}

bool thread_exit_code(handle thread, uint32_t* code) {
    thread_object* t = thread_of(thread);
    if (t == nullptr || code == nullptr) return false;
    pthread_mutex_lock(&t->lock);
    *code = t->finished ? t->exit_code : still_active;
    pthread_mutex_unlock(&t->lock);
    return true;
}

bool thread_terminate(handle thread, uint32_t code) {
    thread_object* t = thread_of(thread);
    if (t == nullptr) return false;
    pthread_mutex_lock(&t->lock);
    const bool running = !t->finished && !t->terminate_requested;
    if (running) {
        t->terminate_requested = true;
        t->terminate_code = code;
        pthread_cond_broadcast(&t->changed);
        if (t->resumed) pthread_cancel(t->thread);
    }
    pthread_mutex_unlock(&t->lock);
    return true;
}

bool thread_close(handle thread) {
    thread_object* t = thread_of(thread);
    if (t == nullptr) return false;
    pthread_mutex_lock(&t->lock);
    if (t->finished) {
        const bool join = !t->joined;
        t->joined = true;
        pthread_mutex_unlock(&t->lock);
        if (join) pthread_join(t->thread, nullptr);
        destroy_thread_object(t);
        return true;
    }
    t->closed = true;
    pthread_detach(t->thread);
    pthread_mutex_unlock(&t->lock);
    return true;
}

// ---- Events ----

namespace {

struct event_object {
    pthread_mutex_t lock;
    pthread_cond_t changed;
    bool manual_reset;
    bool set;
};

event_object* event_of(handle h) {
    if (!is_valid(h)) {
        set_last_error(win_error::invalid_handle);
        return nullptr;
    }
    return reinterpret_cast<event_object*>(h);
}

void unlock_mutex(void* lock) { pthread_mutex_unlock(static_cast<pthread_mutex_t*>(lock)); }

}  // namespace

handle event_create(bool manual_reset, bool initially_set) {
    auto* e = static_cast<event_object*>(std::calloc(1, sizeof(event_object)));
    if (e == nullptr) {
        set_last_error(win_error::not_enough_memory);
        return no_handle;
    }
    if (pthread_mutex_init(&e->lock, nullptr) != 0) {
        std::free(e);
        set_last_error(win_error::not_enough_memory);
        return no_handle;
    }
    if (!init_monotonic_condition(&e->changed)) {
        pthread_mutex_destroy(&e->lock);
        std::free(e);
        set_last_error(win_error::not_enough_memory);
        return no_handle;
    }
    e->manual_reset = manual_reset;
    e->set = initially_set;
    return reinterpret_cast<handle>(e);
}

bool event_set(handle event) {
    event_object* e = event_of(event);
    if (e == nullptr) return false;
    pthread_mutex_lock(&e->lock);
    e->set = true;
    if (e->manual_reset) pthread_cond_broadcast(&e->changed);
    else pthread_cond_signal(&e->changed);
    pthread_mutex_unlock(&e->lock);
    return true;
}

bool event_reset(handle event) {
    event_object* e = event_of(event);
    if (e == nullptr) return false;
    pthread_mutex_lock(&e->lock);
    e->set = false;
    pthread_mutex_unlock(&e->lock);
    return true;
}

wait_status event_wait(handle event, uint32_t milliseconds) {
    event_object* e = event_of(event);
    if (e == nullptr) return wait_status::failed;
    pthread_mutex_lock(&e->lock);
    bool signaled = false;
    // A thread terminated during the wait leaves the event unlocked.
    pthread_cleanup_push(unlock_mutex, &e->lock);
    signaled = wait_until(&e->changed, &e->lock, milliseconds, [e] { return e->set; });
    if (signaled && !e->manual_reset) e->set = false;
    pthread_cleanup_pop(0);
    pthread_mutex_unlock(&e->lock);
    return signaled ? wait_status::signaled : wait_status::timeout;
}

bool event_close(handle event) {
    event_object* e = event_of(event);
    if (e == nullptr) return false;
    pthread_cond_destroy(&e->changed);
    pthread_mutex_destroy(&e->lock);
    std::free(e);
    return true;
}

}  // namespace vornmd::plat
