// Unformatted sequential READ (module for_rseq): VARIABLE records streamed through the
// read-ahead (large pieces straight into the variable), segments, blocks, the other layouts
// through the record input layer.
#include <cstdarg>
#include <cstring>

#include "vornmd/vornmd.h"
#include "zizidi/core/extra_flags.hpp"
#include "zizidi/core/fast_path.hpp"
#include "zizidi/io/for_get.hpp"
#include "zizidi/io/for_put.hpp"
#include "zizidi/transfer/unformatted.hpp"
#include "zizidi/io/transfer_statement.hpp"

namespace vornmd {
namespace {

// Reads sequential unformatted records and spreads their bytes over the items of a READ.
// begin_read opens the record, transfer sends each item through read_item to the copy routine of
// the unit's layout, and end_read passes over what the list did not take. VARIABLE records work on
// the read-ahead pointer and count, the other layouts on record_cursor and record_limit, which
// get_record refills. The fields of unit->unformatted say how much of the current subrecord or
// block is left and whether another follows; they must survive from for_read_seq to the xmit calls
// that continue its list.
constexpr uint8_t compat_file_mark = 0x4B;
constexpr uint8_t block_continues = 129;
constexpr uint8_t compat_end_mark = 130;
constexpr uint8_t control_z = 26;

bool is_blocked(const lub* unit) { return unit->device_class == device_class::unfmt_seq_compat; }

for_status read_failure(lub* unit) { return read_failure_status(unit, plat::last_error()); }

// ---- The read-ahead ----

uint32_t available(const lub* unit) {
    // The count means something only while readahead_pending is set and there is a position to go
    // with it; otherwise the buffer is treated as empty.
    if ((unit->open_flags & open_flag::readahead_pending) == 0 || unit->readahead_next == nullptr)
        return 0;
    return unit->readahead_count;
}

// `n` must not exceed the available count, which is unsigned and would wrap. Callers limit it by
// available or by what fill returned.
void consume(lub* unit, uint32_t n) {
    unit->readahead_next += n;
    unit->readahead_count -= n;
}

// Makes at least `need` bytes (no more than the buffer holds) available, unless the input
// ends first; *have receives what is available.
for_status fill(lub* unit, uint32_t need, uint32_t* have) {
    // A short result is not an error here: at the end of the input the status is 0 and *have is
    // below `need`, so each caller compares the two and decides what the shortage means.
    uint32_t count = available(unit);
    if (count >= need) {
        *have = count;
        return 0;
    }
    // Unused bytes move to the front to make room behind them. The two ranges can overlap, hence
    // memmove.
    if (count != 0 && unit->readahead_next != unit->buffer_base)
        std::memmove(unit->buffer_base, unit->readahead_next, count);
    unit->readahead_next = unit->buffer_base;
    unit->open_flags |= open_flag::readahead_pending;
    for (;;) {
        uint32_t done = 0;
        // Each read asks for all the free space, not just for `need`, so a request for 4 bytes can
        // bring in a whole buffer and spare later reads.
        const bool ok = low_level_read(unit->os_handle, unit->buffer_base + count,
                                       unit->buffer_size - count, &done, false, false,
                                       unit->std_output);
        count += done;
        // The count is brought up to date before the result is tested, so that bytes which did
        // arrive are not lost from the bookkeeping when the read fails.
        unit->readahead_count = count;
        unit->readahead_end = unit->buffer_base + count;
        if (!ok) return read_failure(unit);
        // A read of 0 bytes is the end of the input; a shorter read than asked for only leads to
        // another round.
        if (done == 0 || count >= need) break;
    }
    *have = count;
    return 0;
}

// The bytes 00 00 01 00 give 256 as big-endian and 65536 as little-endian. Building the word byte
// by byte also avoids an unaligned load.
uint32_t load_word(const uint8_t* p, bool big_endian) {
    uint32_t w = 0;
    for (int i = 0; i < 4; ++i) w |= uint32_t{p[i]} << (big_endian ? 24 - 8 * i : 8 * i);
    return w;
}
bool big_endian_words(const lub* unit) {
    return (unit->option_flags & option_flag::big_endian) != 0;
}

// ---- VARIABLE records ----

// The leading word of a record (first) or of a following subrecord.
for_status read_lead_word(lub* unit, bool first) {
    uint32_t have = 0;
    if (for_status s = fill(unit, 4, &have)) return s;
    // No bytes at all is a normal end of file before a record, but an error before a following
    // subrecord, since the one before it promised more.
    if (have == 0) return first ? cond::end_of_file : cond::read_error;
    if (have < 4) return cond::read_error;
    const uint32_t word = load_word(unit->readahead_next, big_endian_words(unit));
    const int32_t length = static_cast<int32_t>(word);
    // This value has no positive counterpart in 32 bits, so it cannot be the negated length of a
    // continued subrecord.
    if (length == INT32_MIN) return cond::bad_unformatted_structure;
    lub::unformatted_state& st = unit->unformatted;
    // A length of 1 can also be an ordinary one-byte record. The bytes are only looked at, not
    // consumed, so if the data byte is not 26 or fewer than nine bytes are left, reading goes on
    // below as for any other length.
    if (first && length == 1) {
        // The end-file record: one byte 26 between two words of 1.
        if (for_status s = fill(unit, 9, &have)) return s;
        if (have >= 9 && unit->readahead_next[4] == control_z) {
            // The nine bytes are the two words and the byte between them. The end-file record
            // counts as a record, so the number moves on.
            consume(unit, 9);
            ++unit->record_number;
            unit->option_flags &= ~option_flag::position_asis;
            return cond::end_of_file;
        }
    }
    consume(unit, 4);
    // The sign says whether another subrecord follows: -100 gives continued = 1 and left = 100,
    // while 100 gives the last subrecord with the same amount of data. The negation is done in 64
    // bits.
    st.continued = length < 0;
    st.left = static_cast<uint64_t>(length < 0 ? -static_cast<int64_t>(length) : length);
    return 0;
}

for_status read_trail_word(lub* unit) {
    uint32_t have = 0;
    if (for_status s = fill(unit, 4, &have)) return s;
    if (have < 4) return cond::read_error;
    // A record is read by its leading words; the trailing word is passed over unchecked
    // (BACKSPACE is what reads it), so files whose trailing words differ still read.
    consume(unit, 4);
    return 0;
}

for_status next_subrecord(lub* unit) {
    // The file position must be just behind the subrecord's data here, that is, st.left must be 0;
    // otherwise data bytes would be taken for the two words.
    if (for_status s = read_trail_word(unit)) return s;
    return read_lead_word(unit, false);
}

// Works off the item from three sources: what the read-ahead holds, the file directly for large
// pieces, or a refilled buffer. st.left limits each step, so the words between subrecords never
// reach the variable.
for_status copy_variable(lub* unit, uint8_t* dest, uint64_t count) {
    lub::unformatted_state& st = unit->unformatted;
    while (count > 0) {
        // Looked at only while bytes are still wanted, so an item that ends exactly with a
        // subrecord leaves the words behind it to the next item or to end_variable. Going round
        // again also copes with a subrecord of length 0.
        if (st.left == 0) {
            if (!st.continued) return cond::too_much_data;
            if (for_status s = next_subrecord(unit)) return s;
            continue;
        }
        const uint64_t want = count < st.left ? count : st.left;
        uint64_t take = available(unit);
        if (take > want) take = want;
        if (take > 0) {
            std::memcpy(dest, unit->readahead_next, static_cast<size_t>(take));
            consume(unit, static_cast<uint32_t>(take));
        } else if (fast_paths && want >= unit->buffer_size) {
            // Short way: a large piece goes straight from the file into the variable.
            // Reference: the read-ahead's fill and copy below, buffer by buffer.
            uint64_t got = 0;
            // Reached only when the read-ahead is empty. With bytes still buffered, the file
            // position would be ahead of the record and the data would come out of order.
            if (!read_straight(unit, dest, want, &got)) return read_failure(unit);
            if (got < want) return cond::read_error;
            take = want;
        } else {
            uint32_t have = 0;
            // One byte is enough to go on; the next round copies whatever the refill brought.
            if (for_status s = fill(unit, 1, &have)) return s;
            if (have == 0) return cond::read_error;  // the record runs past the end
            continue;
        }
        dest += take;
        count -= take;
        st.left -= take;
    }
    return 0;
}

// Passes over `count` bytes of the file: what the read-ahead holds, then by seeking.
for_status skip_bytes(lub* unit, uint64_t count) {
    uint64_t take = available(unit);
    if (take > count) take = count;
    // The buffered bytes must go first, because the file position already lies behind them; with
    // the read-ahead emptied, seeking by the remaining count lands at the right place.
    consume(unit, static_cast<uint32_t>(take));
    count -= take;
    if (count == 0) return 0;
    if (unit->open_flags & open_flag::disk_file) {
        int64_t size = 0, at = 0;
        if (!plat::file_size(unit->os_handle, &size) ||
            !plat::seek(unit->os_handle, 0, plat::seek_from::current, &at)) {
            unit->system_error = plat::last_error();
            return cond::read_error;
        }
        // A seek past the end of a file can succeed, so a truncated record is found by comparing
        // sizes: at byte 900 of 1000, skipping 150 gives read_error.
        if (static_cast<uint64_t>(size - at) < count) return cond::read_error;
        if (!plat::seek(unit->os_handle, static_cast<int64_t>(count), plat::seek_from::current,
                        nullptr)) {
            unit->system_error = plat::last_error();
            return cond::read_error;
        }
        return 0;
    }
    // Input that is not a disk file is read and thrown away, buffer by buffer.
    while (count > 0) {
        uint32_t have = 0;
        if (for_status s = fill(unit, 1, &have)) return s;
        if (have == 0) return cond::read_error;
        const uint32_t n = count < have ? static_cast<uint32_t>(count) : have;
        consume(unit, n);
        count -= n;
    }
    return 0;
}

// Leaves the unit at the leading word of the next record. For a record with 20 bytes left in a
// continued subrecord and 50 in the last one, it skips 20, takes the two words between them, skips
// 50 and takes the final word.
for_status end_variable(lub* unit) {
    lub::unformatted_state& st = unit->unformatted;
    for (;;) {
        if (for_status s = skip_bytes(unit, st.left)) return s;
        st.left = 0;
        if (!st.continued) return read_trail_word(unit);
        if (for_status s = next_subrecord(unit)) return s;
    }
}

// ---- Records through the record input layer ----

// Bytes of the STREAM source (the blocked layout) got from the file and not yet used.
bool stream_empty(const lub* unit) {
    // A position alone is not enough: without readahead_pending, the cursor and limit may still be
    // set from earlier use, and get_record has to be called.
    return (unit->open_flags & open_flag::readahead_pending) == 0 ||
           unit->record_cursor == nullptr || unit->record_cursor >= unit->record_limit;
}

// The next byte of a STREAM source, refilling from the file.
for_status next_stream_byte(lub* unit, uint8_t* out, bool at_record_start) {
    if (stream_empty(unit)) {
        const for_status s = get_record(unit);
        // The end of the input is an end of file only where a record may begin; inside a record it
        // means that the data is cut short.
        if (s == cond::end_of_file && !at_record_start) return cond::read_error;
        if (s != 0) return s;
    }
    *out = *unit->record_cursor++;
    return 0;
}

// Reads the length byte that opens a block.
for_status open_block(lub* unit, bool at_record_start) {
    uint8_t mark = 0;
    if (for_status s = next_stream_byte(unit, &mark, at_record_start)) return s;
    lub::unformatted_state& st = unit->unformatted;
    if (mark == compat_end_mark) {
        --unit->record_cursor;  // the end mark stays: every later READ meets it too
        // At the start of a record the end mark ends the file. Within a record, where a continued
        // block demands another, it is a structure error.
        return at_record_start ? cond::end_of_file_alt : cond::bad_unformatted_structure;
    }
    if (mark > block_continues) return cond::bad_unformatted_structure;
    // The raw length byte is kept because the closing byte must repeat it. Both 128 and 129 stand
    // for 128 data bytes, but only 129 says that another block follows: 300 bytes come as 129, 129
    // and 44, that is, 128 + 128 + 44.
    st.block_length = mark;
    st.block_last = mark != block_continues;
    st.left = mark == block_continues ? 128 : mark;
    return 0;
}

// Checks the closing byte of a block whose data is used up.
for_status close_block(lub* unit) {
    uint8_t mark = 0;
    if (for_status s = next_stream_byte(unit, &mark, false)) return s;
    return mark == unit->unformatted.block_length ? 0 : cond::bad_unformatted_structure;
}

for_status copy_blocked(lub* unit, uint8_t* dest, uint64_t count) {
    lub::unformatted_state& st = unit->unformatted;
    while (count > 0) {
        // The closing byte of a block is taken only when the item wants more data, so a list that
        // ends exactly with a block leaves it to end_blocked.
        if (st.left == 0) {
            if (for_status s = close_block(unit)) return s;
            if (st.block_last) {
                st.block_length = 0;  // closing byte taken: nothing more to check at the end
                st.left = 0;
                // This layout has no segments; the flag tells end_blocked that the closing byte is
                // gone. Without it, the next record's length byte would be taken as the closing
                // one.
                st.segment_last = 1;
                return cond::too_many_bytes;
            }
            if (for_status s = open_block(unit, false)) return s;
            continue;
        }
        if (stream_empty(unit)) {
            const for_status s = get_record(unit);
            // The block's length promised more bytes, so the end of the input here is an error and
            // not an end of file.
            if (s != 0) return s == cond::end_of_file ? cond::read_error : s;
        }
        uint64_t take = static_cast<uint64_t>(unit->record_limit - unit->record_cursor);
        if (take > st.left) take = st.left;
        if (take > count) take = count;
        std::memcpy(dest, unit->record_cursor, static_cast<size_t>(take));
        unit->record_cursor += take;
        dest += take;
        count -= take;
        st.left -= take;
    }
    return 0;
}

for_status end_blocked(lub* unit) {
    lub::unformatted_state& st = unit->unformatted;
    if (st.segment_last) return 0;  // the last block was closed already
    for (;;) {
        // Passes over the unread data by moving the cursor, refilling as needed; a block can
        // stretch over more than one refill.
        while (st.left > 0) {
            if (stream_empty(unit)) {
                const for_status s = get_record(unit);
                if (s != 0) return s == cond::end_of_file ? cond::read_error : s;
            }
            uint64_t take = static_cast<uint64_t>(unit->record_limit - unit->record_cursor);
            if (take > st.left) take = st.left;
            unit->record_cursor += take;
            st.left -= take;
        }
        if (for_status s = close_block(unit)) return s;
        if (st.block_last) return 0;
        if (for_status s = open_block(unit, false)) return s;
    }
}

// The control word that starts every segment's data.
for_status take_segment_control(lub* unit, bool first) {
    // The control word is stored low byte first. Bit 0 marks the first segment and bit 1 the last:
    // 3 is a record of one segment, 1 the first of several, 0 one in the middle and 2 the last. A
    // first segment without bit 0, or a later one with it, means that reading is out of step with
    // the records.
    if (unit->record_limit - unit->record_cursor < 2) return cond::segment_format;
    const uint16_t control = static_cast<uint16_t>(unit->record_cursor[0] | unit->record_cursor[1] << 8);
    unit->record_cursor += 2;
    if (first && control != 1 && control != 3) return cond::segment_format;
    if (!first && control != 0 && control != 2) return cond::segment_format;
    unit->unformatted.segment_last = (control & 2) != 0;
    return 0;
}

for_status next_segment(lub* unit) {
    // An end of file between segments is a format error, because the last control word announced
    // another segment.
    if (for_status s = get_record(unit)) return s == cond::end_of_file ? cond::segment_format : s;
    return take_segment_control(unit, false);
}

for_status copy_buffered(lub* unit, uint8_t* dest, uint64_t count) {
    const uint8_t type = unit_record_type(unit);
    while (count > 0) {
        uint64_t have = static_cast<uint64_t>(unit->record_limit - unit->record_cursor);
        if (have == 0) {
            // A segment may hold nothing but its control word; the loop then simply goes on to the
            // next.
            if (type == record_type::segmented && !unit->unformatted.segment_last) {
                if (for_status s = next_segment(unit)) return s;
                continue;
            }
            // STREAM data has no record boundary, so an item goes on into the next refill, and an
            // end of file there is passed on as it is.
            if (type == record_type::stream) {
                if (for_status s = get_record(unit)) return s;
                continue;
            }
            return cond::too_much_data;
        }
        const uint64_t take = count < have ? count : have;
        // The constant sizes let the compiler turn the copy of a typical 4- or 8-byte value into a
        // plain load and store instead of a library call.
        if (take == 8) std::memcpy(dest, unit->record_cursor, 8);
        else if (take == 4) std::memcpy(dest, unit->record_cursor, 4);
        else std::memcpy(dest, unit->record_cursor, static_cast<size_t>(take));
        unit->record_cursor += take;
        dest += take;
        count -= take;
    }
    return 0;
}

// ---- The statement ----

bool deferred_fixed(const lub* unit) {
    // A FIXED record can wait for the first item, which may be able to take it directly. Relative
    // files with default_option set are left out and are read at once in begin_read.
    return unit_record_type(unit) == record_type::fixed &&
           !(unit->organization == organization::relative &&
             (unit->open_flags & open_flag::default_option));
}

for_status begin_read(lub* unit) {
    lub::unformatted_state& st = unit->unformatted;
    st.left = 0;
    st.continued = 0;
    st.segment_last = 0;
    st.writing_through = 0;  // for READ: the FIXED record is not read yet
    // Output still held back must reach the file before anything is read from it, since both share
    // the file position.
    if ((unit->open_flags & open_flag::held_back) && low_level_write(unit, nullptr, 0) < 0) {
        unit->system_error = plat::last_error();
        return cond::write_error;
    }
    if (is_blocked(unit)) {
        // The mark at the head of the file is checked once. The flag is cleared only after a
        // match, so later READs start directly at a block's length byte.
        if (unit->device_flags & device_flag::compat_at_start) {
            uint8_t mark = 0;
            if (for_status s = next_stream_byte(unit, &mark, true)) return s;
            if (mark != compat_file_mark) return cond::bad_unformatted_structure;
            unit->device_flags &= ~device_flag::compat_at_start;
        }
        return open_block(unit, true);
    }
    const uint8_t type = unit_record_type(unit);
    if (type == record_type::variable) return read_lead_word(unit, true);
    if (deferred_fixed(unit)) {
        // No read has happened yet, so an end of file on a FIXED unit shows up at the first item
        // or at the end of the list, not here.
        st.writing_through = 1;
        return 0;
    }
    if (for_status s = get_record(unit)) return s;
    if (type == record_type::segmented) return take_segment_control(unit, true);
    return 0;
}

// A deferred FIXED record: read now, straight into the variable when it is the one item.
for_status read_deferred_fixed(lub* unit, const desc_item* item) {
    lub::unformatted_state& st = unit->unformatted;
    // Cleared before the read, so that the record cannot be read a second time for the next item
    // or by end_read.
    st.writing_through = 0;
    if (item != nullptr) {
        unit->direct_target = static_cast<uint8_t*>(item->address);
        unit->direct_target_length = static_cast<uint32_t>(item->length);
        unit->option_flags |= option_flag::direct_target_allowed;
    }
    const for_status s = get_record(unit);
    // As the target belongs to this one read, the offer is taken back whatever the outcome; a
    // later get_record must not write to the variable.
    unit->option_flags &= ~option_flag::direct_target_allowed;
    unit->direct_target = nullptr;
    if (s == 0 && (unit->option_flags & option_flag::read_into_target)) {
        unit->option_flags &= ~option_flag::read_into_target;
        st.single_item = 1;
    }
    return s;
}

for_status copy_record_bytes(lub* unit, uint8_t* dest, uint64_t count) {
    if (is_blocked(unit)) return copy_blocked(unit, dest, count);
    if (unit_record_type(unit) == record_type::variable) return copy_variable(unit, dest, count);
    return copy_buffered(unit, dest, count);
}

for_status read_item(lub* unit, const desc_item& item, const array_shape& shape,
                     item_cursor next) {
    lub::unformatted_state& st = unit->unformatted;
    if (st.writing_through) {
        // The item must be the first, the last and exactly as long as the record. A converting
        // unit qualifies too, unlike in direct access, because the values are converted in place
        // after the read.
        const bool whole = st.items == 0 && next.desc[0] == FOR_TYPE_END &&
                           static_cast<uint32_t>(item.length) == unit->record_length &&
                           shape.mechanism != FOR_MECH_BOUNDED &&
                           shape.mechanism != FOR_MECH_CHAR_BOUNDED;
        if (for_status s = read_deferred_fixed(unit, whole ? &item : nullptr)) return s;
        if (st.single_item) {
            if (!unit_converts(unit)) return 0;
            return for_each_piece(unit, item, shape, [unit](const item_piece& p) -> for_status {
                if (convert_after_read(unit, p.type, p.at, p.element) != 0)
                    report_conversion_failure(unit);
                return 0;
            });
        }
    }
    // If the record went into the buffer instead, the item takes the normal way: its bytes are
    // copied into the variable and then reversed or converted there.
    return for_each_piece(unit, item, shape, [unit](const item_piece& p) -> for_status {
        if (for_status s = copy_record_bytes(unit, p.at, p.count)) return s;
        if (p.swap != 0) reverse_values(p.at, p.at, p.count, p.swap);
        if (p.element != 0 && convert_after_read(unit, p.type, p.at, p.element) != 0)
            report_conversion_failure(unit);
        return 0;
    });
}

for_status end_read(lub* unit) {
    lub::unformatted_state& st = unit->unformatted;
    st.single_item = 0;
    if (is_blocked(unit)) return end_blocked(unit);
    const uint8_t type = unit_record_type(unit);
    if (type == record_type::variable) {
        for_status s = end_variable(unit);
        // Closes the record for the record layer, which then sees no bytes left over. This is done
        // even when passing over the rest has failed.
        unit->record_cursor = unit->record_limit = unit->readahead_next;
        return s;
    }
    if (st.writing_through) return read_deferred_fixed(unit, nullptr);  // an empty list
    if (type == record_type::segmented) {
        // The remaining segments must be read, or the next READ would meet one of them where it
        // expects a first segment.
        while (!st.segment_last) {
            if (for_status s = next_segment(unit)) return s;
        }
        unit->record_cursor = unit->record_limit;
        return 0;
    }
    // STREAM input has no rest of a record to drop, so its cursor stays where the last item ended.
    if (type != record_type::stream) unit->record_cursor = unit->record_limit;
    return 0;
}

int fail(lub* unit, for_status s) {
    // The blocked layout's end mark is an end-of-file condition under its own number.
    return for__io_error(io_action::release, s, s, unit);
}

// An item list longer than the record leaves the record intact: the rest of it is passed
// over, so the next READ starts at the next record, as if the record had been taken whole.
int fail_in_record(lub* unit, for_status s) {
    // Other errors do not touch the position. If passing over the rest fails as well, the number
    // stays as it is and the caller still gets the first status.
    if (s == cond::too_much_data || s == cond::too_many_bytes) {
        if (end_read(unit) == 0) ++unit->record_number;
    }
    return fail(unit, s);
}

int transfer(for_word* frame, lub* unit, const uint8_t* desc, const for_word* addr) {
    item_cursor cursor{desc, addr};
    for (;;) {
        desc_item item;
        array_shape shape;
        if (for_status s = decode_item(&cursor, &item, &shape)) return fail(unit, s);
        // A batch marker means that more items come in another call, so the record stays open and
        // end_read must not run yet.
        if (item.type == FOR_TYPE_BATCH) return 0;
        if (item.type == FOR_TYPE_END || item.type == FOR_TYPE_MARKER_END) {
            if (for_status s = end_read(unit)) return fail(unit, s);
            ++unit->record_number;
            return end_statement(frame, unit, family::read_seq_unformatted);
        }
        if (for_status s = read_item(unit, item, shape, cursor)) return fail_in_record(unit, s);
        ++unit->unformatted.items;
    }
}

lub* statement_unit(for_word* frame) {
    lub* unit = frame != nullptr ? reinterpret_cast<lub*>(frame[FOR_FRAME_LUB]) : nullptr;
    // Should the error call return, the null pointer makes the xmit entry give back
    // internal_error.
    if (unit == nullptr) for__internal_error("for_rseq", __LINE__);
    return unit;
}

}  // namespace

// Success with *got below `count` means that the input ended early; only a failing read gives
// false, so callers must check both.
bool read_straight(lub* unit, void* data, uint64_t count, uint64_t* got) {
    uint8_t* bytes = static_cast<uint8_t*>(data);
    *got = 0;
    while (*got < count) {
        const uint64_t rest = count - *got;
        // A single read takes a 32-bit count, so large requests go in parts of at most 1 GiB:
        // 3,000,000,000 bytes become two parts of 1,073,741,824 and one of 852,516,352.
        const uint32_t part = rest > 0x40000000u ? 0x40000000u : static_cast<uint32_t>(rest);
        uint32_t done = 0;
        if (!low_level_read(unit->os_handle, bytes + *got, part, &done, false, false,
                            unit->std_output))
            return false;
        if (done == 0) break;
        *got += done;
    }
    return true;
}

}  // namespace vornmd

