// Unformatted sequential WRITE (module for_wseq): records of every layout assembled in the
// unit's buffer, VARIABLE records written through in subrecords, the blocked layout.
#include <cstdarg>
#include <cstring>

#include "vornmd/vornmd.h"
#include "zizidi/core/extra_flags.hpp"
#include "zizidi/core/fast_path.hpp"
#include "zizidi/io/for_put.hpp"
#include "zizidi/transfer/unformatted.hpp"
#include "zizidi/transfer/for_wseq.hpp"
#include "zizidi/io/transfer_statement.hpp"

namespace vornmd {
namespace {

// Builds unformatted sequential records in the unit's buffer and writes them to the file.
// for_write_seq starts a statement and opens the record; transfer then decodes items and feeds
// their bytes to append_unformatted until an end marker closes the record. A batch marker returns
// early, and for_write_seq_xmit resumes with the unit kept in the frame. record_start,
// record_cursor and the unformatted state carry the open record between calls, so begin must
// precede append, and append must precede end.
constexpr uint8_t compat_file_mark = 0x4B;
// One more than block_data, so it cannot be mistaken for the byte count of a last block, which
// runs from 0 to 128.
constexpr uint8_t block_continues = 129;
constexpr uint32_t block_data = 128;
constexpr uint32_t segment_header = 4;
constexpr uint16_t segment_first = 1, segment_last = 2;
// With the two control bytes added the count is 65534, which still fits 16 bits.
constexpr uint32_t largest_segment_data = 65532;  // the count word counts the control word too
// Kept free behind the data by capacity_end, so that closing bytes can be stored without another
// room check.
constexpr uint32_t spare_bytes = 4;

// The device class selects this layout whatever the record type says, so the functions below test
// it before they act on unit_record_type.
bool is_blocked(const lub* unit) { return unit->device_class == device_class::unfmt_seq_compat; }
bool may_grow(const lub* unit) { return (unit->open_flags & open_flag::record_may_grow) != 0; }
bool is_disk(const lub* unit) { return (unit->open_flags & open_flag::disk_file) != 0; }

uint8_t* base_of(const lub* unit) {
    return unit->record_base != nullptr ? unit->record_base : unit->buffer_base;
}

// Shifts make the result independent of the host's byte order: 0x01020304 is stored as 01 02 03 04
// when big_endian is set and as 04 03 02 01 otherwise.
void store_word(uint8_t* at, uint32_t value, bool big_endian) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (big_endian ? 24 - 8 * i : 8 * i));
}
bool big_endian_words(const lub* unit) {
    return (unit->option_flags & option_flag::big_endian) != 0;
}

// Where the data of the current record must stop in the buffer.
uint8_t* capacity_end(const lub* unit) {
    uint8_t* const start = unit->record_start;
    uint64_t length = unit->record_length;
    const uint8_t type = unit_record_type(unit);
    if (is_blocked(unit)) length = length > 2 ? length - 2 : 0;  // room for the closing marks
    else if (type == record_type::variable) length = length > 4 ? length - 4 : 0;
    else if (type == record_type::stream_lf || type == record_type::stream_cr) length = length > 1 ? length - 1 : 0;
    else if (type == record_type::segmented && length > segment_header + largest_segment_data)
        length = segment_header + largest_segment_data;
    uint8_t* end = start + length;
    // The nearer of two limits wins. A VARIABLE record_length of 2048 allows data up to offset
    // 2044, leaving 4 bytes for the trailing word; if the buffer ends 1000 bytes after
    // record_start, data stops at offset 996 instead.
    uint8_t* buffer_end = unit->buffer_base + unit->buffer_size - spare_bytes;
    return end < buffer_end ? end : buffer_end;
}

// The 4 bytes skipped for VARIABLE and segmented records hold their header. Blocked records skip
// nothing, because their marks are stored through the cursor like data.
uint8_t* data_start(const lub* unit) {
    const uint8_t type = unit_record_type(unit);
    if (is_blocked(unit)) return unit->record_start;
    if (type == record_type::variable || type == record_type::segmented)
        return unit->record_start + 4;
    return unit->record_start;
}

