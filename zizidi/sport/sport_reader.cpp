// A port's reader thread: it reads the line continually in chunks into the port's ring and
// signals the data event; starting it, stopping it, and SPORT_CANCEL_IO.
#include <cstdlib>
#include <cstring>

#include "vornmd/sport.h"
#include "zizidi/sport/sport_port.hpp"

namespace vornmd::sport {

namespace {

bool stop_requested(const sport_port* p) {
    return __atomic_load_n(&p->stop_request, __ATOMIC_ACQUIRE) != 0;
}

uint32_t end_reader(sport_port* p, uint32_t result, plat::handle read_event) {
    __atomic_store_n(&p->reader_result, result, __ATOMIC_RELEASE);
    plat::event_set(p->data_event);
    if (read_event != plat::no_handle) plat::event_close(read_event);
    return result;
}

// Appends what the line gave to the ring, overwriting the oldest bytes nobody took when the
// owner is more than a ring behind.
void ring_append(sport_port* p, const uint8_t* data, uint32_t n) {
    plat::mutex_wait(p->ring_lock);
    const uint32_t at = static_cast<uint32_t>(p->ring_written % ring_size);
    const uint32_t first = n < ring_size - at ? n : ring_size - at;
    std::memcpy(p->ring + at, data, first);
    std::memcpy(p->ring, data + first, n - first);
    p->ring_written += n;
    if (p->ring_written - p->ring_taken > ring_size) p->ring_taken = p->ring_written - ring_size;
    plat::mutex_release(p->ring_lock);
}

uint32_t reader_main(void* argument) {
    auto* p = static_cast<sport_port*>(argument);
    plat::comm_timeouts timeouts;
    if (plat::get_comm_timeouts(p->device, &timeouts)) {
        timeouts.read_total_multiplier = p->read_total_multiplier;
        timeouts.read_total_constant = p->read_total_constant;
        plat::set_comm_timeouts(p->device, &timeouts);
    }
    const plat::handle read_event = plat::event_create(true, false);
    if (read_event == plat::no_handle) return end_reader(p, plat::last_error(), read_event);
    while (!stop_requested(p)) {
        uint32_t got = 0;
        const bool ok = plat::serial_read(p->device, p->read_chunk, p->read_chunk_size, &got,
                                          read_event);
        const uint32_t error = ok ? 0 : plat::last_error();
        if (stop_requested(p)) break;
        if (!ok) {
            // A handle closed under the reader is an end, not an error.
            return end_reader(p, error == plat::win_error::invalid_handle ? 0 : error, read_event);
        }
        if (got == 0) continue;  // the read's time-out passed with nothing received
        ring_append(p, p->read_chunk, got);
        plat::event_set(p->data_event);
    }
    plat::event_close(read_event);
    return 0;
}

void release_new(sport_port* p, bool chunk, bool ring, bool event) {
    if (chunk) {
        std::free(p->read_chunk);
        p->read_chunk = nullptr;
    }
    if (ring) {
        std::free(p->ring);
        p->ring = nullptr;
    }
    if (event) {
        plat::event_close(p->data_event);
        p->data_event = plat::no_handle;
    }
}

}  // namespace

uint32_t start_reader(sport_port* p) {
    if (reader_running(p)) return 0;
    const bool new_chunk = p->read_chunk == nullptr;
    const bool new_ring = p->ring == nullptr;
    if (new_chunk) p->read_chunk = static_cast<uint8_t*>(std::malloc(read_chunk_size));
    if (new_ring) p->ring = static_cast<uint8_t*>(std::malloc(ring_size));
    if (p->read_chunk == nullptr || p->ring == nullptr) {
        release_new(p, new_chunk, new_ring, false);
        return plat::win_error::not_enough_memory;
    }
    // No reader runs, so the ring is the owner's alone here.
    p->ring_written = 0;
    p->ring_taken = 0;
    const bool new_event = p->data_event == plat::no_handle;
    if (new_event) {
        p->data_event = plat::event_create(false, false);
        if (p->data_event == plat::no_handle) {
            const uint32_t error = plat::last_error();
            release_new(p, new_chunk, new_ring, false);
            return error;
        }
    }
    __atomic_store_n(&p->stop_request, 0u, __ATOMIC_RELEASE);
    __atomic_store_n(&p->reader_result, 0u, __ATOMIC_RELEASE);
    uint32_t id = 0;
    const plat::handle thread = plat::thread_create(reader_main, p, true, &id);
    if (thread == plat::no_handle) {
        const uint32_t error = plat::last_error();
        release_new(p, new_chunk, new_ring, new_event);
        return error;
    }
    // A system that does not let the program raise a thread's priority (POSIX without the
    // privilege) runs the reader at the normal one; it only drains the line less promptly.
    plat::thread_set_priority(thread, plat::thread_priority::highest);
    if (!plat::thread_resume(thread)) {
        const uint32_t error = plat::last_error();
        plat::thread_terminate(thread, 0);
        plat::thread_wait(thread, plat::wait_infinite);
        plat::thread_close(thread);
        release_new(p, new_chunk, new_ring, new_event);
        return error;
    }
    p->reader_thread_id = id;
    p->reader_thread = thread;
    return 0;
}

uint32_t stop_reader(sport_port* p) {
    if (!reader_running(p)) return 0;
    __atomic_store_n(&p->stop_request, 1u, __ATOMIC_RELEASE);
    // Aborting the read in progress lets the reader see the request at once.
    plat::purge_comm(p->device, plat::purge::rx_abort | plat::purge::rx_clear);
    const plat::handle thread = p->reader_thread;
    const plat::wait_status waited = plat::thread_wait(thread, stop_wait_ms);
    uint32_t status = 0;
    if (waited == plat::wait_status::signaled) {
        __atomic_store_n(&p->stop_request, 0u, __ATOMIC_RELEASE);
        plat::mutex_wait(p->ring_lock);
        p->ring_taken = p->ring_written;
        plat::mutex_release(p->ring_lock);
    } else if (waited == plat::wait_status::timeout) {
        uint32_t code = 0;
        if (!plat::thread_exit_code(thread, &code) || code == plat::still_active)
            plat::thread_terminate(thread, 0);
        status = plat::win_error::invalid_access;
    } else {
        status = plat::last_error();
    }
    plat::thread_close(thread);
    p->reader_thread = plat::no_handle;
    return status;
}

}  // namespace vornmd::sport

using namespace vornmd;
using namespace vornmd::sport;

extern "C" {

FOR_EXPORT int32_t FOR_FORTRAN_CALL SPORT_CANCEL_IO(const int32_t* port) {
    sport_port* p = find_own_port(port);
    if (p == nullptr) return static_cast<int32_t>(plat::win_error::invalid_parameter);
    const uint32_t status = stop_reader(p);
    const bool purged = plat::purge_comm(p->device, plat::purge::all);
    if (status != 0) return static_cast<int32_t>(status);
    return purged ? 0 : static_cast<int32_t>(plat::last_error());
}

}  // extern "C"
