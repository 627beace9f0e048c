// What the unformatted READ and WRITE modules share: the walk of an item in raw pieces and the
// item conversion of a unit with a CONVERT setting.
#pragma once

#include <cstdint>

#include "vornmd/abi.h"
#include "zizidi/core/for_desc_item.hpp"
#include "zizidi/core/lub.hpp"
#include "zizidi/diag/for_diags.hpp"

namespace vornmd {

// Longest data of one VARIABLE subrecord.
inline constexpr uint64_t max_subrecord = 0x7FFFFFFFu;
// A sequential VARIABLE record larger than this goes straight to the file.
inline constexpr uint32_t variable_memory_limit = 51200;

// The unit converts its non-character items (CONVERT, or the compiled-in choice).
inline bool unit_converts(const lub* unit) {
    return (unit->option_flags & option_flag::conversion_active) != 0;
}
inline uint8_t unit_record_type(const lub* unit) {
    return unit->record_type == record_type::variable_old ? record_type::variable
                                                          : unit->record_type;
}

// One piece of an item: `count` bytes at `at`. `element` is the length of one value when
// the piece must be converted value by value (0 for raw bytes); `swap`, when not 0, is the
// size of the values whose bytes are reversed, all along the piece.
struct item_piece {
    uint8_t* at;
    uint64_t count;
    int32_t type;
    int32_t element;
    int32_t swap;
};

// How a unit's conversion treats a type: its bytes as they are, each value's bytes
// reversed (big-endian data without a routine), or a routine per value.
enum class conversion_kind : uint8_t { copy, reverse, routine };
conversion_kind conversion_of(const lub* unit, int32_t type);
// Reverses the bytes of each `size`-byte value of [from, from + bytes) into `to` (which
// may be `from`).
void reverse_values(uint8_t* to, const uint8_t* from, uint64_t bytes, int32_t size);

// Calls piece(item_piece) for each piece of an item: a contiguous run of raw bytes when no
// conversion applies, else each value (each half of a complex value). Stops at the first
// non-zero status.
template <class Piece>
for_status for_each_piece(const lub* unit, const desc_item& item, const array_shape& shape,
                          Piece&& piece);

// Item conversion before a WRITE: `out` (16 bytes) receives the value at `value` as the
// unit stores it. After a READ: the value at `value` is converted in place. Both return 0,
// or conversion_failed with the value left as copied or read.
for_status convert_for_write(const lub* unit, int32_t type, const void* value, int32_t length,
                             uint8_t* out);
for_status convert_after_read(const lub* unit, int32_t type, void* value, int32_t length);
// The informational message of a failed conversion; the transfer goes on.
void report_conversion_failure(lub* unit);

// Appends a piece whose values are stored with their bytes reversed, 64 KiB at a
// time through a work area on the stack.
template <class Append>
for_status append_reversed(lub* unit, const item_piece& p, Append append) {
    uint8_t work[65536];
    const uint64_t step = sizeof work / static_cast<uint64_t>(p.swap) * static_cast<uint64_t>(p.swap);
    for (uint64_t done = 0; done < p.count; done += step) {
        const uint64_t n = p.count - done < step ? p.count - done : step;
        reverse_values(work, p.at + done, n, p.swap);
        if (for_status s = append(unit, work, n)) return s;
    }
    return 0;
}

// One system write of all the bytes, bypassing held-back output (which the caller has
// flushed); the system error is kept in the unit. False on failure.
bool write_straight(lub* unit, const void* data, uint64_t count);
// Reads until `count` bytes have come or the input ends; *got holds what came.
bool read_straight(lub* unit, void* data, uint64_t count, uint64_t* got);

}  // namespace vornmd

#include "zizidi/transfer/unformatted_walk.hpp"