// The file position now (after held-back output went out); false when it cannot be told.
bool file_position(lub* unit, int64_t* at) {
    if (!plat::seek(unit->os_handle, 0, plat::seek_from::current, at)) {
        unit->system_error = plat::last_error();
        return false;
    }
    return true;
}

// Must run before a direct write or a position query: held-back records belong earlier in the file
// than whatever is written next. The empty low_level_write call is what pushes them out.
bool flush_held(lub* unit) {
    if ((unit->open_flags & open_flag::held_back) == 0) return true;
    if (low_level_write(unit, nullptr, 0) < 0) {
        unit->system_error = plat::last_error();
        return false;
    }
    return true;
}

// Cuts the file after the record just written when the unit asks for it.
for_status truncate_if_asked(lub* unit) {
    unit->open_flags &= ~open_flag::end_seen;
    if ((unit->open_flags & open_flag::truncate_after_write) == 0) return 0;
    // Cleared before the cut is tried, so one request leads to one attempt.
    unit->open_flags &= ~open_flag::truncate_after_write;
    // An unformatted stream file keeps what follows the bytes written.
    if (!is_unformatted_stream(unit) && !plat::set_end_of_file(unit->os_handle)) {
        unit->system_error = plat::last_error();
        return cond::write_error;
    }
    return 0;
}

// Writes a 4-byte word at a file position and comes back to `resume`.
bool rewrite_word(lub* unit, int64_t at, uint32_t value, int64_t resume) {
    uint8_t word[4];
    store_word(word, value, big_endian_words(unit));
    if (!plat::seek(unit->os_handle, at, plat::seek_from::begin, nullptr) ||
        !write_straight(unit, word, 4) ||
        !plat::seek(unit->os_handle, resume, plat::seek_from::begin, nullptr)) {
        // write_straight stores its own error code, which is kept; a failed seek stores none, so
        // it is fetched here.
        if (unit->system_error == 0) unit->system_error = plat::last_error();
        return false;
    }
    return true;
}

// Makes the buffer larger for `wanted` more bytes. Held-back records go out first, so that
// the record being built stands at the start of the buffer.
for_status grow_for(lub* unit, uint64_t wanted) {
    // FIXED records are refused even when the unit's flag allows growth.
    if (!may_grow(unit) || unit_record_type(unit) == record_type::fixed) return cond::record_overflow;
    if (unit->record_start != unit->buffer_base) {
        if (!flush_held(unit)) return cond::write_error;
        const size_t used = static_cast<size_t>(unit->record_cursor - unit->record_start);
        // Source and target lie in the same buffer and may overlap, hence memmove. Both record
        // pointers are then rebased, so a pointer a caller took earlier is stale.
        std::memmove(unit->buffer_base, unit->record_start, used);
        unit->record_start = unit->buffer_base;
        unit->record_cursor = unit->buffer_base + used;
    }
    // Growing by at least 512 bytes or an eighth of the record keeps many small appends from each
    // enlarging the buffer. The step is rounded up to a multiple of 16: for 100 wanted bytes and a
    // record_length of 8192 it is 1024, and for 1030 wanted bytes it is 1040.
    uint64_t step = wanted;
    if (step < 512) step = 512;
    if (step < unit->record_length / 8) step = unit->record_length / 8;
    step = (step + 15) & ~uint64_t{15};
    if (step > 0x7FFFFFFFu) return cond::no_memory;
    if (grow_record(unit, static_cast<uint32_t>(step)) != 0) return cond::no_memory;
    return 0;
}

// ---- VARIABLE records written through in subrecords ----

