// Reading what a port's reader thread received: SPORT_READ_DATA, SPORT_READ_LINE and the
// two peeks, with carriage returns and line feeds dropped and lines ended as the port's
// line options say.
#include <cstring>

#include "vornmd/sport.h"
#include "zizidi/core/fast_path.hpp"
#include "zizidi/sport/sport_port.hpp"

using namespace vornmd;
using namespace vornmd::sport;

namespace {

using plat::win_error::invalid_function;
using plat::win_error::invalid_parameter;

bool dropped(uint32_t options, char c) {
    return (c == carriage_return && (options & line_option::drop_cr)) ||
           (c == line_feed && (options & line_option::drop_lf));
}

// Whether c ends a line, after `previous`: CR alone, LF alone, or LF after CR when both
// line-end options are set; never with neither.
bool ends_line(uint32_t options, char c, char previous) {
    const bool at_cr = (options & line_option::ends_at_cr) != 0;
    const bool at_lf = (options & line_option::ends_at_lf) != 0;
    if (at_cr && at_lf) return c == line_feed && previous == carriage_return;
    if (at_cr) return c == carriage_return;
    if (at_lf) return c == line_feed;
    return false;
}

// Holds the ring's lock for a scope; the owner's view of what is waiting.
class ring_view {
public:
    explicit ring_view(sport_port* p) : p_(p) { plat::mutex_wait(p_->ring_lock); }
    ~ring_view() { plat::mutex_release(p_->ring_lock); }
    ring_view(const ring_view&) = delete;
    ring_view& operator=(const ring_view&) = delete;

    uint64_t waiting() const { return p_->ring_written - p_->ring_taken; }
    char at(uint64_t offset) const {
        return static_cast<char>(p_->ring[(p_->ring_taken + offset) % ring_size]);
    }
    char take() { return static_cast<char>(p_->ring[p_->ring_taken++ % ring_size]); }
    // Copies n waiting bytes out and takes them.
    void take_block(char* out, uint32_t n) {
        const uint32_t from = static_cast<uint32_t>(p_->ring_taken % ring_size);
        const uint32_t first = n < ring_size - from ? n : ring_size - from;
        std::memcpy(out, p_->ring + from, first);
        std::memcpy(out + first, p_->ring, n - first);
        p_->ring_taken += n;
    }

private:
    sport_port* p_;
};

bool ring_empty(sport_port* p) {
    ring_view ring(p);
    return ring.waiting() == 0;
}

// Waits until the ring holds data or the reader has ended with an error (its code).
uint32_t wait_for_data(sport_port* p) {
    if (!ring_empty(p)) {
        plat::event_reset(p->data_event);
        return 0;
    }
    for (;;) {
        if (const uint32_t result = reader_result(p)) return result;
        if (!ring_empty(p)) return 0;
        if (plat::event_wait(p->data_event, data_wait_slice_ms) == plat::wait_status::failed) {
            const uint32_t error = plat::last_error();
            plat::raise_exception(error, plat::exception_flag::noncontinuable);
            return error;
        }
    }
}

// The steps every read and peek starts with: the port, its reader, the reader's result.
sport_port* begin_read(const int32_t* port, uint32_t* status) {
    sport_port* p = find_own_port(port);
    if (p == nullptr) {
        *status = invalid_parameter;
        return nullptr;
    }
    *status = start_reader(p);
    if (*status == 0) *status = reader_result(p);
    return *status == 0 ? p : nullptr;
}

// begin_read for the routines that fill a buffer, which they cannot do without one.
sport_port* begin_buffer_read(const int32_t* port, const char* buffer, int32_t length,
                              uint32_t* status) {
    if (buffer == nullptr && length > 0) {
        *status = find_own_port(port) == nullptr ? invalid_parameter : invalid_function;
        return nullptr;
    }
    return begin_read(port, status);
}

void blank_rest(char* buffer, int32_t stored, int32_t length) {
    if (stored < length) std::memset(buffer + stored, ' ', static_cast<size_t>(length - stored));
}

}  // namespace

