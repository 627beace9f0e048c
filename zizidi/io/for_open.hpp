// Connecting a unit: the implicit OPEN of a first data-transfer statement, and the
// disconnection used by CLOSE and the exit handler.
#pragma once

#include <cstdint>

#include "vornmd/abi.h"
#include "zizidi/core/lub.hpp"

namespace vornmd {

// The defaults of an implicit OPEN.
enum class open_access : uint8_t { sequential, direct, append, keyed };
enum class open_status : uint8_t { unknown, old, new_file, scratch, replace };
enum class open_form : uint8_t { formatted, unformatted, binary };

// Connects `unit` (owned by the caller, not yet connected) to its default file.
// Returns 0 or a condition; the caller leaves through the error exit with the reset action.
for_status implicit_open(lub* unit, open_access access, open_status status, open_form form);

// Disconnects a unit with its disposition (the close routine; `at_exit` when the exit
// handler closes it).
for_status disconnect_unit(lub* unit, bool at_exit, bool after_error);

}  // namespace vornmd
