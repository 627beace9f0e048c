// The unit table: acquiring, locking, iterating and releasing unit blocks, and the table
// of open files that lets several units share one file or the console.
#pragma once

#include <cstdint>

#include "vornmd/abi.h"
#include "zizidi/core/lub.hpp"

namespace vornmd {

// Finds or creates the unit's block and locks it for the calling thread.
// Errors: 32 invalid unit, 40 recursive I/O, 152 contention, 41 memory, 8 hook failure.
for_status acquire_unit(int32_t unit, lub** out, for_word* frame, uint8_t kind);
// Unlocks the unit; with dispose also removes and frees the block record.
for_status release_unit(int32_t unit, bool dispose);
// Acquire with kind 22 and release with dispose (tolerates error 40 from the caller).
for_status remove_unit(int32_t unit);
// Iterates every existing block in table order; cursor starts at -1, is -1 at the end.
for_status next_unit(lub** out, int32_t* cursor, uint8_t kind);
// Looks up a block without creating it; null when the unit has none. No lock taken.
lub* find_unit(int32_t unit);

// Prepares the unit and file tables (once per process; start-up and the first lookup).
void ensure_unit_tables();

for_status register_file(lub* unit);
void unregister_file(lub* unit);
// The file-table bucket (0..520) of a registration key.
uint32_t file_name_bucket(const char* key);
for_status statement_start_hook(lub* unit, uint8_t kind);
// Completes the pending output record of another unit on the same file (the hook's step;
// the record output layer defines it, in io/for_put.cpp).
for_status complete_pending_record(file_node* node);

// Run once at exit: closes every mutex of the unit and file tables (threaded mode).
void close_table_mutexes();

}  // namespace vornmd
