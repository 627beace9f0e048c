// The record output layer: framing of every record type, carriage control, the console's
// line state, held-back output and the one place where output reaches the system.
#pragma once

#include <cstdint>

#include "vornmd/abi.h"
#include "zizidi/core/lub.hpp"

namespace vornmd {

for_status write_formatted_record(lub* unit);
for_status write_unformatted_record(lub* unit);
// One subrecord of a VARIABLE record of an unformatted sequential unit: the leading length
// word is negative when more subrecords follow, the trailing one when one precedes.
for_status write_unformatted_subrecord(lub* unit, bool more_follow, bool has_predecessor);
for_status write_direct_record(lub* unit);
// Writes a direct-access record at its place in the file in one positioned call: in the file
// for every reader when it returns. The handle's file pointer is then owed
// (device_flag::record_position_owed); the system's error is kept in the unit.
bool write_record_at(lub* unit, int64_t position, const void* data, uint32_t count);
// Starts a direct-access record at the start of the buffer; a relative file's record
// begins with the mark of a written record.
void begin_direct_output_record(lub* unit);
// The first byte of a relative file's record: written, or deleted by DELETE.
inline constexpr uint8_t record_written_mark = ' ';
inline constexpr uint8_t record_deleted_mark = '@';
for_status prepare_for_output(lub* unit, int32_t back_off);
// 1 after success, -1 after failure. A count of 0 flushes held-back output. A null unit
// writes to the standard output handle.
int low_level_write(lub* unit, const void* data, uint32_t count);
for_status grow_record(lub* unit, uint32_t bytes);

// Bytes of the rooms of a formatted record (control prefix, length words, terminators).
inline constexpr uint32_t fortran_prefix_bytes = 5;
inline constexpr uint32_t variable_length_word = 4;
// Offset of the control character inside the control prefix (four spare bytes before it
// receive the line-control bytes when the record is written).
inline constexpr uint32_t fortran_control_index = 4;
// Sets record_start, record_cursor and record_limit for a new formatted output record at
// the record base, leaving the rooms the unit's record type and carriage control need.
// The whole record area is filled with blanks and record_high is cleared.
void begin_formatted_record(lub* unit);
// The same layout without the blank fill, for writers that blank every position they pass
// over: record_high is set to record_start, so nothing of the record is written yet.
void begin_unfilled_formatted_record(lub* unit);
// The control character of the formatted record being built under FORTRAN carriage
// control (the record's first character).
uint8_t* fortran_control_byte(lub* unit);

}  // namespace vornmd
