// The statement block: the per-statement work area of a formatted unit or an internal
// file. Each transfer family keeps its state in its own section.
#pragma once

#include <cstdint>

#include "vornmd/abi.h"

namespace vornmd {

struct lub;

// Edit modes of the format state.
namespace edit_mode {
inline constexpr uint32_t bn = 1u << 0, bz = 1u << 1, sp = 1u << 2, ss = 1u << 3, s = 1u << 4;
// DC: the decimal symbol is the comma (DP clears it).
inline constexpr uint32_t dc = 1u << 5;
// RU, RD, RZ, RN, RC, RP: the rounding mode in bits 8..10, numbered as ROUND='UP' .. ROUND=
// 'PROCESSOR_DEFINED' are in the OPEN value table (1..6); 0 when none is in force.
inline constexpr uint32_t round_shift = 8;
inline constexpr uint32_t round_mask = 7u << round_shift;
}
// Marks of the format state.
namespace format_mark {
inline constexpr uint32_t data_seen = 1u << 0, empty_format = 1u << 1, vfe_met = 1u << 2,
                          stop_request = 1u << 3, end_of_list = 1u << 4;
// The last step stopped before an element with VFE references without consuming it: it
// returned no descriptor, and the statement goes back to compiled code.
inline constexpr uint32_t vfe_held = 1u << 5;
}
// How the format interpreter moves the record position (set by the statement at its start).
namespace fmt_positioning {
inline constexpr uint8_t plain = 0;            // input, internal files: the record never grows
inline constexpr uint8_t output_grows = 1;     // WRITE to an external unit: enlarge the buffer
inline constexpr uint8_t pending_columns = 2;  // input padded with blanks: count the excess
}

// The format interpreter's state: the element it stands at and the descriptor it returned.
struct format_state {
    const uint8_t* base;       // the fmt_code (its format-start element)
    const uint8_t* current;    // next element to interpret
    uint8_t opcode;            // internal opcode of the element last returned
    int32_t r;
    int32_t w;
    uint16_t d;
    uint16_t e;
    const char* text;          // a returned string element's text
    int8_t scale;              // kP
    uint8_t depth;             // open groups, 0..8
    uint16_t group_count[9];   // indexed by depth 1..8
    uint16_t group_restart[9];
    int16_t reversion;         // offset of the reversion point
    uint32_t modes;            // edit_mode bits
    uint32_t marks;            // format_mark bits
    int32_t pending_columns;   // input positioning beyond the record's data
    const uint8_t* origin;     // the fmt_code as handed in; bounds every offset
    uint8_t positioning;       // fmt_positioning
    // What start_format found: a format of exactly one data descriptor, (D), with no VFE
    // references and a bare format end. The step hands out D and the format end from here
    // without reading the elements again. single_end is null for every other format.
    const uint8_t* single_end; // the format-end element
    uint8_t single_opcode;     // D as the step returns it
    uint16_t single_d;
    uint16_t single_e;
    int32_t single_r;
    int32_t single_w;
    bool single_widthless;     // D is written without a width (is_widthless)
    // The three long elements the single_ fields were last taken from: a later statement
    // with the same elements at the same place compares them instead of taking them apart.
    const uint8_t* single_code;
    uint8_t single_bytes[3 * FOR_FMT_LONG_BYTES];
};

// Marks the list-directed and NAMELIST transfers set for the edit conversion.
namespace edit_option {
inline constexpr uint32_t compact = 1u << 0;        // compact F/G output
inline constexpr uint32_t list_directed = 1u << 1;  // the conversion is list-directed
inline constexpr uint32_t list_style_g = 1u << 2;   // G in the list-directed style
inline constexpr uint32_t free_form = 1u << 3;      // the field holds a free-form value
// Real input: each asks for the CVT_FIN_ flag of its name.
inline constexpr uint32_t no_dq_exponent = 1u << 4;      // CVT_FIN_NO_D_Q_EXPONENT
inline constexpr uint32_t no_sign_exponent = 1u << 5;    // CVT_FIN_NO_SIGN_EXPONENT
inline constexpr uint32_t report_overflow = 1u << 6;     // CVT_FIN_REPORT_OVERFLOW
inline constexpr uint32_t scale_with_exponent = 1u << 7; // CVT_FIN_SCALE_WITH_EXPONENT
inline constexpr uint32_t report_underflow = 1u << 8;    // CVT_FIN_REPORT_UNDERFLOW
inline constexpr uint32_t keep_negative_zero = 1u << 9;
inline constexpr uint32_t newer_rules = 1u << 10;   // the statement's flags bit 18
inline constexpr uint32_t nonzero_is_true = 1u << 11;
}

// Internal files up to this many bytes are staged inside the statement block.
inline constexpr int32_t fmt_inline_staging_bytes = 256;

// State of a formatted statement between its calls.
struct formatted_statement_state {
    uint32_t flags;            // the statement's flags word
    uint8_t* owned_format;     // a format compiled at run time, released at the end
    int32_t size_count;        // SIZE= characters
    void* size_variable;
    int32_t size_type;         // bytes of the SIZE= variable
    bool nonadvancing;
    bool is_read;
    bool is_internal;
    for_status deferred_error; // an output conversion error reported at the end
    // Internal files: staging copy, record length, records left.
    uint8_t* staging;
    uint8_t* internal_address;
    int32_t internal_record_length;
    int32_t internal_records_left;
    void* internal_shape;      // an internal file that is an array with bounds: its shape
    uint8_t medium;            // transfer_medium of the statement
    uint8_t statement_family;  // the family passed to the common start and end
    bool held;                 // the current descriptor is used again by the next call
    bool data_since_end;       // a data descriptor was used since the last format end
    bool dollar;               // "$" met: the current record is written without terminator
    bool counting_size;        // SIZE= is counted (non-advancing READ)
    bool pad;                  // short input records are padded with blanks
    bool newer_rules;          // the statement's flags bit 18
    int32_t saved_w;           // the descriptor as the format gave it, before defaults
    uint16_t saved_d;
    uint16_t saved_e;
    uint8_t inline_staging[fmt_inline_staging_bytes];
};

// Internal files up to this many bytes are staged inside a list-directed WRITE's block.
inline constexpr int32_t list_inline_staging_bytes = 128;

// State of a list-directed WRITE.
struct list_output_state {
    uint32_t modes;             // the statement's DC, rounding and sign modes (edit_mode bits)
    uint8_t delim_char;         // the delimiter of character values under DELIM=, or 0
    bool start_of_record;
    int32_t room;
    for_status deferred_error;
    bool fortran_control;       // the record's first byte is its control character
    bool internal;              // an internal-file WRITE
    int32_t line_capacity;      // characters an empty record holds (control character aside)
    uint8_t* data_start;        // first data byte of the current record
    // Internal files: the variable, its records and where the work copy stands.
    uint8_t* internal_variable; // contiguous variable, or null when walked element by element
    void* internal_shape;       // array_shape of a variable walked element by element
    int32_t internal_record_length;
    int32_t internal_records;
    int32_t internal_index;
    uint8_t inline_records[list_inline_staging_bytes];  // small internal files are staged here
};

// Characters a list-directed character value may hold; the buffer has room for one more.
inline constexpr int32_t list_constant_limit = 2049;
inline constexpr int32_t list_constant_bytes = 2050;
// Internal files up to this many bytes are read from a copy inside the statement block.
inline constexpr int32_t list_input_staging_bytes = 256;

// State of a list-directed READ: the scan position is the unit's record_cursor.
struct list_input_state {
    int32_t repeat_count;       // repetitions of the current value still to hand out
    bool slash_seen;
    lub* unit;
    for_status pending_error;   // first error met while scanning or converting
    uint32_t scan_flags;        // list_scan_flag bits of the current value
    const uint8_t* value_start; // in the record, or in `constant` for a character value
    int32_t value_length;
    // A complex value with a repeat count: both parts' text, kept in `constant`.
    const uint8_t* saved_part[2];
    int32_t saved_length[2];
    uint32_t saved_flags[2];
    uint8_t imaginary_action;   // what the imaginary half of a complex item receives
    // The value separator and the decimal symbol: "," and ".", or under DECIMAL='COMMA'
    // ";" and ","; and the statement's DC and rounding modes (edit_mode bits).
    uint8_t separator;
    uint8_t decimal_symbol;
    uint32_t modes;
    bool after_comma;           // the last thing consumed was a separator, or nothing yet
    bool internal;
    bool undelimited_allowed;   // character values without delimiters are accepted
    uint8_t columns_skipped;    // columns a record begins with that no value is read from
    // Internal files: the rest of the work copy, element by element.
    uint8_t* internal_next;
    int32_t internal_record_length;
    int32_t internal_records_left;
    uint8_t internal_staging[list_input_staging_bytes];  // a small internal file's copy
    // Stays the last field: a reused block is cleared up to here (the area is written
    // before it is read).
    uint8_t constant[list_constant_bytes];  // characters of a character value
};

struct stmt_block {
    lub* owner;           // first word: the unit the block belongs to
    uint32_t flags;       // bit 25: buffer was allocated by the statement
    void* allocated_buffer;
    format_state fmt;
    uint32_t edit_options;  // edit_option bits
    formatted_statement_state formatted;
    list_output_state list_output;
    list_input_state list_input;
};
inline constexpr uint32_t stmt_block_allocated_buffer = 1u << 25;

}  // namespace vornmd
