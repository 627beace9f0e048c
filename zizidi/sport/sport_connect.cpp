// Connecting and releasing serial ports, and the device handle of a connected one.
#include <cstdlib>

#include "vornmd/sport.h"
#include "zizidi/sport/sport_port.hpp"

namespace vornmd::sport {

namespace {

using plat::win_error::invalid_parameter;
using plat::win_error::not_enough_memory;

// The time-outs of a newly connected port, in milliseconds.
constexpr plat::comm_timeouts connect_timeouts = {
    100,                     // read interval
    reader_read_multiplier,  // read total multiplier
    reader_read_constant,    // read total constant
    0,                       // write total multiplier
    1000,                    // write total constant
};

}  // namespace

// Null stands for a failed allocation or a failed lock, and SPORT_CONNECT reports both as
// not_enough_memory. The record comes back without a device and outside the port table; the caller
// adds both.
sport_port* create_port_record(int32_t port) {
    auto* record = static_cast<sport_port*>(std::calloc(1, sizeof(sport_port)));
    if (record == nullptr) return nullptr;
    record->ring_lock = plat::mutex_create();
    if (record->ring_lock == plat::no_handle) {
        std::free(record);
        return nullptr;
    }
    record->port_number = port;
    // The calling thread becomes the owner: find_own_port yields the record to this thread alone,
    // so a release from another thread gets invalid_parameter.
    record->owner_thread = plat::current_thread_id();
    record->read_total_multiplier = reader_read_multiplier;
    record->read_total_constant = reader_read_constant;
    record->read_chunk_size = read_chunk_size;
    return record;
}

// Frees only what the record owns. The caller closes the device, takes the record out of the table
// and makes sure no reader still uses it. The event may never have been made, hence its test; the
// lock needs none, because create_port_record returns no record without one.
void destroy_port_record(sport_port* record) {
    if (record->data_event != plat::no_handle) plat::event_close(record->data_event);
    plat::mutex_close(record->ring_lock);
    std::free(record->read_chunk);
    std::free(record->ring);
    std::free(record);
}

}  // namespace vornmd::sport

using namespace vornmd;
using namespace vornmd::sport;

extern "C" {

// Each step that fails undoes the ones before it, so an error return leaves neither an open device
// nor a table entry.
FOR_EXPORT int32_t FOR_FORTRAN_CALL SPORT_CONNECT(const int32_t* port, const int32_t* options) {
    if (port == nullptr || *port < 0 || port_connected(*port))
        return static_cast<int32_t>(invalid_parameter);
    const int32_t number = *port;
    // A full table is found before the device is touched (opening it would purge its input).
    if (!table_has_room(number)) return static_cast<int32_t>(not_enough_memory);
    const plat::handle device = plat::open_serial_port(static_cast<uint32_t>(number));
    if (!plat::is_valid(device)) return static_cast<int32_t>(plat::last_error());
    if (!plat::purge_comm(device, plat::purge::all)) {
        // The error is read before the close, which could replace the thread's last error.
        const uint32_t error = plat::last_error();
        plat::close_serial_port(device);
        return static_cast<int32_t>(error);
    }
    sport_port* record = create_port_record(number);
    if (record == nullptr) {
        plat::close_serial_port(device);
        return static_cast<int32_t>(not_enough_memory);
    }
    record->device = device;
    // A null argument and a value of 0 both select the defaults, so a port cannot be connected
    // with no option set.
    record->line_options = options != nullptr && *options != 0 ? static_cast<uint32_t>(*options)
                                                               : line_option::defaults;
    // This can fail despite the earlier checks, since another thread may have taken the number or
    // the last room meanwhile.
    if (const uint32_t status = register_port(record)) {
        destroy_port_record(record);
        plat::close_serial_port(device);
        return static_cast<int32_t>(status);
    }
    plat::comm_timeouts timeouts;
    if (!plat::get_comm_timeouts(device, &timeouts) ||
        !plat::set_comm_timeouts(device, &connect_timeouts)) {
        const uint32_t error = plat::last_error();
        // The record leaves the table before it is freed, or a lookup could find freed memory.
        forget_port(record);
        destroy_port_record(record);
        plat::close_serial_port(device);
        return static_cast<int32_t>(error);
    }
    return 0;
}

FOR_EXPORT int32_t FOR_FORTRAN_CALL SPORT_RELEASE(const int32_t* port) {
    sport_port* p = find_own_port(port);
    if (p == nullptr) return static_cast<int32_t>(invalid_parameter);
    // A reader that cannot be stopped keeps the port connected, so nothing is freed under it.
    if (reader_running(p)) {
        if (const uint32_t status = stop_reader(p)) return static_cast<int32_t>(status);
    }
    plat::purge_comm(p->device, plat::purge::all);
    const bool closed = plat::close_serial_port(p->device);
    // A failed close is reported, yet the record goes all the same, so a second release returns
    // invalid_parameter.
    const uint32_t error = closed ? 0 : plat::last_error();
    forget_port(p);
    destroy_port_record(p);
    return static_cast<int32_t>(error);
}

FOR_EXPORT int32_t FOR_FORTRAN_CALL SPORT_GET_HANDLE(const int32_t* port, intptr_t* handle) {
    sport_port* p = find_own_port(port);
    if (p == nullptr) return static_cast<int32_t>(invalid_parameter);
    const intptr_t value = p->device;
    // A null or unwritable argument is skipped and the call still returns 0. The port keeps
    // ownership of the handle, which SPORT_RELEASE closes.
    if (handle != nullptr) plat::store_if_writable(handle, &value, sizeof value);
    return 0;
}

}  // extern "C"
