// Threads of the library's own and events, in Windows terms over pthreads and eventfd:
// suspended starts, exit codes, waits with time limits, termination, manual or automatic
// events. Nothing blocks while holding a lock a terminated thread could leave held: a thread
// is ended at one of its system waits (poll, sleep, reads) and is then joined by its waiter.
#ifndef _GNU_SOURCE
#define _GNU_SOURCE 1
#endif

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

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

// A thread handle is the address of this record. The thread and the handle share it: a
// thread whose handle was closed frees it as it ends; otherwise closing the handle does.
struct thread_object {
    pthread_t thread;
    pthread_mutex_t lock;
    pthread_cond_t changed;  // id known, resumed, finished, joined, a join given up
    thread_routine routine;
    void* argument;
    uint32_t id;
    uint32_t exit_code;
    uint32_t terminate_code;
    bool id_known;
    bool resumed;
    bool terminate_requested;
    bool finished;  // the routine has returned, or the terminated thread has been joined
    bool closed;    // the handle is gone and the thread detached
    bool joining;   // a waiter is in pthread_join
    bool joined;
};

// The record behind a thread or event handle; null (invalid handle) for none.
template <typename Object>
Object* object_of(handle h) {
    if (!is_valid(h)) {
        set_last_error(win_error::invalid_handle);
        return nullptr;
    }
    return reinterpret_cast<Object*>(h);
}

thread_object* thread_of(handle h) { return object_of<thread_object>(h); }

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
    // Termination takes effect at the routine's next system wait.
    pthread_setcancelstate(PTHREAD_CANCEL_ENABLE, nullptr);
    const uint32_t code = t->routine(t->argument);
    pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, nullptr);
    finish_thread(t, code);
    return nullptr;
}

// Joins the thread within the time (with t->lock held, which it gives up meanwhile); one
// waiter joins, others wait for its result. 0, ETIMEDOUT or the join's error.
int join_within(thread_object* t, uint32_t milliseconds) {
    timespec monotonic_end = deadline_after(milliseconds == wait_infinite ? 0 : milliseconds);
    for (;;) {
        if (t->joined) return 0;
        if (!t->joining) break;
        // Another waiter is joining: its outcome, or this wait's end.
        if (milliseconds == wait_infinite) {
            pthread_cond_wait(&t->changed, &t->lock);
        } else if (pthread_cond_timedwait(&t->changed, &t->lock, &monotonic_end) == ETIMEDOUT) {
            return t->joined ? 0 : ETIMEDOUT;
        }
    }
    t->joining = true;
    pthread_mutex_unlock(&t->lock);
    int rc;
    if (milliseconds == wait_infinite) {
        rc = pthread_join(t->thread, nullptr);
    } else if (milliseconds == 0) {
        rc = pthread_tryjoin_np(t->thread, nullptr);
    } else {
        timespec realtime_end;
        clock_gettime(CLOCK_REALTIME, &realtime_end);
        realtime_end.tv_sec += static_cast<time_t>(milliseconds / 1000);
        realtime_end.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
        if (realtime_end.tv_nsec >= 1000000000L) {
            realtime_end.tv_nsec -= 1000000000L;
            ++realtime_end.tv_sec;
        }
        rc = pthread_timedjoin_np(t->thread, nullptr, &realtime_end);
    }
    pthread_mutex_lock(&t->lock);
    t->joining = false;
    if (rc == 0) {
        t->joined = true;
        // A terminated thread never got to say how it ended.
        if (!t->finished) {
            t->finished = true;
            t->exit_code = t->terminate_code;
        }
    }
    pthread_cond_broadcast(&t->changed);
    return rc == EBUSY ? ETIMEDOUT : rc;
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
    const int rc = join_within(t, milliseconds);
    pthread_mutex_unlock(&t->lock);
    if (rc == 0) return wait_status::signaled;
    if (rc == ETIMEDOUT) return wait_status::timeout;
    set_last_error(win_error::invalid_handle);
    return wait_status::failed;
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
    if (!t->finished && !t->terminate_requested) {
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
    if (t->joined || t->finished) {
        // The routine has returned: the thread is gone or about to be.
        join_within(t, wait_infinite);
        pthread_mutex_unlock(&t->lock);
        destroy_thread_object(t);
        return true;
    }
    t->closed = true;
    pthread_detach(t->thread);
    pthread_mutex_unlock(&t->lock);
    return true;
}

// ---- Events ----
// An event is an eventfd: set writes to it, a wait polls it. An automatic event's wait
// takes the count (so one waiter wakes); a manual one's leaves it, and reset drains it.

namespace {

struct event_object {
    int fd;
    bool manual_reset;
};

event_object* event_of(handle h) { return object_of<event_object>(h); }

bool take_count(int fd) {
    uint64_t count;
    return ::read(fd, &count, sizeof count) == static_cast<ssize_t>(sizeof count);
}

int64_t now_ms() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace

handle event_create(bool manual_reset, bool initially_set) {
    auto* e = static_cast<event_object*>(std::calloc(1, sizeof(event_object)));
    if (e == nullptr) {
        set_last_error(win_error::not_enough_memory);
        return no_handle;
    }
    e->fd = eventfd(initially_set ? 1 : 0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (e->fd < 0) {
        std::free(e);
        set_last_error(errno == EMFILE || errno == ENFILE ? win_error::too_many_open_files
                                                         : win_error::not_enough_memory);
        return no_handle;
    }
    e->manual_reset = manual_reset;
    return reinterpret_cast<handle>(e);
}

bool event_set(handle event) {
    event_object* e = event_of(event);
    if (e == nullptr) return false;
    const uint64_t one = 1;
    return ::write(e->fd, &one, sizeof one) == static_cast<ssize_t>(sizeof one);
}

bool event_reset(handle event) {
    event_object* e = event_of(event);
    if (e == nullptr) return false;
    take_count(e->fd);
    return true;
}

wait_status event_wait(handle event, uint32_t milliseconds) {
    event_object* e = event_of(event);
    if (e == nullptr) return wait_status::failed;
    const int64_t end = now_ms() + milliseconds;
    for (;;) {
        int timeout = -1;
        if (milliseconds != wait_infinite) {
            const int64_t left = end - now_ms();
            timeout = left <= 0 ? 0 : left > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(left);
        }
        pollfd p = {e->fd, POLLIN, 0};
        const int rc = ::poll(&p, 1, timeout);
        if (rc < 0 && errno == EINTR) continue;
        if (rc < 0) {
            set_last_error(win_error::invalid_handle);
            return wait_status::failed;
        }
        if (rc == 0) return wait_status::timeout;
        if (e->manual_reset || take_count(e->fd)) return wait_status::signaled;
        // Another waiter took the count first.
    }
}

bool event_close(handle event) {
    event_object* e = event_of(event);
    if (e == nullptr) return false;
    ::close(e->fd);
    std::free(e);
    return true;
}

}  // namespace vornmd::plat
