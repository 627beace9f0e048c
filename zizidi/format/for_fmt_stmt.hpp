// The formatted statements' shared machinery: statement start, the item loop and the end.
#pragma once

#include <cstdint>

#include "vornmd/abi.h"
#include "zizidi/core/for_desc_item.hpp"
#include "zizidi/core/lub.hpp"

namespace vornmd {

// Where the records of a formatted statement come from and go to.
enum class fmt_medium : uint8_t { sequential, direct, internal };

struct fmt_start_args {
    for_word* frame;
    int32_t unit;
    uint32_t flags;
    uint32_t extra;
    const uint8_t* desc;
    const for_word* addr;
    const void* format;
    int64_t record;  // direct access
    fmt_medium medium;
    bool is_read;
    bool rewrite;
};

// Start entry of every formatted statement; returns what compiled code receives.
int fmt_start(const fmt_start_args& args);
// Transfer call of every formatted statement.
int fmt_xmit(for_word* frame, const uint8_t* desc, const for_word* addr);

}  // namespace vornmd
