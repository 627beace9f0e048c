// Formatted READ and WRITE on internal files, including ENCODE and DECODE: the internal file
// is staged in memory and served to the same record logic as an external unit's buffer.
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "vornmd/vornmd.h"
#include "zizidi/core/extra_flags.hpp"
#include "zizidi/core/fast_path.hpp"
#include "zizidi/format/format_statement.hpp"

namespace vornmd {
namespace {

// The elements of a character array with bounds, in array element order.
template <class Copy>
void each_record(const array_shape& shape, int32_t record_length, Copy&& copy) {
    desc_item whole{shape.first, 1, FOR_TYPE_CHARACTER, record_length};
    for_each_element(whole, shape, FOR_MECH_CHAR_BOUNDED, [&](void* at, int32_t) -> for_status {
        copy(static_cast<uint8_t*>(at));
        return 0;
    });
}

void start_record(fmt_call& c, uint8_t* start) {
    lub* u = c.unit;
    formatted_statement_state& s = c.block->formatted;
    u->record_start = start;
    u->record_cursor = start;
    u->record_limit = start + s.internal_record_length;
    u->record_high = start;
    c.block->fmt.pending_columns = 0;
    // A WRITE blank-fills each record it starts; records it never reaches keep their text.
    if (!s.is_read) std::memset(start, ' ', static_cast<size_t>(s.internal_record_length));
}

// The work copy of an internal file of `bytes` bytes: inside the statement block when it
// fits, else allocated and released with the block.
inline for_status take_staging(stmt_block* b, int64_t bytes, uint8_t** staging) {
    *staging = b->formatted.inline_staging;
    if (bytes <= fmt_inline_staging_bytes) return 0;
    *staging = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(bytes)));
    if (*staging == nullptr) return cond::no_memory;
    b->allocated_buffer = *staging;
    b->flags |= stmt_block_allocated_buffer;
    return 0;
}

}  // namespace

for_status fmt_internal_begin(fmt_call& c) {
    lub* u = c.unit;
    stmt_block* b = c.block;
    formatted_statement_state& s = b->formatted;
    desc_item file;
    array_shape shape;
    const uint8_t* desc = c.cursor.desc;
    if (fast_paths && desc[0] == FOR_TYPE_CHARACTER && desc[1] == FOR_MECH_CHAR &&
        static_cast<for_sword>(c.cursor.addr[0]) <= INT32_MAX) {
        // Short way: a character scalar, the common internal file: its length word (negative
        // counts as 0) and address, taken as the item decoder takes them; one record of that
        // length. Reference: the decoded item's course below.
        const for_sword length = static_cast<for_sword>(c.cursor.addr[0]);
        const int32_t bytes = length < 0 ? 0 : static_cast<int32_t>(length);
        uint8_t* address = reinterpret_cast<uint8_t*>(c.cursor.addr[1]);
        c.cursor.desc = desc + 2;
        c.cursor.addr += 2;
        u->file_name = const_cast<char*>(s.is_read ? internal_read_name : internal_write_name);
        uint8_t* staging = nullptr;
        if (for_status st = take_staging(b, bytes, &staging)) return st;
        if (s.is_read && bytes > 0) std::memcpy(staging, address, static_cast<size_t>(bytes));
        s.staging = staging;
        s.internal_address = address;
        s.internal_record_length = bytes;
        s.internal_records_left = 0;
        start_record(c, staging);
        return 0;
    }
    if (for_status st = decode_item(&c.cursor, &file, &shape)) return st;
    if (file.type == FOR_TYPE_END || file.type == FOR_TYPE_BATCH ||
        file.type == FOR_TYPE_MARKER_END || file.type == FOR_TYPE_TWO_WORD ||
        file.type == FOR_TYPE_MARKER)
        return cond::invalid_argument;

    int32_t record_length = 0;
    int32_t records = 1;
    const bool character = file.type == FOR_TYPE_CHARACTER;
    const int32_t mechanism = shape.mechanism;
    const bool is_array = mechanism == FOR_MECH_ARRAY || mechanism == FOR_MECH_CHAR_ARRAY ||
                          mechanism == FOR_MECH_BOUNDED || mechanism == FOR_MECH_CHAR_BOUNDED;
    if (character && is_array) {
        record_length = file.element_length > 0 ? file.element_length : 0;
        records = record_length > 0 && file.length > 0 ? file.length / record_length : 0;
    } else {
        // A character scalar, or the ENCODE/DECODE form: one record of the given length.
        record_length = file.length > 0 ? file.length : 0;
    }
    if (character) u->file_name = const_cast<char*>(s.is_read ? internal_read_name : internal_write_name);
    else u->file_name = const_cast<char*>(s.is_read ? decode_name : encode_name);

    if (records == 0) return s.is_read ? cond::end_of_file : cond::too_many_records;
    const int64_t total = static_cast<int64_t>(record_length) * records;
    if (total > 0x7FFFFFFF) return cond::no_memory;
    uint8_t* staging = nullptr;
    if (for_status st = take_staging(b, total, &staging)) return st;
    const bool scattered = character && mechanism == FOR_MECH_CHAR_BOUNDED;
    if (scattered) {
        // A WRITE scatters the records back at its end, so it keeps the shape; a READ
        // only gathers them now.
        if (!s.is_read) {
            auto* saved = static_cast<array_shape*>(std::malloc(sizeof(array_shape)));
            if (saved == nullptr) return cond::no_memory;
            std::memcpy(saved, &shape, sizeof shape);
            s.internal_shape = saved;
        }
        uint8_t* to = staging;
        each_record(shape, record_length, [&](uint8_t* at) {
            std::memcpy(to, at, static_cast<size_t>(record_length));
            to += record_length;
        });
    } else if (total > 0 && s.is_read) {
        // A WRITE blanks each record it starts and copies back only the records it reached,
        // so its copy is never read before it is written.
        std::memcpy(staging, file.address, static_cast<size_t>(total));
    }
    s.staging = staging;
    s.internal_address = static_cast<uint8_t*>(file.address);
    s.internal_record_length = record_length;
    s.internal_records_left = records - 1;
    start_record(c, staging);
    return 0;
}

