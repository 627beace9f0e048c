// Conditions by name: cond::end_of_file and every other condition of the library, made from
// the one table conditions.def, which also makes the message catalog.
#pragma once

#include <cstdint>

#include "vornmd/abi.h"

namespace vornmd {

// Severity bits of a condition.
namespace severity {
inline constexpr uint32_t success = 0, info = 1, error = 2, severe = 3;
}
constexpr for_status make_condition(uint32_t sev, uint32_t number) {
    return (sev << 30) | (number & 0xFFFFu);
}
constexpr uint32_t condition_severity(for_status c) { return c >> 30; }
constexpr uint16_t condition_number(for_status c) { return static_cast<uint16_t>(c & 0xFFFFu); }

// The text of catalog entry 6, which is for people and never signalled.
#define VORNMD_CATALOG_VERSION "VORNMD run-time message catalog, version 1.0"

// Each condition as a for_status value (severity and error number).
namespace cond {
#define CONDITION(name, sev, number, text) \
    inline constexpr for_status name = make_condition(severity::sev, number);
#include "zizidi/diag/conditions.def"
#undef CONDITION
}  // namespace cond

// Each condition's error number alone, the value IOSTAT= receives: error_number::end_of_file
// is 24.
namespace error_number {
#define CONDITION(name, sev, number, text) inline constexpr int name = number;
#include "zizidi/diag/conditions.def"
#undef CONDITION
}  // namespace error_number

}  // namespace vornmd
