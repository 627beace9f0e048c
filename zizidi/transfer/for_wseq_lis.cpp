// List-directed output (module for_wseq_lis): WRITE (u,*), PRINT * and list-directed WRITE
// to internal files. This module decides the field of each value and where records end;
// the digits come from the edit conversion and the records leave through for_put.
#include "zizidi/transfer/for_wseq_lis.hpp"

#include <cstdarg>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "vornmd/vornmd.h"
#include "zizidi/core/extra_flags.hpp"
#include "zizidi/core/fast_path.hpp"
#include "zizidi/core/for_lub_mgt.hpp"
#include "zizidi/diag/for_diags.hpp"
#include "zizidi/format/edit_conversion.hpp"
#include "zizidi/format/for_intrp_fmt.hpp"
#include "zizidi/io/for_put.hpp"
#include "zizidi/io/open_request.hpp"
#include "zizidi/transfer/list_real_text.hpp"
#include "zizidi/io/transfer_statement.hpp"

namespace vornmd {
namespace {

// What a statement learns when its internal file has no record left for a value.
constexpr for_status internal_file_full = cond::end_of_file;
constexpr char internal_file_name[] = "Internal List-Directed Write";
constexpr uint8_t blank = ' ';

struct descriptor_tables {
    list_descriptor normal[FOR_TYPE_MAX + 1];
    list_descriptor compat[FOR_TYPE_MAX + 1];
};

constexpr descriptor_tables make_descriptor_tables() {
    descriptor_tables t{};
    auto both = [&t](int code, list_descriptor normal, list_descriptor compat) {
        t.normal[code] = normal;
        t.compat[code] = compat;
    };
    auto same = [&both](int code, list_descriptor d) { both(code, d, d); };
    using k = list_kind;
    for (int code : {FOR_TYPE_INT1, FOR_TYPE_UINT1})
        both(code, {k::integer, 5, 1, 0}, {k::integer, 12, 1, 0});
    for (int code : {FOR_TYPE_INT2, FOR_TYPE_UINT2})
        both(code, {k::integer, 7, 1, 0}, {k::integer, 12, 1, 0});
    for (int code : {FOR_TYPE_INT4, FOR_TYPE_UINT4}) same(code, {k::integer, 12, 1, 0});
    for (int code : {FOR_TYPE_INT8, FOR_TYPE_UINT8}) same(code, {k::integer, 22, 1, 0});
    for (int code = FOR_TYPE_LOGICAL_INT4; code <= FOR_TYPE_LOGICAL8; ++code)
        same(code, {k::logical, 2, 0, 0});
    same(FOR_TYPE_REAL4_NONNATIVE, {k::real, 15, 7, 2});
    both(FOR_TYPE_REAL4, {k::real, 15, 7, 2}, {k::real, 16, 6, 2});
    for (int code : {FOR_TYPE_COMPLEX8, FOR_TYPE_COMPLEX8_NONNATIVE})
        same(code, {k::complex, 14, 7, 2});
    both(FOR_TYPE_COMPLEX8_B, {k::complex, 14, 7, 2}, {k::complex, 16, 6, 2});
    both(FOR_TYPE_COMPLEX16, {k::complex, 23, 15, 3}, {k::complex, 25, 15, 3});
    same(FOR_TYPE_COMPLEX16_NONNATIVE_B, {k::complex, 23, 15, 3});
    same(FOR_TYPE_COMPLEX16_NONNATIVE, {k::complex, 23, 16, 2});
    same(FOR_TYPE_COMPLEX16_B, {k::complex, 23, 16, 3});
    same(FOR_TYPE_REAL8_NONNATIVE, {k::real, 24, 16, 2});
    same(FOR_TYPE_REAL8_NONNATIVE_B, {k::real, 24, 15, 3});
    both(FOR_TYPE_REAL8, {k::real, 24, 15, 3}, {k::real, 25, 15, 3});
    same(FOR_TYPE_REAL16, {k::real, 43, 33, 4});
    same(FOR_TYPE_COMPLEX32, {k::complex, 42, 33, 4});
    same(FOR_TYPE_CHARACTER, {k::character, 0, 0, 0});
    return t;
}
constexpr descriptor_tables descriptors = make_descriptor_tables();

// Widest field of the tables: the scratch room of one complex part.
constexpr int32_t widest_field = 64;

inline list_output_state& state_of(lub* unit) { return unit->statement_block->list_output; }

bool compat_widths(const lub* unit) {
    return (unit->device_flags & device_flag::compat_widths) != 0;
}

const list_descriptor& descriptor_of(const lub* unit, int32_t type) {
    static constexpr list_descriptor none{list_kind::none, 0, 0, 0};
    if (type < 0 || type > FOR_TYPE_MAX) return none;
    return compat_widths(unit) ? descriptors.compat[type] : descriptors.normal[type];
}

uint8_t normalized_record_type(const lub* unit) {
    return unit->record_type == record_type::variable_old ? record_type::variable
                                                          : unit->record_type;
}

// ---- Records ----

// Room of the current record: what the line still holds, never more than the buffer.
void measure_room(lub* unit, list_output_state& lo) {
    int64_t room = static_cast<int64_t>(lo.line_capacity) - (unit->record_cursor - lo.data_start);
    const int64_t buffer_room = unit->record_limit - unit->record_cursor;
    if (room > buffer_room) room = buffer_room;
    lo.room = room > 0 ? static_cast<int32_t>(room) : 0;
}

// A fresh record begins: blank-filled, nothing written, no previous value.
void mark_record_start(lub* unit, list_output_state& lo) {
    lo.start_of_record = true;
    unit->previous_value_type = 0;
}

void begin_external_record(lub* unit, list_output_state& lo) {
    begin_formatted_record(unit);
    // Under FORTRAN carriage control the record's first byte is its control character;
    // it stays the blank the record was filled with.
    lo.data_start = unit->record_start + (lo.fortran_control ? 1 : 0);
    unit->record_cursor = lo.data_start;
    measure_room(unit, lo);
    mark_record_start(unit, lo);
}

// Makes record `internal_index` current; false when the internal file has no such record.
bool begin_internal_record(lub* unit, list_output_state& lo) {
    if (lo.internal_index >= lo.internal_records) return false;
    const size_t length = static_cast<size_t>(lo.internal_record_length);
    uint8_t* at = unit->buffer_base + static_cast<size_t>(lo.internal_index) * length;
    std::memset(at, blank, length);
    unit->record_start = at;
    unit->record_cursor = at;
    unit->record_high = nullptr;
    unit->record_limit = at + length;
    lo.data_start = at;
    lo.room = lo.internal_record_length;
    mark_record_start(unit, lo);
    return true;
}

// Writes the current external record (or leaves the internal one in the work copy) and
// counts it.
for_status put_record(lub* unit, list_output_state& lo) {
    if (lo.internal) {
        ++lo.internal_index;
    } else {
        if (for_status s = write_formatted_record(unit)) return s;
        unit->option_flags &= ~option_flag::position_asis;
    }
    ++unit->record_number;
    return 0;
}

for_status next_record(lub* unit, list_output_state& lo) {
    if (for_status s = put_record(unit, lo)) return s;
    if (lo.internal) return begin_internal_record(unit, lo) ? 0 : internal_file_full;
    begin_external_record(unit, lo);
    return 0;
}

// ---- Placing characters ----

// The record's leading blank costs room except under FORTRAN carriage control, where it
// is the control character.
int32_t leading_blank_cost(const list_output_state& lo) {
    return lo.start_of_record && !lo.fortran_control ? 1 : 0;
}

// Blanks cost nothing to write: the record was blank-filled when it began.
void skip_blanks(lub* unit, list_output_state& lo, int32_t count) {
    unit->record_cursor += count;
    lo.room -= count;
    lo.start_of_record = false;
}

void copy_text(lub* unit, list_output_state& lo, const uint8_t* text, int32_t count) {
    std::memcpy(unit->record_cursor, text, static_cast<size_t>(count));
    unit->record_cursor += count;
    lo.room -= count;
    lo.start_of_record = false;
}

// Writes the record's leading blank before a value of `width` characters when both fit.
void put_leading_blank(lub* unit, list_output_state& lo, int32_t width) {
    if (!lo.start_of_record) return;
    if (!lo.fortran_control && lo.room > width) skip_blanks(unit, lo, 1);
    lo.start_of_record = false;
}

// Makes room for `width` characters in the current record, beginning a new record when a
// record holding data is too full. Error 66 when even an empty record is too short.
for_status make_room(lub* unit, list_output_state& lo, int32_t width) {
    if (!lo.start_of_record && width > lo.room) {
        if (for_status s = next_record(unit, lo)) return s;
    }
    return width > lo.room ? cond::record_overflow : 0;
}

// Text that may run over several records: as much as fits, then the next record, where
// it continues in the first column.
for_status copy_split(lub* unit, list_output_state& lo, const uint8_t* text, int32_t count) {
    while (count > 0) {
        if (lo.room == 0) {
            if (for_status s = next_record(unit, lo)) return s;
            lo.start_of_record = false;
            if (lo.room == 0) return cond::record_overflow;
        }
        const int32_t chunk = count < lo.room ? count : lo.room;
        copy_text(unit, lo, text, chunk);
        text += chunk;
        count -= chunk;
    }
    return 0;
}

// ---- Values ----

void set_descriptor(stmt_block* block, uint8_t opcode, const list_descriptor& ld) {
    format_state& f = block->fmt;
    f.opcode = opcode;
    f.w = ld.w;
    f.d = ld.d;
    f.e = ld.e;
    f.scale = 0;
    f.modes = block->list_output.modes;
}

// An output conversion error keeps its asterisks in the record and is reported when the
// statement ends; any other conversion failure ends the statement now.
for_status note_conversion(list_output_state& lo, for_status s) {
    if (s == cond::output_conversion) {
        if (lo.deferred_error == 0) lo.deferred_error = s;
        return 0;
    }
    return s;
}

desc_item element_item(void* at, int32_t type, int32_t length) {
    return desc_item{at, length, type, length};
}

// A finite nonzero REAL(4) or REAL(8) value in the plain list style, written straight into
// the record; false leaves the value to the edit conversion (zeros, NaN, infinities, the
// compatibility style, complex parts in compact form, items shorter than their type), and
// so does the general build. Reference: edit_output under G, which writes the same field.
bool put_plain_real(const stmt_block* block, const list_descriptor& ld, int32_t type,
                    const void* at, int32_t length, uint8_t* out) {
    if (!fast_paths ||
        (block->edit_options & (edit_option::compact | edit_option::list_style_g)) != 0 ||
        block->list_output.modes != 0)
        return false;
    double magnitude;
    bool negative;
    if (type == FOR_TYPE_REAL8 && length >= 8) {
        uint64_t bits;
        std::memcpy(&bits, at, sizeof bits);
        negative = (bits >> 63) != 0;
        bits &= ~(uint64_t{1} << 63);
        if (bits == 0 || bits >= 0x7FF0000000000000ull) return false;
        std::memcpy(&magnitude, &bits, sizeof bits);
    } else if (type == FOR_TYPE_REAL4 && length >= 4) {
        uint32_t bits;
        std::memcpy(&bits, at, sizeof bits);
        negative = (bits >> 31) != 0;
        bits &= ~(uint32_t{1} << 31);
        if (bits == 0 || bits >= 0x7F800000u) return false;
        float single;
        std::memcpy(&single, &bits, sizeof bits);
        magnitude = single;
    } else {
        return false;
    }
    return put_list_real_text(magnitude, negative, ld.w, ld.d, ld.e, out);
}

// An integer, logical or real value in its field of w columns.
for_status put_field(lub* unit, const list_descriptor& ld, int32_t type, void* at,
                     int32_t length) {
    list_output_state& lo = state_of(unit);
    const int32_t w = ld.w;
    if (for_status s = make_room(unit, lo, w)) return s;
    put_leading_blank(unit, lo, w);
    stmt_block* block = unit->statement_block;
    set_descriptor(block, list_opcode_of(ld.kind), ld);
    for_status s = 0;
    if (ld.kind != list_kind::real ||
        !put_plain_real(block, ld, type, at, length, unit->record_cursor))
        s = edit_output(block, element_item(at, type, length), unit->record_cursor);
    unit->record_cursor += w;
    lo.room -= w;
    unit->previous_value_type = static_cast<uint32_t>(type);
    return note_conversion(lo, s);
}

// One complex part in compact form: its text without surrounding blanks.
struct compact_text {
    uint8_t bytes[widest_field];
    int32_t first;
    int32_t length;
};

for_status convert_part(lub* unit, const list_descriptor& ld, int32_t type, void* at,
                        int32_t length, compact_text* out) {
    stmt_block* block = unit->statement_block;
    set_descriptor(block, fmt_op::gwe, ld);
    const uint32_t options = block->edit_options;
    block->edit_options = options | edit_option::compact;
    std::memset(out->bytes, blank, sizeof out->bytes);
    const for_status s = edit_output(block, element_item(at, type, length), out->bytes);
    block->edit_options = options;
    int32_t first = 0;
    int32_t last = ld.w;
    while (first < last && out->bytes[first] == blank) ++first;
    while (last > first && out->bytes[last - 1] == blank) --last;
    out->first = first;
    out->length = last - first;
    return note_conversion(state_of(unit), s);
}

// "(re,im)" after one blank, or right-aligned in twice the part width under the
// compatibility widths. A value too long for an empty record is split after the comma.
for_status put_complex(lub* unit, const list_descriptor& ld, int32_t type, void* real_part,
                       void* imaginary_part, int32_t length) {
    compact_text re, im;
    if (for_status s = convert_part(unit, ld, type, real_part, length, &re)) return s;
    if (for_status s = convert_part(unit, ld, type, imaginary_part, length, &im)) return s;
    list_output_state& lo = state_of(unit);
    const int32_t body = re.length + im.length + 3;
    int32_t blanks = 1;
    if (compat_widths(unit) && 2 * ld.w - body > 1) blanks = 2 * ld.w - body;
    // At the start of a record the first blank is the record's leading blank.
    auto needed = [&lo](int32_t text) { return text - (lo.start_of_record && lo.fortran_control ? 1 : 0); };
    auto put_blanks = [&](int32_t count) {
        skip_blanks(unit, lo, count - (lo.start_of_record && lo.fortran_control ? 1 : 0));
    };
    static constexpr uint8_t open_paren = '(', close_paren = ')';
    // Under DC the parts are separated by a semicolon, the comma being the decimal symbol.
    static constexpr uint8_t comma_separator = ',', semicolon_separator = ';';
    const uint8_t& comma = (lo.modes & edit_mode::dc) ? semicolon_separator : comma_separator;

    if (!lo.start_of_record && needed(blanks + body) > lo.room) {
        if (for_status s = next_record(unit, lo)) return s;
    }
    if (needed(blanks + body) <= lo.room) {
        put_blanks(blanks);
        copy_text(unit, lo, &open_paren, 1);
        copy_text(unit, lo, re.bytes + re.first, re.length);
        copy_text(unit, lo, &comma, 1);
        copy_text(unit, lo, im.bytes + im.first, im.length);
        copy_text(unit, lo, &close_paren, 1);
    } else {
        const int32_t head = blanks + 1 + re.length + 1;
        if (needed(head) > lo.room) return cond::record_overflow;
        put_blanks(blanks);
        copy_text(unit, lo, &open_paren, 1);
        copy_text(unit, lo, re.bytes + re.first, re.length);
        copy_text(unit, lo, &comma, 1);
        if (for_status s = next_record(unit, lo)) return s;
        if (im.length + 1 > lo.room) return cond::record_overflow;
        put_leading_blank(unit, lo, im.length + 1);
        copy_text(unit, lo, im.bytes + im.first, im.length);
        copy_text(unit, lo, &close_paren, 1);
    }
    unit->previous_value_type = static_cast<uint32_t>(type);
    return 0;
}

int32_t count_of(const uint8_t* text, int32_t length, uint8_t c) {
    int32_t n = 0;
    for (int32_t i = 0; i < length; ++i) n += text[i] == c;
    return n;
}

// A delimited value: the delimiter, the text with each inner delimiter doubled, the
// delimiter; it may run over records.
for_status copy_delimited(lub* unit, list_output_state& lo, const uint8_t* text, int32_t length,
                          uint8_t delim) {
    if (for_status s = copy_split(unit, lo, &delim, 1)) return s;
    while (length > 0) {
        const void* found = std::memchr(text, delim, static_cast<size_t>(length));
        const int32_t segment =
            found != nullptr ? static_cast<int32_t>(static_cast<const uint8_t*>(found) - text) + 1
                             : length;
        if (for_status s = copy_split(unit, lo, text, segment)) return s;
        if (found != nullptr) {
            if (for_status s = copy_split(unit, lo, &delim, 1)) return s;
        }
        text += segment;
        length -= segment;
    }
    return copy_split(unit, lo, &delim, 1);
}

for_status put_character(lub* unit, const uint8_t* text, int32_t length) {
    list_output_state& lo = state_of(unit);
    const bool newer = (unit->option_flags & option_flag::newer_rules) != 0;
    const uint8_t delim = lo.delim_char;
    const int32_t size = delim != 0 ? length + 2 + count_of(text, length, delim) : length;
    const uint32_t previous = unit->previous_value_type;
    int32_t separator = 0;
    if (previous != 0) {
        if (delim != 0) separator = 1;
        else if (newer && (unit->option_flags & option_flag::no_blank_before_char) == 0 &&
                 previous != FOR_TYPE_CHARACTER)
            separator = 1;
    }
    auto copy_all = [&]() -> for_status {
        unit->previous_value_type = FOR_TYPE_CHARACTER;
        if (delim != 0) return copy_delimited(unit, lo, text, length, delim);
        return copy_split(unit, lo, text, length);
    };

    if (!lo.start_of_record) {
        if (separator + size <= lo.room) {
            skip_blanks(unit, lo, separator);
            return copy_all();
        }
        if (compat_widths(unit)) {
            // The value fills the rest of this record first.
            skip_blanks(unit, lo, separator < lo.room ? separator : lo.room);
            return copy_all();
        }
        if (for_status s = next_record(unit, lo)) return s;
    }
    // An empty record: the leading blank when the value fits, else the value is split
    // from the first column on.
    if (size + leading_blank_cost(lo) <= lo.room) put_leading_blank(unit, lo, size);
    lo.start_of_record = false;
    return copy_all();
}

// Every value of one item: scalars once, arrays element by element, complex values as
// (real, imaginary) pairs.
for_status put_item(lub* unit, const desc_item& item, const array_shape& shape) {
    if (item.type == FOR_TYPE_TWO_WORD || item.type == FOR_TYPE_MARKER) return 0;
    const list_descriptor& ld = descriptor_of(unit, item.type);
    if (ld.kind == list_kind::none) return cond::invalid_argument;
    const int32_t mechanism = shape.mechanism;
    const bool is_array = mechanism >= FOR_MECH_ARRAY && mechanism <= FOR_MECH_CHAR_BOUNDED;
    unit->last_item_empty_array = is_array && item.length == 0 ? 1 : 0;
    const int32_t type = item.type;
    switch (ld.kind) {
    case list_kind::character:
        return for_each_element(item, shape, [&](void* at, int32_t length) {
            return put_character(unit, static_cast<const uint8_t*>(at), length);
        });
    case list_kind::complex: {
        void* real_part = nullptr;
        return for_each_element(item, shape, [&](void* at, int32_t length) -> for_status {
            if (real_part == nullptr) {
                real_part = at;
                return 0;
            }
            void* re = real_part;
            real_part = nullptr;
            return put_complex(unit, ld, type, re, at, length);
        });
    }
    default:
        // Short way: a scalar is its one value (the walk would visit it once).
        if (fast_paths && !is_array)
            return put_field(unit, ld, type, item.address, item.element_length);
        return for_each_element(item, shape, [&](void* at, int32_t length) {
            return put_field(unit, ld, type, at, length);
        });
    }
}

// ---- Internal files ----

// A variable that is not one contiguous run of records is walked element by element.
struct internal_walk {
    desc_item item;
    array_shape shape;
};

bool walks_contiguously(const desc_item& file, const array_shape& shape) {
    if (shape.mechanism != FOR_MECH_CHAR_BOUNDED) return true;
    for_sword expected = file.element_length;
    for (int d = 0; d < shape.rank; ++d) {
        if (shape.dim[d].upper > shape.dim[d].lower && shape.dim[d].stride != expected) return false;
        expected *= shape.dim[d].upper - shape.dim[d].lower + 1;
    }
    return true;
}

// Copies the records between the variable and the work copy, in either direction.
void move_records(lub* unit, list_output_state& lo, bool into_variable) {
    const size_t length = static_cast<size_t>(lo.internal_record_length);
    if (lo.internal_variable != nullptr) {
        const size_t total = length * static_cast<size_t>(lo.internal_records);
        if (total == 0) return;
        if (into_variable) std::memcpy(lo.internal_variable, unit->buffer_base, total);
        else std::memcpy(unit->buffer_base, lo.internal_variable, total);
        return;
    }
    const auto* walk = static_cast<const internal_walk*>(lo.internal_shape);
    uint8_t* work = unit->buffer_base;
    for_each_element(walk->item, walk->shape, [&](void* at, int32_t) -> for_status {
        if (into_variable) std::memcpy(at, work, length);
        else std::memcpy(work, at, length);
        work += length;
        return 0;
    });
}

// Sets up the work copy of the internal file named by the first item.
for_status open_internal_file(lub* unit, const desc_item& file, const array_shape& shape) {
    if (file.type != FOR_TYPE_CHARACTER) return cond::invalid_argument;
    list_output_state& lo = state_of(unit);
    const int32_t record_length = file.element_length;
    int32_t records = 1;
    if (shape.mechanism != FOR_MECH_CHAR && record_length > 0) records = file.length / record_length;
    // Short way: records back to back are copied at once. Reference: the element walk.
    const bool contiguous = fast_paths && walks_contiguously(file, shape);
    const size_t data = static_cast<size_t>(record_length) * static_cast<size_t>(records);
    const size_t walk_at = (data + alignof(internal_walk) - 1) / alignof(internal_walk) *
                           alignof(internal_walk);
    uint8_t* work = lo.inline_records;
    if (!contiguous || data > sizeof lo.inline_records) {
        const size_t bytes = contiguous ? data : walk_at + sizeof(internal_walk);
        work = static_cast<uint8_t*>(std::malloc(bytes));
        if (work == nullptr) return cond::no_memory;
        stmt_block* block = unit->statement_block;
        block->allocated_buffer = work;
        block->flags |= stmt_block_allocated_buffer;
    }

    lo.internal = true;
    lo.internal_record_length = record_length;
    lo.internal_records = records;
    lo.internal_index = 0;
    lo.internal_variable = contiguous ? static_cast<uint8_t*>(file.address) : nullptr;
    lo.internal_shape = nullptr;
    if (!contiguous) {
        auto* walk = reinterpret_cast<internal_walk*>(work + walk_at);
        walk->item = file;
        walk->shape = shape;
        lo.internal_shape = walk;
    }
    unit->buffer_base = work;
    unit->buffer_size = static_cast<uint32_t>(data);
    unit->record_length = static_cast<uint32_t>(record_length);
    unit->line_length = static_cast<uint16_t>(record_length > 0xFFFF ? 0xFFFF : record_length);
    unit->record_number = 1;
    lo.line_capacity = record_length;
    move_records(unit, lo, false);
    return begin_internal_record(unit, lo) ? 0 : internal_file_full;
}

// ---- Statements ----

// The single way out of a failed statement. An internal file gets what was written so
// far; when it ran out of records IOSTAT= receives 67 and the message is that of 24.
int fail(lub* unit, for_status s) {
    stmt_block* block = unit->statement_block;
    if (block != nullptr && block->list_output.internal) {
        move_records(unit, block->list_output, true);
        if (s == internal_file_full) {
            const bool handled = (unit->open_flags & open_flag::err_handled) != 0;
            return for__io_error(io_action::release,
                                 handled ? cond::too_much_data : cond::end_of_file,
                                 cond::too_much_data, unit);
        }
    }
    return for__io_error(io_action::release, s, s, unit);
}

// The common state of a statement that begins on `unit`.
void reset_statement(lub* unit) {
    stmt_block* block = unit->statement_block;
    list_output_state& lo = block->list_output;
    // Field by field: the staging area needs no clearing.
    lo.start_of_record = false;
    lo.room = 0;
    lo.deferred_error = 0;
    // The internal file's fields are set when one is opened and read only while `internal`.
    lo.internal = false;
    lo.line_capacity = 0;
    lo.data_start = nullptr;
    lo.fortran_control = unit->carriage_control == carriage::fortran;
    const edit_modes& modes = unit->statement_modes;
    lo.modes = initial_edit_modes(modes);
    // The statement's DELIM= holds for it alone; the unit's only under the newer rules.
    switch (modes.delim) {
    case open_value::delim::apostrophe: lo.delim_char = '\''; break;
    case open_value::delim::quote: lo.delim_char = '"'; break;
    case open_value::delim::none: lo.delim_char = 0; break;
    default:
        lo.delim_char = (unit->option_flags & option_flag::newer_rules) ? unit->delim_char : 0;
        break;
    }
    uint32_t options = edit_option::list_directed;
    if (compat_widths(unit)) options |= edit_option::list_style_g;
    if (unit->device_flags & device_flag::keep_negative_zero) options |= edit_option::keep_negative_zero;
    block->edit_options = options;
}

int finish_statement(lub* unit, for_word* frame) {
    list_output_state& lo = state_of(unit);
    const bool internal = lo.internal;
    if (for_status s = list_output_end(unit)) return fail(unit, s);
    if (internal) move_records(unit, lo, true);
    int result = 0;
    const for_status deferred = lo.deferred_error;
    if (deferred != 0) result = for__io_error(io_action::none, deferred, deferred, unit);
    const int released = end_statement(frame, unit, internal ? family::write_internal
                                                             : family::write_list);
    return deferred != 0 ? result : released;
}

// Writes items until the batch or the statement ends.
int transfer(lub* unit, for_word* frame, const uint8_t* desc, const for_word* addr) {
    item_cursor cursor{desc, addr};
    for (;;) {
        desc_item item;
        array_shape shape;
        if (for_status s = decode_item(&cursor, &item, &shape)) return fail(unit, s);
        if (item.type == FOR_TYPE_END) return finish_statement(unit, frame);
        if (item.type == FOR_TYPE_BATCH || item.type == FOR_TYPE_MARKER_END) return 0;
        if (for_status s = put_item(unit, item, shape)) return fail(unit, s);
    }
}

lub* statement_unit(for_word* frame) {
    lub* unit = frame != nullptr ? reinterpret_cast<lub*>(frame[FOR_FRAME_LUB]) : nullptr;
    if (unit == nullptr || unit->statement_block == nullptr) {
        for__internal_error("for_wseq_lis", __LINE__);
        return nullptr;
    }
    return unit;
}

int write_external(for_word* frame, int32_t unit_number, uint32_t flags, const uint8_t* desc,
                   const for_word* addr, uint32_t extra, const for_transfer_specifiers* specifiers) {
    const start_result started =
        start_statement<family::write_list>(frame, unit_number, flags, extra, specifiers);
    if (started.unit == nullptr) return started.status;
    lub* unit = started.unit;
    if (unit->statement_block == nullptr) {
        for__internal_error("for_wseq_lis", __LINE__);
        return for__io_error(io_action::release, cond::internal_error, cond::internal_error, unit);
    }
    if (for_status s = prepare_for_output(unit, 0)) return fail(unit, s);
    if (for_status s = list_output_begin(unit)) return fail(unit, s);
    return transfer(unit, frame, desc, addr);
}

int write_internal(for_word* frame, uint32_t flags, const uint8_t* desc, const for_word* addr,
                   uint32_t extra, const for_transfer_specifiers* specifiers) {
    const start_result started = start_statement<family::write_internal>(
        frame, FOR_UNIT_INTERNAL, flags, extra, specifiers);
    if (started.unit == nullptr) return started.status;
    lub* unit = started.unit;
    // The diagnostic name of the statement; it is not the unit's to free.
    unit->file_name = const_cast<char*>(internal_file_name);
    unit->file_name_length = 0;
    reset_statement(unit);
    item_cursor cursor{desc, addr};
    desc_item file;
    array_shape shape;
    if (for_status s = decode_item(&cursor, &file, &shape)) return fail(unit, s);
    if (for_status s = open_internal_file(unit, file, shape)) return fail(unit, s);
    return transfer(unit, frame, cursor.desc, cursor.addr);
}

}  // namespace

for_status list_output_begin(lub* unit) {
    if (normalized_record_type(unit) == record_type::segmented)
        return cond::inconsistent_record_type;
    reset_statement(unit);
    list_output_state& lo = state_of(unit);
    const int32_t prefix = lo.fortran_control
                               ? (normalized_record_type(unit) == record_type::fixed ? 1 : 5)
                               : 0;
    lo.line_capacity = unit->line_length > prefix ? unit->line_length - prefix : 0;
    file_node* node = unit->node;
    if (node != nullptr && node->record_pending != 0 && node->pending_writer == unit) {
        // The record this unit left open (non-advancing output) continues here and is
        // ended by this statement.
        node->record_pending = 0;
        node->pending_writer = nullptr;
        unit->option_flags &= ~option_flag::nonadvancing_pending;
        if (unit->record_high != nullptr && unit->record_high > unit->record_cursor)
            unit->record_cursor = unit->record_high;
        unit->record_high = nullptr;
        lo.data_start = unit->record_start + (lo.fortran_control ? 1 : 0);
        if (unit->record_cursor < lo.data_start) unit->record_cursor = lo.data_start;
        if (unit->record_limit > unit->record_cursor)
            std::memset(unit->record_cursor, blank,
                        static_cast<size_t>(unit->record_limit - unit->record_cursor));
        measure_room(unit, lo);
        lo.start_of_record = unit->record_cursor == lo.data_start;
        unit->previous_value_type = 0;
        return 0;
    }
    begin_external_record(unit, lo);
    return 0;
}

const list_descriptor& list_descriptor_of(const lub* unit, int32_t type) {
    return descriptor_of(unit, type);
}

uint8_t list_opcode_of(list_kind kind) {
    switch (kind) {
    case list_kind::integer: return fmt_op::iwm;
    case list_kind::logical: return fmt_op::lw;
    default: return fmt_op::gwe;
    }
}

for_status list_output_item(lub* unit, const desc_item& item, const array_shape& shape) {
    return put_item(unit, item, shape);
}

for_status list_output_next_record(lub* unit) { return next_record(unit, state_of(unit)); }

for_status list_output_end(lub* unit) {
    list_output_state& lo = state_of(unit);
    if (lo.start_of_record) {
        // An empty record holds its leading blank.
        if (unit->line_length < 2) return cond::record_overflow;
        put_leading_blank(unit, lo, 0);
    }
    if (for_status s = put_record(unit, lo)) return s;
    if (!lo.internal) {
        // The next statement finds the buffer reset.
        uint8_t* base = unit->record_base != nullptr ? unit->record_base : unit->buffer_base;
        unit->record_start = base;
        unit->record_cursor = base;
        unit->record_high = nullptr;
    }
    return 0;
}

}  // namespace vornmd

