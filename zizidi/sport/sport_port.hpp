// The serial port record, its line options, the table of connected ports, and the steps the
// serial routines share (the reader thread, the ring, storing output arguments).
#pragma once

#include <cstdint>

#include "vornmd/sport.h"
#include "zizidi/platform/platform.hpp"

namespace vornmd::sport {

// Bits of a port's line options (the option argument of SPORT_CONNECT), as sport.h names
// them for callers.
namespace line_option {
inline constexpr uint32_t drop_cr = SPORT_DROP_CR;              // input: CR is dropped
inline constexpr uint32_t drop_lf = SPORT_DROP_LF;              // input: LF is dropped
inline constexpr uint32_t ends_at_cr = SPORT_LINE_ENDS_AT_CR;   // a line ends at CR; with
inline constexpr uint32_t ends_at_lf = SPORT_LINE_ENDS_AT_LF;   // ends_at_lf at CR LF
inline constexpr uint32_t write_cr = SPORT_WRITE_CR;            // SPORT_WRITE_LINE appends CR
inline constexpr uint32_t write_lf = SPORT_WRITE_LF;            // and LF, after the CR
inline constexpr uint32_t defaults = SPORT_DEFAULT_OPTIONS;
static_assert(defaults == (drop_cr | drop_lf | ends_at_cr | write_cr));
}  // namespace line_option

inline constexpr char carriage_return = '\r';
inline constexpr char line_feed = '\n';

inline constexpr uint32_t read_chunk_size = 2048;     // bytes the reader asks for at once
inline constexpr uint32_t ring_size = 16384;
inline constexpr uint32_t reader_read_multiplier = 0;  // the reader's read total time-outs
inline constexpr uint32_t reader_read_constant = 200;
inline constexpr uint32_t stop_wait_ms = 10000;        // for the reader to end when stopped
inline constexpr uint32_t data_wait_slice_ms = 10000;  // one wait of a read for data

// One connected port, made zero-filled by SPORT_CONNECT and used without a lock by its
// owner thread and its reader thread. The ring is the exception: its lock guards the two
// counts and the bytes between them.
struct sport_port {
    int32_t port_number;
    uint32_t line_options;
    plat::handle device;           // the line, opened for overlapped I/O
    plat::handle reader_thread;    // no_handle when there is no reader
    plat::handle data_event;       // automatic: data arrived, or the reader ended
    uint32_t read_total_multiplier;  // what the reader sets on the line: always 0
    uint32_t read_total_constant;    // and 200 ms
    uint32_t owner_thread;         // the thread that connected the port
    uint32_t reader_thread_id;
    uint32_t reader_result;        // atomic: the code the reader ended with; 0 while it runs
    uint32_t read_chunk_size;
    uint32_t stop_request;         // atomic: set to ask the reader to end
    uint8_t* read_chunk;
    // The ring of received bytes. Both counts run from the reader's start: the reader adds
    // at ring_written, the owner takes at ring_taken, and what lies between is waiting.
    // A reader that gets more than ring_size ahead overwrites the oldest waiting bytes and
    // moves ring_taken past them, so the ring always holds the newest ring_size bytes.
    uint8_t* ring;
    uint64_t ring_written;
    uint64_t ring_taken;
    plat::handle ring_lock;
    char previous_char;            // the last character SPORT_READ_LINE took
};

// ---- The port table (sport_table.cpp) ----
inline constexpr int32_t direct_ports = 256;  // ports 0..255 have a slot each
inline constexpr int32_t extra_ports = 128;   // room for ports numbered 256 and above

// Whether any thread has the port connected.
bool port_connected(int32_t port);
// Whether a port of this number could be registered now.
bool table_has_room(int32_t port);
// Registers a new record under its port number: 0, or 87 when the port is connected
// already, or 8 when the table of ports above 255 is full.
uint32_t register_port(sport_port* record);
void forget_port(sport_port* record);
// The record of a port connected by the calling thread; null for any other port.
sport_port* find_own_port(const int32_t* port);

// ---- Records (sport_connect.cpp) ----
sport_port* create_port_record(int32_t port);
void destroy_port_record(sport_port* record);

// ---- The reader thread and the ring (sport_reader.cpp) ----
inline bool reader_running(const sport_port* p) { return p->reader_thread != plat::no_handle; }
// Starts the reader when there is none: 0, or 8 without memory, or the system's error.
uint32_t start_reader(sport_port* p);
// Asks the reader to end and waits for it, then drops what it received and nobody read:
// 0, or 12 when it had to be terminated, or the system's error of the wait.
uint32_t stop_reader(sport_port* p);
inline uint32_t reader_result(const sport_port* p) {
    return __atomic_load_n(&p->reader_result, __ATOMIC_ACQUIRE);
}

// ---- Output arguments ----
// Stores into an output argument that is present and writable; others are skipped.
inline void store_output(int32_t* out, int32_t value) {
    if (out != nullptr) plat::store_if_writable(out, &value, sizeof value);
}

}  // namespace vornmd::sport
