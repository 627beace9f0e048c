// Module for_backspace: the BACKSPACE statement. The start of the record before the unit's
// position is found for every record type: FIXED by its length, VARIABLE by its trailing
// length words, SEGMENTED by walking the file from its start, line-terminated text by
// searching back for the line end, the blocked layout by its closing length bytes.
#include <cstdint>

#include "vornmd/vornmd.h"
#include "zizidi/diag/for_diags.hpp"
#include "zizidi/io/positioning.hpp"
#include "zizidi/platform/platform.hpp"

namespace vornmd {
namespace {

constexpr uint8_t line_feed = 10;
constexpr uint8_t carriage_return = 13;
constexpr uint8_t control_z = 26;
constexpr uint8_t compat_file_mark_bytes = 1;  // the 0x4B before the first record
constexpr uint8_t compat_end_mark = 130;
constexpr uint8_t block_continues = 129;
constexpr uint32_t block_data = 128;
constexpr int64_t longest_subrecord = 0x7FFFFFFF;

// Bytes of the file read through a window of the unit's record buffer (free while the
// statement moves the file: its read-ahead has been given back). The window is filled
// ending at the byte asked for when walking backwards, starting at it when walking forwards.
struct file_bytes {
    lub* unit;
    bool backwards;
    int64_t first = 0;   // file position of the window's first byte
    uint32_t count = 0;  // bytes in the window

    // The byte at `at`; false when it cannot be read (the system code is kept) or lies
    // beyond the end of the file.
    bool get(int64_t at, uint8_t* out) {
        if (at < 0) return false;
        if (at < first || at >= first + count) {
            const int64_t capacity = unit->buffer_size;
            int64_t start = backwards ? at + 1 - capacity : at;
            if (start < 0) start = 0;
            if (!seek_to(unit, start)) return false;
            count = 0;
            first = start;
            while (count < unit->buffer_size) {
                uint32_t done = 0;
                if (!plat::read_file(unit->os_handle, unit->buffer_base + count,
                                     unit->buffer_size - count, &done)) {
                    unit->system_error = plat::last_error();
                    return false;
                }
                if (done == 0) break;
                count += done;
            }
            if (at >= first + count) return false;
        }
        *out = unit->buffer_base[at - first];
        return true;
    }

