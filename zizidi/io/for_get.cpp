// The record input layer (module for_get): the next record of a sequential unit, a
// direct-access record, and the one place where input comes from the system.
#include "zizidi/io/for_get.hpp"

#include <cstdlib>
#include <cstring>

#include "zizidi/core/fast_path.hpp"
#include "zizidi/diag/for_diags.hpp"
#include "zizidi/io/for_put.hpp"

namespace vornmd {
namespace {

constexpr uint8_t line_feed = 10;
constexpr uint8_t carriage_return = 13;
constexpr uint8_t control_z = 26;
constexpr uint8_t compat_end_mark = 130;
constexpr uint8_t line_feed_byte[1] = {line_feed};
// A redirected standard input on disk is read in blocks of this size, then repositioned.
constexpr uint32_t standard_input_block = 256;
// Room beyond the data that a grown VARIABLE buffer keeps for the two length words.
constexpr uint32_t variable_growth_extra = 12;


uint8_t normalized_type(const lub* unit) {
    return unit->record_type == record_type::variable_old ? record_type::variable
                                                          : unit->record_type;
}
bool is_formatted(const lub* unit) { return (unit->open_flags & open_flag::formatted) != 0; }
bool is_unformatted(const lub* unit) {
    return (unit->open_flags & open_flag::unformatted) != 0 ||
           (unit->option_flags & (option_flag::compat_layout | option_flag::binary)) != 0;
}
bool is_standard_input(const lub* unit) {
    return unit->os_handle == plat::std_handle(plat::std_stream::input);
}

for_status read_failure(lub* unit) { return read_failure_status(unit, plat::last_error()); }

// Reads into [at, at + count) until at least `wanted` bytes have come or the input ends.
// A pipe may deliver a record in pieces; a disk file only ends early at its end.
bool read_at_least(lub* unit, uint8_t* at, uint32_t count, uint32_t wanted, uint32_t* got) {
    *got = 0;
    while (*got < wanted) {
        uint32_t done = 0;
        const bool ok = low_level_read(unit->os_handle, at + *got, count - *got, &done, false,
                                       false, unit->std_output);
        *got += done;
        if (!ok) return false;
        if (done == 0 || *got >= count) break;
    }
    return true;
}

// Bytes read ahead and not yet delivered, and where they start.
uint32_t readahead_available(const lub* unit) {
    if ((unit->open_flags & open_flag::readahead_pending) == 0 || unit->readahead_next == nullptr)
        return 0;
    return unit->readahead_count;
}

// Moves the read-ahead to the start of the buffer; returns its length.
uint32_t readahead_to_front(lub* unit) {
    const uint32_t count = readahead_available(unit);
    if (count != 0 && unit->readahead_next != unit->buffer_base)
        std::memmove(unit->buffer_base, unit->readahead_next, count);
    unit->readahead_next = unit->buffer_base;
    unit->readahead_count = count;
    unit->readahead_end = unit->buffer_base + count;
    return count;
}

void set_readahead(lub* unit, uint8_t* next, uint32_t count) {
    unit->readahead_next = next;
    unit->readahead_count = count;
    unit->readahead_end = next + count;
    unit->open_flags |= open_flag::readahead_pending;
}

// Reallocates the record buffer to `size` bytes; the read-ahead must stand at its start.
bool resize_buffer(lub* unit, uint32_t size) {
    uint8_t* old_base = unit->buffer_base;
    uint8_t** moving[] = {&unit->record_cursor, &unit->record_limit,   &unit->record_start,
                          &unit->record_high,   &unit->record_base,    &unit->readahead_next,
                          &unit->readahead_end};
    constexpr size_t moving_count = sizeof(moving) / sizeof(moving[0]);
    // Offsets taken before the buffer may move; a pointer outside it goes to the start.
    const uintptr_t old_start = reinterpret_cast<uintptr_t>(old_base);
    uintptr_t offsets[moving_count];
    for (size_t i = 0; i < moving_count; ++i) {
        const uintptr_t at = reinterpret_cast<uintptr_t>(*moving[i]);
        offsets[i] = at >= old_start && at - old_start <= unit->buffer_size ? at - old_start : 0;
    }
    void* grown = std::realloc(old_base, size);
    if (grown == nullptr) return false;
    uint8_t* new_base = static_cast<uint8_t*>(grown);
    for (size_t i = 0; i < moving_count; ++i)
        if (*moving[i] != nullptr) *moving[i] = new_base + offsets[i];
    unit->buffer_base = new_base;
    unit->buffer_size = size;
    return true;
}

void clear_pending_columns(lub* unit) {
    if (unit->statement_block != nullptr) unit->statement_block->fmt.pending_columns = 0;
}

// An end-of-file mark met in the data: the mark is passed over, like an end-file record.
for_status end_file_mark(lub* unit) {
    unit->record_cursor = unit->record_limit;
    ++unit->record_number;
    unit->option_flags &= ~option_flag::position_asis;
    return cond::end_of_file;
}

// Work owed before any read: the blocked format's end mark, held-back output of the unit,
// and the line end that the last record written to the file still owes.
for_status settle_output(lub* unit) {
    if (unit->device_flags & device_flag::compat_end_mark_owed) {
        unit->device_flags &= ~device_flag::compat_end_mark_owed;
        if (low_level_write(unit, &compat_end_mark, 1) < 0) {
            unit->system_error = plat::last_error();
            return cond::write_error;
        }
    }
    if ((unit->open_flags & open_flag::held_back) && low_level_write(unit, nullptr, 0) < 0) {
        unit->system_error = plat::last_error();
        return cond::write_error;
    }
    file_node* node = unit->node;
    if (node == nullptr) return 0;
    if (is_formatted(unit) && node->line_open_after_cr) {
        lub* writer = node->last_writer != nullptr ? node->last_writer : unit;
        if (low_level_write(writer, line_feed_byte, 1) < 0) {
            unit->system_error = writer->system_error != 0 ? writer->system_error
                                                           : plat::last_error();
            return cond::write_error;
        }
        node->line_open_after_cr = 0;
    }
    node->line_open_after_prompt = 0;
    node->line_ended_by_input = 0;
    return 0;
}

// The file's bytes after the current position, or -1 when that cannot be told.
int64_t bytes_left_in_file(const lub* unit) {
    if ((unit->open_flags & open_flag::disk_file) == 0) return -1;
    int64_t size = 0, at = 0;
    if (!plat::file_size(unit->os_handle, &size) ||
        !plat::seek(unit->os_handle, 0, plat::seek_from::current, &at))
        return -1;
    return size > at ? size - at : 0;
}

// FIXED, SEGMENTED and VARIABLE records: a header, the data, a trailer.
for_status get_framed_record(lub* unit, uint8_t type) {
    uint32_t header = 0;
    if (type == record_type::segmented) header = 2;
    if (type == record_type::variable) header = variable_length_word;

    uint32_t available = readahead_available(unit);
    uint8_t* record = available != 0 ? unit->readahead_next : unit->buffer_base;

    // Short way: a FIXED unformatted record of exactly the variable's length goes straight
    // into the variable. Reference: the read into the buffer below, which the caller copies.
    if (fast_paths && type == record_type::fixed && available == 0 && is_unformatted(unit) &&
        (unit->option_flags & option_flag::direct_target_allowed) &&
        unit->direct_target != nullptr && unit->direct_target_length == unit->record_length &&
        unit->record_length == unit->buffer_size) {
        uint32_t got = 0;
        if (!read_at_least(unit, unit->direct_target, unit->record_length, unit->record_length,
                           &got))
            return read_failure(unit);
        if (got == 0) return cond::end_of_file;
        if (got < unit->record_length) return cond::read_error;
        unit->option_flags |= option_flag::read_into_target;
        unit->record_cursor = unit->record_limit = unit->buffer_base;
        set_readahead(unit, unit->buffer_base, 0);
        return 0;
    }

    if (available < header) {
        available = readahead_to_front(unit);
        record = unit->buffer_base;
        uint32_t got = 0;
        const bool ok = read_at_least(unit, record + available, unit->buffer_size - available,
                                      header - available, &got);
        unit->readahead_count = available + got;
        unit->readahead_end = record + available + got;
        if (!ok) return read_failure(unit);
        if (available + got == 0) return cond::end_of_file;
        available += got;
        if (available < header) return cond::read_error;
        unit->open_flags |= open_flag::readahead_pending;
    }

    uint32_t length = unit->record_length;
    uint32_t trailer = 0;
    if (type == record_type::variable) {
        const bool big = (unit->option_flags & option_flag::big_endian) != 0;
        uint32_t word = 0;
        for (int i = 0; i < 4; ++i) word |= uint32_t{record[i]} << (big ? 24 - 8 * i : 8 * i);
        const int32_t signed_length = static_cast<int32_t>(word);
        if (signed_length < 0) {
            unit->record_state |= record_state_flag::continued;
            length = 0u - word;
        } else {
            unit->record_state &= ~record_state_flag::continued;
            length = word;
        }
        trailer = variable_length_word;
    } else if (type == record_type::segmented) {
        length = uint32_t{record[0]} | uint32_t{record[1]} << 8;
        trailer = length & 1u;
    }

    const uint64_t needed = uint64_t{header} + length + trailer;
    if (needed > unit->buffer_size) {
        if (type != record_type::variable) return cond::record_too_long;
        const uint64_t grown = uint64_t{length} + variable_growth_extra;
        if (grown > 0x7FFFFFFFu) return cond::record_too_long;
        // A record that runs past the end of a disk file is truncated: no buffer for it.
        const int64_t left = bytes_left_in_file(unit);
        if (left >= 0 && available + static_cast<uint64_t>(left) < needed) return cond::read_error;
        available = readahead_to_front(unit);
        record = unit->buffer_base;
        // Where the size of the input is unknown (a pipe), the buffer doubles while the data
        // keeps coming, so a damaged length word costs no more memory than the data sent.
        while (unit->buffer_size < grown) {
            uint64_t step = left >= 0 ? grown : uint64_t{unit->buffer_size} * 2;
            if (step > grown) step = grown;
            if (step < 16) step = 16;
            if (!resize_buffer(unit, static_cast<uint32_t>(step))) return cond::record_too_long;
            record = unit->buffer_base;
            if (unit->buffer_size >= grown) break;
            uint32_t got = 0;
            const uint32_t room = unit->buffer_size - available;
            const bool ok = read_at_least(unit, record + available, room, room, &got);
            available += got;
            unit->readahead_count = available;
            unit->readahead_end = record + available;
            if (!ok) return read_failure(unit);
            if (available < unit->buffer_size) return cond::read_error;
        }
        unit->record_length = static_cast<uint32_t>(grown);
    }
    if (available < needed) {
        available = readahead_to_front(unit);
        record = unit->buffer_base;
        uint32_t got = 0;
        const bool ok = read_at_least(unit, record + available, unit->buffer_size - available,
                                      static_cast<uint32_t>(needed) - available, &got);
        unit->readahead_count = available + got;
        unit->readahead_end = record + available + got;
        if (got != 0 || available != 0) unit->open_flags |= open_flag::readahead_pending;
        if (!ok) return read_failure(unit);
        if (available + got == 0) return cond::end_of_file;
        available += got;
        if (available < needed) return cond::read_error;
    }

    unit->record_cursor = record + header;
    unit->record_limit = unit->record_cursor + length;
    set_readahead(unit, record + needed, available - static_cast<uint32_t>(needed));
    if (type == record_type::segmented && length == 1 && record[header] == control_z)
        return end_file_mark(unit);
    return 0;
}

bool is_relative_with_marks(const lub* unit) {
    return unit->organization == organization::relative &&
           (unit->open_flags & open_flag::default_option) != 0;
}

// The next record of a relative file read in sequence: deleted records (and records never
// written) are passed over, each counted; an unformatted record's data follows its mark.
for_status get_relative_record(lub* unit) {
    for (;;) {
        if (for_status s = get_framed_record(unit, record_type::fixed)) return s;
        const uint8_t mark = unit->record_limit > unit->record_cursor ? *unit->record_cursor : 0;
        if (mark != record_deleted_mark && mark != 0) break;
        ++unit->record_number;
    }
    if (is_unformatted(unit)) ++unit->record_cursor;
    return 0;
}

// STREAM: whatever one read delivers; the rest of a block not yet consumed stays the record.
for_status get_stream_block(lub* unit) {
    if ((unit->open_flags & open_flag::readahead_pending) && unit->record_cursor != nullptr &&
        unit->record_cursor < unit->record_limit)
        return 0;
    uint32_t got = 0;
    const bool ok = low_level_read(unit->os_handle, unit->buffer_base, unit->buffer_size, &got,
                                   false, false, unit->std_output);
    if (!ok) return read_failure(unit);
    if (got == 0) return cond::end_of_file;
    unit->record_cursor = unit->buffer_base;
    unit->record_limit = unit->buffer_base + got;
    set_readahead(unit, unit->record_limit, 0);
    return 0;
}

enum class read_mode { buffer, block256, one_byte };

// How much a line-terminated record may read at a time: a redirected standard input is
// read so that nothing beyond the record stays consumed from it.
read_mode line_read_mode(const lub* unit) {
    if (!is_standard_input(unit)) return read_mode::buffer;
    if (unit->open_flags & open_flag::disk_file) return read_mode::block256;
    if (plat::get_file_type(unit->os_handle) == plat::file_type::character)
        return read_mode::buffer;
    return read_mode::one_byte;
}

// STREAM_LF and STREAM_CR: the bytes up to the terminator.
for_status get_line_record(lub* unit, uint8_t terminator) {
    uint32_t available = readahead_available(unit);
    if (available != 0) {
        uint8_t* from = unit->readahead_next;
        if (auto* at = static_cast<uint8_t*>(std::memchr(from, terminator, available))) {
            unit->record_cursor = from;
            unit->record_limit = at;
            const uint32_t used = static_cast<uint32_t>(at + 1 - from);
            set_readahead(unit, at + 1, available - used);
            return 0;
        }
    }

    available = readahead_to_front(unit);
    const read_mode mode = line_read_mode(unit);
    for (;;) {
        if (available == unit->buffer_size) {
            // A line longer than the buffer: double it and go on reading.
            if (unit->buffer_size > 0x3FFFFFFFu || !resize_buffer(unit, unit->buffer_size * 2))
                return cond::record_too_long;
        }
        uint8_t* fresh = unit->buffer_base + available;
        uint32_t ask = unit->buffer_size - available;
        if (mode == read_mode::block256 && ask > standard_input_block) ask = standard_input_block;
        if (mode == read_mode::one_byte) ask = 1;
        uint32_t got = 0;
        const bool ok =
            low_level_read(unit->os_handle, fresh, ask, &got, false, false, unit->std_output);
        if (mode != read_mode::block256) {
            unit->readahead_count = available + got;
            unit->readahead_end = fresh + got;
            if (available + got != 0) unit->open_flags |= open_flag::readahead_pending;
        }
        if (!ok) {
            // The system may report the end of a pipe or file as a failed read; a last line
            // read before it without its terminator is still a record.
            const uint32_t code = plat::last_error();
            const bool ended = code == plat::win_error::handle_eof ||
                               code == plat::win_error::broken_pipe;
            if (available == 0 || !ended) return read_failure(unit);
            got = 0;
        }
        if (got == 0) {
            if (available == 0) return cond::end_of_file;
            // The last line of the input needs no terminator on a formatted unit or console.
            if (!is_formatted(unit) && unit->device_class != device_class::fmt_seq_device)
                return cond::end_of_file;
            unit->record_cursor = unit->buffer_base;
            unit->record_limit = unit->buffer_base + available;
            set_readahead(unit, unit->record_limit, 0);
            return 0;
        }
        auto* at = static_cast<uint8_t*>(std::memchr(fresh, terminator, got));
        if (at == nullptr) {
            available += got;
            continue;
        }
        unit->record_cursor = unit->buffer_base;
        unit->record_limit = at;
        const uint32_t beyond = static_cast<uint32_t>(fresh + got - (at + 1));
        if (mode == read_mode::block256) {
            // Give back what lies beyond the record, so a shared input stays positioned.
            if (beyond != 0 &&
                !plat::seek(unit->os_handle, -static_cast<int64_t>(beyond),
                            plat::seek_from::current, nullptr)) {
                unit->system_error = plat::last_error();
                set_readahead(unit, at + 1, beyond);
                return cond::read_error;
            }
            set_readahead(unit, at + 1, 0);
        } else {
            set_readahead(unit, at + 1, beyond);
        }
        return 0;
    }
}

}  // namespace

for_status read_failure_status(lub* unit, uint32_t system_code) {
    unit->system_error = system_code;
    // A console read cut short by an interrupt: let the console event handler run first.
    if (system_code == plat::win_error::operation_aborted) plat::yield_thread();
    if (system_code == plat::win_error::handle_eof) return cond::end_of_file;
    if (system_code == plat::win_error::broken_pipe && is_standard_input(unit))
        return cond::end_of_file;
    return cond::read_error;
}

bool low_level_read(plat::handle h, void* buffer, uint32_t count, uint32_t* done,
                    bool /*window_unit_1*/, bool /*window_unit_2*/, uint32_t /*std_output*/) {
    plat::set_last_error(plat::win_error::success);
    return plat::read_file(h, buffer, count, done);
}

namespace {

// A STREAM_LF record already read ahead in full, on a unit that owes no output: the
// usual next line of a text file, made current without the general steps.
// Reference: get_record_generally, which makes the same record current.
inline bool take_read_ahead_line(lub* unit, for_status* status) {
    if (!fast_paths || unit->record_type != record_type::stream_lf ||
        (unit->device_flags & device_flag::compat_end_mark_owed) != 0 ||
        (unit->open_flags & open_flag::held_back) != 0)
        return false;
    file_node* node = unit->node;
    if (node != nullptr && is_formatted(unit) && node->line_open_after_cr) return false;
    const uint32_t available = readahead_available(unit);
    if (available == 0) return false;
    uint8_t* from = unit->readahead_next;
    auto* at = static_cast<uint8_t*>(std::memchr(from, line_feed, available));
    if (at == nullptr) return false;
    if (node != nullptr) {
        node->line_open_after_prompt = 0;
        node->line_ended_by_input = 0;
    }
    unit->record_cursor = from;
    set_readahead(unit, at + 1, available - static_cast<uint32_t>(at + 1 - from));
    clear_pending_columns(unit);
    if (at > from && at[-1] == carriage_return) --at;
    unit->record_limit = at;
    // A record of one CTRL-Z is the end of the file.
    *status = at - from == 1 && *from == control_z && is_formatted(unit) ? end_file_mark(unit) : 0;
    return true;
}

[[gnu::noinline]] for_status get_record_generally(lub* unit);

}  // namespace

for_status get_record(lub* unit) {
    if (for_status taken = 0; take_read_ahead_line(unit, &taken)) return taken;
    return get_record_generally(unit);
}

namespace {

for_status get_record_generally(lub* unit) {
    for_status status = settle_output(unit);
    if (status != 0) return status;

    const uint8_t type = normalized_type(unit);
    switch (type) {
        case record_type::fixed:
            status = is_relative_with_marks(unit) ? get_relative_record(unit)
                                                  : get_framed_record(unit, type);
            break;
        case record_type::segmented:
        case record_type::variable:
            status = get_framed_record(unit, type);
            break;
        case record_type::stream:
            status = get_stream_block(unit);
            break;
        case record_type::stream_lf:
            status = get_line_record(unit, line_feed);
            break;
        case record_type::stream_cr:
            status = get_line_record(unit, carriage_return);
            break;
        default:
            for__internal_error("for_get", __LINE__);
            return cond::internal_error;
    }
    if (status != 0) return status;

    clear_pending_columns(unit);
    if (type == record_type::stream_lf && unit->record_limit > unit->record_cursor &&
        unit->record_limit[-1] == carriage_return)
        --unit->record_limit;
    if (type == record_type::fixed && (unit->option_flags & option_flag::compat) &&
        is_formatted(unit) && (unit->open_flags & open_flag::direct) &&
        unit->record_limit - unit->record_cursor >= 2)
        unit->record_limit -= 2;
    const bool one_control_z = unit->record_limit - unit->record_cursor == 1 &&
                               *unit->record_cursor == control_z;
    if (one_control_z && (is_formatted(unit) || (type == record_type::variable && is_unformatted(unit))))
        return end_file_mark(unit);
    return 0;
}

}  // namespace

for_status read_direct_record(lub* unit) {
    const uint32_t length = unit->record_length;
    int64_t position = 0;
    if (unit->record_number < 1 ||
        __builtin_mul_overflow(unit->record_number - 1, static_cast<int64_t>(length), &position))
        return cond::no_such_record;
    uint8_t* into = unit->buffer_base;
    // Short way: a record of exactly the variable's length goes straight into it.
    // Reference: the read into the buffer, which the caller copies.
    const bool to_target = fast_paths && (unit->open_flags & open_flag::unformatted) &&
                           (unit->option_flags & option_flag::direct_target_allowed) &&
                           unit->direct_target != nullptr && length == unit->direct_target_length;
    if (to_target) into = unit->direct_target;
    else if (length > unit->buffer_size) return cond::record_too_long;

    // One positioned read: the record as the file holds it now, whatever another unit or
    // process wrote last.
    unit->device_flags |= device_flag::record_position_owed;
    uint32_t got = 0;
    if (!plat::read_file_at(unit->os_handle, position, into, length, &got)) {
        unit->system_error = plat::last_error();
        return unit->system_error == plat::win_error::handle_eof ? cond::no_such_record
                                                                  : cond::read_error;
    }
    if (got == 0) return cond::no_such_record;
    // The last record of a file that ends early reads as if it had been written whole: the
    // bytes it lacks are the padding a record is written with (blanks in a formatted record,
    // zeros in an unformatted one), whether it went to the buffer or into the variable.
    if (got < length) std::memset(into + got, is_formatted(unit) ? ' ' : 0, length - got);
    if (unit->organization == organization::relative &&
        (unit->open_flags & open_flag::default_option) &&
        (into[0] == record_deleted_mark || into[0] == 0))
        return cond::no_such_record;
    if (to_target) {
        unit->option_flags |= option_flag::read_into_target;
        unit->record_cursor = unit->record_limit = unit->buffer_base;
    } else {
        unit->record_cursor = unit->buffer_base;
        unit->record_limit = unit->buffer_base + length;
        // The compatibility layout ends each formatted record with a line end.
        if ((unit->option_flags & option_flag::compat) && is_formatted(unit) && length >= 2)
            unit->record_limit -= 2;
    }
    clear_pending_columns(unit);
    return 0;
}

}  // namespace vornmd
