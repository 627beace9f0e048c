// The message catalog as a table: its count and its parallel arrays of conditions and texts.
#pragma once

#include <cstdint>

#include "vornmd/abi.h"

namespace vornmd {

struct message_catalog {
    uint32_t count;
    const for_status* conditions;  // ascending unsigned order
    const char* const* texts;      // each ends in CR LF
};
const message_catalog& the_catalog();

// The template of a condition the catalog lacks (it ends in a bare line feed).
extern const char message_not_found[];

}  // namespace vornmd
