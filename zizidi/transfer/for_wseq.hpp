// Assembling one unformatted sequential record on a unit: begin, append bytes, end.
#pragma once

#include <cstdint>

#include "vornmd/abi.h"
#include "zizidi/core/lub.hpp"

namespace vornmd {

// Gives back read-ahead input and lays out the record's header for the unit's layout.
for_status begin_unformatted_record(lub* unit);
// Appends raw bytes: grows the buffer, writes segments or blocks, or writes the record
// through to the file as the layout requires. 66 when a record may not grow.
for_status append_unformatted(lub* unit, const void* data, uint64_t count);
// Frames and writes the record (does not advance record_number).
for_status end_unformatted_record(lub* unit);

}  // namespace vornmd
