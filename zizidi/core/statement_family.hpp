// The families of data-transfer statements: which statement a start or end call serves.
#pragma once

#include <cstdint>

namespace vornmd {

// Statement families of the common start call.
enum class family : uint8_t {
    write_seq_unformatted, read_seq_unformatted,
    write_seq_formatted, read_seq_formatted,
    write_list, read_list,
    write_namelist, read_namelist,
    write_direct_unformatted, read_direct_unformatted,
    write_direct_formatted, read_direct_formatted,
    rewrite_unformatted, rewrite_formatted,
    write_internal, read_internal
};

}  // namespace vornmd
