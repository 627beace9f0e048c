// Unformatted direct-access READ and WRITE (32- and 64-bit record numbers): records at
// (n - 1) x record length, deletion marks of relative files, the associated variable.
#include <cstdarg>
#include <cstring>

#include "vornmd/vornmd.h"
#include "zizidi/core/extra_flags.hpp"
#include "zizidi/core/fast_path.hpp"
#include "zizidi/io/for_get.hpp"
#include "zizidi/io/for_put.hpp"
#include "zizidi/io/positioning.hpp"
#include "zizidi/transfer/unformatted.hpp"
#include "zizidi/io/transfer_statement.hpp"

namespace vornmd {
namespace {

// Moves items between program variables and numbered records of one length. start checks the
// record number, resets the unformatted state and hands over to transfer, which decodes items
// until a batch marker, where the statement stays open for an xmit call, or an end marker, which
// finishes the record and the statement. A WRITE gathers its items in the record buffer and puts
// the record out when the buffer runs over or the list ends. A READ waits for its first item, so
// that one item as long as the record can bypass the buffer. The unit found in the frame carries
// all state between calls.
bool runs_on(const lub* unit) { return (unit->option_flags & option_flag::binary) != 0; }
uint32_t mark_bytes(const lub* unit) { return has_deletion_marks(unit) ? 1 : 0; }
uint8_t* record_end(const lub* unit) { return unit->buffer_base + unit->record_length; }

// A max_record of 0 means no upper limit. With max_record 10, records 1 to 10 pass, while 0 and 11
// give record_out_of_range.
for_status check_record_number(const lub* unit, int64_t record) {
    if (record < 1 || (unit->max_record != 0 && record > static_cast<int64_t>(unit->max_record)))
        return cond::record_out_of_range;
    return 0;
}

for_status put_record(lub* unit) {
    unit->record_high = nullptr;
    return write_direct_record(unit);
}

// With 30 bytes of room and 50 to append, the first 30 fill the record. A unit with the binary
// flag then writes that record and puts the other 20 into the next one; without the flag the call
// returns record_overflow with the 30 already in the buffer.
for_status append_direct(lub* unit, const uint8_t* data, uint64_t count) {
    while (count > 0) {
        uint64_t room = static_cast<uint64_t>(record_end(unit) - unit->record_cursor);
        // Room is tested only while bytes remain, so an exactly filled record stays in the buffer
        // and is written by transfer at the end of the list, not twice.
        if (room == 0) {
            if (!runs_on(unit)) return cond::record_overflow;
            if (for_status s = put_record(unit)) return s;
            ++unit->record_number;
            // Only the upper limit needs a test here, since the number grows from one that start
            // has checked. The record before it has been written by now.
            if (unit->max_record != 0 && unit->record_number > static_cast<int64_t>(unit->max_record))
                return cond::record_out_of_range;
            // The loop relies on this call to move record_cursor back; with the cursor still at
            // the record's end, room would stay 0.
            begin_direct_output_record(unit);
            continue;
        }
        const uint64_t take = count < room ? count : room;
        std::memcpy(unit->record_cursor, data, static_cast<size_t>(take));
        unit->record_cursor += take;
        data += take;
        count -= take;
    }
    return 0;
}

// A non-null `whole` offers the item's own memory as the target of the read. The lower layer
// answers through read_into_target: if set, the data is already in the variable and single_item
// records that; if not, the record is in the buffer and the cursor is set up for copying.
for_status read_record(lub* unit, const desc_item* whole) {
    if (whole != nullptr) {
        unit->direct_target = static_cast<uint8_t*>(whole->address);
        unit->direct_target_length = static_cast<uint32_t>(whole->length);
        unit->option_flags |= option_flag::direct_target_allowed;
    }
    const for_status s = read_direct_record(unit);
    // The offer is withdrawn before the status is looked at, so that a failed read leaves no
    // pointer to the caller's variable in the unit.
    unit->option_flags &= ~option_flag::direct_target_allowed;
    unit->direct_target = nullptr;
    if (s != 0) return s;
    if (unit->option_flags & option_flag::read_into_target) {
        unit->option_flags &= ~option_flag::read_into_target;
        unit->unformatted.single_item = 1;
    } else {
        // The deletion mark counts as part of the record length: with a length of 81 and a mark,
        // the items see the 80 bytes from offset 1 on.
        unit->record_cursor = unit->buffer_base + mark_bytes(unit);
        unit->record_limit = record_end(unit);
    }
    return 0;
}

// A binary unit runs on into the following records, and each step advances record_number. Since
// transfer adds one more at the end, a READ that starts at record 5 and runs into 6 leaves the
// number at 7.
for_status copy_direct(lub* unit, uint8_t* dest, uint64_t count) {
    while (count > 0) {
        uint64_t have = static_cast<uint64_t>(unit->record_limit - unit->record_cursor);
        if (have == 0) {
            if (!runs_on(unit)) return cond::too_much_data;
            ++unit->record_number;
            if (for_status s = check_record_number(unit, unit->record_number)) return s;
            if (for_status s = read_record(unit, nullptr)) return s;
            continue;
        }
        const uint64_t take = count < have ? count : have;
        std::memcpy(dest, unit->record_cursor, static_cast<size_t>(take));
        unit->record_cursor += take;
        dest += take;
        count -= take;
    }
    return 0;
}

// The statement's one item is exactly a whole record without marks or conversion: the short
// way moves it straight between the variable and the file (never in the general build).
// Reference: the item's pieces through the record buffer.
bool is_whole_record(const lub* unit, const desc_item& item, const array_shape& shape,
                     item_cursor next) {
    // `next` already stands behind the item, so its descriptor byte tells whether the list ends
    // there. Conversion rules the short way out because read_item returns right after such a read,
    // without touching the values; a deletion mark does so because the file's record then holds a
    // byte that is not the item's.
    return fast_paths && unit->unformatted.items == 0 && next.desc[0] == FOR_TYPE_END &&
           !unit_converts(unit) && !has_deletion_marks(unit) &&
           static_cast<uint32_t>(item.length) == unit->record_length &&
           shape.mechanism != FOR_MECH_BOUNDED && shape.mechanism != FOR_MECH_CHAR_BOUNDED;
}

// Record 3 of length 80 starts at byte 160. single_item tells transfer that the record is already
// in the file, so it must not write the buffer over it.
for_status write_whole(lub* unit, const desc_item& item) {
    const int64_t position = (unit->record_number - 1) * static_cast<int64_t>(unit->record_length);
    if (!write_record_at(unit, position, item.address, unit->record_length)) return cond::write_error;
    unit->unformatted.single_item = 1;
    return 0;
}

for_status write_item(lub* unit, const desc_item& item, const array_shape& shape, item_cursor next) {
    if (is_whole_record(unit, item, shape, next)) return write_whole(unit, item);
    return for_each_piece(unit, item, shape, [unit](const item_piece& p) -> for_status {
        if (p.swap != 0) return append_reversed(unit, p, append_direct);
        if (p.element == 0) return append_direct(unit, p.at, p.count);
        uint8_t converted[16];
        // A failed conversion is only reported; the value goes into the record as it was copied,
        // which keeps the following items at their places.
        if (convert_for_write(unit, p.type, p.at, p.element, converted) != 0)
            report_conversion_failure(unit);
        return append_direct(unit, converted, p.count);
    });
}

for_status read_item(lub* unit, const desc_item& item, const array_shape& shape, item_cursor next) {
    lub::unformatted_state& st = unit->unformatted;
    if (st.writing_through) {  // the record is read when the first item needs it
        st.writing_through = 0;
        // The status comes back before any copying, and after a read into the variable there is
        // nothing in the buffer to walk.
        if (for_status s = read_record(unit, is_whole_record(unit, item, shape, next) ? &item : nullptr))
            return s;
        if (st.single_item) return 0;
    }
    // The raw bytes go into the variable first and are reversed or converted there, so no work
    // area is needed.
    return for_each_piece(unit, item, shape, [unit](const item_piece& p) -> for_status {
        if (for_status s = copy_direct(unit, p.at, p.count)) return s;
        if (p.swap != 0) reverse_values(p.at, p.at, p.count, p.swap);
        if (p.element != 0 && convert_after_read(unit, p.type, p.at, p.element) != 0)
            report_conversion_failure(unit);
        return 0;
    });
}

int transfer(for_word* frame, lub* unit, const uint8_t* desc, const for_word* addr, bool write) {
    item_cursor cursor{desc, addr};
    auto fail = [unit](for_status s) { return for__io_error(io_action::release, s, s, unit); };
    for (;;) {
        desc_item item;
        array_shape shape;
        if (for_status s = decode_item(&cursor, &item, &shape)) return fail(s);
        if (item.type == FOR_TYPE_BATCH) return 0;
        if (item.type == FOR_TYPE_END || item.type == FOR_TYPE_MARKER_END) {
            lub::unformatted_state& st = unit->unformatted;
            if (write && !st.single_item) {
                if (for_status s = put_record(unit)) return fail(s);
            } else if (!write && st.writing_through) {
                // A READ without items still reads its record, so the statement reports whatever
                // status that read gives.
                st.writing_through = 0;
                if (for_status s = read_record(unit, nullptr)) return fail(s);  // an empty list
            }
            st.single_item = 0;
            // The number moves on before the associated variable is stored: after record 7 the
            // unit stands at 8 when that call runs.
            ++unit->record_number;
            if (for_status s = store_associated_variable(unit)) return fail(s);
            return end_statement(frame, unit, write ? family::write_direct_unformatted
                                                    : family::read_direct_unformatted);
        }
        const for_status s = write ? write_item(unit, item, shape, cursor)
                                   : read_item(unit, item, shape, cursor);
        // Counted after the transfer, so that the first item still sees 0 in is_whole_record.
        ++unit->unformatted.items;
        if (s != 0) return fail(s);
    }
}

int start(for_word* frame, int32_t unit_number, uint32_t flags, const uint8_t* desc,
          const for_word* addr, int64_t record, uint32_t extra, bool write) {
    start_result r =
        write ? start_statement<family::write_direct_unformatted>(frame, unit_number, flags, extra)
              : start_statement<family::read_direct_unformatted>(frame, unit_number, flags, extra);
    if (r.unit == nullptr) return r.status;
    lub* unit = r.unit;
    // The check comes before any output is prepared or record read, so a bad number fails without
    // moving data.
    if (for_status s = check_record_number(unit, record))
        return for__io_error(io_action::release, s, s, unit);
    lub::unformatted_state& st = unit->unformatted;
    st.items = 0;
    st.single_item = 0;
    st.writing_through = 0;
    unit->record_number = record;
    if (write) {
        if (for_status s = prepare_for_output(unit, 0))
            return for__io_error(io_action::release, s, s, unit);
        begin_direct_output_record(unit);
    } else {
        // In a READ this flag means that the record is still to be read; read_item or the end of
        // the list clears it.
        st.writing_through = 1;
    }
    return transfer(frame, unit, desc, addr, write);
}

lub* statement_unit(for_word* frame) {
    lub* unit = frame != nullptr ? reinterpret_cast<lub*>(frame[FOR_FRAME_LUB]) : nullptr;
    if (unit == nullptr) for__internal_error("for_unfmt_dir", __LINE__);
    return unit;
}

}  // namespace

}  // namespace vornmd

