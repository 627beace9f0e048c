// NAMELIST output (module for_wseq_nml): WRITE (u, NML=g). The header record, one record
// (or more) per variable with its name and values, runs of equal array elements as repeat
// counts, structure components by qualified names, and the end record.
#include <cstdarg>
#include <cstring>

#include "vornmd/vornmd.h"
#include "zizidi/core/extra_flags.hpp"
#include "zizidi/diag/for_diags.hpp"
#include "zizidi/format/edit_conversion.hpp"
#include "zizidi/format/for_intrp_fmt.hpp"
#include "zizidi/io/for_put.hpp"
#include "zizidi/io/transfer_statement.hpp"
#include "zizidi/platform/ascii_case.hpp"
#include "zizidi/transfer/for_wseq_lis.hpp"
#include "zizidi/transfer/namelist_group.hpp"

namespace vornmd {
namespace {

constexpr char module_name[] = "for_wseq_nml";
constexpr uint8_t blank = ' ';
constexpr char end_mark_upper[] = "$END";
constexpr char end_mark_lower[] = "$end";

// Structures nest at most this deep, each with at most this many dimensions.
constexpr int max_depth = 16;
constexpr int max_structure_rank = 15;
// Widest text of one numeric value: a complex value of two 64-column parts and its repeat.
constexpr int32_t value_text_bytes = 2 * 64 + 32;

// One enclosing structure of the component being written: its name and the element of it
// that is current.
struct level {
    const char* name;
    int32_t name_length;
    int32_t rank;
    for_sword lower[max_structure_rank];
    for_sword upper[max_structure_rank];
    for_sword index[max_structure_rank];
};

struct writer {
    lub* unit;
    stmt_block* block;
    bool exact_names;
    bool names_only;
    bool free_form;
    uint8_t separator;      // between values and after a variable: ',' or, compatibly, ' '
    uint8_t delim;          // around character values; 0 writes them bare
    int32_t leading;        // blanks before the data of a record
    bool fortran_control;   // the record's first byte is its control character
    int32_t line_capacity;  // characters of a record after a control character
    uint8_t* data_start;    // the current record's first column (after a control character)
    uint8_t* room_end;      // where the current record's room ends
    bool variable_open;     // the record of the last variable waits for its comma
    bool values_written;    // that variable has values (a zero-sized array has none)
    for_status deferred;    // an output conversion error, signalled at the end
    level path[max_depth];
    int depth;
};

// ---- Records ----

void begin_record(writer& w) {
    lub* unit = w.unit;
    begin_formatted_record(unit);
    uint8_t* data = unit->record_start + (w.fortran_control ? 1 : 0);
    uint8_t* end = data + w.line_capacity;
    if (end > unit->record_limit) end = unit->record_limit;
    if (data > end) data = end;
    w.data_start = data;
    w.room_end = end;
    uint8_t* cursor = unit->record_start + w.leading;
    unit->record_cursor = cursor < end ? cursor : end;
}

// Where a record's text begins: after its leading blanks.
uint8_t* text_start(const writer& w) {
    uint8_t* at = w.unit->record_start + w.leading;
    return at < w.room_end ? at : w.room_end;
}

bool record_empty(const writer& w) { return w.unit->record_cursor <= text_start(w); }

int32_t room(const writer& w) { return static_cast<int32_t>(w.room_end - w.unit->record_cursor); }

for_status put_record(writer& w) {
    lub* unit = w.unit;
    if (for_status s = write_formatted_record(unit)) return s;
    unit->option_flags &= ~option_flag::position_asis;
    ++unit->record_number;
    return 0;
}

for_status next_record(writer& w) {
    if (for_status s = put_record(w)) return s;
    begin_record(w);
    return 0;
}

void copy(writer& w, const void* text, int32_t n) {
    std::memcpy(w.unit->record_cursor, text, static_cast<size_t>(n));
    w.unit->record_cursor += n;
}

// A piece that stays in one record, with `reserve` more characters kept free after it: a new
// record when the current one holds data and is too full, error 66 when even an empty record
// is too short.
for_status make_room(writer& w, int32_t n, int32_t reserve) {
    if (n + reserve <= room(w)) return 0;
    if (!record_empty(w)) {
        if (for_status s = next_record(w)) return s;
        if (n + reserve <= room(w)) return 0;
    }
    return cond::record_overflow;
}

for_status place(writer& w, const void* text, int32_t n, int32_t reserve) {
    if (for_status s = make_room(w, n, reserve)) return s;
    copy(w, text, n);
    return 0;
}

// The variable written before this one ends its record with the separator.
for_status close_variable(writer& w) {
    if (!w.variable_open) return 0;
    w.variable_open = false;
    // After "=" alone only a comma lets the next name follow, also where values are
    // separated by blanks.
    *w.unit->record_cursor++ = w.values_written ? w.separator : ',';  // its room was kept
    return next_record(w);
}

// ---- Names ----

// The qualified name of a component (structures outward in, with the current element of
// each array of structures) or a variable's name; upper-cased unless names are exact.
struct name_writer {
    writer& w;
    uint8_t* out;  // null: only counts
    int32_t length = 0;

