// The logical unit block, the unit table's slots, the table of open files and their flag bits.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vornmd/abi.h"
#include "zizidi/core/stmt_block.hpp"
#include "zizidi/platform/platform.hpp"

namespace vornmd {

struct file_node;
struct lub;

// Bits of lub::open_flags.
namespace open_flag {
inline constexpr uint32_t connected = 1u << 0;
inline constexpr uint32_t read_only = 1u << 1;
inline constexpr uint32_t shared = 1u << 2;
inline constexpr uint32_t must_exist = 1u << 3;
inline constexpr uint32_t scratch = 1u << 4;
inline constexpr uint32_t delete_at_close = 1u << 5;
inline constexpr uint32_t print_at_close = 1u << 6;
inline constexpr uint32_t submit_at_close = 1u << 7;
inline constexpr uint32_t formatted = 1u << 8;
inline constexpr uint32_t unformatted = 1u << 9;
inline constexpr uint32_t append = 1u << 10;       // with sequential: ACCESS='APPEND'
inline constexpr uint32_t sequential = 1u << 11;
inline constexpr uint32_t direct = 1u << 12;
inline constexpr uint32_t keyed = 1u << 13;
inline constexpr uint32_t blank_null = 1u << 14;
inline constexpr uint32_t record_may_grow = 1u << 15;
inline constexpr uint32_t user_opened = 1u << 17;
inline constexpr uint32_t err_handled = 1u << 19;
inline constexpr uint32_t has_end = 1u << 20;
inline constexpr uint32_t default_option = 1u << 22;
inline constexpr uint32_t disk_file = 1u << 23;
inline constexpr uint32_t define_file = 1u << 24;
inline constexpr uint32_t end_of_file = 1u << 25;
inline constexpr uint32_t end_seen = 1u << 26;
inline constexpr uint32_t readahead_pending = 1u << 29;
inline constexpr uint32_t held_back = 1u << 30;
inline constexpr uint32_t truncate_after_write = 1u << 31;
// Marks of the statement in progress that no statement of this library sets; the ends of
// OPEN, INQUIRE and the sequential formatted and list-directed WRITE clear them all the
// same, so a unit never carries them into its next statement.
inline constexpr uint32_t reserved_statement_marks = (1u << 16) | (1u << 21);
}  // namespace open_flag

// Bits of lub::option_flags.
namespace option_flag {
inline constexpr uint32_t conversion_active = 1u << 0;
inline constexpr uint32_t big_endian = 1u << 1;
inline constexpr uint32_t nonadvancing_pending = 1u << 2;
inline constexpr uint32_t keep_contents = 1u << 3;
inline constexpr uint32_t write_only = 1u << 6;
inline constexpr uint32_t pad = 1u << 7;
inline constexpr uint32_t newer_rules = 1u << 8;
inline constexpr uint32_t has_eor = 1u << 12;
// Connected for stream access (ACCESS='STREAM'): sequential, the file a string of bytes
// that POS= may address; unformatted, the BINARY form whose writes never cut the file.
inline constexpr uint32_t stream_access = 1u << 10;
// The two formatted-input options of the statement in progress, as the flags word passes
// them (FOR_SF_FMT_INPUT_OPTIONS); kept for the statement, no conversion reads them yet.
inline constexpr uint32_t fmt_input_options = 3u << 14;
inline constexpr uint32_t fmt_reinterpret = 1u << 16;
inline constexpr uint32_t position_asis = 1u << 19;
inline constexpr uint32_t quiet_conversion = 1u << 20;
inline constexpr uint32_t no_blank_before_char = 1u << 21;
inline constexpr uint32_t readonly_given = 1u << 22;
inline constexpr uint32_t direct_target_allowed = 1u << 24;  // the READ may use direct_target
inline constexpr uint32_t read_into_target = 1u << 25;       // the record went to direct_target
inline constexpr uint32_t compat = 1u << 27;
inline constexpr uint32_t compat_errors = 1u << 28;
inline constexpr uint32_t compat_layout = 1u << 29;
inline constexpr uint32_t binary = 1u << 30;
// The option_flags side of open_flag::reserved_statement_marks, cleared with them.
inline constexpr uint32_t reserved_statement_marks = (1u << 5) | (1u << 9);
inline constexpr uint32_t share_compat = 1u << 31;  // SHARE='COMPAT' (INQUIRE reports it)
}  // namespace option_flag

// Bits of lub::device_flags.
namespace device_flag {
inline constexpr uint32_t share_mask = 0xFu;  // 1 shared, 2 deny read, 4 deny both, 8 deny write
inline constexpr uint32_t share_shared = 1u;
inline constexpr uint32_t share_deny_read = 2u;
inline constexpr uint32_t share_deny_both = 4u;
inline constexpr uint32_t share_deny_write = 8u;
inline constexpr uint32_t compat_at_start = 1u << 5;
inline constexpr uint32_t window_unit = 1u << 6;  // a window of the window library
// Direct-access records went to their places by positioned calls, which leave the handle's
// file pointer behind: the unit stands where its record number says (settle_record_position).
inline constexpr uint32_t record_position_owed = 1u << 7;
inline constexpr uint32_t closing_for_reopen = 1u << 8;  // set while a re-OPEN closes the old file
inline constexpr uint32_t prompt_for_name = 1u << 9;
inline constexpr uint32_t compat_scratch_here = 1u << 10;
inline constexpr uint32_t compat_widths = 1u << 11;
inline constexpr uint32_t compat_end_mark_owed = 1u << 12;
inline constexpr uint32_t compat_layout_default = 1u << 13;
inline constexpr uint32_t eof_returns_one = 1u << 14;
inline constexpr uint32_t buffered_default = 1u << 15;
inline constexpr uint32_t buffered = 1u << 16;
inline constexpr uint32_t item_transferred = 1u << 17;
inline constexpr uint32_t keep_negative_zero = 1u << 18;
inline constexpr uint32_t console_con = 1u << 19;
inline constexpr uint32_t last_was_rewind = 1u << 20;
inline constexpr uint32_t carriage_default_shift = 21;  // bits 21..22: 1 FORTRAN, 2 LIST, 3 NONE
inline constexpr uint32_t carriage_default_mask = 3u << 21;
}  // namespace device_flag

// The non-native numeric formats of lub::convert_code (valid with
// option_flag::conversion_active); none is IEEE data, in big-endian order with
// option_flag::big_endian.
namespace conversion_code {
inline constexpr uint8_t none = 0, zolg = 1, zold = 2, ibm = 3, cray = 4, fdx = 5, fgx = 6;
}

// Record types, organizations and carriage controls of a unit.
namespace record_type {
inline constexpr uint8_t none = 0, fixed = 1, variable_old = 2, segmented = 3, variable = 4,
                         stream = 5, stream_lf = 6, stream_cr = 7;
}
namespace carriage {
inline constexpr uint8_t unset = 0, fortran = 1, list = 2, none = 3;
}
namespace organization {
inline constexpr uint8_t sequential = 1, relative = 2, indexed = 3;
}

// Statement kinds passed when a unit is acquired.
namespace statement_kind {
inline constexpr uint8_t close = 1, write = 2, endfile = 3, inquire = 4, open = 6, read = 7,
                         rewind = 8, backspace = 9, eof = 10, delete_record = 19,
                         define_file = 20, find = 21, remove = 22, gerror = 23, getc = 25,
                         pause = 28, rewrite = 31, fseek = 32, handle_query = 33, stop = 34,
                         ftell = 35, unlock = 37, write_seq_fmt = 38;
// Kinds that no entry of this library passes, numbered as compiled code numbers them; the
// statement-start hook still sorts them: 5 and 11..18 cannot start a statement, 26, 27, 29
// and 36 leave a pending record alone, and 30 writes on the console.
inline constexpr uint8_t unassigned_5 = 5, unassigned_range_first = 11,
                         unassigned_range_last = 18, unassigned_26 = 26, unassigned_27 = 27,
                         unassigned_29 = 29, unassigned_30 = 30, unassigned_36 = 36;
}

// Bytes allocated (zero-filled) for a statement block.
inline constexpr size_t stmt_block_size = sizeof(stmt_block);

// One set of edit modes, each a value of the OPEN keyword's table (open_value::decimal,
// ::round, ::sign, ::blank, ::pad, ::delim) or 0 when not given.
struct edit_modes {
    uint8_t decimal;
    uint8_t round;
    uint8_t sign;
    uint8_t blank;
    uint8_t pad;
    uint8_t delim;
};

struct lub {
    // Lock words of a unit that lives in a bucket (units >= 100); never cleared by a reset.
    plat::handle unit_mutex;
    volatile int32_t unit_lock;
    uint32_t unit_owner;
    volatile int32_t unit_busy;
    // Threads that found the block in its bucket and wait for its lock, and the mark that
    // a CLOSE removed the block meanwhile (the last waiter frees it). Units >= 100.
    volatile int32_t unit_waiters;
    volatile int32_t unit_disposed;
    // Everything from chain_next on is cleared when the block is reset.
    lub* chain_next;
    uint32_t chain_spare;
    uint8_t* buffer_base;
    uint8_t* record_cursor;
    uint8_t* record_base;
    uint8_t* record_limit;
    uint8_t* record_start;
    uint8_t* record_high;
    void* assoc_variable;
    stmt_block* statement_block;
    void* list_state;
    char* file_name;
    for_word* statement_frame;
    file_node* node;
    int64_t record_number;
    uint32_t max_record;
    plat::handle os_handle;
    uint32_t system_error;
    uint32_t buffer_size;
    uint32_t record_length;
    uint32_t recl;
    int32_t unit_number;
    // Cleared at the start of every data-transfer statement. List-directed output keeps in
    // them the type code of the previous value in the record (0 at a record's start) and
    // whether the last item was an array of zero size.
    uint32_t previous_value_type;
    uint32_t last_item_empty_array;
    int32_t device_class;
    uint32_t block_size;
    uint32_t std_output;
    uint16_t line_length;
    int16_t file_name_length;
    uint8_t record_type;
    uint8_t organization;
    uint8_t carriage_control;
    uint8_t assoc_kind;
    uint8_t convert_code;
    uint8_t delim_char;
    uint8_t statement_kind;
    uint32_t open_flags;
    uint32_t option_flags;
    uint32_t device_flags;
    // Read-ahead state of the record input layer.
    uint8_t* readahead_end;   // one past the last byte read ahead
    uint8_t* readahead_next;  // first byte read ahead but not yet delivered as a record
    uint32_t readahead_count; // bytes from readahead_next on
    // A program variable that a FIXED unformatted record may be read into directly.
    uint8_t* direct_target;
    uint32_t direct_target_length;
    uint32_t record_state;    // record_state bits
    // Unformatted transfers: the subrecords of a VARIABLE record and the blocks of the
    // compatible layout, kept from a statement's start call to its end.
    struct unformatted_state {
        int64_t lead_position;     // file position of the leading word being written through
        uint64_t through;          // data bytes of the current subrecord already in the file
        uint64_t left;             // READ: data bytes left in the current subrecord or block
        uint32_t subrecords;       // subrecords of the current record already complete
        uint32_t block_open;       // offset of the open block's leading byte from the record base
        int64_t block_open_file;   // its file position once the buffer went out, else -1
        uint32_t items;            // items of the statement so far
        uint8_t writing_through;   // the record goes straight to the file
        uint8_t continued;         // READ: a further subrecord follows the current one
        uint8_t block_length;      // READ: length byte of the current block
        uint8_t block_last;        // READ: the current block is the record's last
        uint8_t segment_last;      // READ: the current segment is the record's last
        uint8_t single_item;       // the statement holds exactly one item
        uint8_t direct_binary;     // direct BINARY: items run on into the following records
        uint8_t spare;
    } unformatted;
    // Edit modes of the formatted and list-directed statements. unit_modes holds what the
    // OPEN gave (decimal, round, sign); statement_modes those in force for the statement in
    // progress: set at its start from the unit's and its own specifiers, where blank, pad
    // and delim are the statement's own (0: the unit's BLANK=, PAD= and DELIM=).
    edit_modes unit_modes;
    edit_modes statement_modes;
    // Fields of the transfer and positioning layers follow here as they are added.
};

// A unit of unformatted stream access: a WRITE overwrites bytes in place and leaves the
// rest of the file as it is.
inline bool is_unformatted_stream(const lub* u) {
    return (u->option_flags & option_flag::stream_access) && !(u->open_flags & open_flag::formatted);
}

// The record number of a unit whose position is not known (after positioning at the end of
// its file): low word 0x80000000, high word -1.
inline constexpr int64_t record_number_unknown = static_cast<int64_t>(0xFFFFFFFF80000000ull);

// Bits of lub::record_state.
namespace record_state_flag {
inline constexpr uint32_t continued = 1u << 25;  // a further subrecord follows this one
}

// Device classes of a unit.
namespace device_class {
inline constexpr int32_t fmt_seq_device = 1, fmt_direct = 2, fmt_seq_file = 3,
                         binary_direct = 4, binary_seq = 5, unfmt_direct = 6,
                         unfmt_seq_compat = 7, fmt_keyed = 8, unfmt_keyed = 9,
                         binary_keyed = 10, unfmt_seq = 11;
}

// One slot of the unit table: a direct slot (units -4..99) or a bucket head (units >= 100).
// A slot fills a cache line of its own, so that threads on neighbouring units do not pass
// one line to and fro with every statement.
struct alignas(64) unit_slot {
    plat::handle slot_mutex;
    volatile int32_t slot_lock;
    uint32_t owner_thread;
    volatile int32_t busy;
    plat::signal_save saved_signals;
    void* entry;  // the lub of a direct slot, or the head of a bucket chain
};

// One distinct file connected on at least one unit.
struct file_node {
    file_node* next;
    file_node* prev;
    char* name;
    lub* pending_writer;
    lub* last_writer;
    uint32_t bucket;
    uint32_t ref_count;
    // The line the last record left open: it ended with a carriage return only, or (a
    // prompt) with no line end at all. Either way a line feed is owed.
    uint8_t line_open_after_cr;
    uint8_t line_open_after_prompt;
    uint8_t record_pending;    // an output record waits in pending_writer's buffer
    uint8_t needs_reposition;  // a non-advancing READ left read-ahead to give back
    uint8_t line_ended_by_input;  // input typed after a prompt ended the console line
};

// A line feed is owed on the file before anything else goes on its line.
inline bool line_feed_owed(const file_node* node) {
    return node->line_open_after_cr != 0 || node->line_open_after_prompt != 0;
}
// The owed line feed was paid, or is owed no longer.
inline void close_open_line(file_node* node) {
    node->line_open_after_cr = 0;
    node->line_open_after_prompt = 0;
}

inline constexpr int unit_table_slots = 626;
inline constexpr int unit_direct_slots = 105;
inline constexpr int unit_buckets = 521;
inline constexpr int file_table_buckets = 521;

}  // namespace vornmd