using namespace vornmd;

extern "C" FOR_EXPORT int for_read_seq(for_word* frame, int32_t unit_number, uint32_t flags,
                                       const uint8_t* desc, const for_word* addr, ...) {
    VORNMD_EXTRA_ARGUMENTS(extra, specifiers, flags, addr);
    start_result r =
        start_statement<family::read_seq_unformatted>(frame, unit_number, flags, extra, specifiers);
    if (r.unit == nullptr) return r.status;
    lub* unit = r.unit;
    // These two are reset here and not in begin_read, and they must be 0 before the first item: a
    // leftover count would keep it from being read directly.
    unit->unformatted.items = 0;
    unit->unformatted.single_item = 0;
    // If the record cannot be opened, the statement ends here and no item is touched.
    if (for_status s = begin_read(unit)) return fail(unit, s);
    return transfer(frame, unit, desc, addr);
}

extern "C" FOR_EXPORT int for_read_seq_xmit(for_word* frame, const uint8_t* desc,
                                            const for_word* addr) {
    lub* unit = statement_unit(frame);
    if (unit == nullptr) return condition_number(cond::internal_error);
    // Goes on with the same record: begin_read is not repeated, so the data left by the earlier
    // call is what the next item receives.
    return transfer(frame, unit, desc, addr);
}