extern "C" {

FOR_EXPORT int32_t FOR_FORTRAN_CALL SPORT_READ_DATA(const int32_t* port, char* buffer,
                                                    int32_t buffer_length, int32_t* count) {
    uint32_t status;
    sport_port* p = begin_buffer_read(port, buffer, buffer_length, &status);
    if (p == nullptr) return static_cast<int32_t>(status);
    const int32_t n = buffer_length > 0 ? buffer_length : 0;
    if (n == 0) {
        store_output(count, 0);
        return 0;
    }
    if (const uint32_t waited = wait_for_data(p)) return static_cast<int32_t>(waited);
    const uint32_t options = p->line_options;
    int32_t stored = 0;
    {
        ring_view ring(p);
        uint64_t waiting = ring.waiting();
        const uint32_t take = waiting < static_cast<uint64_t>(n) ? static_cast<uint32_t>(waiting)
                                                                  : static_cast<uint32_t>(n);
        if (fast_paths && !(options & (line_option::drop_cr | line_option::drop_lf))) {
            ring.take_block(buffer, take);
            stored = static_cast<int32_t>(take);
        } else {
            for (uint32_t i = 0; i < take; ++i) {
                const char c = ring.take();
                if (!dropped(options, c)) buffer[stored++] = c;
            }
        }
    }
    blank_rest(buffer, stored, n);
    store_output(count, stored);
    return 0;
}

FOR_EXPORT int32_t FOR_FORTRAN_CALL SPORT_READ_LINE(const int32_t* port, char* buffer,
                                                    int32_t buffer_length, int32_t* count) {
    uint32_t status;
    sport_port* p = begin_buffer_read(port, buffer, buffer_length, &status);
    if (p == nullptr) return static_cast<int32_t>(status);
    const int32_t n = buffer_length > 0 ? buffer_length : 0;
    const uint32_t options = p->line_options;
    int32_t taken = 0;
    int32_t stored = 0;
    bool line_ended = false;
    uint32_t result = 0;
    while (taken < n && !line_ended) {
        result = wait_for_data(p);
        if (result != 0) break;
        ring_view ring(p);
        while (taken < n && ring.waiting() != 0) {
            const char c = ring.take();
            ++taken;
            if (!dropped(options, c)) buffer[stored++] = c;
            line_ended = ends_line(options, c, p->previous_char);
            p->previous_char = c;
            if (line_ended) break;
        }
    }
    // What was taken before a failure is still delivered.
    blank_rest(buffer, stored, n);
    store_output(count, stored);
    return static_cast<int32_t>(result);
}

FOR_EXPORT int32_t FOR_FORTRAN_CALL SPORT_PEEK_DATA(const int32_t* port, int32_t* present,
                                                    int32_t* count) {
    uint32_t status;
    sport_port* p = begin_read(port, &status);
    if (p == nullptr) return static_cast<int32_t>(status);
    const uint32_t options = p->line_options;
    int32_t kept = 0;
    bool any;
    {
        ring_view ring(p);
        const uint64_t waiting = ring.waiting();
        any = waiting != 0;
        for (uint64_t i = 0; i < waiting; ++i)
            if (!dropped(options, ring.at(i))) ++kept;
    }
    store_output(present, any ? 1 : 0);
    store_output(count, kept);
    return 0;
}

FOR_EXPORT int32_t FOR_FORTRAN_CALL SPORT_PEEK_LINE(const int32_t* port, int32_t* present,
                                                    int32_t* count) {
    uint32_t status;
    sport_port* p = begin_read(port, &status);
    if (p == nullptr) return static_cast<int32_t>(status);
    const uint32_t options = p->line_options;
    int32_t kept = 0;
    bool complete = false;
    {
        ring_view ring(p);
        const uint64_t waiting = ring.waiting();
        char previous = '\0';  // each peek judges a CR LF pair by what it sees itself
        for (uint64_t i = 0; i < waiting && !complete; ++i) {
            const char c = ring.at(i);
            if (!dropped(options, c)) ++kept;
            complete = ends_line(options, c, previous);
            previous = c;
        }
    }
    store_output(present, complete ? 1 : 0);
    store_output(count, complete ? kept : 0);
    return 0;
}

}  // extern "C"
