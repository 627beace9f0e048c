// Writing to a connected port: SPORT_WRITE_DATA and SPORT_WRITE_LINE, each waiting until the
// line has taken its bytes or the port's write time-outs have passed.
#include "vornmd/sport.h"
#include "zizidi/sport/sport_port.hpp"

using namespace vornmd;
using namespace vornmd::sport;

namespace {

using plat::win_error::invalid_function;
using plat::win_error::invalid_parameter;

// Writes n bytes on the line with an event of its own: 0, 29 when the line took fewer, or
// the system's error. *written receives what the line took.
uint32_t write_bytes(sport_port* p, const char* data, uint32_t n, uint32_t* written) {
    *written = 0;
    if (n == 0) return 0;
    const plat::handle event = plat::event_create(true, false);
    if (event == plat::no_handle) return plat::last_error();
    const bool ok = plat::serial_write(p->device, data, n, written, event);
    const uint32_t error = ok ? 0 : plat::last_error();
    plat::event_close(event);
    if (error != 0) return error;
    return *written < n ? plat::win_error::write_fault : 0;
}

// How many bytes of the data to send: count when it is given and not 0, else the data
// without its trailing blanks. False when count asks for more than the data holds.
bool bytes_to_send(const char* data, int32_t length, const int32_t* count, uint32_t* n) {
    if (length < 0) length = 0;
    if (count != nullptr && *count != 0) {
        if (*count < 0 || *count > length) return false;
        *n = static_cast<uint32_t>(*count);
        return true;
    }
    while (length > 0 && data[length - 1] == ' ') --length;
    *n = static_cast<uint32_t>(length);
    return true;
}

int32_t write_routine(const int32_t* port, const char* data, int32_t length, int32_t* count,
                      bool with_line_end) {
    sport_port* p = find_own_port(port);
    if (p == nullptr) return static_cast<int32_t>(invalid_parameter);
    if (data == nullptr && length > 0) return static_cast<int32_t>(invalid_function);
    uint32_t n = 0;
    if (!bytes_to_send(data, length, count, &n)) return static_cast<int32_t>(invalid_parameter);
    if (const uint32_t status = start_reader(p)) return static_cast<int32_t>(status);
    uint32_t written = 0;
    uint32_t status = write_bytes(p, data, n, &written);
    if (status == 0 && with_line_end) {
        char end[2];
        uint32_t end_length = 0;
        if (p->line_options & line_option::write_cr) end[end_length++] = carriage_return;
        if (p->line_options & line_option::write_lf) end[end_length++] = line_feed;
        uint32_t end_written = 0;
        status = write_bytes(p, end, end_length, &end_written);
        written += end_written;
    }
    store_output(count, static_cast<int32_t>(written));
    return static_cast<int32_t>(status);
}

}  // namespace

extern "C" {

FOR_EXPORT int32_t FOR_FORTRAN_CALL SPORT_WRITE_DATA(const int32_t* port, const char* data,
                                                     int32_t data_length, int32_t* count) {
    return write_routine(port, data, data_length, count, false);
}

FOR_EXPORT int32_t FOR_FORTRAN_CALL SPORT_WRITE_LINE(const int32_t* port, const char* data,
                                                     int32_t data_length, int32_t* count) {
    return write_routine(port, data, data_length, count, true);
}

}  // extern "C"
