// Conversion of one data item under one data edit descriptor, both ways.
#pragma once

#include <cstdint>

#include "vornmd/abi.h"
#include "zizidi/core/for_desc_item.hpp"
#include "zizidi/core/stmt_block.hpp"

namespace vornmd {

// Conditions the edit conversion returns besides cond::output_conversion (63, error
// severity) and cond::invalid_argument (48).
namespace edit_status {
inline constexpr for_status type_mismatch = 0xC000003D;     // 61 format/variable-type mismatch
inline constexpr for_status input_conversion = 0xC0000040;  // 64 input conversion error
}

// Writes exactly block->fmt.w characters at `destination` for the value at item.address
// (item.type, item.element_length). The descriptor is block->fmt (opcode, w, d, e, scale,
// modes); block->edit_options carries the callers' marks. Returns 0, 61, 63 (error
// severity), 64 or 48.
// The minus sign of a negative zero is kept when the edit_option mark or the owning unit's
// device_flag::keep_negative_zero says so. G writes a zero in F form under the newer_rules
// mark (the statement's flags bit 18) unless the conversion is marked list-directed.
// Q writes nothing and returns 0.
for_status edit_output(stmt_block* block, const desc_item& item, uint8_t* destination);
// Reads exactly block->fmt.w characters at `field` into the item. Returns 0, 61, 64 or 48.
// On error 64 a 1 or 2-byte item holds 0; other items hold what the conversion stored.
// Q stores nothing and returns 0 (the formatted statement counts the characters left).
for_status edit_input(stmt_block* block, const uint8_t* field, const desc_item& item);

}  // namespace vornmd
