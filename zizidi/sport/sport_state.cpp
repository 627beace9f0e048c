// A connected port's line settings and time-outs, its escape functions and purges.
#include "vornmd/sport.h"
#include "zizidi/sport/sport_port.hpp"

using namespace vornmd;
using namespace vornmd::sport;

namespace {

using plat::win_error::invalid_function;
using plat::win_error::invalid_parameter;

constexpr int32_t lowest_full_stop_rate = 300;  // slower lines get two stop bits

// Call this directly after the failing call, before another system call can replace the error it
// reads.
int32_t system_error() { return static_cast<int32_t>(plat::last_error()); }

// A byte-sized setting, or false when the value does not fit one.
bool byte_setting(const int32_t* value, uint8_t* out) {
    // The range test comes before the cast because 256 would otherwise wrap to 0 and pass as a
    // valid setting. On failure *out keeps its old value. Whether the number makes sense for the
    // line is left to set_comm_state.
    if (*value < 0 || *value > 255) return false;
    *out = static_cast<uint8_t>(*value);
    return true;
}

}  // namespace

extern "C" {

FOR_EXPORT int32_t FOR_FORTRAN_CALL SPORT_GET_STATE(const int32_t* port, int32_t* baud,
                                                    int32_t* parity, int32_t* data_bits,
                                                    int32_t* stop_bits) {
    sport_port* p = find_own_port(port);
    // A null port number, a port that is not connected and a port connected by another thread all
    // end here with the same status.
    if (p == nullptr) return static_cast<int32_t>(invalid_parameter);
    plat::comm_state state;
    if (!plat::get_comm_state(p->device, &state)) return system_error();
    store_output(baud, static_cast<int32_t>(state.baud_rate));
    // The stored parity code counts only while checking is on, so a line with checking off reports
    // 0, the same value that turns parity off in SPORT_SET_STATE.
    store_output(parity, state.parity_check ? state.parity : 0);
    store_output(data_bits, state.byte_size);
    // This is the system's stop-bit code, not a number of bits; SPORT_SET_STATE takes the same
    // code.
    store_output(stop_bits, state.stop_bits);
    return 0;
}

FOR_EXPORT int32_t FOR_FORTRAN_CALL SPORT_SET_STATE(const int32_t* port, const int32_t* baud,
                                                    const int32_t* parity,
                                                    const int32_t* data_bits,
                                                    const int32_t* stop_bits) {
    sport_port* p = find_own_port(port);
    if (p == nullptr) return static_cast<int32_t>(invalid_parameter);
    // Settings may change only while no reader thread runs on the device. Both write routines
    // start the reader, so after a write this call is refused until the reader has been stopped,
    // for instance by SPORT_CANCEL_IO.
    if (reader_running(p)) return static_cast<int32_t>(invalid_function);
    plat::comm_state state;
    // The current settings are the starting point, so an argument left out keeps its present
    // value. The changes gather in this local copy and reach the device in one call at the end; a
    // rejected argument therefore leaves the line as it was.
    if (!plat::get_comm_state(p->device, &state)) return system_error();
    if (data_bits != nullptr && !byte_setting(data_bits, &state.byte_size))
        return static_cast<int32_t>(invalid_parameter);
    if (stop_bits != nullptr && !byte_setting(stop_bits, &state.stop_bits))
        return static_cast<int32_t>(invalid_parameter);
    if (baud != nullptr) {
        if (*baud <= 0) return static_cast<int32_t>(invalid_parameter);
        state.baud_rate = static_cast<uint32_t>(*baud);
        // This must follow the handling of stop_bits, because a slow rate overrides the caller's
        // choice: 110 baud gets two stop bits even if one was asked for, while 300 baud keeps what
        // was given.
        if (*baud < lowest_full_stop_rate) state.stop_bits = plat::comm_stop_bits::two;
    }
    if (parity != nullptr) {
        // No parity means none on the line as well, not only no checking.
        if (!byte_setting(parity, &state.parity)) return static_cast<int32_t>(invalid_parameter);
        state.parity_check = *parity != 0;
    }
    if (!plat::set_comm_state(p->device, &state)) return system_error();
    return 0;
}

FOR_EXPORT int32_t FOR_FORTRAN_CALL SPORT_GET_TIMEOUTS(const int32_t* port,
                                                       int32_t* read_interval,
                                                       int32_t* write_total_multiplier,
                                                       int32_t* write_total_constant) {
    sport_port* p = find_own_port(port);
    if (p == nullptr) return static_cast<int32_t>(invalid_parameter);
    plat::comm_timeouts timeouts;
    if (!plat::get_comm_timeouts(p->device, &timeouts)) return system_error();
    // The values are stored unsigned; one above 2147483647 comes back negative, so 4294967295
    // reads as -1.
    store_output(read_interval, static_cast<int32_t>(timeouts.read_interval));
    store_output(write_total_multiplier, static_cast<int32_t>(timeouts.write_total_multiplier));
    store_output(write_total_constant, static_cast<int32_t>(timeouts.write_total_constant));
    return 0;
}

FOR_EXPORT int32_t FOR_FORTRAN_CALL SPORT_SET_TIMEOUTS(const int32_t* port,
                                                       const int32_t* read_interval,
                                                       const int32_t* write_total_multiplier,
                                                       const int32_t* write_total_constant) {
    sport_port* p = find_own_port(port);
    if (p == nullptr) return static_cast<int32_t>(invalid_parameter);
    if (reader_running(p)) return static_cast<int32_t>(invalid_function);
    plat::comm_timeouts timeouts;
    if (!plat::get_comm_timeouts(p->device, &timeouts)) return system_error();
    // Negative numbers are not refused but taken as large unsigned ones: -1 becomes 4294967295.
    if (read_interval != nullptr) timeouts.read_interval = static_cast<uint32_t>(*read_interval);
    if (write_total_multiplier != nullptr)
        timeouts.write_total_multiplier = static_cast<uint32_t>(*write_total_multiplier);
    if (write_total_constant != nullptr)
        timeouts.write_total_constant = static_cast<uint32_t>(*write_total_constant);
    // The reader's own read limits are not the program's to change.
    timeouts.read_total_multiplier = p->read_total_multiplier;
    // reader_main sets the same two values when it starts; writing them here too keeps the device
    // in step with the port record whichever runs last.
    timeouts.read_total_constant = p->read_total_constant;
    if (!plat::set_comm_timeouts(p->device, &timeouts)) return system_error();
    return 0;
}

FOR_EXPORT int32_t FOR_FORTRAN_CALL SPORT_SPECIAL_FUNC(const int32_t* port, const int32_t* function) {
    sport_port* p = find_own_port(port);
    if (p == nullptr) return static_cast<int32_t>(invalid_parameter);
    if (function == nullptr) return static_cast<int32_t>(invalid_function);
    // The function code goes to the system unchecked, so an unknown one is the system's to refuse.
    // A running reader does not block this call, unlike the two setting routines.
    if (!plat::escape_comm_function(p->device, static_cast<uint32_t>(*function))) return system_error();
    return 0;
}

FOR_EXPORT int32_t FOR_FORTRAN_CALL SPORT_PURGE(const int32_t* port, const int32_t* flags) {
    sport_port* p = find_own_port(port);
    if (p == nullptr) return static_cast<int32_t>(invalid_parameter);
    if (flags == nullptr) return static_cast<int32_t>(invalid_function);
    // Only the device's own queues are reached. Bytes the reader has already moved into the port's
    // ring stay there; stop_reader is what discards those.
    if (!plat::purge_comm(p->device, static_cast<uint32_t>(*flags))) return system_error();
    return 0;
}

}  // extern "C"