bool start_through(lub* unit) {
    // The leading length word is rewritten later by seeking back, which is why this way is limited
    // to disk files.
    if (!is_disk(unit)) return false;
    if (!flush_held(unit)) return false;
    int64_t at = 0;
    if (!file_position(unit, &at)) return false;
    lub::unformatted_state& st = unit->unformatted;
    st.lead_position = at;
    uint8_t* const start = unit->record_start;
    store_word(start, 0, false);  // rewritten when the subrecord is complete
    if (!write_straight(unit, start, static_cast<uint64_t>(unit->record_cursor - start)))
        return false;
    // Counts data bytes already in the file, without the length word. Bytes still in the buffer
    // are extra: the subrecord's length so far is through plus what is buffered.
    st.through = static_cast<uint64_t>(unit->record_cursor - (start + 4));
    st.writing_through = 1;
    // The buffer now serves as a staging area for data, starting behind the slot of the length
    // word.
    unit->record_cursor = start + 4;
    return true;
}

bool flush_through_buffer(lub* unit) {
    uint8_t* const first = unit->record_start + 4;
    const uint64_t buffered = static_cast<uint64_t>(unit->record_cursor - first);
    if (buffered == 0) return true;
    if (!write_straight(unit, first, buffered)) return false;
    // The bytes move from the buffered count to the written count, so their sum, the subrecord's
    // length, does not change.
    unit->unformatted.through += buffered;
    unit->record_cursor = first;
    return true;
}

// Completes the current subrecord: its trailing word, then its leading word rewritten.
bool close_subrecord(lub* unit, bool more_follow) {
    lub::unformatted_state& st = unit->unformatted;
    if (!flush_through_buffer(unit)) return false;
    const uint32_t length = static_cast<uint32_t>(st.through);
    uint8_t word[4];
    // A negative trailing word says that a subrecord came before; a negative leading word says
    // that another follows. Three subrecords of lengths a, b and c get leading words -a, -b, c and
    // trailing words a, -b, -c.
    store_word(word, st.subrecords > 0 ? 0u - length : length, big_endian_words(unit));
    if (!write_straight(unit, word, 4)) return false;
    // The 8 covers both length words: a subrecord led at 100 with 1000 data bytes ends at 1108,
    // where the next one begins.
    const int64_t end = st.lead_position + 8 + static_cast<int64_t>(st.through);
    if (!rewrite_word(unit, st.lead_position, more_follow ? 0u - length : length, end))
        return false;
    ++st.subrecords;
    if (!more_follow) return true;
    st.lead_position = end;
    st.through = 0;
    // Reserves the next subrecord's leading word; the real length replaces it when that subrecord
    // is closed.
    store_word(word, 0, false);
    return write_straight(unit, word, 4);
}

for_status append_through(lub* unit, const uint8_t* data, uint64_t count) {
    lub::unformatted_state& st = unit->unformatted;
    uint8_t* const first = unit->record_start + 4;
    while (count > 0) {
        const uint64_t buffered = static_cast<uint64_t>(unit->record_cursor - first);
        const uint64_t room = max_subrecord - (st.through + buffered);
        // A full subrecord is closed when more data is at hand, not when it fills up, so a record
        // that ends exactly at the limit gets no empty subrecord after it.
        if (room == 0) {
            if (!close_subrecord(unit, true)) return cond::write_error;
            continue;
        }
        const uint64_t chunk = count < room ? count : room;
        if (chunk <= static_cast<uint64_t>(capacity_end(unit) - unit->record_cursor)) {
            std::memcpy(unit->record_cursor, data, static_cast<size_t>(chunk));
            unit->record_cursor += chunk;
        } else {
            // Too large for the buffer: the buffered bytes must go first to keep the file in
            // order, then the caller's bytes are written without a copy.
            if (!flush_through_buffer(unit) || !write_straight(unit, data, chunk))
                return cond::write_error;
            st.through += chunk;
        }
        data += chunk;
        count -= chunk;
    }
    return 0;
}

for_status end_through(lub* unit) {
    if (!close_subrecord(unit, false)) return cond::write_error;
    unit->record_cursor = unit->record_start + 4;
    // The cut comes last, after rewrite_word has moved the file position back to the end of the
    // record.
    return truncate_if_asked(unit);
}

