// Steps the unit-level routines and the keyboard routines share: holding a unit outside any
// statement, connecting the units 0, 5 and 6, failing without a diagnostic, and what is owed
// before a unit's file is read, written or positioned byte by byte.
#pragma once

#include <cstdint>

#include "vornmd/abi.h"
#include "zizidi/core/lub.hpp"

namespace vornmd {

// Acquires and locks the unit for one call; null when it cannot be had (the failure is
// recorded as the thread's last I/O error).
lub* hold_unit(int32_t unit, uint8_t kind);
void let_go(lub* u);

// Connects an unconnected unit 0, 5 or 6 with the defaults of a formatted sequential
// unit. False for any other unconnected unit, or when the connection fails: the failure is
// then recorded and the unit released.
bool connect_default_unit(lub* u);

// The routine's error exit: the failure is recorded as the thread's last I/O error without
// a diagnostic, and the unit is released (first returned to the unconnected state with
// `reset`). Returns -1.
int32_t fail_quietly(lub* u, for_status failure, bool reset = false);

// A prompt still pending on the console that the unit shares (an output record waiting, or
// a line left open) is written out and its line ended with a line feed.
for_status end_console_prompt(lub* u);

// What a unit owes before its file is touched outside a statement: the blocked format's end
// mark, and the output it holds back.
for_status settle_unit(lub* u);
// The output a buffered unit holds back goes to the file.
for_status write_held_back(lub* u);

inline bool is_blocked_format(const lub* u) {
    return u->device_class == device_class::unfmt_seq_compat;
}
inline bool is_direct(const lub* u) { return (u->open_flags & open_flag::direct) != 0; }
inline bool is_formatted_sequential(const lub* u) {
    return (u->open_flags & open_flag::formatted) != 0 &&
           (u->device_class == device_class::fmt_seq_file ||
            u->device_class == device_class::fmt_seq_device);
}

}  // namespace vornmd
