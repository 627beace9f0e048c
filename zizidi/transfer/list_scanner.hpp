// The value scanner of list-directed (and NAMELIST) input: finds, classifies and checks the
// next value of free-form text in a unit's records.
#pragma once

#include <cstdint>

#include "vornmd/abi.h"
#include "zizidi/core/for_desc_item.hpp"
#include "zizidi/core/lub.hpp"
#include "zizidi/format/cvt_float_in.hpp"
#include "zizidi/format/edit_conversion.hpp"
#include "zizidi/io/transfer_statement.hpp"

namespace vornmd {

// Bits of list_input_state::scan_flags.
namespace list_scan_flag {
inline constexpr uint32_t null = 1u << 0;
inline constexpr uint32_t logical = 1u << 1;
inline constexpr uint32_t integer_form = 1u << 2;
inline constexpr uint32_t numeric = 1u << 3;
inline constexpr uint32_t complex = 1u << 4;        // a parenthesised constant is open
inline constexpr uint32_t character = 1u << 5;
inline constexpr uint32_t slash = 1u << 6;
inline constexpr uint32_t string_open = 1u << 7;
inline constexpr uint32_t string_closed = 1u << 8;
inline constexpr uint32_t parenthesis_seen = 1u << 9;
inline constexpr uint32_t quotation_mark = 1u << 10;
inline constexpr uint32_t comma_seen = 1u << 11;
inline constexpr uint32_t real_part_done = 1u << 12;
inline constexpr uint32_t imaginary_comma_seen = 1u << 13;
inline constexpr uint32_t imaginary_part_done = 1u << 14;
inline constexpr uint32_t new_record = 1u << 15;
inline constexpr uint32_t repeated = 1u << 16;
inline constexpr uint32_t decimal_point = 1u << 17;
inline constexpr uint32_t undelimited = 1u << 18;
inline constexpr uint32_t saved_complex = 1u << 19;  // both parts are in saved_part
// The bits that say what kind of value a text is.
inline constexpr uint32_t kind_mask = null | logical | integer_form | numeric | character |
                                      decimal_point | undelimited;
}  // namespace list_scan_flag

// What the imaginary half of a complex item receives.
namespace imaginary_action {
inline constexpr uint8_t unchanged = 0, saved = 1, scan = 2;
}

// The extent and kind of the numeric value (or repeat count) at [start, end) as the scanner
// finds it: its length before any "*", the numeric scan flags, and whether a "*" ends it.
struct list_numeric_text {
    int32_t length;
    uint32_t flags;
    bool star;
};
// The scan list_find_value makes of a numeric value (the common forms in one pass, the rest
// character by character), or with `by_character` the character-by-character scan alone,
// which the one-pass form must agree with. 59 for a value that is no number.
for_status list_scan_numeric_text(uint8_t* start, const uint8_t* end, bool by_character,
                                  list_numeric_text* out);

// A numeric value of a common form with its digits gathered for a floating-point item
// (valid only when the scan that filled it found such a value).
struct list_plain_value {
    cvt::plain_decimal number;
    bool valid;
};
// The gathering one-pass scan alone: false when the text is not of a common form.
bool list_scan_plain_text(uint8_t* start, const uint8_t* end, list_numeric_text* out,
                          cvt::plain_decimal* number);

// Clears the scan state for a statement on `unit` (record_cursor..record_limit is the
// current record). Internal files step through their work copy instead of reading.
inline void list_scan_begin(list_input_state* st, lub* unit, bool internal,
                            bool undelimited_allowed) {
    st->repeat_count = 0;
    st->slash_seen = false;
    st->unit = unit;
    st->pending_error = 0;
    st->scan_flags = 0;
    st->value_start = nullptr;
    st->value_length = 0;
    st->saved_part[0] = st->saved_part[1] = nullptr;
    st->saved_length[0] = st->saved_length[1] = 0;
    st->saved_flags[0] = st->saved_flags[1] = 0;
    st->imaginary_action = imaginary_action::unchanged;
    st->after_comma = true;
    st->internal = internal;
    st->undelimited_allowed = undelimited_allowed;
    st->columns_skipped = 0;
    st->modes = initial_edit_modes(unit->statement_modes) & (edit_mode::dc | edit_mode::round_mask);
    const bool comma = (st->modes & edit_mode::dc) != 0;
    st->separator = comma ? ';' : ',';
    st->decimal_symbol = comma ? ',' : '.';
    if (!internal) {
        st->internal_next = nullptr;
        st->internal_record_length = 0;
        st->internal_records_left = 0;
    }
}
// A partial record left by the unit's last non-advancing READ: the next list-directed or
// NAMELIST READ reads it again from its start.
inline bool list_input_record_pending(const lub* unit) {
    return unit->node != nullptr && unit->node->needs_reposition != 0 &&
           (unit->open_flags & open_flag::readahead_pending) != 0 &&
           unit->record_cursor != nullptr && unit->record_start != nullptr &&
           unit->record_cursor >= unit->record_start;
}
// Makes the next record current (external: the record input layer; internal: the next
// element), its first `columns_skipped` columns passed over. 24 when none remains; the
// record layer's errors otherwise.
for_status list_next_record(list_input_state* st);
// Finds the next value from the current position. On success the scan flags say what it
// is (null, slash, logical, numeric, character, a part of an open complex constant) and
// value_start/value_length hold its text. A repeat count sets repeat_count to the
// repetitions left after this first use. `character_item` lets undelimited character
// values start when the unit allows them.
// With `plain`, a numeric value of a common form also has its digits gathered there.
for_status list_find_value(list_input_state* st, bool character_item,
                           list_plain_value* plain = nullptr);
// What a quoted constant makes of a delimiter that ends a record when the next record
// begins with the same delimiter: the constant ends there (list-directed input), the two
// are one doubled delimiter, or they are refused as a syntax error.
enum class split_delimiter : uint8_t { closes, joins, refused };
// A quoted character constant from the cursor, which stands at its opening delimiter, into
// the constant buffer: value_start and value_length hold its characters, the scan flags
// say character. It may span records. 59 for a constant longer than the buffer holds (or a
// refused split delimiter); 24 at the end of the file inside it. When the record after a
// delimiter that ended a record could not be read for the end of the file, the constant
// ends there and *file_ended is set.
for_status list_scan_quoted(list_input_state* st, split_delimiter split,
                            bool* file_ended = nullptr);
// The edit conversion of a value's text into an item under descriptor `opcode`, with
// w = the text's length, no implied decimal places and no scale factor; `free_form` marks a
// free-form value, as list-directed and NAMELIST input both do.
for_status list_edit_value(stmt_block* block, uint8_t opcode, bool free_form,
                           const uint8_t* text, int32_t length, const desc_item& item);
// After the real part of a complex constant was given to an item that is not complex:
// checks and passes over the rest of the constant up to and including its ")".
for_status list_skip_complex_rest(list_input_state* st);

}  // namespace vornmd