for_status fmt_internal_next_record(fmt_call& c) {
    formatted_statement_state& s = c.block->formatted;
    if (s.internal_records_left <= 0) return s.is_read ? cond::end_of_file : cond::too_many_records;
    s.internal_records_left -= 1;
    start_record(c, c.unit->record_start + s.internal_record_length);
    return 0;
}

void fmt_internal_copy_back(fmt_call& c) {
    formatted_statement_state& s = c.block->formatted;
    if (s.staging == nullptr) return;
    const int32_t length = s.internal_record_length;
    if (s.internal_shape != nullptr) {
        auto* shape = static_cast<array_shape*>(s.internal_shape);
        const uint8_t* from = s.staging;
        each_record(*shape, length, [&](uint8_t* at) {
            std::memcpy(at, from, static_cast<size_t>(length));
            from += length;
        });
        std::free(shape);
        s.internal_shape = nullptr;
    } else {
        const uint8_t* end = c.unit->record_start + length;
        // Only the records the statement reached can have changed.
        const size_t bytes = static_cast<size_t>(end - s.staging);
        if (bytes > 0) std::memcpy(s.internal_address, s.staging, bytes);
    }
    s.staging = nullptr;
}

}  // namespace vornmd

using namespace vornmd;

extern "C" FOR_EXPORT int for_write_int_fmt(for_word* frame, uint32_t flags, const uint8_t* desc,
                                            const for_word* addr, const void* format, ...) {
    VORNMD_EXTRA_ARGUMENTS(extra, specifiers, flags, format);
    return fmt_start<family::write_internal>(frame, FOR_UNIT_INTERNAL, flags, extra, specifiers,
                                             desc, addr, format);
}

extern "C" FOR_EXPORT int for_read_int_fmt(for_word* frame, uint32_t flags, const uint8_t* desc,
                                           const for_word* addr, const void* format, ...) {
    VORNMD_EXTRA_ARGUMENTS(extra, specifiers, flags, format);
    return fmt_start<family::read_internal>(frame, FOR_UNIT_INTERNAL, flags, extra, specifiers,
                                            desc, addr, format);
}

extern "C" FOR_EXPORT int for_write_int_fmt_xmit(for_word* frame, const uint8_t* desc,
                                                 const for_word* addr) {
    return fmt_xmit(frame, desc, addr);
}

extern "C" FOR_EXPORT int for_read_int_fmt_xmit(for_word* frame, const uint8_t* desc,
                                                const for_word* addr) {
    return fmt_xmit(frame, desc, addr);
}
