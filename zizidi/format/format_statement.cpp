// The formatted statements' common course: the start, the item loop over the format, the end.
#include "zizidi/format/format_statement.hpp"

#include <cstdlib>
#include <cstring>

#include "zizidi/core/fast_path.hpp"
#include "zizidi/core/for_lub_mgt.hpp"
#include "zizidi/format/for_fmt_comp.hpp"
#include "zizidi/format/for_intrp_fmt.hpp"
#include "zizidi/format/for_intrp_fmt_fast.hpp"
#include "zizidi/format/format_statement_fast.hpp"
#include "zizidi/io/for_get.hpp"
#include "zizidi/io/for_put.hpp"
#include "zizidi/io/transfer_statement.hpp"
#include "zizidi/platform/ascii_case.hpp"

namespace vornmd {
namespace {

constexpr uint32_t flags_g_list_style = 1u << 29;

bool is_data_op(uint8_t op) {
    return (op >= fmt_op::a && op <= fmt_op::z) || (op >= fmt_op::aw && op <= fmt_op::eswde);
}

// What follows in the batch once the item in progress is used up.
enum class ahead : uint8_t { item, batch, end };

// Looks past arrays of no elements for peek.
[[gnu::noinline]] ahead peek_past_empty(item_cursor cursor) {
    for (;;) {
        const int type = cursor.desc[0];
        if (type == FOR_TYPE_END || type == FOR_TYPE_MARKER_END) return ahead::end;
        if (type == FOR_TYPE_BATCH) return ahead::batch;
        const int mechanism = cursor.desc[1];
        if (mechanism < FOR_MECH_ARRAY || mechanism > FOR_MECH_CHAR_BOUNDED) return ahead::item;
        desc_item item;
        array_shape shape;
        if (decode_item(&cursor, &item, &shape) != 0 || item.length != 0) return ahead::item;
    }
}

// Looks at the items still to come without consuming them. With skip_empty, arrays of no
// elements are passed over as if absent.
inline ahead peek(const fmt_call& c, bool skip_empty) {
    if (c.in_item) return ahead::item;
    const int type = c.cursor.desc[0];
    if (type == FOR_TYPE_END || type == FOR_TYPE_MARKER_END) return ahead::end;
    if (type == FOR_TYPE_BATCH) return ahead::batch;
    if (!skip_empty) return ahead::item;
    return peek_past_empty(c.cursor);
}

// Address of the current element of an array with bounds.
uint8_t* bounded_element(const fmt_call& c) {
    uint8_t* at = c.shape.first;
    for (int d = 0; d < c.shape.rank; ++d)
        at += (c.index[d] - c.shape.dim[d].lower) * c.shape.dim[d].stride;
    return at;
}

enum class take : uint8_t { value, batch, end, failed };

// Sets up the walk of a freshly decoded item; false when it holds no value.
bool begin_item(fmt_call& c) {
    const desc_item& it = c.item;
    c.parts = is_complex_type(it.type) ? 2 : 1;
    c.part = 0;
    c.bounded = false;
    c.at = static_cast<uint8_t*>(it.address);
    const int32_t m = c.mechanism;
    if (m == FOR_MECH_ARRAY || m == FOR_MECH_CHAR_ARRAY) {
        const int32_t step = it.element_length * c.parts;
        if (it.length <= 0 || step <= 0) return false;
        c.remaining = it.length / step;
        return c.remaining > 0;
    }
    if (m == FOR_MECH_BOUNDED || m == FOR_MECH_CHAR_BOUNDED) {
        if (it.length == 0) return false;
        for (int d = 0; d < c.shape.rank; ++d) {
            if (c.shape.dim[d].upper < c.shape.dim[d].lower) return false;
            c.index[d] = c.shape.dim[d].lower;
        }
        c.bounded = true;
        c.remaining = 1;
        c.at = bounded_element(c);
        return true;
    }
    c.remaining = 1;
    return true;
}

// Sizes of the scalar types whose items passed by reference next_value takes without the
// decoder: the item is the address word, its length the type's size (0: not one of them).
struct scalar_size_table {
    uint8_t size[64];
};
constexpr scalar_size_table make_scalar_sizes() {
    scalar_size_table t{};
    constexpr int sizes[][2] = {
        {FOR_TYPE_INT1, 1},     {FOR_TYPE_UINT1, 1},         {FOR_TYPE_INT2, 2},
        {FOR_TYPE_UINT2, 2},    {FOR_TYPE_INT4, 4},          {FOR_TYPE_UINT4, 4},
        {FOR_TYPE_INT8, 8},     {FOR_TYPE_UINT8, 8},         {FOR_TYPE_LOGICAL_INT4, 4},
        {FOR_TYPE_LOGICAL1, 1}, {FOR_TYPE_LOGICAL2, 2},      {FOR_TYPE_LOGICAL4, 4},
        {FOR_TYPE_LOGICAL8, 8}, {FOR_TYPE_REAL4, 4},         {FOR_TYPE_REAL8, 8},
    };
    for (const auto& entry : sizes) t.size[entry[0]] = static_cast<uint8_t>(entry[1]);
    return t;
}
constexpr scalar_size_table scalar_sizes = make_scalar_sizes();

// A numeric or logical scalar by reference at the cursor: the common item.
inline bool is_plain_scalar(const uint8_t* desc) {
    const uint8_t type = desc[0];
    return desc[1] == FOR_MECH_REF && type < 64 && scalar_sizes.size[type] != 0;
}
// Takes the plain scalar at the cursor, as the item decoder would.
inline void take_plain_scalar(fmt_call& c, fmt_value* v) {
    const uint8_t type = c.cursor.desc[0];
    v->address = reinterpret_cast<void*>(c.cursor.addr[0]);
    v->type = type;
    v->length = scalar_sizes.size[type];
    c.cursor.desc += 2;
    c.cursor.addr += 1;
}

// The next value of the item list: an element or half of one, or a marker.
take next_value(fmt_call& c, fmt_value* v, int* rc) {
    // Short way: a plain scalar as the decoder would take it. Reference: decode_item below.
    if (fast_paths && !c.in_item && is_plain_scalar(c.cursor.desc)) {
        take_plain_scalar(c, v);
        return take::value;
    }
    for (;;) {
        if (c.in_item) {
            const int32_t element = c.item.element_length;
            v->address = c.at + c.part * element;
            v->type = c.item.type;
            v->length = element;
            if (++c.part == c.parts) {
                c.part = 0;
                if (c.bounded) {
                    if (next_array_index(0, c.index, &c.shape) >= c.shape.rank) c.remaining = 0;
                    else c.at = bounded_element(c);
                } else {
                    --c.remaining;
                    c.at += element * c.parts;
                }
                if (c.remaining == 0) c.in_item = false;
            }
            return take::value;
        }
        if (for_status s = decode_item(&c.cursor, &c.item, &c.shape)) {
            *rc = fmt_fail(c, s);
            return take::failed;
        }
        switch (c.item.type) {
        case FOR_TYPE_END: case FOR_TYPE_MARKER_END: return take::end;
        case FOR_TYPE_BATCH: return take::batch;
        case FOR_TYPE_TWO_WORD: case FOR_TYPE_MARKER: continue;
        default: break;
        }
        c.mechanism = c.shape.mechanism;
        c.in_item = begin_item(c);
    }
}

void store_integer(void* at, int32_t bytes, int64_t value) {
    switch (bytes) {
    case 1: { int8_t v = static_cast<int8_t>(value); std::memcpy(at, &v, 1); break; }
    case 2: { int16_t v = static_cast<int16_t>(value); std::memcpy(at, &v, 2); break; }
    case 4: { int32_t v = static_cast<int32_t>(value); std::memcpy(at, &v, 4); break; }
    case 8: std::memcpy(at, &value, 8); break;
    default: break;
    }
}

void store_size(formatted_statement_state& s) {
    if (s.size_variable != nullptr) store_integer(s.size_variable, s.size_type, s.size_count);
}

void release_format(formatted_statement_state& s) {
    if (s.owned_format != nullptr) {
        release_compiled_format(s.owned_format);
        s.owned_format = nullptr;
    }
}

// ADVANCE= and SIZE= items at the head of a sequential statement's item list (`flags` are
// the statement's).
[[gnu::noinline]] for_status take_advance_and_size(fmt_call& c, uint32_t flags, bool is_read) {
    formatted_statement_state& s = c.block->formatted;
    array_shape shape;
    if (flags & FOR_SF_ADVANCE_ITEM) {
        desc_item item;
        if (for_status st = decode_item(&c.cursor, &item, &shape)) return st;
        if (item.type != FOR_TYPE_CHARACTER) return cond::invalid_argument;
        const char* text = static_cast<const char*>(item.address);
        int32_t n = item.length < 0 ? 0 : item.length;
        while (n > 0 && text[n - 1] == ' ') --n;
        char word[3] = {0, 0, 0};
        if (n > 3) return cond::invalid_argument;
        for (int32_t i = 0; i < n; ++i) word[i] = ascii::upper(text[i]);
        const bool no = n == 2 && word[0] == 'N' && word[1] == 'O';
        const bool yes = n == 3 && word[0] == 'Y' && word[1] == 'E' && word[2] == 'S';
        if (!no && !yes) return cond::invalid_argument;
        s.nonadvancing = no && s.newer_rules;
    }
    if (is_read && (flags & FOR_SF_SIZE)) {
        desc_item item;
        if (for_status st = decode_item(&c.cursor, &item, &shape)) return st;
        if (s.nonadvancing) {
            const int32_t t = item.type;
            const bool integral = (t >= FOR_TYPE_INT1 && t <= FOR_TYPE_UINT8) ||
                                  (t >= FOR_TYPE_LOGICAL_INT4 && t <= FOR_TYPE_LOGICAL8);
            const int32_t bytes = type_size(t);
            if (!integral || !(bytes == 1 || bytes == 2 || bytes == 4 || bytes == 8))
                return cond::invalid_argument;
            s.size_variable = item.address;
            s.size_type = bytes;
            s.counting_size = true;
            store_integer(item.address, bytes, 0);
        }
    }
    return 0;
}

// Clears the interpreter's state for a new statement (start_format sets the positions).
// The group counters are not cleared: each group start writes them before they are read.
void clear_format_state(format_state& f) {
    f.opcode = 0;
    f.r = 0;
    f.w = 0;
    f.d = 0;
    f.e = 0;
    f.text = nullptr;
    f.scale = 0;
    f.depth = 0;
    f.reversion = 0;
    f.modes = 0;
    f.marks = 0;
    f.pending_columns = 0;
    f.positioning = 0;
    f.single_end = nullptr;
}

// A pending partial record of this unit's last non-advancing WRITE.
bool output_pending(const lub* unit) {
    if (unit->node != nullptr)
        return unit->node->record_pending != 0 && unit->node->pending_writer == unit;
    return (unit->option_flags & option_flag::nonadvancing_pending) != 0;
}

// A partial record left by the unit's last non-advancing READ.
bool input_pending(const lub* unit) {
    return unit->node != nullptr && unit->node->needs_reposition != 0 &&
           (unit->open_flags & open_flag::readahead_pending) != 0 &&
           unit->record_cursor != nullptr && unit->record_start != nullptr &&
           unit->record_cursor >= unit->record_start;
}

[[gnu::always_inline]] inline for_status first_sequential_record(fmt_call& c, bool is_read) {
    lub* u = c.unit;
    formatted_statement_state& s = c.block->formatted;
    if (!is_read) {
        if (u->record_type == record_type::segmented) return cond::inconsistent_record_type;
        if (output_pending(u)) {
            // The record a non-advancing WRITE left open continues here; an advancing WRITE
            // ends it, so from now on it is no longer pending (on the console a pending
            // record is written without its line end).
            if (!s.nonadvancing && u->node != nullptr) {
                u->node->record_pending = 0;
                u->node->pending_writer = nullptr;
            }
            return 0;
        }
        if ((u->open_flags & open_flag::readahead_pending) && (u->open_flags & open_flag::disk_file)) {
            if (for_status st = prepare_for_output(u, 0)) return st;
        }
        if (u->node != nullptr) u->node->needs_reposition = 0;
        begin_unfilled_formatted_record(u);
        return 0;
    }
    if (input_pending(u)) {
        u->node->needs_reposition = 0;
        return 0;
    }
    if (u->node != nullptr) u->node->needs_reposition = 0;
    return fmt_next_sequential_record(c);
}

}  // namespace

int fmt_fail(fmt_call& c, for_status shown, for_status returned) {
    formatted_statement_state& s = c.block->formatted;
    if (s.medium == static_cast<uint8_t>(transfer_medium::internal) && !s.is_read)
        fmt_internal_copy_back(c);
    release_format(s);
    store_size(s);
    if (s.is_read && c.unit->node != nullptr) c.unit->node->needs_reposition = 0;
    return for__io_error(io_action::release, shown, returned, c.unit);
}

// fmt_finish of a statement of the family `fam`; a caller that knows the family hands it
// in as a constant, and the other families' steps fold away.
[[gnu::always_inline]] inline int finish_statement(fmt_call& c, family fam) {
    lub* u = c.unit;
    formatted_statement_state& s = c.block->formatted;
    if (!family_reads(fam)) {
        if (for_status st = fmt_end_output(c)) return fmt_fail(c, st);
        if (family_medium(fam) == transfer_medium::internal) fmt_internal_copy_back(c);
    } else if (family_medium(fam) == transfer_medium::sequential && u->node != nullptr) {
        u->node->needs_reposition = s.nonadvancing ? 1 : 0;
    }
    release_format(s);
    store_size(s);
    if (s.deferred_error != 0)
        return for__io_error(io_action::release, s.deferred_error, s.deferred_error, u);
    return end_statement(u->statement_frame, u, fam);
}

// The statement's family, as its start recorded it.
inline family family_of(const fmt_call& c) {
    return static_cast<family>(c.block->formatted.statement_family);
}

int fmt_finish(fmt_call& c) { return finish_statement(c, family_of(c)); }

// Reads (is_read) or writes one value under the current descriptor. False when the
// statement has failed, with what it returns in *rc.
[[gnu::always_inline]] inline bool transfer_value(fmt_call& c, const fmt_value& v, int* rc,
                                                  bool is_read) {
    if (is_read) {
        if (for_status st = 0; fmt_input_real8_in_record(c, v, &st)) {
            if (st == 0) return true;
            *rc = fmt_fail(c, st);
            return false;
        }
        bool eor_after = false;
        if (for_status st = fmt_input_value(c, v, &eor_after)) {
            *rc = fmt_fail(c, st);
            return false;
        }
        if (eor_after) {
            *rc = fmt_fail(c, cond::end_of_record);
            return false;
        }
    } else if (for_status st = fmt_output_value(c, v)) {
        *rc = fmt_fail(c, st);
        return false;
    }
    return true;
}

// A format of one data descriptor, (D), and one plain scalar that ends the list: the item
// loop would step to D, transfer the value, step to the format end and finish. The same
// steps, without the loop's look-ahead and dispatch. False, with nothing done, for any other
// format, position or list (and always in the general build); else what the statement
// returns in *rc. `fam` is the statement's family, a constant where the caller knows it.
// Reference: run_item_loop, which takes the same steps for every format and list.
[[gnu::always_inline]] inline bool run_single_item(fmt_call& c, int* rc, family fam) {
    lub* u = c.unit;
    format_state& f = c.block->fmt;
    formatted_statement_state& s = c.block->formatted;
    if (!fast_paths || f.single_end == nullptr || f.current != f.origin || s.held || c.in_item ||
        f.single_r >= 2 || !is_plain_scalar(c.cursor.desc))
        return false;
    const uint8_t after = c.cursor.desc[2];
    if (after != FOR_TYPE_END && after != FOR_TYPE_MARKER_END) return false;
    f.marks &= ~(format_mark::stop_request | format_mark::end_of_list);
    single_step_to_descriptor(f);
    s.saved_w = f.w;
    s.saved_d = f.d;
    s.saved_e = f.e;
    s.data_since_end = true;
    fmt_value v;
    take_plain_scalar(c, &v);
    u->device_flags |= device_flag::item_transferred;
    if (!transfer_value(c, v, rc, family_reads(fam))) return true;
    f.marks |= format_mark::end_of_list;
    single_step_to_end(f);
    s.saved_w = f.w;
    s.saved_d = f.d;
    s.saved_e = f.e;
    *rc = finish_statement(c, fam);
    return true;
}

// The item loop after run_single_item declined: runs the format over the batch's items
// until the batch or the list ends.
static int run_item_loop(fmt_call& c) {
    lub* u = c.unit;
    format_state& f = c.block->fmt;
    formatted_statement_state& s = c.block->formatted;
    for (;;) {
        if (s.held || (f.r >= 2 && is_data_op(f.opcode))) {
            // The descriptor again (held over from the last call, or repeated), as the
            // format gave it.
            if (s.held) s.held = false;
            else --f.r;
            f.w = s.saved_w;
            f.d = s.saved_d;
            f.e = s.saved_e;
        } else {
            const ahead next = peek(c, false);
            f.marks &= ~(format_mark::stop_request | format_mark::end_of_list);
            if (next == ahead::batch) f.marks |= format_mark::stop_request;
            if (next == ahead::end) f.marks |= format_mark::end_of_list;
            if (for_status st = format_step(u, f)) return fmt_fail(c, st);
            if (f.marks & format_mark::vfe_held) {
                f.marks &= ~format_mark::vfe_held;
                return 0;
            }
            s.saved_w = f.w;
            s.saved_d = f.d;
            s.saved_e = f.e;
            if (next == ahead::batch && (f.marks & format_mark::stop_request)) {
                s.held = true;
                return 0;
            }
        }

        const uint8_t op = f.opcode;
        switch (op) {
        case fmt_op::format_end: {
            const ahead next = peek(c, s.newer_rules);
            if (next == ahead::end) return fmt_finish(c);
            if (next == ahead::batch) {
                s.held = true;
                return 0;
            }
            if (!s.data_since_end) return fmt_fail(c, cond::infinite_format_loop);
            s.data_since_end = false;
            f.r = 0;
            const for_status st = s.is_read ? fmt_next_input_record(c) : fmt_next_output_record(c);
            if (st) return fmt_fail(c, st);
            continue;
        }
        case fmt_op::slash: {
            const int32_t n = f.r > 1 ? f.r : 1;
            f.r = 0;
            for (int32_t i = 0; i < n; ++i) {
                const for_status st =
                    s.is_read ? fmt_next_input_record(c) : fmt_next_output_record(c);
                if (st) return fmt_fail(c, st);
            }
            continue;
        }
        case fmt_op::colon: {
            f.r = 0;
            const ahead next = peek(c, true);
            if (next == ahead::end) return fmt_finish(c);
            if (next == ahead::batch) {
                s.held = true;
                return 0;
            }
            continue;
        }
        case fmt_op::dollar:
            f.r = 0;
            if (!s.is_read) {
                if (s.flags & FOR_SF_COMPAT) s.nonadvancing = s.medium == static_cast<uint8_t>(transfer_medium::sequential);
                else s.dollar = true;
            }
            continue;
        case fmt_op::string: {
            f.r = 0;
            const for_status st = s.is_read ? fmt_input_string(c) : fmt_output_text(c, f.text, f.w);
            if (st) return fmt_fail(c, st);
            continue;
        }
        default:
            break;
        }
        if (op != fmt_op::q && !is_data_op(op)) return fmt_fail(c, cond::invalid_argument);

        s.data_since_end = true;
        fmt_value v;
        int rc = 0;
        switch (next_value(c, &v, &rc)) {
        case take::failed: return rc;
        case take::batch: s.held = true; return 0;
        case take::end: return fmt_finish(c);
        case take::value: break;
        }
        u->device_flags |= device_flag::item_transferred;
        if (op == fmt_op::q) {
            f.r = 0;
            if (s.is_read) {
                if (for_status st = fmt_input_q(c, v)) return fmt_fail(c, st);
            }
            continue;
        }
        if (int rc = 0; !transfer_value(c, v, &rc, s.is_read)) return rc;
    }
}

// The item loop: runs the format over the batch's items until the batch or the list ends.
static int run_items(fmt_call& c) {
    if (int rc = 0; run_single_item(c, &rc, family_of(c))) return rc;
    return run_item_loop(c);
}

template <family F>
int fmt_start(for_word* frame, int32_t unit, uint32_t flags, uint32_t extra,
              const for_transfer_specifiers* specifiers, const uint8_t* desc,
              const for_word* addr, const void* format, int64_t record) {
    using traits = family_traits<F>;
    constexpr transfer_medium medium = traits::medium;
    if constexpr (traits::is_rewrite) {
        const lub* existing = find_unit(unit);
        if (existing == nullptr || !(existing->open_flags & open_flag::connected))
            return for__error_before_unit(cond::no_current_record, flags, unit);
    }
    const start_result r = start_statement<F>(frame, unit, flags, extra, specifiers);
    if (r.unit == nullptr) return r.status;
    lub* u = r.unit;

    fmt_call c;
    c.unit = u;
    c.cursor = {desc, addr};
    c.in_item = false;
    stmt_block* b = u->statement_block;
    if (b == nullptr) {
        b = static_cast<stmt_block*>(std::calloc(1, stmt_block_size));
        if (b == nullptr) return for__io_error(io_action::release, cond::no_memory, cond::no_memory, u);
        b->owner = u;
        u->statement_block = b;
        if (u->list_state == nullptr) u->list_state = b;
    }
    c.block = b;
    clear_format_state(b->fmt);
    formatted_statement_state& s = b->formatted;
    s.flags = flags;
    s.owned_format = nullptr;
    s.size_count = 0;
    s.size_variable = nullptr;  // size_type is read only with a SIZE= variable
    s.nonadvancing = false;
    s.is_read = traits::is_read;
    s.is_internal = traits::is_internal;
    s.deferred_error = 0;
    if constexpr (traits::is_internal) {
        // Only an internal file's statement reads these (its staging copy and records).
        s.staging = nullptr;
        s.internal_address = nullptr;
        s.internal_record_length = 0;
        s.internal_records_left = 0;
        s.internal_shape = nullptr;
    }
    s.medium = static_cast<uint8_t>(medium);
    s.statement_family = static_cast<uint8_t>(F);
    s.held = false;
    s.data_since_end = false;
    s.dollar = false;
    s.counting_size = false;
    s.newer_rules = (flags & FOR_SF_NEWER_RULES) != 0;
    // The statement's PAD= and BLANK= (or the unit's) over the defaults of the medium.
    const edit_modes& modes = u->statement_modes;
    s.pad = modes.pad != 0          ? modes.pad == open_value::pad::yes
            : traits::is_internal ? s.newer_rules
                                  : (u->option_flags & option_flag::pad) != 0;
    uint32_t options = 0;
    if (s.newer_rules) options |= edit_option::newer_rules;
    if (flags & flags_g_list_style) options |= edit_option::list_style_g;
    if (((flags & FOR_SF_EXTRA) && (extra & FOR_XF_KEEP_NEGATIVE_ZERO)) ||
        (u->device_flags & device_flag::keep_negative_zero))
        options |= edit_option::keep_negative_zero;
    b->edit_options = options;
    if constexpr (traits::is_internal)
        u->file_name = const_cast<char*>(traits::is_read ? internal_read_unknown : internal_write_unknown);

    // The format: compiled now from text, or ready-made by the compiler.
    const uint8_t* code = static_cast<const uint8_t*>(format);
    if (flags & FOR_SF_FORMAT_TEXT) {
        const auto* text = static_cast<const for_text_descriptor*>(format);
        if (for_status st = compile_format(text->address, text->length, &s.owned_format))
            return fmt_fail(c, st);
        code = s.owned_format;
    }
    start_format(&b->fmt, code);

    if constexpr (traits::is_read) {
        const bool zero = modes.blank != 0          ? modes.blank == open_value::blank::zero
                          : traits::is_internal ? (flags & FOR_SF_BLANK_ZERO) != 0
                                                : (u->open_flags & open_flag::blank_null) == 0;
        b->fmt.modes = zero ? edit_mode::bz : edit_mode::bn;
        b->fmt.positioning = s.pad ? fmt_positioning::pending_columns : fmt_positioning::plain;
    } else {
        b->fmt.positioning = medium == transfer_medium::sequential ? fmt_positioning::output_grows
                                                                   : fmt_positioning::plain;
    }

    // DECIMAL=, ROUND= and SIGN= start the format in their modes.
    b->fmt.modes |= initial_edit_modes(modes);

    for_status st = 0;
    if constexpr (medium == transfer_medium::sequential) {
        if (flags & (FOR_SF_ADVANCE_ITEM | (traits::is_read ? FOR_SF_SIZE : 0u)))
            st = take_advance_and_size(c, flags, traits::is_read);
        if (st == 0) st = first_sequential_record(c, traits::is_read);
    } else if constexpr (medium == transfer_medium::direct) {
        st = fmt_direct_begin(c, record, traits::is_rewrite);
    } else {
        st = fmt_internal_begin(c);
    }
    if (st) return fmt_fail(c, st);
    if (int rc = 0; run_single_item(c, &rc, F)) return rc;
    return run_item_loop(c);
}

template int fmt_start<family::write_seq_formatted>(for_word*, int32_t, uint32_t, uint32_t,
                                                    const for_transfer_specifiers*, const uint8_t*,
                                                    const for_word*, const void*, int64_t);
template int fmt_start<family::read_seq_formatted>(for_word*, int32_t, uint32_t, uint32_t,
                                                   const for_transfer_specifiers*, const uint8_t*,
                                                   const for_word*, const void*, int64_t);
template int fmt_start<family::write_direct_formatted>(for_word*, int32_t, uint32_t, uint32_t,
                                                       const for_transfer_specifiers*, const uint8_t*,
                                                       const for_word*, const void*, int64_t);
template int fmt_start<family::read_direct_formatted>(for_word*, int32_t, uint32_t, uint32_t,
                                                      const for_transfer_specifiers*, const uint8_t*,
                                                      const for_word*, const void*, int64_t);
template int fmt_start<family::rewrite_formatted>(for_word*, int32_t, uint32_t, uint32_t,
                                                  const for_transfer_specifiers*, const uint8_t*,
                                                  const for_word*, const void*, int64_t);
template int fmt_start<family::write_internal>(for_word*, int32_t, uint32_t, uint32_t,
                                               const for_transfer_specifiers*, const uint8_t*,
                                               const for_word*, const void*, int64_t);
template int fmt_start<family::read_internal>(for_word*, int32_t, uint32_t, uint32_t,
                                              const for_transfer_specifiers*, const uint8_t*,
                                              const for_word*, const void*, int64_t);

int fmt_xmit(for_word* frame, const uint8_t* desc, const for_word* addr) {
    lub* u = frame != nullptr ? reinterpret_cast<lub*>(frame[FOR_FRAME_LUB]) : nullptr;
    if (u == nullptr || u->statement_block == nullptr) {
        for__internal_error("for_fmt_stmt", __LINE__);
        return condition_number(cond::internal_error);
    }
    fmt_call c;
    c.unit = u;
    c.block = u->statement_block;
    c.cursor = {desc, addr};
    c.in_item = false;
    return run_items(c);
}

}  // namespace vornmd