// ---- The blocked layout ----

// Writes out the part of the record that the buffer holds; the open block's leading byte
// is then rewritten in the file.
for_status flush_blocks(lub* unit) {
    if (!flush_held(unit)) return cond::write_error;
    int64_t at = 0;
    if (!file_position(unit, &at)) return cond::write_error;
    lub::unformatted_state& st = unit->unformatted;
    uint8_t* const start = unit->record_start;
    if (!write_straight(unit, start, static_cast<uint64_t>(unit->record_cursor - start)))
        return cond::write_error;
    // Turns the buffer offset of the open block's leading byte into a file position before the
    // buffer is reset: at 4096 with offset 130 it is 4226. A position already known is kept, since
    // one block can span several flushes.
    if (st.block_open_file < 0) st.block_open_file = at + st.block_open;
    unit->record_start = unit->buffer_base;
    unit->record_cursor = unit->buffer_base;
    return 0;
}

void open_block(lub* unit) {
    lub::unformatted_state& st = unit->unformatted;
    // An offset instead of a pointer, because grow_for can move the record. It is 1, not 0, when
    // the file mark precedes the first block.
    st.block_open = static_cast<uint32_t>(unit->record_cursor - unit->record_start);
    // A negative position means that the leading byte is still in the buffer and can be changed
    // there.
    st.block_open_file = -1;
    *unit->record_cursor++ = block_continues;
    st.left = block_data;
}

for_status append_blocked(lub* unit, const uint8_t* data, uint64_t count) {
    lub::unformatted_state& st = unit->unformatted;
    while (count > 0) {
        // A full block is closed when more data arrives. A 128-byte record is therefore one block
        // marked 128 at both ends, while 130 bytes give 129, 128 data bytes, 129, then 2, 2 data
        // bytes, 2.
        if (st.left == 0) {
            // Two bytes are needed together: the full block's closing mark and the next block's
            // leading mark.
            if (capacity_end(unit) - unit->record_cursor < 2) {
                if (for_status s = is_disk(unit) ? flush_blocks(unit) : grow_for(unit, 2)) return s;
            }
            *unit->record_cursor++ = block_continues;  // the full block is followed by another
            open_block(unit);
        }
        uint64_t room = static_cast<uint64_t>(capacity_end(unit) - unit->record_cursor);
        if (room == 0) {
            if (for_status s = is_disk(unit) ? flush_blocks(unit) : grow_for(unit, count))
                return s;
            // The flush or growth has changed the cursor and the limit, so room is measured again.
            continue;
        }
        uint64_t chunk = count < st.left ? count : st.left;
        if (chunk > room) chunk = room;
        std::memcpy(unit->record_cursor, data, static_cast<size_t>(chunk));
        unit->record_cursor += chunk;
        st.left -= chunk;
        data += chunk;
        count -= chunk;
    }
    return 0;
}

for_status end_blocked(lub* unit) {
    lub::unformatted_state& st = unit->unformatted;
    // The bytes used in the last block, 0 for an empty record. This count replaces the provisional
    // 129 in the leading byte and is also the closing byte.
    const uint8_t n = static_cast<uint8_t>(block_data - st.left);
    *unit->record_cursor++ = n;
    if (st.block_open_file < 0) {
        unit->record_start[st.block_open] = n;
    } else {
        int64_t resume = 0;
        // Held-back output goes first so that resume is the true end of what has been written; the
        // last seek returns there, and the buffered rest then continues the record.
        if (!flush_held(unit) || !file_position(unit, &resume) ||
            !plat::seek(unit->os_handle, st.block_open_file, plat::seek_from::begin, nullptr) ||
            !write_straight(unit, &n, 1) ||
            !plat::seek(unit->os_handle, resume, plat::seek_from::begin, nullptr))
            return cond::write_error;
    }
    uint8_t* const start = unit->record_start;
    const uint32_t count = static_cast<uint32_t>(unit->record_cursor - start);
    if (count != 0 && low_level_write(unit, start, count) < 0) {
        unit->system_error = plat::last_error();
        return cond::write_error;
    }
    unit->device_flags |= device_flag::compat_end_mark_owed;
    return truncate_if_asked(unit);
}

