// Serial lines (COM ports) in Windows terms: which device a port is, opening it, its control
// block and time-outs, purging, the line's escape functions, and reads and writes that are
// started overlapped and waited for.
#pragma once

#include <cstddef>
#include <cstdint>

#include "zizidi/platform/handles.hpp"

namespace vornmd::plat {

// The fields of the device control block (DCB) that programs read and set.
struct comm_state {
    uint32_t baud_rate;
    uint8_t byte_size;   // data bits, 5 to 8
    uint8_t parity;      // comm_parity values
    uint8_t stop_bits;   // comm_stop_bits values
    uint8_t dtr_control;  // DTR_CONTROL_*: 0 disable, 1 enable, 2 handshake
    uint8_t rts_control;  // RTS_CONTROL_*: 0 disable, 1 enable, 2 handshake, 3 toggle
    bool binary;
    bool parity_check;
    bool out_cts_flow;
    bool out_dsr_flow;
    bool dsr_sensitivity;
    bool tx_continue_on_xoff;
    bool out_x;
    bool in_x;
    bool error_char_enabled;
    bool null_strip;
    bool abort_on_error;
    uint16_t xon_limit;
    uint16_t xoff_limit;
    uint8_t xon_char;
    uint8_t xoff_char;
    uint8_t error_char;
    uint8_t eof_char;
    uint8_t event_char;
};
namespace comm_parity {
inline constexpr uint8_t none = 0, odd = 1, even = 2, mark = 3, space = 4;
}
namespace comm_stop_bits {
inline constexpr uint8_t one = 0, one_and_half = 1, two = 2;
}

// COMMTIMEOUTS, in milliseconds. A read ends when its count has arrived, when more than
// read_interval passes between two bytes (once one has come), or when the total time
// (multiplier times count plus constant) is up; zeros mean no such limit.
struct comm_timeouts {
    uint32_t read_interval;
    uint32_t read_total_multiplier;
    uint32_t read_total_constant;
    uint32_t write_total_multiplier;
    uint32_t write_total_constant;
};
inline constexpr uint32_t timeout_maximum = 0xFFFFFFFFu;  // MAXDWORD in a time-out field

// PurgeComm's flags.
namespace purge {
inline constexpr uint32_t tx_abort = 0x1, rx_abort = 0x2, tx_clear = 0x4, rx_clear = 0x8;
inline constexpr uint32_t all = tx_abort | rx_abort | tx_clear | rx_clear;
}  // namespace purge
// EscapeCommFunction's codes.
namespace comm_function {
inline constexpr uint32_t set_xoff = 1, set_xon = 2, set_rts = 3, clear_rts = 4, set_dtr = 5,
                          clear_dtr = 6, reset_device = 7, set_break = 8, clear_break = 9;
}

// The system's name of COM port `port`: "\\.\COMn" on Windows. On POSIX the value of the
// environment variable VORNMD_COM<n> when it is set and not empty, else /dev/ttyS<n-1>
// (port 0 has no default). False when there is none or it does not fit.
bool serial_device_path(uint32_t port, char* buffer, size_t size);
// Whether the file names of a serial line (COMn, and AUX and LINE for port 1) open the
// device: always on Windows; on POSIX only when VORNMD_COM<n> maps the port, so that files
// named like them stay ordinary files.
bool serial_port_mapped(uint32_t port);

// Opens the port for reading and writing, exclusively, the device only, for overlapped I/O
// (a POSIX line is made raw: eight bits, no echo, no translation). invalid_handle on failure.
handle open_serial_port(uint32_t port);
bool close_serial_port(handle line);
bool get_comm_state(handle line, comm_state* state);
bool set_comm_state(handle line, const comm_state* state);
bool get_comm_timeouts(handle line, comm_timeouts* timeouts);
bool set_comm_timeouts(handle line, const comm_timeouts* timeouts);
// Aborts the reads or writes in progress (they fail with operation_aborted) and empties
// the line's input or output buffers, as the flags say.
bool purge_comm(handle line, uint32_t flags);
bool escape_comm_function(handle line, uint32_t function);
// A read or write started overlapped on the line and waited for, within the line's time-outs.
// `event` is a manual-reset event of the caller's for the wait. *done receives the bytes
// moved, also when the operation fails or is aborted.
bool serial_read(handle line, void* buffer, uint32_t count, uint32_t* done, handle event);
bool serial_write(handle line, const void* data, uint32_t count, uint32_t* done, handle event);

}  // namespace vornmd::plat
