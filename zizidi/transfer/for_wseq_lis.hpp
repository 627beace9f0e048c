// List-directed output layout of values in records, for the statements that share it
// (list-directed WRITE and NAMELIST output).
#pragma once

#include <cstdint>

#include "vornmd/abi.h"
#include "zizidi/core/for_desc_item.hpp"
#include "zizidi/core/lub.hpp"

namespace vornmd {

// How a type is written: a field of w columns (integer, logical, real), a complex value
// made of two such fields, or a character value of its own length.
enum class list_kind : uint8_t { none, integer, logical, real, complex, character };
struct list_descriptor {
    list_kind kind;
    uint8_t w, d, e;
};
// The list-directed descriptor of a type code on this unit (compatibility widths included);
// kind none for a type without a list-directed form.
const list_descriptor& list_descriptor_of(const lub* unit, int32_t type);
// The edit opcode of a field: I with a minimum digit count, L, or G with an exponent width.
uint8_t list_opcode_of(list_kind kind);

// Takes over the current output record of an owned, connected formatted unit: continues
// the record this unit left pending, or begins a fresh one. Error 44 for SEGMENTED records.
for_status list_output_begin(lub* unit);
// Writes every value of one decoded item (scalar or array) with the list-directed layout,
// starting new records as values need them. An output conversion error (63) is kept in
// statement_block->list_output.deferred_error and is not returned; other failures are.
for_status list_output_item(lub* unit, const desc_item& item, const array_shape& shape);
// Ends the current record (writes it) and begins the next one.
for_status list_output_next_record(lub* unit);
// Writes the current record as the last of the statement: an empty record gets its
// leading blank first. The buffer is left reset for the next statement.
for_status list_output_end(lub* unit);

}  // namespace vornmd