// ---- Segments ----

for_status put_segment(lub* unit) {
    unit->record_high = nullptr;
    if (for_status s = write_unformatted_record(unit)) return s;
    unit->record_start = base_of(unit);
    // A zero control word marks a middle segment, neither first nor last. Three segments carry 1,
    // 0 and 2; a record in one segment carries 3.
    unit->record_start[2] = 0;
    unit->record_start[3] = 0;
    unit->record_cursor = unit->record_start + segment_header;
    return 0;
}

for_status append_segmented(lub* unit, const uint8_t* data, uint64_t count) {
    while (count > 0) {
        uint64_t room = static_cast<uint64_t>(capacity_end(unit) - unit->record_cursor);
        // A segment leaves when there are more bytes to place, so a record that exactly fills one
        // is not followed by an empty segment.
        if (room == 0) {
            if (for_status s = put_segment(unit)) return s;
            continue;
        }
        const uint64_t chunk = count < room ? count : room;
        std::memcpy(unit->record_cursor, data, static_cast<size_t>(chunk));
        unit->record_cursor += chunk;
        data += chunk;
        count -= chunk;
    }
    return 0;
}

// STREAM data too large for the buffer goes to the file with what is buffered.
bool stream_straight(lub* unit, const uint8_t* data, uint64_t count) {
    // File order decides the steps: earlier held-back records, then this record's buffered bytes,
    // then the new data.
    if (!flush_held(unit)) return false;
    uint8_t* const start = unit->record_start;
    if (!write_straight(unit, start, static_cast<uint64_t>(unit->record_cursor - start)))
        return false;
    unit->record_start = unit->buffer_base;
    unit->record_cursor = unit->buffer_base;
    return write_straight(unit, data, count);
}

}  // namespace

bool write_straight(lub* unit, const void* data, uint64_t count) {
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    while (count > 0) {
        // write_file takes a 32-bit count, so large data goes out in parts of at most 1 GiB.
        const uint32_t part = count > 0x40000000u ? 0x40000000u : static_cast<uint32_t>(count);
        uint32_t done = 0;
        // A short write is continued by the loop. A write that succeeds with zero bytes counts as
        // a failure, since the loop would otherwise not end.
        if (!plat::write_file(unit->os_handle, bytes, part, &done) || done == 0) {
            unit->system_error = plat::last_error();
            return false;
        }
        bytes += done;
        count -= done;
    }
    return true;
}

for_status begin_unformatted_record(lub* unit) {
    // Has to succeed before the record state below is touched, because it readies the unit for
    // output.
    if (for_status s = prepare_for_output(unit, 0)) return s;
    lub::unformatted_state& st = unit->unformatted;
    // Clears what the previous record left; append_unformatted and end_unformatted_record choose
    // their path by writing_through.
    st.writing_through = 0;
    st.through = 0;
    st.subrecords = 0;
    st.block_open_file = -1;
    unit->record_high = nullptr;
    unit->record_start = base_of(unit);
    uint8_t* start = unit->record_start;
    const uint8_t type = unit_record_type(unit);
    if (is_blocked(unit)) {
        unit->record_cursor = start;
        // The mark is written once: the flag is dropped here, so later records start directly with
        // their block.
        if (unit->device_flags & device_flag::compat_at_start) {
            *unit->record_cursor++ = compat_file_mark;
            unit->device_flags &= ~device_flag::compat_at_start;
        }
        open_block(unit);
        return 0;
    }
    if (type == record_type::segmented) {
        start[2] = segment_first;
        start[3] = 0;
    }
    unit->record_cursor = data_start(unit);
    // A relative file's record begins with its mark, as direct access writes it.
    if (type == record_type::fixed && unit->organization == organization::relative &&
        (unit->open_flags & open_flag::default_option))
        *unit->record_cursor++ = record_written_mark;
    return 0;
}

