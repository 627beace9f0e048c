// The format interpreter: the next-descriptor step over a compiled format.
#pragma once

#include <cstdint>

#include "vornmd/abi.h"
#include "zizidi/core/lub.hpp"

namespace vornmd {

// Internal opcodes (long-element numbering) the statements dispatch on.
namespace fmt_op {
inline constexpr uint8_t invalid = 0, format_start = 1, format_end = 2, group_start = 3,
                         group_end = 4, bn = 5, bz = 6, sp = 7, ss = 8, s = 9, p = 10, x = 11,
                         t = 12, tl = 13, tr = 14, q = 15, dollar = 16, colon = 17, slash = 18,
                         a = 19, d = 20, e = 21, f = 22, g = 23, i = 24, l = 25, o = 26, z = 27,
                         string = 28, aw = 29, dw = 30, ew = 31, ewe = 32, fw = 33, gw = 34,
                         gwe = 35, iw = 36, iwm = 37, lw = 38, ow = 39, owm = 40, zw = 41,
                         zwm = 42, b = 43, bw = 44, bwm = 45, enw = 46, enwd = 47, enwde = 48,
                         esw = 49, eswd = 50, eswde = 51;
}

// Runs control elements and stops at the next element the statement handles. Works on
// unit->statement_block->fmt and the unit's record position (record_start = column 1,
// record_cursor, record_limit = end of the data on input / of the buffer on output).
for_status next_descriptor(lub* unit);

}  // namespace vornmd