using namespace vornmd;

extern "C" FOR_EXPORT int for_write_dir_i8(for_word* frame, int32_t unit, uint32_t flags,
                                           const uint8_t* desc, const for_word* addr,
                                           int64_t record, ...) {
    VORNMD_EXTRA_FLAGS(extra, flags, record);
    return start(frame, unit, flags, desc, addr, record, extra, true);
}

extern "C" FOR_EXPORT int for_write_dir(for_word* frame, int32_t unit, uint32_t flags,
                                        const uint8_t* desc, const for_word* addr,
                                        int32_t record, ...) {
    VORNMD_EXTRA_FLAGS(extra, flags, record);
    // The extra word has been fetched already and is passed on as an argument; setting
    // FOR_SF_EXTRA makes the 64-bit entry pick it up.
    return for_write_dir_i8(frame, unit, flags | FOR_SF_EXTRA, desc, addr, int64_t{record}, extra);
}

extern "C" FOR_EXPORT int for_write_dir_xmit(for_word* frame, const uint8_t* desc,
                                             const for_word* addr) {
    // Continues a statement left open at a batch marker. Nothing is reset, so the items go on at
    // the cursor where the last call stopped.
    lub* unit = statement_unit(frame);
    if (unit == nullptr) return condition_number(cond::internal_error);
    return transfer(frame, unit, desc, addr, true);
}

extern "C" FOR_EXPORT int for_read_dir_i8(for_word* frame, int32_t unit, uint32_t flags,
                                          const uint8_t* desc, const for_word* addr,
                                          int64_t record, ...) {
    VORNMD_EXTRA_FLAGS(extra, flags, record);
    return start(frame, unit, flags, desc, addr, record, extra, false);
}

extern "C" FOR_EXPORT int for_read_dir(for_word* frame, int32_t unit, uint32_t flags,
                                       const uint8_t* desc, const for_word* addr, int32_t record,
                                       ...) {
    VORNMD_EXTRA_FLAGS(extra, flags, record);
    return for_read_dir_i8(frame, unit, flags | FOR_SF_EXTRA, desc, addr, int64_t{record}, extra);
}

extern "C" FOR_EXPORT int for_read_dir_xmit(for_word* frame, const uint8_t* desc,
                                            const for_word* addr) {
    lub* unit = statement_unit(frame);
    if (unit == nullptr) return condition_number(cond::internal_error);
    return transfer(frame, unit, desc, addr, false);
}