for_status append_unformatted(lub* unit, const void* data, uint64_t count) {
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    if (is_blocked(unit)) return append_blocked(unit, bytes, count);
    const uint8_t type = unit_record_type(unit);
    if (type == record_type::variable && unit->unformatted.writing_through)
        return append_through(unit, bytes, count);
    if (type == record_type::segmented) return append_segmented(unit, bytes, count);
    uint8_t* cursor = unit->record_cursor;
    if (count <= static_cast<uint64_t>(capacity_end(unit) - cursor)) {
        // Short way: the common value sizes as one fixed-size move each.
        if (fast_paths && count == 8) std::memcpy(cursor, bytes, 8);
        else if (fast_paths && count == 4) std::memcpy(cursor, bytes, 4);
        else std::memcpy(cursor, bytes, static_cast<size_t>(count));
        unit->record_cursor = cursor + count;
        return 0;
    }
    // Nothing has been copied at this point, so an overflowing FIXED record keeps the bytes of
    // earlier appends and takes none of the new ones.
    if (type == record_type::fixed || !may_grow(unit)) return cond::record_overflow;
    const uint64_t held = static_cast<uint64_t>(cursor - data_start(unit));
    // Past the memory limit a sequential VARIABLE record moves to the file instead of growing
    // further. If that cannot start, as on a unit that is not a disk file, growth is tried below.
    if (type == record_type::variable && unit->device_class == device_class::unfmt_seq &&
        held + count > variable_memory_limit && start_through(unit))
        return append_through(unit, bytes, count);
    if (type == record_type::stream && count >= unit->record_length) {
        if (!stream_straight(unit, bytes, count)) return cond::write_error;
        return 0;
    }
    // When the buffer cannot grow, VARIABLE and stream records still have the direct way to the
    // file. Otherwise a write error is passed on, and other causes are reported as
    // record_overflow.
    if (for_status s = grow_for(unit, count)) {
        if (type == record_type::variable && unit->device_class == device_class::unfmt_seq &&
            start_through(unit))
            return append_through(unit, bytes, count);
        if (type == record_type::stream && stream_straight(unit, bytes, count)) return 0;
        return s == cond::write_error ? s : cond::record_overflow;
    }
    // Starts over because grow_for may have moved the record, which leaves the local cursor stale.
    return append_unformatted(unit, bytes, count);
}

for_status end_unformatted_record(lub* unit) {
    if (is_blocked(unit)) return end_blocked(unit);
    const uint8_t type = unit_record_type(unit);
    if (type == record_type::variable && unit->unformatted.writing_through) return end_through(unit);
    // Added to the bits already there, so a record that fits one segment is both first and last.
    if (type == record_type::segmented) unit->record_start[2] |= segment_last;
    unit->record_high = nullptr;
    return write_unformatted_record(unit);
}

