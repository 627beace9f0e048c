// Conversion of one data item under one data edit descriptor, both ways.
#pragma once

#include <cstdint>

#include "vornmd/abi.h"
#include "zizidi/core/for_desc_item.hpp"
#include "zizidi/core/stmt_block.hpp"

namespace vornmd {

// Writes exactly block->fmt.w characters at `destination` for the value at item.address
// (item.type, item.element_length). The descriptor is block->fmt (opcode, w, d, e, scale,
// modes); block->edit_options carries the callers' marks. Returns 0, 61, 63 (error
// severity), 64 or 48.
for_status edit_output(stmt_block* block, const desc_item& item, uint8_t* destination);
// Reads exactly block->fmt.w characters at `field` into the item. Returns 0, 61, 64 or 48.
for_status edit_input(stmt_block* block, const uint8_t* field, const desc_item& item);

}  // namespace vornmd
