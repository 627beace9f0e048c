// What the positioning and record-access statements share: owning the unit for the
// statement, output still owed to the file, the read-ahead given back, the file position.
#pragma once

#include <cstdint>

#include "vornmd/abi.h"
#include "zizidi/core/lub.hpp"

namespace vornmd {

// The statement's unit, owned, with its IOSTAT=/ERR= and END= marks copied from the flags
// word; null when it cannot be had, *result then holding what the entry returns.
lub* begin_positioning(for_word* frame, int32_t unit_number, uint32_t flags, uint8_t kind,
                       int* result);
// Clears the statement's marks and releases the unit; what the entry returns (0).
int end_positioning(for_word* frame, lub* unit);
// The statement's single failure exit: the unit is released.
int fail_positioning(lub* unit, for_status shown, for_status returned);
inline int fail_positioning(lub* unit, for_status condition) {
    return fail_positioning(unit, condition, condition);
}

// After direct-access records moved by positioned calls, sets the handle's file pointer
// where the unit stands: after the last record transferred, the start of record_number.
// Every step that uses the file pointer of a unit that may be a direct-access one settles
// it first. False (the system's error kept in the unit) when the file cannot be positioned.
bool settle_record_position_generally(lub* unit);
inline bool settle_record_position(lub* unit) {
    return (unit->device_flags & device_flag::record_position_owed) == 0 ||
           settle_record_position_generally(unit);
}

// The blocked layout of unformatted sequential files.
inline bool is_blocked_layout(const lub* unit) {
    return unit->device_class == device_class::unfmt_seq_compat;
}
// A direct-access unit connected in compatibility mode also takes sequential statements.
inline bool direct_allows_sequential(const lub* unit) {
    return (unit->open_flags & open_flag::direct) && (unit->option_flags & option_flag::compat);
}
inline bool is_disk(const lub* unit) { return (unit->open_flags & open_flag::disk_file) != 0; }
inline uint8_t normalized_record_type(const lub* unit) {
    return unit->record_type == record_type::variable_old ? record_type::variable
                                                          : unit->record_type;
}
// A relative file whose records begin with a deletion mark.
inline bool has_deletion_marks(const lub* unit) {
    return unit->organization == organization::relative &&
           (unit->open_flags & open_flag::default_option) != 0;
}

// Writes out output the unit still holds back: 0, or write_error with the system code kept.
for_status write_held_output(lub* unit);
// Writes the end mark the blocked layout owes: 0, or write_error.
for_status write_owed_end_mark(lub* unit);
// Gives back bytes read ahead, so that the file position is where the program stands, and
// forgets the record in the buffer. False (system code kept) when the file cannot move.
bool give_back_read_ahead(lub* unit);
// The file position now; false (system code kept) when it cannot be told.
bool file_position(lub* unit, int64_t* at);
// Where the program stands in its file: the file position less the bytes read ahead and
// not yet delivered, plus the output held back in the buffer; false (system code kept)
// when the position cannot be told.
bool program_position(lub* unit, int64_t* at);
// Moves the file to `at` from its start; false (system code kept) on failure.
bool seek_to(lub* unit, int64_t at);
// Before the file moves: the line end that the last record written under FORTRAN carriage
// control still owes is written where it belongs, as CLOSE writes it; then no line end is
// owed at the new position. 0, or write_error with the system code kept.
for_status settle_owed_line(lub* unit);
// The next sequential WRITE cuts the file after its record, except on a direct-access unit
// that takes sequential statements (its records stay in place).
void mark_truncate_after_write(lub* unit);

// POS= of a data-transfer statement on a stream unit: what the unit still owes the file is
// written, its read-ahead given back, and the file moves to byte `position` (1 the first);
// the record number becomes unknown. 0, or the condition of the failure (`failure` when the
// file cannot be moved).
for_status position_stream_unit(lub* unit, int64_t position, for_status failure);

// Stores an integer in a program variable of the given type code, sign-extended or cut to
// its size: codes 5, 6 and 14 one byte, 7, 8 and 15 two, 9, 10, 13 and 16 four, 11, 12
// and 17 eight. False for any other code (nothing is stored).
bool store_by_type_code(void* variable, int32_t type_code, int64_t value);
// The associated variable of a direct-access unit receives the record number now
// current. 0, or invalid_argument for a variable of a type that cannot hold it.
for_status store_associated_variable(lub* unit);

}  // namespace vornmd