namespace {

// A continuation call finds its unit in the frame slot. A missing one is reported as an internal
// error and handed back as null, which the caller must test.
lub* statement_unit(for_word* frame) {
    lub* unit = frame != nullptr ? reinterpret_cast<lub*>(frame[FOR_FRAME_LUB]) : nullptr;
    if (unit == nullptr) for__internal_error("for_wseq", __LINE__);
    return unit;
}

// One item: straight from the variable, or value by value through the conversion.
for_status write_item(lub* unit, const desc_item& item, const array_shape& shape) {
    return for_each_piece(unit, item, shape, [unit](const item_piece& p) -> for_status {
        // Three kinds of piece: byte-reversed copies, raw bytes when element is 0, and values that
        // are converted singly. The last kind passes through a 16-byte scratch area, which bounds
        // the converted size.
        if (p.swap != 0) return append_reversed(unit, p, append_unformatted);
        if (p.element == 0) return append_unformatted(unit, p.at, p.count);
        uint8_t converted[16];
        if (convert_for_write(unit, p.type, p.at, p.element, converted) != 0)
            report_conversion_failure(unit);
        return append_unformatted(unit, converted, p.count);
    });
}

// Short way: a FIXED record that is exactly one item goes to the file straight from the
// variable. Reference: write_item, which assembles the same record in the buffer.
bool write_whole_fixed(lub* unit, const desc_item& item, const array_shape& shape,
                       item_cursor next, for_status* status) {
    // Conditions for skipping the buffer: this is the first item, the next descriptor ends the
    // statement, no conversion applies and the item's length equals the record's. Bounded arrays
    // are left to write_item, whose walk follows their shape. The cursor is a copy, so looking
    // ahead does not consume the descriptor.
    if (!fast_paths || unit->unformatted.items != 0 ||
        unit_record_type(unit) != record_type::fixed || unit_converts(unit) ||
        next.desc[0] != FOR_TYPE_END ||
        static_cast<uint32_t>(item.length) != unit->record_length ||
        (shape.mechanism == FOR_MECH_BOUNDED || shape.mechanism == FOR_MECH_CHAR_BOUNDED))
        return false;
    *status = 0;
    if (!flush_held(unit) || !write_straight(unit, item.address, unit->record_length))
        *status = cond::write_error;
    else
        *status = truncate_if_asked(unit);
    unit->record_cursor = unit->record_start;
    // Tells transfer that the record is already in the file; without it end_unformatted_record
    // would write a second one.
    unit->unformatted.single_item = 1;
    return true;
}

int transfer(for_word* frame, lub* unit, const uint8_t* desc, const for_word* addr) {
    item_cursor cursor{desc, addr};
    for (;;) {
        desc_item item;
        array_shape shape;
        if (for_status s = decode_item(&cursor, &item, &shape))
            return for__io_error(io_action::release, s, s, unit);
        // The record stays open in the unit, and the next xmit call appends to it.
        if (item.type == FOR_TYPE_BATCH) return 0;
        if (item.type == FOR_TYPE_END || item.type == FOR_TYPE_MARKER_END) {
            for_status s = unit->unformatted.single_item ? 0 : end_unformatted_record(unit);
            unit->unformatted.single_item = 0;
            if (s != 0) return for__io_error(io_action::release, s, s, unit);
            // Advanced after the record was written without error, so a failed write leaves the
            // number as it was.
            ++unit->record_number;
            return end_statement(frame, unit, family::write_seq_unformatted);
        }
        for_status s = 0;
        if (!write_whole_fixed(unit, item, shape, cursor, &s)) s = write_item(unit, item, shape);
        // Counted for both ways of writing, so a later item in the same statement cannot take the
        // whole-record way.
        ++unit->unformatted.items;
        if (s != 0) return for__io_error(io_action::release, s, s, unit);
    }
}

}  // namespace
}  // namespace vornmd

using namespace vornmd;

extern "C" FOR_EXPORT int for_write_seq(for_word* frame, int32_t unit_number, uint32_t flags,
                                        const uint8_t* desc, const for_word* addr, ...) {
    VORNMD_EXTRA_ARGUMENTS(extra, specifiers, flags, addr);
    start_result r =
        start_statement<family::write_seq_unformatted>(frame, unit_number, flags, extra, specifiers);
    // Without a unit there is nothing to release, so the status of the start is returned directly.
    if (r.unit == nullptr) return r.status;
    lub* unit = r.unit;
    // These counters last across xmit calls and are reset here, once per statement.
    unit->unformatted.items = 0;
    unit->unformatted.single_item = 0;
    if (for_status s = begin_unformatted_record(unit))
        return for__io_error(io_action::release, s, s, unit);
    return transfer(frame, unit, desc, addr);
}

extern "C" FOR_EXPORT int for_write_seq_xmit(for_word* frame, const uint8_t* desc,
                                             const for_word* addr) {
    lub* unit = statement_unit(frame);
    if (unit == nullptr) return condition_number(cond::internal_error);
    // No begin call here: the record opened by for_write_seq is continued at its cursor.
    return transfer(frame, unit, desc, addr);
}
