// The formatted statements' shared machinery: statement start, the item loop and the end.
#pragma once

#include <cstdint>

#include "vornmd/abi.h"
#include "zizidi/core/for_desc_item.hpp"
#include "zizidi/core/lub.hpp"
#include "zizidi/diag/for_diags.hpp"
#include "zizidi/format/edit_conversion.hpp"
#include "zizidi/io/for_get.hpp"
#include "zizidi/io/transfer_statement.hpp"

namespace vornmd {

// Diagnostic file names of internal files.
inline constexpr const char* internal_write_name = "Internal Formatted Write";
inline constexpr const char* internal_read_name = "Internal Formatted Read";
inline constexpr const char* encode_name = "ENCODE";
inline constexpr const char* decode_name = "DECODE";
inline constexpr const char* internal_write_unknown = "Internal Formatted Write or ENCODE";
inline constexpr const char* internal_read_unknown = "Internal Formatted Read or DECODE";

// One value of the item list: an element, or one half of a complex element.
struct fmt_value {
    void* address;
    int32_t type;
    int32_t length;
};

// What one call works with: the unit, its cursors and the item in progress. An array or
// complex item never outlives the call that decoded it (a call only returns at the end of
// its batch), so the walk lives here and not in the statement block.
struct fmt_call {
    lub* unit;
    stmt_block* block;
    item_cursor cursor;
    bool in_item;
    desc_item item;
    int32_t mechanism;
    uint8_t* at;          // next element (contiguous arrays, scalars)
    int32_t remaining;    // elements left, contiguous arrays and scalars
    int parts;            // 2 for complex values
    int part;             // next half of the current element
    bool bounded;         // an array with bounds: elements come from the index vector
    array_shape shape;
    for_sword index[FOR_MAX_RANK];
};

// The start of a formatted statement of family F (format_statement.cpp instantiates it for
// every formatted family); `specifiers` (null when the statement passes none) are its POS=,
// DECIMAL=, ROUND=, SIGN=, BLANK=, PAD= and DELIM=; `record` is the record number of a
// direct-access statement. Returns what compiled code receives.
template <family F>
int fmt_start(for_word* frame, int32_t unit, uint32_t flags, uint32_t extra,
              const for_transfer_specifiers* specifiers, const uint8_t* desc,
              const for_word* addr, const void* format, int64_t record = 0);
// Transfer call of every formatted statement.
int fmt_xmit(for_word* frame, const uint8_t* desc, const for_word* addr);

// ---- Inside the statement (format_statement.cpp, for_wseq_fmt.cpp, for_rseq_fmt.cpp) ----

// The error exit of a running statement: releases the run-time format, stores SIZE=,
// copies an internal file back, then signals. Returns what the entry returns.
int fmt_fail(fmt_call& c, for_status shown, for_status returned);
inline int fmt_fail(fmt_call& c, for_status status) { return fmt_fail(c, status, status); }
// Ends the statement after its last item. Returns what the entry returns.
int fmt_finish(fmt_call& c);

// Output: a data item, text, the next record. 0 or a condition for fmt_fail.
for_status fmt_output_value(fmt_call& c, const fmt_value& v);
for_status fmt_output_text(fmt_call& c, const char* text, int32_t length);
for_status fmt_next_output_record(fmt_call& c);
// Completes the current output record at the end of the statement.
for_status fmt_end_output(fmt_call& c);
// Prepares a blank direct-access output record at the record base.
void fmt_begin_direct_output(lub* u);
// Makes room for `bytes` more bytes at the current position of an output record.
for_status fmt_output_room(fmt_call& c, int32_t bytes);

// Input: a data item, a string element, Q, the next record. A status of
// cond::end_of_record from fmt_input_value means the condition is raised after the item.
for_status fmt_input_value(fmt_call& c, const fmt_value& v, bool* eor_after);
// fmt_input_value's general course, which reads every value under every field: the
// reference of its short ways (format_statement_fast.hpp).
for_status fmt_input_field(fmt_call& c, const fmt_value& v, bool* eor_after);
for_status fmt_input_string(fmt_call& c);
for_status fmt_input_q(fmt_call& c, const fmt_value& v);
for_status fmt_next_input_record(fmt_call& c);
// The steps after a record of input became current: it is counted, and its first column is
// where the cursor stands.
inline void fmt_input_record_taken(fmt_call& c) {
    lub* u = c.unit;
    u->record_number += 1;
    u->record_start = u->record_cursor;
    c.block->fmt.pending_columns = 0;
}
// The next record of a sequential READ: fmt_next_input_record's course for that medium.
inline for_status fmt_next_sequential_record(fmt_call& c) {
    if (for_status st = get_record(c.unit)) return st;
    fmt_input_record_taken(c);
    return 0;
}

// Direct access and REWRITE: checks the record number, reads the first record or prepares
// a blank one.
for_status fmt_direct_begin(fmt_call& c, int64_t record, bool rewrite);
// Internal files: decodes the internal file (the first item), stages it, starts record 1.
for_status fmt_internal_begin(fmt_call& c);
for_status fmt_internal_next_record(fmt_call& c);
// Copies the staged internal file back over the program's variable (WRITE).
void fmt_internal_copy_back(fmt_call& c);

// The width, digits and exponent digits used for a descriptor written without a width,
// and the scratch width of a zero width on output (0 when the descriptor has none).
// Integer-like descriptors keep their own d and e on output (real_form false).
struct fmt_widths {
    int32_t w;
    int32_t d;
    int32_t e;
    bool real_form;
};
fmt_widths default_widths(uint8_t opcode, int32_t type, int32_t length);
int32_t zero_width_scratch(uint8_t opcode, int32_t type, int32_t length, int32_t d);
// The digits G0 (which is G0.0) writes of a real item: as many as tell every value of its
// size apart (9, 17, 36); 0 for integer, logical and character items.
int32_t g0_digits(int32_t type, int32_t length);
bool is_integral_type(int32_t type);
bool is_logical_type(int32_t type);  // LOGICAL items under G and list-directed editing
bool is_widthless(uint8_t opcode);
// The type code the conversion sees under flags bit 24.
int32_t reinterpreted_type(uint8_t opcode, int32_t type);

}  // namespace vornmd
