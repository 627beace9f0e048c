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
// The edit-mode elements keep their own numbers (FOR_FMT_FIRST_MODE..FOR_FMT_LAST_MODE).
inline constexpr uint8_t dc = 101, dp = 102, ru = 103, rd = 104, rz = 105, rn = 106, rc = 107,
                         rp = 108;
}

// The repeat count of the unlimited group "*(...)": the group is entered again for as long
// as items remain (its group count is 0 while it is open).
inline constexpr int32_t fmt_unlimited_repeat = INT32_MAX;

// Runs control elements and stops at the next element the statement handles. Works on
// unit->statement_block->fmt and the unit's record position (record_start = column 1,
// record_cursor, record_limit = end of the data on input / of the buffer on output).
//
// Before the first step the statement clears the state and calls start_format. Returns 0
// with fmt.opcode, r, w, d, e (and text for a string) describing the returned element;
// 62 for an invalid opcode, a scale factor outside -128..127 or an element that leaves the
// fmt_code's 32767 bytes; 68 for a VFE value out of range (not after the end of the item
// list); 66 when an output record cannot be enlarged for a move; 60 when control elements
// alone keep the step busy beyond fmt_step_budget (groups of nothing but positioning).
// With format_mark::stop_request set the step stops before elements with VFE references
// (fmt.marks gets vfe_held when it stopped without returning a descriptor), and keeps
// stop_request set only when it met a VFE element.
for_status next_descriptor(lub* unit);

// Points the state at a compiled format: the next step interprets its first element. A
// format of one data descriptor and nothing else, (D), is recognised here once, so that
// its steps need not read the elements again (for_intrp_fmt_fast.hpp).
void start_format(format_state* fmt, const uint8_t* code);

// Elements one step may interpret before it gives up with error 60.
inline constexpr uint32_t fmt_step_budget = 1u << 20;

}  // namespace vornmd
