// The record input layer: the next record of a sequential unit, a direct-access record,
// and the one place where input comes from the system.
#pragma once

#include <cstdint>

#include "vornmd/abi.h"
#include "zizidi/core/lub.hpp"

namespace vornmd {

// Makes the next record current: record_cursor..record_limit. 0, 24, 22, 39 or 38 (8 for
// a record type outside 1..7, already reported).
for_status get_record(lub* unit);
// Reads record record_number of a direct-access unit and makes it current. 0, 36 or 39
// (22 when the buffer is smaller than a record).
for_status read_direct_record(lub* unit);
// The result of a read that failed with this system error code, which is kept in the
// unit: 24 at end of file or a broken standard input, else 39.
for_status read_failure_status(lub* unit, uint32_t system_code);
// One synchronous read; the bytes read are stored even on failure.
bool low_level_read(plat::handle h, void* buffer, uint32_t count, uint32_t* done,
                    bool window_unit_1, bool window_unit_2, uint32_t std_output);

}  // namespace vornmd