    // A 4-byte length word at `at`, in the unit's byte order.
    bool word(int64_t at, int32_t* out) {
        const bool big = (unit->option_flags & option_flag::big_endian) != 0;
        uint32_t w = 0;
        for (int i = 0; i < 4; ++i) {
            uint8_t b = 0;
            if (!get(at + i, &b)) return false;
            w |= uint32_t{b} << (big ? 24 - 8 * i : 8 * i);
        }
        *out = static_cast<int32_t>(w);
        return true;
    }
};

// Each finder takes the position after the record (or inside it) and leaves the start of
// that record in *at; false is a BACKSPACE error.

bool back_fixed(lub* unit, int64_t* at) {
    const int64_t length = unit->record_length;
    if (length <= 0) return false;
    // A record only partly in the file (its end not yet reached) is stepped back over
    // as far as it goes.
    int64_t back = *at % length;
    if (back == 0) back = length;
    *at = *at >= back ? *at - back : 0;
    return true;
}

bool back_variable(lub* unit, int64_t* at) {
    file_bytes file{unit, true};
    int64_t position = *at;
    for (;;) {
        int32_t trailing = 0;
        if (position < 8 || !file.word(position - 4, &trailing)) return false;
        const int64_t length = trailing < 0 ? -static_cast<int64_t>(trailing) : trailing;
        if (length > longest_subrecord || position - 8 < length) return false;
        position -= length + 8;
        // A negative trailing word: this subrecord has a predecessor in the same record.
        if (trailing >= 0) break;
    }
    *at = position;
    return true;
}

// Segments cannot be walked backwards: the file is walked from its start, and the record
// before the position starts where the last record that ends before the position ends.
bool back_segmented(lub* unit, int64_t* at) {
    file_bytes file{unit, false};
    int64_t position = 0, last_end = 0;
    while (position < *at) {
        uint8_t head[4];
        for (int i = 0; i < 4; ++i)
            if (!file.get(position + i, &head[i])) return false;
        const int64_t count = head[0] | head[1] << 8;
        const uint16_t control = static_cast<uint16_t>(head[2] | head[3] << 8);
        position += (count + 2 + 1) & ~int64_t{1};
        const bool ends_record = control == 2 || control == 3 || control == control_z;
        if (ends_record && position < *at) last_end = position;
    }
    *at = last_end;
    return true;
}

// A text record ends with its terminator; the record before the position starts after
// the terminator before its own, or at the start of the file.
bool back_line(lub* unit, int64_t* at, uint8_t terminator) {
    file_bytes file{unit, true};
    int64_t i = *at - 1;
    uint8_t b = 0;
    if (i >= 0) {
        if (!file.get(i, &b)) return false;
        if (b == terminator) --i;  // the record's own line end
    }
    for (; i >= 0; --i) {
        if (!file.get(i, &b)) return false;
        if (b == terminator) break;
    }
    *at = i + 1;
    return true;
}

// The blocked layout, walked backwards over its closing length bytes: the file's end mark,
// the record's last block, and the full blocks before it.
bool back_blocked(lub* unit, int64_t* at) {
    file_bytes file{unit, true};
    int64_t position = *at;
    const int64_t data_start = compat_file_mark_bytes;
    uint8_t mark = 0;
    if (position > data_start) {
        if (!file.get(position - 1, &mark)) return false;
        if (mark == compat_end_mark) --position;
    }
    unit->open_flags &= ~open_flag::end_of_file;
    if (position <= data_start) {
        *at = position < data_start ? position : data_start;
        return true;
    }
    if (!file.get(position - 1, &mark) || mark > block_data) return false;
    position -= mark + 2;
    while (position > data_start) {
        if (!file.get(position - 1, &mark)) return false;
        if (mark != block_continues) break;
        position -= block_data + 2;
    }
    if (position < data_start) return false;
    *at = position;
    return true;
}

// STREAM records: a "BINARY" unit steps back one byte, a unit with a fixed record length
// one record; other STREAM records cannot be found again.
bool back_stream(lub* unit, int64_t* at) {
    if (unit->option_flags & option_flag::binary) {
        if (*at > 0) --*at;
        return true;
    }
    if ((unit->open_flags & open_flag::record_may_grow) == 0 && unit->record_length > 0) {
        const int64_t length = unit->record_length;
        *at = *at >= length ? *at - length : 0;
        return true;
    }
    return false;
}

bool find_previous_record(lub* unit, int64_t* at) {
    if (is_blocked_layout(unit)) return back_blocked(unit, at);
    switch (normalized_record_type(unit)) {
    case record_type::fixed: return back_fixed(unit, at);
    case record_type::variable: return back_variable(unit, at);
    case record_type::segmented: return back_segmented(unit, at);
    case record_type::stream_lf: return back_line(unit, at, line_feed);
    case record_type::stream_cr: return back_line(unit, at, carriage_return);
    case record_type::stream: return back_stream(unit, at);
    default: return false;
    }
}

int backspace_statement(for_word* frame, int32_t number, uint32_t flags) {
    int result = 0;
    lub* unit = begin_positioning(frame, number, flags, statement_kind::backspace, &result);
    if (unit == nullptr) return result;
    // 1-2. Output held back goes out; an unconnected unit stays as it is.
    if (!(unit->open_flags & open_flag::connected)) return end_positioning(frame, unit);
    if (write_held_output(unit) != 0) return fail_positioning(unit, cond::backspace_error);
    const bool blocked = is_blocked_layout(unit);
    if ((unit->open_flags & open_flag::end_of_file) && !blocked) {
        // After the end of the file was met, BACKSPACE only leaves that state.
        unit->open_flags &= ~open_flag::end_of_file;
        mark_truncate_after_write(unit);
        return end_positioning(frame, unit);
    }
    // 3. Only sequential files on a device that can move.
    if (unit->organization != organization::sequential ||
        ((unit->open_flags & open_flag::direct) && !direct_allows_sequential(unit)) ||
        (unit->open_flags & open_flag::keyed))
        return fail_positioning(unit, cond::needs_sequential);
    if (!is_disk(unit)) return fail_positioning(unit, cond::needs_disk_or_tape);
    // 4. The blocked layout's end mark, then the line end owed under FORTRAN control.
    if (write_owed_end_mark(unit) != 0 || settle_owed_line(unit) != 0 ||
        !give_back_read_ahead(unit))
        return fail_positioning(unit, cond::backspace_error);
    // 5. The record before the position.
    int64_t record = unit->record_number;
    int64_t at = 0;
    if (!blocked && record != record_number_unknown && record <= 2) {
        // At the first record the file stands at its start already; after it, the start
        // of the file is where the record before begins.
        record = 1;
    } else {
        if (!file_position(unit, &at) || !find_previous_record(unit, &at))
            return fail_positioning(unit, cond::backspace_error);
        if (record != record_number_unknown) record = record > 1 ? record - 1 : 1;
    }
    if (!seek_to(unit, at)) return fail_positioning(unit, cond::backspace_error);
    // 6. The new record number; the next WRITE makes its record the file's last.
    unit->record_number = record;
    unit->option_flags &= ~option_flag::position_asis;
    if (blocked && at == 0) unit->device_flags |= device_flag::compat_at_start;
    mark_truncate_after_write(unit);
    return end_positioning(frame, unit);
}

}  // namespace
}  // namespace vornmd

using namespace vornmd;

extern "C" FOR_EXPORT int for_backspace(for_word* frame, int32_t unit, uint32_t flags) {
    return backspace_statement(frame, unit, flags);
}
