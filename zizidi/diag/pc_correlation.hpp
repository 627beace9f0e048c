// The PC-correlation reader: routine, source file and line of a program counter, from the
// ".trace" section that the compiler writes into an image.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vornmd {

// Routine and file names are kept to 259 characters, each with its terminator.
inline constexpr size_t correlation_name_capacity = 260;

struct pc_correlation {
    bool found;                                  // false: no record or item answered
    int32_t line;                                // meaningful when found
    char routine[correlation_name_capacity];     // empty when the answer has no routine
    char source[correlation_name_capacity];      // empty when the answer has no file
};

// Walks the records of a ".trace" section (all numbers little-endian, addresses absolute
// 32-bit virtual addresses) for the record whose code holds `pc`, then its line items until
// the current address reaches `pc`. Reads nothing outside [section, section + size): a
// damaged record or item ends the walk with no answer. Returns out->found.
bool correlate_pc(const uint8_t* section, size_t size, uint32_t pc, pc_correlation* out);

}  // namespace vornmd