using namespace vornmd;

extern "C" FOR_EXPORT int for_write_seq_lis(for_word* frame, int32_t unit, uint32_t flags,
                                            const uint8_t* desc, const for_word* addr, ...) {
    VORNMD_EXTRA_ARGUMENTS(extra, specifiers, flags, addr);
    return write_external(frame, unit, flags, desc, addr, extra, specifiers);
}

extern "C" FOR_EXPORT int for_write_seq_lis_xmit(for_word* frame, const uint8_t* desc,
                                                 const for_word* addr) {
    lub* unit = statement_unit(frame);
    if (unit == nullptr) return condition_number(cond::internal_error);
    return transfer(unit, frame, desc, addr);
}

extern "C" FOR_EXPORT int for_write_int_lis(for_word* frame, uint32_t flags, const uint8_t* desc,
                                            const for_word* addr, ...) {
    VORNMD_EXTRA_ARGUMENTS(extra, specifiers, flags, addr);
    return write_internal(frame, flags, desc, addr, extra, specifiers);
}

extern "C" FOR_EXPORT int for_write_int_lis_xmit(for_word* frame, const uint8_t* desc,
                                                 const for_word* addr) {
    lub* unit = statement_unit(frame);
    if (unit == nullptr) return condition_number(cond::internal_error);
    return transfer(unit, frame, desc, addr);
}
