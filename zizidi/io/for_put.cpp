// The record output layer (module for_put): record framing, carriage control and the shared
// line state, held-back output, and the one place where output reaches the system.
#include "zizidi/io/for_put.hpp"

#include <cstdlib>
#include <cstring>

#include "zizidi/core/fast_path.hpp"
#include "zizidi/core/for_lub_mgt.hpp"
#include "zizidi/diag/for_diags.hpp"

namespace vornmd {
namespace {

// Turns a finished record in a unit's buffer into framed bytes and sends them out. A record is
// laid out with room before and after its data; the writers then add line control or length words
// in that room and pass the result through finish_write to low_level_write, which either holds it
// back in the buffer or writes it with the records before it. Direct records go straight to a file
// position instead. The file_node carries the line state from one record to the next. Growing a
// record may move the buffer, so pointers into it must be taken again afterwards.
constexpr uint8_t blank = ' ';
constexpr uint8_t carriage_return = 13;
constexpr uint8_t line_feed = 10;
constexpr uint8_t form_feed = 12;
constexpr uint8_t line_feed_byte[1] = {line_feed};

// Bytes a formatted record keeps free after its end for the framing; growth is asked for
// when they are missing.
constexpr uint32_t spare_after_record = 4;
constexpr uint32_t growth_step = 512;

// A null record_base means that no records are held back, so the current record starts at the
// front of the buffer.
uint8_t* record_base_of(const lub* unit) {
    return unit->record_base != nullptr ? unit->record_base : unit->buffer_base;
}
// While record_high is set it alone decides where the record ends, and the cursor is ignored. Code
// that moves the cursor must therefore keep record_high up to date or leave it null.
uint8_t* record_end_of(const lub* unit) {
    return unit->record_high != nullptr ? unit->record_high : unit->record_cursor;
}
uint8_t* buffer_end_of(const lub* unit) { return unit->buffer_base + unit->buffer_size; }
// Offset of a pointer into the record buffer, in bytes.
uint64_t offset_of(const lub* unit, const uint8_t* at) {
    // The pointer must not lie before buffer_base, because a negative difference would turn into a
    // huge unsigned offset.
    return static_cast<uint64_t>(at - unit->buffer_base);
}
uint8_t normalized_type(const lub* unit) {
    return unit->record_type == record_type::variable_old ? record_type::variable
                                                          : unit->record_type;
}
// Tells whether unit->recl is kept in four-byte words rather than bytes. grow_record rounds its
// request and updates recl accordingly.
bool recl_counts_words(const lub* unit) {
    return (unit->open_flags & open_flag::unformatted) != 0 &&
           (unit->open_flags & open_flag::define_file) == 0 &&
           (unit->option_flags & option_flag::binary) == 0;
}

// Fills [from, to) with `value`.
void pad_bytes(uint8_t* from, uint8_t* to, uint8_t value) {
    // An empty or reversed range does nothing; without the test a negative difference would become
    // an enormous size.
    if (to > from) std::memset(from, value, static_cast<size_t>(to - from));
}

// Storing byte by byte makes the result independent of the machine's byte order and of the
// alignment of the target. The value 258 becomes 0 0 1 2 with big_endian and 2 1 0 0 without.
void store_length_word(uint8_t* at, uint32_t value, bool big_endian) {
    for (int i = 0; i < 4; ++i) {
        const int shift = big_endian ? 24 - 8 * i : 8 * i;
        at[i] = static_cast<uint8_t>(value >> shift);
    }
}

// One synchronous write of all the bytes; the system's error code is kept in the unit.
bool system_write(lub* unit, plat::handle handle, const uint8_t* data, uint32_t count) {
    // A short write counts as a failure, even when the system call itself succeeds. The unit may
    // be null, as it is for output that belongs to no unit.
    uint32_t done = 0;
    if (plat::write_file(handle, data, count, &done) && done == count) return true;
    if (unit != nullptr) unit->system_error = plat::last_error();
    return false;
}

// Moves the current record back to the front of the buffer, so it may run only once the held-back
// bytes are written.
void forget_held_back(lub* unit) {
    unit->record_base = nullptr;
    unit->open_flags &= ~open_flag::held_back;
    unit->record_limit = unit->buffer_base + unit->record_length;
}

// Writes the held-back records (buffer_base up to record_base) in one call. On failure they
// stay held back, so that nothing accepted is lost.
bool flush_held_back(lub* unit) {
    if ((unit->open_flags & open_flag::held_back) == 0) return true;
    const uint8_t* from = unit->buffer_base;
    const uint32_t count = static_cast<uint32_t>(unit->record_base - from);
    if (count != 0 && !system_write(unit, unit->os_handle, from, count)) return false;
    forget_held_back(unit);
    return true;
}

// Enlarges a formatted record's buffer until `needed` bytes from buffer_base are available:
// first by the growth step, then by just what is missing.
for_status ensure_room(lub* unit, uint64_t needed) {
    // The amount needed counts from buffer_base, not from the current record, so held-back records
    // in front are included.
    if (needed <= unit->buffer_size) return 0;
    const uint64_t missing = needed - unit->buffer_size;
    if (missing > 0xFFFFFFFFull) return cond::record_overflow;
    const uint32_t short_by = static_cast<uint32_t>(missing);
    // With a buffer of 1024 bytes and 1030 needed, 512 more are asked for first and, if that is
    // refused, just 6. Success may have moved the buffer.
    if (grow_record(unit, short_by > growth_step ? short_by : growth_step) == 0) return 0;
    if (grow_record(unit, short_by) == 0) return 0;
    return cond::record_overflow;
}

// A buffered unit keeps a record that starts at `bytes` in its buffer, after the records
// already held back, when the next record still finds its whole length and spare bytes
// after it. Returns whether it did.
inline bool hold_back_record(lub* unit, const uint8_t* bytes, uint32_t count) {
    // The sums are done in 64 bits so that large record lengths cannot wrap round and seem to fit.
    // Example: with a buffer of 1000, a length of 132, a record of 80 bytes at offset 0 and the
    // cursor at 78, the tests compare 342 and 216 with 1000, and the record is held back.
    const uint64_t size = unit->buffer_size;
    const uint64_t length = unit->record_length;
    const uint64_t next_base = offset_of(unit, bytes) + count;
    const uint8_t* cursor = unit->record_cursor;
    // The cursor may lie outside the buffer; the end of this record then stands in for it.
    const uint64_t cursor_offset =
        cursor >= unit->buffer_base && cursor <= buffer_end_of(unit) ? offset_of(unit, cursor)
                                                                    : next_base;
    if (cursor_offset + 2 * length <= size && next_base + length + spare_after_record <= size) {
        // Nothing is copied: the bytes stay where they are, and moving record_base past them makes
        // them part of the held-back stretch. The next record starts directly after them, which
        // lets one write take the whole run.
        unit->open_flags |= open_flag::held_back;
        unit->record_base = unit->buffer_base + next_base;
        unit->record_limit += unit->record_length;
        return true;
    }
    // Nothing in the unit has changed here, so the caller can still write the record itself.
    return false;
}

// Writes a framed record, clears the end-of-file read mark and cuts the file after it when
// the unit asks for that.
for_status finish_write(lub* unit, const uint8_t* first, const uint8_t* last) {
    const uint32_t count = static_cast<uint32_t>(last - first);
    // Short way: a record that follows the held-back ones in the buffer usually joins them.
    // Reference: low_level_write, which holds it back the same when it can.
    const bool joined = fast_paths && count != 0 &&
                        (unit->device_flags & device_flag::buffered) != 0 &&
                        (unit->open_flags & open_flag::held_back) != 0 &&
                        first == unit->record_base && hold_back_record(unit, first, count);
    const int written = joined ? 1 : low_level_write(unit, first, count);
    // The mark is cleared before the result is looked at, so it is gone after a failed write as
    // well.
    unit->open_flags &= ~open_flag::end_seen;
    if (written < 0) {
        unit->system_error = plat::last_error();
        return cond::write_error;
    }
    if ((unit->open_flags & open_flag::truncate_after_write) != 0) {
        // Held-back bytes go where the file position is now, so cutting here is right
        // whether the record reached the file or is still in the buffer. An unformatted
        // stream file keeps what follows the bytes written.
        unit->open_flags &= ~open_flag::truncate_after_write;
        if (!is_unformatted_stream(unit) && !plat::set_end_of_file(unit->os_handle)) {
            unit->system_error = plat::last_error();
            return cond::write_error;
        }
    }
    return 0;
}

// The line-control bytes that FORTRAN carriage control puts before a record's data, and
// whether a carriage return ends it. Updates the file's line state for the record.
struct line_control {
    uint8_t bytes[fortran_prefix_bytes];
    uint32_t count;
    bool final_return;
    // The longest prefix is five bytes, for control '1' in compatibility mode with a line feed
    // owed: line feed, form feed, carriage return, blank, carriage return. The array must be at
    // least that long.
    void put(uint8_t b) { bytes[count++] = b; }
};

// Line feeds come before a record and the carriage return after it, so the line feed that ends a
// line is left owing until the next record. That is how '+' can print over the previous line: it
// leaves the owed line feed out. Without a node there is no line state, and nothing is ever owed.
line_control fortran_line_control(const lub* unit, file_node* node, uint8_t control) {
    line_control lc{};
    bool owed = node != nullptr && line_feed_owed(node);
    const bool console_rules = node != nullptr &&
                               unit->device_class == device_class::fmt_seq_device &&
                               (unit->option_flags & option_flag::newer_rules) != 0;
    // The control character is not looked at in this case, and final_return stays false from the
    // zero initialisation, so the cursor remains behind the prompt.
    if (console_rules && node->record_pending != 0) {
        // Input has been asked for after a pending prompt: the record stays on the line.
        if (owed) lc.put(line_feed);
        close_open_line(node);
        // Makes the next record skip its owed line feed, since the typed input moves to a new line
        // by itself.
        node->line_ended_by_input = 1;
        return lc;
    }
    // Input typed on the console already ended the line.
    if (console_rules && node->line_ended_by_input != 0) owed = false;

    const bool compat = (unit->option_flags & option_flag::compat) != 0;
    bool line_left_open = true;  // ends with a carriage return only
    lc.final_return = true;
    switch (control) {
        // A prompt starts on a new line but gets no carriage return, so that what follows stays on
        // the same line.
        case '$':
            if (owed) lc.put(line_feed);
            lc.final_return = false;
            line_left_open = false;
            break;
        // Neither prefix nor carriage return: the data continues exactly where the last output
        // stopped. complete_pending_record stores this control in place of '+'.
        case 0:
            lc.final_return = false;
            line_left_open = false;
            break;
        case '+':
            break;
        // Gives one empty line: the first line feed ends the owed line and the second skips one.
        // In compatibility mode a carriage return stands between them.
        case '0':
            if (owed) lc.put(line_feed);
            if (compat) lc.put(carriage_return);
            lc.put(line_feed);
            break;
        // Outside compatibility mode the form feed replaces the owed line feed; in compatibility
        // mode the owed line feed is written first.
        case '1':
            if (compat) {
                if (owed) lc.put(line_feed);
                lc.put(form_feed);
                lc.put(carriage_return);
                lc.put(blank);
                lc.put(carriage_return);
            } else {
                lc.put(form_feed);
            }
            break;
        // A blank and any character without a case of its own mean single spacing.
        default:
            if (owed) lc.put(line_feed);
            break;
    }
    // Exactly one of the two open-line marks is set after a record. Clearing line_ended_by_input
    // makes typed input excuse one owed line feed, not more.
    if (node != nullptr) {
        node->line_open_after_cr = line_left_open ? 1 : 0;
        node->line_open_after_prompt = line_left_open ? 0 : 1;
        node->line_ended_by_input = 0;
    }
    return lc;
}

// Segmented records are left out, so write_formatted_record answers them with an internal error.
bool is_formatted_record_type(uint8_t type) {
    return type == record_type::fixed || type == record_type::variable ||
           type == record_type::stream || type == record_type::stream_lf ||
           type == record_type::stream_cr;
}

// Most bytes that the framing of a formatted record appends after its end.
uint32_t formatted_tail_bytes(uint8_t type, uint8_t carriage_control) {
    uint32_t tail = 0;
    if (carriage_control == carriage::fortran) tail += 1;
    if (carriage_control == carriage::list) tail += 1;
    if (type == record_type::variable) tail += variable_length_word;
    if (type == record_type::stream_lf && carriage_control != carriage::fortran) tail += 2;
    if (type == record_type::stream_cr && carriage_control != carriage::fortran) tail += 1;
    return tail;
}

}  // namespace

// In a FIXED record the control character is the first byte. Other types keep
// fortran_control_index bytes free in front of it for the line-control prefix, after the length
// word of a VARIABLE record. rooms_of and write_formatted_record rely on the same positions and
// must change together with this.
uint8_t* fortran_control_byte(lub* unit) {
    uint8_t* at = record_base_of(unit);
    const uint8_t type = normalized_type(unit);
    if (type == record_type::variable) at += variable_length_word;
    if (type != record_type::fixed) at += fortran_control_index;
    return at;
}

namespace {

// The rooms a formatted record keeps before and after its data for the framing.
struct record_rooms {
    uint8_t lead;
    uint8_t tail;
};

// The lead room puts record_start on the control byte under FORTRAN carriage control, matching
// fortran_control_byte. STREAM_LF under LIST gets a tail of 1 + 1 = 2, just enough for its
// carriage return and line feed.
constexpr record_rooms rooms_of(uint8_t type, uint8_t carriage_control) {
    // The layout passes the unit's raw record type, so the old variable type has to be mapped
    // here.
    if (type == record_type::variable_old) type = record_type::variable;
    record_rooms r{0, 0};
    if (type == record_type::variable) {
        r.lead += variable_length_word;
        r.tail += variable_length_word;
    } else if (type == record_type::stream_lf || type == record_type::stream_cr) {
        r.tail += 1;
    }
    // A FIXED record gets no room at all, because its data may fill the whole record length.
    if (type != record_type::fixed) {
        if (carriage_control == carriage::fortran) {
            r.lead += fortran_control_index;
            r.tail += 1;
        } else if (carriage_control == carriage::list) {
            r.tail += 1;
        }
    }
    return r;
}

// Indexed by record type (0..7) and carriage control (0..3).
constexpr auto room_table = [] {
    struct table {
        record_rooms rooms[8][4];
    } t{};
    for (uint8_t type = 0; type < 8; ++type)
        for (uint8_t cc = 0; cc < 4; ++cc) t.rooms[type][cc] = rooms_of(type, cc);
    return t;
}();

// Sets where data may go in the current record. A STREAM_LF record of length 132 under LIST has no
// lead and a tail of 2, so its limit lies 130 bytes after the base.
void lay_out_formatted_record(lub* unit) {
    uint8_t* base = record_base_of(unit);
    const uint8_t type = unit->record_type;
    const uint8_t cc = unit->carriage_control;
    // The table covers types 0 to 7 and carriage controls 0 to 3; other values are computed
    // instead of indexing past its end.
    const record_rooms rooms = type < 8 && cc < 4 ? room_table.rooms[type][cc] : rooms_of(type, cc);
    const uint32_t lead = rooms.lead;
    const uint32_t tail = rooms.tail;
    const uint64_t available = static_cast<uint64_t>(buffer_end_of(unit) - base);
    // The comparison guards against a tail larger than the record length, which would wrap round
    // to a huge limit.
    uint64_t limit = unit->record_length > tail ? unit->record_length - tail : 0;
    if (limit > available) limit = available;
    // Keeps the limit from falling before the start. When even the lead room does not fit, start
    // and limit both land on the buffer's end and the record has no space for data.
    if (limit < lead) limit = lead <= available ? lead : available;
    uint8_t* start = base + (lead <= available ? lead : available);
    unit->record_start = start;
    unit->record_cursor = start;
    unit->record_high = nullptr;
    unit->record_limit = base + limit;
}

}  // namespace

// Filling with blanks up front means that positions the cursor later skips already hold blanks.
void begin_formatted_record(lub* unit) {
    lay_out_formatted_record(unit);
    pad_bytes(unit->record_start, unit->record_limit, blank);
}

// The data area keeps its old bytes, which saves the fill. Since record_high now marks the
// record's end, whoever writes data must raise it and must fill the gaps that are skipped.
void begin_unfilled_formatted_record(lub* unit) {
    lay_out_formatted_record(unit);
    unit->record_high = unit->record_start;
}

// Lengthens the current record by at least the given bytes and reallocates the buffer only when
// the new limit would pass its end. Units without record_may_grow, and FIXED and segmented
// records, are refused with no_memory. On any failure the unit is unchanged.
for_status grow_record(lub* unit, uint32_t bytes) {
    const uint8_t type = normalized_type(unit);
    if ((unit->open_flags & open_flag::record_may_grow) == 0 || type == record_type::fixed ||
        type == record_type::segmented)
        return cond::no_memory;
    const bool words = recl_counts_words(unit);
    uint64_t n = bytes;
    // Rounds up to whole words, so that recl and record_length stay in step: a request for 5 bytes
    // grows the record by 8 and recl by 2.
    if (words) n = (n + 3) & ~uint64_t{3};
    const uint64_t limit_offset = offset_of(unit, unit->record_limit);
    if (unit->record_length + n > 0xFFFFFFFFull) return cond::no_memory;
    if (limit_offset + n > unit->buffer_size) {
        const uint64_t new_size = static_cast<uint64_t>(unit->buffer_size) + n;
        if (new_size > 0xFFFFFFFFull) return cond::no_memory;
        uint8_t* old_base = unit->buffer_base;
        // Offsets of every record pointer, taken before the buffer may move.
        uint8_t** moving[] = {&unit->record_cursor, &unit->record_base,  &unit->record_limit,
                              &unit->record_start,  &unit->record_high,  &unit->readahead_end,
                              &unit->readahead_next};
        constexpr size_t moving_count = sizeof(moving) / sizeof(moving[0]);
        uintptr_t offsets[moving_count];
        for (size_t i = 0; i < moving_count; ++i)
            offsets[i] = *moving[i] != nullptr ? static_cast<uintptr_t>(*moving[i] - old_base) : 0;
        // The buffer must come from the C allocator. When realloc fails the old block is still
        // valid, and no pointer has been touched yet.
        void* grown = std::realloc(old_base, static_cast<size_t>(new_size));
        if (grown == nullptr) return cond::no_memory;
        uint8_t* new_base = static_cast<uint8_t*>(grown);
        // Null pointers stay null because null has a meaning of its own, such as no held-back
        // records for record_base.
        for (size_t i = 0; i < moving_count; ++i)
            if (*moving[i] != nullptr) *moving[i] = new_base + offsets[i];
        unit->buffer_base = new_base;
        unit->buffer_size = static_cast<uint32_t>(new_size);
    }
    // Runs after the pointers are rebased, so the limit advances within the new buffer.
    unit->record_limit += n;
    unit->record_length += static_cast<uint32_t>(n);
    unit->recl += static_cast<uint32_t>(words ? n / 4 : n);
    return 0;
}

// Returns 1 when the bytes are written or held back and -1 on failure. A null unit writes to
// standard output; a count of zero on a unit forces out its held-back records.
int low_level_write(lub* unit, const void* data, uint32_t count) {
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    if (unit == nullptr) {
        if (count == 0) return 1;
        return system_write(nullptr, plat::std_handle(plat::std_stream::output), bytes, count)
                   ? 1
                   : -1;
    }
    if (count == 0) return flush_held_back(unit) ? 1 : -1;

    // The new bytes directly follow the held-back ones, so one system call can take both.
    const bool continues_held = (unit->open_flags & open_flag::held_back) != 0 &&
                                bytes == unit->record_base;
    // Bytes from elsewhere, such as the separate line feed under LIST, must not overtake earlier
    // records, so those are written first.
    if ((unit->open_flags & open_flag::held_back) != 0 && !continues_held &&
        !flush_held_back(unit))
        return -1;

    // Only bytes at the start of the current record can be held back, since holding back merely
    // moves record_base over bytes that are already in the buffer.
    const bool at_record_start =
        bytes == unit->buffer_base || (unit->record_base != nullptr && bytes == unit->record_base);
    if ((unit->device_flags & device_flag::buffered) != 0 && at_record_start &&
        hold_back_record(unit, bytes, count))
        return 1;

    // With 160 bytes held back and a new record of 82, a single write of 242 bytes goes out from
    // buffer_base.
    const uint8_t* from = continues_held ? unit->buffer_base : bytes;
    const uint32_t total = count + static_cast<uint32_t>(bytes - from);
    // On failure the unit still holds back the earlier records, and the reset below is not
    // reached.
    if (!system_write(unit, unit->os_handle, from, total)) return -1;
    forget_held_back(unit);
    return 1;
}

namespace {

// The usual text file: STREAM_LF records under LIST carriage control on a file that is not
// the console, advancing, with no line owed on the file. The record gets its CR LF and
// goes out; everything else takes the general way below (its reference, which frames the
// same record the same).
bool plain_text_record(const lub* unit) {
    const file_node* node = unit->node;
    return fast_paths && unit->record_type == record_type::stream_lf &&
           unit->carriage_control == carriage::list &&
           unit->device_class != device_class::fmt_seq_device &&
           (unit->option_flags & option_flag::nonadvancing_pending) == 0 &&
           (node == nullptr || !line_feed_owed(node));
}

for_status write_plain_text_record(lub* unit) {
    uint8_t* last = record_end_of(unit);
    // A record whose end lies before its base is taken as empty and yields just the line end.
    if (last < record_base_of(unit)) last = record_base_of(unit);
    if (ensure_room(unit, offset_of(unit, last) + spare_after_record) != 0)
        return cond::record_overflow;
    // The buffer may have moved.
    uint8_t* const base = record_base_of(unit);
    last = record_end_of(unit);
    if (last < base) last = base;
    last[0] = carriage_return;
    last[1] = line_feed;
    last += 2;
    if (file_node* node = unit->node) node->last_writer = unit;
    return finish_write(unit, base, last);
}

}  // namespace

// Frames the current record by type and carriage control and writes it. The order matters: room is
// secured first because that may move the buffer, then line control and line ends are added, and
// the length words come last because they count those bytes.
for_status write_formatted_record(lub* unit) {
    if (plain_text_record(unit)) return write_plain_text_record(unit);
    const uint8_t type = normalized_type(unit);
    if (!is_formatted_record_type(type)) {
        for__internal_error("for_put", __LINE__);
        return cond::internal_error;
    }
    const uint8_t carriage_control = unit->carriage_control;
    // A FIXED record cannot grow, so it is checked against the buffer further down instead.
    if (type != record_type::fixed) {
        uint32_t tail = formatted_tail_bytes(type, carriage_control);
        if (tail < spare_after_record) tail = spare_after_record;
        uint8_t* end = record_end_of(unit);
        if (end < record_base_of(unit)) end = record_base_of(unit);
        if (ensure_room(unit, offset_of(unit, end) + tail) != 0) return cond::record_overflow;
    }
    uint8_t* const base = record_base_of(unit);
    uint8_t* last = record_end_of(unit);
    if (last < base) last = base;
    uint8_t* const buffer_end = buffer_end_of(unit);

    file_node* node = unit->node;
    const bool console = unit->device_class == device_class::fmt_seq_device;
    // Input is waiting on the console behind this record, so it is a prompt and must not end its
    // line.
    const bool pending_on_console = console && node != nullptr && node->record_pending != 0;
    const bool nonadvancing = (unit->option_flags & option_flag::nonadvancing_pending) != 0;
    const bool compat_direct_fixed = (unit->option_flags & option_flag::compat) != 0 &&
                                     type == record_type::fixed &&
                                     unit->device_class == device_class::fmt_direct;

    if (type == record_type::fixed) {
        if (unit->record_length > static_cast<uint64_t>(buffer_end - base))
            return cond::record_overflow;
        uint8_t* fixed_end = base + unit->record_length;
        // Short data is filled up to the full length: 7 bytes in a record of 10 are followed by 3
        // blanks.
        if (last < fixed_end) {
            pad_bytes(last, fixed_end, blank);
            last = fixed_end;
        }
        // The line end goes inside the record and replaces its last two bytes, so the length stays
        // fixed; in a record of 80 those are bytes 78 and 79, counted from 0.
        if (compat_direct_fixed && carriage_control != carriage::fortran && !nonadvancing &&
            !pending_on_console && unit->record_length >= 2) {
            fixed_end[-2] = carriage_return;
            fixed_end[-1] = line_feed;
        }
    }

    // The line content starts after the leading length word of a VARIABLE record.
    uint8_t* first = type == record_type::variable ? base + variable_length_word : base;
    if (last < first) last = first;

    if (carriage_control == carriage::fortran) {
        uint8_t* control = type == record_type::fixed ? base : first + fortran_control_index;
        // An empty record has no control character and is treated as single spacing.
        const uint8_t control_char = last > control ? *control : blank;
        uint8_t* data = control + 1;
        if (last < data) last = data;
        const line_control lc = fortran_line_control(unit, node, control_char);
        if (type == record_type::fixed && lc.count > 1) {
            // A FIXED record has no prefix room: its data moves to make place.
            const uint32_t shift = lc.count - 1;
            // The extra byte is for the carriage return that may follow the data.
            if (static_cast<uint64_t>(buffer_end - last) < shift + 1u) return cond::record_overflow;
            // Source and target overlap, which memmove allows and memcpy does not.
            std::memmove(data + shift, data, static_cast<size_t>(last - data));
            data += shift;
            last += shift;
        }
        // The prefix ends right before the data and overwrites the control character, which
        // therefore never reaches the file. With no prefix the record simply starts after it.
        first = data - lc.count;
        std::memcpy(first, lc.bytes, lc.count);
        if (lc.final_return) {
            if (last >= buffer_end) return cond::record_overflow;
            *last++ = carriage_return;
        }
    }

    // Non-advancing output and console prompts skip this, which leaves their line open.
    if ((type == record_type::stream_lf || type == record_type::stream_cr) &&
        carriage_control != carriage::fortran && !nonadvancing && !pending_on_console) {
        *last++ = carriage_return;
        if (type == record_type::stream_lf) *last++ = line_feed;
    }

    if (carriage_control == carriage::list) {
        // The owed line feed belongs before this record, so it is sent on its own. On the console
        // it is dropped when typed input has already ended the line.
        if (node != nullptr && line_feed_owed(node) &&
            (node->line_ended_by_input == 0 || !console)) {
            if (low_level_write(unit, line_feed_byte, 1) < 0) {
                unit->system_error = plat::last_error();
                return cond::write_error;
            }
        }
        if (node != nullptr) {
            // The owed line is paid (or was ended by the console's input).
            close_open_line(node);
        }
        // STREAM_LF records got their line feed above, and compatibility-mode direct FIXED records
        // carry theirs inside the record.
        if (!compat_direct_fixed && type != record_type::stream_lf && !nonadvancing &&
            !pending_on_console) {
            if (last >= buffer_end) return cond::record_overflow;
            *last++ = line_feed;
        }
    }
    // FORTRAN carriage control keeps this mark up to date in fortran_line_control; the other kinds
    // do it here.
    if (carriage_control != carriage::fortran && console && node != nullptr)
        node->line_ended_by_input = pending_on_console ? 1 : 0;
    // The request for non-advancing output holds for one record; it must stay set until the line
    // ends above have been decided.
    unit->option_flags &= ~option_flag::nonadvancing_pending;

    if (type == record_type::variable) {
        // The length includes the control bytes and the line end but not the two length words: ABC
        // under LIST is stored with length 4, before and after.
        const uint32_t length = static_cast<uint32_t>(last - first);
        const bool big_endian = (unit->option_flags & option_flag::big_endian) != 0;
        first -= variable_length_word;
        store_length_word(first, length, big_endian);
        store_length_word(last, length, big_endian);
        last += variable_length_word;
    }
    if (node != nullptr) node->last_writer = unit;
    return finish_write(unit, first, last);
}

// Writes one piece of an unformatted record. In VARIABLE records the sign of the length words
// links the pieces: a negative leading word says that more follow, a negative trailing word that a
// piece came before. A middle piece of 100 bytes has -100 at both ends.
for_status write_unformatted_subrecord(lub* unit, bool more_follow, bool has_predecessor) {
    const uint8_t type = normalized_type(unit);
    uint8_t* end = record_end_of(unit);
    if (end < record_base_of(unit)) end = record_base_of(unit);
    if (type != record_type::fixed &&
        ensure_room(unit, offset_of(unit, end) + spare_after_record) != 0)
        return cond::record_overflow;
    uint8_t* const base = record_base_of(unit);
    uint8_t* last = record_end_of(unit);
    if (last < base) last = base;
    const bool big_endian = (unit->option_flags & option_flag::big_endian) != 0;

    switch (type) {
        case record_type::fixed: {
            if (unit->record_length > static_cast<uint64_t>(buffer_end_of(unit) - base))
                return cond::record_overflow;
            uint8_t* fixed_end = base + unit->record_length;
            if (last < fixed_end) {
                pad_bytes(last, fixed_end, 0);
                last = fixed_end;
            }
            break;
        }
        // The two-byte count comes first, low byte first whatever the unit's byte order. An odd
        // count is followed by a zero byte that is not counted: 5 data bytes give 5 0, the data
        // and a zero, 8 bytes in total.
        case record_type::segmented: {
            if (last < base + 2) last = base + 2;
            const uint32_t count = static_cast<uint32_t>(last - base) - 2;
            base[0] = static_cast<uint8_t>(count);
            base[1] = static_cast<uint8_t>(count >> 8);
            if ((count & 1) != 0) *last++ = 0;
            break;
        }
        case record_type::variable: {
            // The data is expected after room for the leading length word; a record that ends
            // before that point is written with length 0.
            if (last < base + variable_length_word) last = base + variable_length_word;
            const uint32_t length = static_cast<uint32_t>(last - base) - variable_length_word;
            // Unsigned subtraction gives the two's complement pattern of the negative length
            // without signed overflow.
            const uint32_t negative = 0u - length;
            store_length_word(base, more_follow ? negative : length, big_endian);
            store_length_word(last, has_predecessor ? negative : length, big_endian);
            last += variable_length_word;
            break;
        }
        case record_type::stream:
            break;
        case record_type::stream_lf:
            *last++ = carriage_return;
            *last++ = line_feed;
            break;
        case record_type::stream_cr:
            *last++ = carriage_return;
            break;
        default:
            for__internal_error("for_put", __LINE__);
            return cond::internal_error;
    }
    return finish_write(unit, base, last);
}

for_status write_unformatted_record(lub* unit) {
    return write_unformatted_subrecord(unit, false, false);
}

// Writes the record at the place its number gives, filled to the full record length. It is never
// held back, because held-back bytes always go out at the current file position.
for_status write_direct_record(lub* unit) {
    uint8_t* const base = record_base_of(unit);
    uint8_t* end = record_end_of(unit);
    if (end < base) end = base;
    const uint32_t length = unit->record_length;
    if (length > static_cast<uint64_t>(buffer_end_of(unit) - base)) return cond::record_overflow;
    const bool formatted = (unit->open_flags & open_flag::formatted) != 0;
    uint8_t* record_end = base + length;
    const bool padded = end < record_end;
    if (padded) pad_bytes(end, record_end, formatted ? blank : 0);
    // In compatibility mode the line end replaces the last two bytes even when data fills the
    // record.
    if (formatted && (unit->option_flags & option_flag::compat) != 0 && length >= 2) {
        record_end[-2] = carriage_return;
        record_end[-1] = line_feed;
    } else if (formatted && unit->carriage_control == carriage::list && padded) {
        // Reached only when the record was padded, so the line feed replaces a blank and not data.
        record_end[-1] = line_feed;
    }
    if (!flush_held_back(unit)) return cond::write_error;
    // Record numbers start at 1: record 3 of length 100 goes to byte 200. The product is formed in
    // 64 bits so that large files do not overflow it.
    const int64_t position = (unit->record_number - 1) * static_cast<int64_t>(length);
    if (!write_record_at(unit, position, base, length)) return cond::write_error;
    return 0;
}

bool write_record_at(lub* unit, int64_t position, const void* data, uint32_t count) {
    // Set before the attempt, so the flag also stands after a failed write.
    unit->device_flags |= device_flag::record_position_owed;
    uint32_t done = 0;
    if (plat::write_file_at(unit->os_handle, position, data, count, &done) && done == count)
        return true;
    unit->system_error = plat::last_error();
    return false;
}

// With the default option, a relative file has a mark in the first byte of the record and the data
// starts at the second. The mark counts towards the record length.
void begin_direct_output_record(lub* unit) {
    unit->record_cursor = unit->buffer_base;
    unit->record_high = nullptr;
    if (unit->organization == organization::relative &&
        (unit->open_flags & open_flag::default_option))
        *unit->record_cursor++ = record_written_mark;
}

// Switches a unit from reading to writing. Bytes that were read ahead but not consumed have moved
// the file position too far, so it is set back before the read-ahead state is dropped.
for_status prepare_for_output(lub* unit, int32_t back_off) {
    const bool readahead = (unit->open_flags & open_flag::readahead_pending) != 0;
    if (!readahead && back_off == 0) return 0;
    if ((unit->open_flags & open_flag::disk_file) != 0) {
        int64_t unconsumed = 0;
        if (readahead) {
            // A stream unit's unread bytes lie between cursor and limit; the other types keep
            // their number in readahead_count.
            if (normalized_type(unit) == record_type::stream)
                unconsumed = unit->record_limit > unit->record_cursor
                                 ? unit->record_limit - unit->record_cursor
                                 : 0;
            else
                unconsumed = unit->readahead_count;
        }
        // back_off reduces the step back: with 300 unread bytes and a back_off of 20, the file
        // moves back 280.
        const int64_t move = unconsumed - back_off;
        if (move != 0 &&
            !plat::seek(unit->os_handle, -move, plat::seek_from::current, nullptr)) {
            unit->system_error = plat::last_error();
            return cond::write_error;
        }
    }
    // Reached only after the seek succeeded or was not needed; a failed seek leaves the read-ahead
    // state as it was.
    unit->readahead_next = nullptr;
    unit->readahead_count = 0;
    unit->readahead_end = nullptr;
    unit->open_flags &= ~open_flag::readahead_pending;
    unit->record_cursor = unit->buffer_base;
    unit->record_limit = unit->buffer_base;
    return 0;
}

// The statement start hook of the unit table (core) calls this step of the record layer.
for_status complete_pending_record(file_node* node) {
    lub* writer = node->pending_writer;
    if (writer == nullptr) {
        node->record_pending = 0;
        return 0;
    }
    // A prompt left open under FORTRAN carriage control ("$" editing or non-advancing
    // output) is written as one that does not end its line.
    if ((writer->option_flags & option_flag::nonadvancing_pending) &&
        writer->carriage_control == carriage::fortran) {
        uint8_t* control = fortran_control_byte(writer);
        if (control != nullptr) {
            // Under '$' the record still starts a new line but gets no carriage return; a zero
            // adds nothing at all, which keeps the overprinting of '+'. Other control characters
            // stay as they are. This must precede the write, which reads the byte.
            if (*control == ' ')
                *control = '$';
            else if (*control == '+')
                *control = '\0';
        }
        writer->option_flags &= ~option_flag::nonadvancing_pending;
    }
    // record_pending has to be still set during the write, because the framing uses it to
    // recognise a console prompt.
    for_status status = write_formatted_record(writer);
    // Cleared on failure too, so a later statement does not try the same record again.
    node->record_pending = 0;
    if (status != 0) {
        for__io_error(io_action::none, status, status, writer);
        return status;
    }
    // Only a record that was accepted counts towards the record number.
    writer->record_number += 1;
    writer->option_flags &= ~option_flag::position_asis;
    return 0;
}

}  // namespace vornmd