    void put(char c) {
        if (out != nullptr) out[length] = static_cast<uint8_t>(w.exact_names ? c : ascii::upper(c));
        ++length;
    }
    void put_text(const char* text, int32_t n) {
        for (int32_t i = 0; i < n; ++i) put(text[i]);
    }
    void put_number(for_sword v) {
        char digits[24];
        int n = 0;
        uint64_t magnitude = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
        do {
            digits[n++] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        if (v < 0) put('-');
        while (n > 0) put(digits[--n]);
    }
    void qualified(const char* name, int32_t name_length) {
        for (int d = 0; d < w.depth; ++d) {
            const level& l = w.path[d];
            put_text(l.name, l.name_length);
            if (l.rank > 0) {
                put('(');
                for (int k = 0; k < l.rank; ++k) {
                    if (k > 0) put(',');
                    put_number(l.index[k]);
                }
                put(')');
            }
            put('%');
        }
        put_text(name, name_length);
    }
};

// NAME, blanks up to the next multiple of 8 characters (at least one), "=". Names alone
// for a listing.
for_status put_name(writer& w, const char* name, int32_t name_length) {
    name_writer count{w, nullptr};
    count.qualified(name, name_length);
    const int32_t length = count.length;
    const int32_t padded = w.names_only ? length : (length / 8 + 1) * 8 + 1;
    // The separator may follow at once (a listing, a zero-sized array): its room is kept.
    if (for_status s = make_room(w, padded, 1)) return s;
    name_writer write{w, w.unit->record_cursor};
    write.qualified(name, name_length);
    w.unit->record_cursor += padded;  // the blanks are the record's own
    if (!w.names_only) w.unit->record_cursor[-1] = '=';
    return 0;
}

// ---- Values ----

// An output conversion error stays in the record as asterisks and is reported at the end;
// any other conversion failure ends the statement.
for_status note_conversion(writer& w, for_status s) {
    if (s == cond::output_conversion) {
        if (w.deferred == 0) w.deferred = s;
        return 0;
    }
    return s;
}

void set_descriptor(stmt_block* block, const list_descriptor& ld) {
    format_state& f = block->fmt;
    f.opcode = list_opcode_of(ld.kind);
    f.w = ld.w;
    f.d = ld.d;
    f.e = ld.e;
    f.scale = 0;
    f.modes = 0;
}

// The list-directed field of one numeric or logical value, or of a complex part in compact
// form, into the ld.w characters at `out`.
for_status convert(writer& w, const list_descriptor& ld, int32_t type, const void* at,
                   int32_t length, bool compact, uint8_t* out) {
    stmt_block* block = w.block;
    set_descriptor(block, ld);
    const uint32_t options = block->edit_options;
    if (compact) block->edit_options = options | edit_option::compact;
    std::memset(out, blank, ld.w);
    const desc_item item{const_cast<void*>(at), length, type, length};
    const for_status s = edit_output(block, item, out);
    block->edit_options = options;
    return note_conversion(w, s);
}

int32_t decimal(uint64_t v, uint8_t* out) {
    uint8_t digits[24];
    int32_t n = 0;
    do {
        digits[n++] = static_cast<uint8_t>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    for (int32_t i = 0; i < n; ++i) out[i] = digits[n - 1 - i];
    return n;
}

// " r*" before a repeated value.
int32_t repeat_prefix(uint64_t repeat, uint8_t* out) {
    out[0] = blank;
    const int32_t n = 1 + decimal(repeat, out + 1);
    out[n] = '*';
    return n + 1;
}

// One numeric, logical or complex value, `repeat` times, with the separator after it.
for_status put_number(writer& w, const list_descriptor& ld, int32_t type, const uint8_t* at,
                      int32_t half, uint64_t repeat, int32_t separator, int32_t reserve) {
    uint8_t text[value_text_bytes];
    int32_t n = 0;
    if (repeat > 1) n = repeat_prefix(repeat, text);
    if (ld.kind == list_kind::complex) {
        if (repeat <= 1) text[n++] = blank;
        text[n++] = '(';
        for (int part = 0; part < 2; ++part) {
            uint8_t field[64];
            if (for_status s = convert(w, ld, type, at + part * half, half, true, field)) return s;
            int32_t first = 0, last = ld.w;
            while (first < last && field[first] == blank) ++first;
            while (last > first && field[last - 1] == blank) --last;
            std::memcpy(text + n, field + first, static_cast<size_t>(last - first));
            n += last - first;
            text[n++] = part == 0 ? ',' : ')';
        }
    } else {
        uint8_t field[64];
        if (for_status s = convert(w, ld, type, at, half, false, field)) return s;
        int32_t first = 0;
        // A repeated value drops its field's leading blanks; a single one keeps its whole
        // field, whose blanks separate it from what precedes it.
        if (repeat > 1)
            while (first < ld.w - 1 && field[first] == blank) ++first;
        std::memcpy(text + n, field + first, static_cast<size_t>(ld.w - first));
        n += ld.w - first;
    }
    if (separator) text[n++] = w.separator;
    return place(w, text, n, reserve);
}

int32_t count_of(const uint8_t* text, int32_t length, uint8_t c) {
    int32_t n = 0;
    for (int32_t i = 0; i < length; ++i) n += text[i] == c;
    return n;
}

// Begins the record a character value continues in: after the leading blanks, or under the
// free-form rules in the first column, which the reader then takes as part of the value.
for_status continue_character(writer& w) {
    if (for_status s = next_record(w)) return s;
    if (w.free_form) w.unit->record_cursor = w.data_start;
    if (room(w) <= 0) return cond::record_overflow;
    return 0;
}

// A CHARACTER value `repeat` times: " " (or " r*"), the delimited text with each delimiter
// inside it doubled, the separator. A value longer than the room continues across records,
// never splitting a doubled delimiter; its closing delimiter and separator keep `reserve`.
for_status put_character(writer& w, const uint8_t* text, int32_t length, uint64_t repeat,
                         int32_t separator, int32_t reserve) {
    uint8_t prefix[32];
    const int32_t prefix_length = repeat > 1 ? repeat_prefix(repeat, prefix) : 1;
    if (repeat <= 1) prefix[0] = blank;
    const uint8_t d = w.delim;
    const int32_t closing = (d != 0 ? 1 : 0) + separator;
    const int64_t total = static_cast<int64_t>(prefix_length) + (d != 0 ? 1 : 0) + length +
                          (d != 0 ? count_of(text, length, d) : 0) + closing;
    // A value that does not fit in the rest of a record holding data begins a new one; one
    // longer than a whole record is then split.
    if (total + reserve > room(w) && !record_empty(w)) {
        if (for_status s = next_record(w)) return s;
    }
    // The prefix and the opening delimiter stay together.
    uint8_t head[33];
    std::memcpy(head, prefix, static_cast<size_t>(prefix_length));
    int32_t head_length = prefix_length;
    if (d != 0) head[head_length++] = d;
    if (for_status s = place(w, head, head_length, 0)) return s;
    for (int32_t i = 0; i < length; ++i) {
        const int32_t unit_length = d != 0 && text[i] == d ? 2 : 1;
        // The last character keeps room for the closing delimiter and the separator.
        const int32_t needed = unit_length + (i + 1 == length ? closing + reserve : 0);
        if (needed > room(w)) {
            if (for_status s = continue_character(w)) return s;
            if (needed > room(w)) return cond::record_overflow;
        }
        for (int32_t k = 0; k < unit_length; ++k) *w.unit->record_cursor++ = text[i];
    }
    if (closing + reserve > room(w)) {
        if (for_status s = continue_character(w)) return s;
        if (closing + reserve > room(w)) return cond::record_overflow;
    }
    if (d != 0) *w.unit->record_cursor++ = d;
    if (separator) *w.unit->record_cursor++ = w.separator;
    return 0;
}

// The elements of a variable in array element order: an odometer over its dimensions.
struct element_walk {
    const array_shape& shape;
    for_sword index[FOR_MAX_RANK];
    bool done = false;

    explicit element_walk(const array_shape& s) : shape(s) {
        for (int d = 0; d < shape.rank; ++d) {
            if (shape.dim[d].upper < shape.dim[d].lower) done = true;
            index[d] = shape.dim[d].lower;
        }
    }
    const uint8_t* at() const {
        const uint8_t* p = shape.first;
        for (int d = 0; d < shape.rank; ++d)
            p += (index[d] - shape.dim[d].lower) * shape.dim[d].stride;
        return p;
    }
    void next() {
        if (next_array_index(0, index, &shape) >= shape.rank) done = true;
    }
};

bool is_empty(const array_shape& shape) {
    for (int d = 0; d < shape.rank; ++d)
        if (shape.dim[d].upper < shape.dim[d].lower) return true;
    return false;
}

// The values of one variable (scalar or array) after its name: runs of equal elements of an
// array as repeat counts.
for_status put_values(writer& w, int32_t type, int32_t element_length, const array_shape& shape,
                      bool array) {
    const list_descriptor& ld = list_descriptor_of(w.unit, type);
    if (ld.kind == list_kind::none) return cond::invalid_argument;
    const int32_t bytes = ld.kind == list_kind::complex ? 2 * element_length : element_length;
    const bool character = ld.kind == list_kind::character;
    element_walk walk(shape);
    while (!walk.done) {
        const uint8_t* at = walk.at();
        uint64_t repeat = 1;
        walk.next();
        if (array) {
            while (!walk.done && std::memcmp(walk.at(), at, static_cast<size_t>(bytes)) == 0) {
                ++repeat;
                walk.next();
            }
        }
        const bool last = walk.done;
        // Bare characters take no separator between elements; the last element keeps room
        // for the separator the next variable writes after it.
        const int32_t separator = last ? 0 : (character && w.delim == 0 ? 0 : 1);
        const int32_t reserve = last ? 1 : 0;
        for_status s = character ? put_character(w, at, element_length, repeat, separator, reserve)
                                 : put_number(w, ld, type, at, element_length, repeat, separator,
                                              reserve);
        if (s != 0) return s;
    }
    return 0;
}

// One variable, or one component of the current elements of the enclosing structures.
for_status put_variable(writer& w, const char* name, int32_t name_length, int32_t type,
                        int32_t element_length, const array_shape& shape, bool array) {
    if (w.free_form && array && is_empty(shape)) return 0;  // a zero-sized array is left out
    if (for_status s = close_variable(w)) return s;
    if (for_status s = put_name(w, name, name_length)) return s;
    if (!w.names_only) {
        if (for_status s = put_values(w, type, element_length, shape, array)) return s;
    }
    w.variable_open = true;
    w.values_written = w.names_only || !(array && is_empty(shape));
    return 0;
}

// The dimensions of the enclosing structures taken by their current elements: what is left is
// the component's own part, a scalar or an array.
void fix_structure_dimensions(const writer& w, const array_shape& full, int32_t own_rank,
                              array_shape* out) {
    *out = full;
    out->rank = own_rank;
    uint8_t* first = full.first;
    int32_t at = full.rank;
    for (int d = 0; d < w.depth; ++d) {
        const level& l = w.path[d];
        at -= l.rank;
        for (int k = 0; k < l.rank; ++k)
            first += (l.index[k] - full.dim[at + k].lower) * full.dim[at + k].stride;
    }
    out->first = first;
}

int32_t enclosing_rank(const writer& w) {
    int32_t r = 0;
    for (int d = 0; d < w.depth; ++d) r += w.path[d].rank;
    return r;
}

for_status put_components(writer& w, item_cursor cursor);

// A leaf of the group: a variable, or a component in the current structure elements.
for_status put_leaf(writer& w, const nml_variable& v) {
    array_shape full;
    nml_bounded_shape(v, &full);
    const int32_t own_rank = full.rank - enclosing_rank(w);
    if (own_rank < 0) {
        for__internal_error(module_name, __LINE__);
        return cond::internal_error;
    }
    array_shape own;
    fix_structure_dimensions(w, full, own_rank, &own);
    const bool array = own_rank > 0 || (w.depth == 0 && full.rank > 0);
    return put_variable(w, v.name, v.name_length, v.item.type, v.item.element_length, own, array);
}

// A structure variable: each of its elements, and in each its components in order.
for_status put_structure(writer& w, const nml_variable& v) {
    if (w.depth >= max_depth || v.structure_rank > max_structure_rank) {
        for__internal_error(module_name, __LINE__);
        return cond::internal_error;
    }
    level& l = w.path[w.depth];
    l.name = v.name;
    l.name_length = v.name_length;
    l.rank = v.structure_rank;
    if (l.rank > 0) {
        nml_variable leaf;
        bool found = false;
        if (for_status s = nml_first_leaf(v.components, module_name, &leaf, &found)) return s;
        if (!found) return 0;  // no component to write
        array_shape full;
        nml_bounded_shape(leaf, &full);
        const int32_t at = full.rank - enclosing_rank(w) - l.rank;
        if (at < 0) {
            for__internal_error(module_name, __LINE__);
            return cond::internal_error;
        }
        for (int k = 0; k < l.rank; ++k) {
            l.lower[k] = full.dim[at + k].lower;
            l.upper[k] = full.dim[at + k].upper;
            if (l.upper[k] < l.lower[k]) return 0;  // no elements
            l.index[k] = l.lower[k];
        }
    }
    ++w.depth;
    for (;;) {
        if (for_status s = put_components(w, v.components)) return s;
        int k = 0;
        while (k < l.rank && l.index[k] == l.upper[k]) {
            l.index[k] = l.lower[k];
            ++k;
        }
        if (k >= l.rank) break;
        ++l.index[k];
    }
    --w.depth;
    return 0;
}

for_status put_one(writer& w, const nml_variable& v) {
    return v.structure ? put_structure(w, v) : put_leaf(w, v);
}

for_status put_components(writer& w, item_cursor cursor) {
    for (;;) {
        nml_variable v;
        bool found = false;
        if (for_status s = nml_next_variable(&cursor, module_name, &v, &found)) return s;
        if (!found) return 0;
        if (for_status s = put_one(w, v)) return s;
    }
}

// ---- The statement ----

for_status write_group(writer& w, const uint8_t* desc, const for_word* addr) {
    item_cursor cursor{desc, addr};
    const char* group = nullptr;
    int32_t group_length = 0;
    if (for_status s = nml_group_name(&cursor, module_name, &group, &group_length)) return s;
    begin_record(w);
    name_writer header{w, nullptr};
    header.put_text(group, group_length);
    if (for_status s = make_room(w, header.length + 1, 0)) return s;
    *w.unit->record_cursor++ = w.free_form ? '&' : '$';
    name_writer write{w, w.unit->record_cursor};
    write.put_text(group, group_length);
    w.unit->record_cursor += write.length;
    if (for_status s = next_record(w)) return s;
    if (for_status s = put_components(w, cursor)) return s;
    if (w.variable_open) {
        w.variable_open = false;
        if (for_status s = next_record(w)) return s;
    }
    if (w.free_form) {
        if (for_status s = place(w, "/", 1, 0)) return s;
    } else {
        const char* mark = w.exact_names ? end_mark_lower : end_mark_upper;
        if (for_status s = place(w, mark, 4, 0)) return s;
    }
    return put_record(w);
}

void set_up(writer& w, lub* unit, uint32_t flags) {
    w.unit = unit;
    w.block = unit->statement_block;
    w.exact_names = (flags & FOR_SF_NML_EXACT_NAMES) != 0;
    w.names_only = (flags & FOR_SF_NML_NAMES_ONLY) != 0;
    w.free_form = (unit->option_flags & option_flag::newer_rules) != 0;
    w.separator = (unit->option_flags & option_flag::compat) ? blank : ',';
    w.delim = w.free_form ? unit->delim_char : '\'';
    w.fortran_control = unit->carriage_control == carriage::fortran;
    w.leading = w.fortran_control && !(flags & FOR_SF_NML_ONE_BLANK) ? 2 : 1;
    const uint8_t type = unit->record_type == record_type::variable_old ? record_type::variable
                                                                        : unit->record_type;
    const int32_t prefix = w.fortran_control ? (type == record_type::fixed ? 1 : 5) : 0;
    w.line_capacity = unit->line_length > prefix ? unit->line_length - prefix : 0;
    w.variable_open = false;
    w.deferred = 0;
    w.depth = 0;
    uint32_t options = edit_option::list_directed;
    if (unit->device_flags & device_flag::compat_widths) options |= edit_option::list_style_g;
    if (unit->device_flags & device_flag::keep_negative_zero)
        options |= edit_option::keep_negative_zero;
    w.block->edit_options = options;
}

// The next statement finds the record buffer reset.
void reset_buffer(lub* unit) {
    uint8_t* base = unit->record_base != nullptr ? unit->record_base : unit->buffer_base;
    unit->record_start = base;
    unit->record_cursor = base;
    unit->record_high = nullptr;
}

int write_namelist(for_word* frame, int32_t unit_number, uint32_t flags, const uint8_t* desc,
                   const for_word* addr, uint32_t extra) {
    const start_result started =
        start_statement<family::write_namelist>(frame, unit_number, flags, extra);
    if (started.unit == nullptr) return started.status;
    lub* unit = started.unit;
    if (unit->statement_block == nullptr) {
        for__internal_error(module_name, __LINE__);
        return for__io_error(io_action::release, cond::internal_error, cond::internal_error, unit);
    }
    if (unit->record_type == record_type::segmented)
        return for__io_error(io_action::release, cond::inconsistent_record_type,
                             cond::inconsistent_record_type, unit);
    if (for_status s = prepare_for_output(unit, 0))
        return for__io_error(io_action::release, s, s, unit);
    writer w;
    set_up(w, unit, flags);
    const for_status s = write_group(w, desc, addr);
    reset_buffer(unit);
    if (s != 0) return for__io_error(io_action::release, s, s, unit);
    int result = 0;
    if (w.deferred != 0) result = for__io_error(io_action::none, w.deferred, w.deferred, unit);
    const int released = end_statement(frame, unit, family::write_namelist);
    return w.deferred != 0 ? result : released;
}

}  // namespace
}  // namespace vornmd

using namespace vornmd;

extern "C" FOR_EXPORT int for_write_seq_nml(for_word* frame, int32_t unit, uint32_t flags,
                                            const uint8_t* desc, const for_word* addr, ...) {
    VORNMD_EXTRA_FLAGS(extra, flags, addr);
    return write_namelist(frame, unit, flags, desc, addr, extra);
}
