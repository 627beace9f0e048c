// List-directed READ on external units and internal files: the statement entries, the item
// loop with repeat counts and complex halves, and the conversion of each value by item type.
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "vornmd/cvt.h"
#include "vornmd/vornmd.h"
#include "zizidi/core/extra_flags.hpp"
#include "zizidi/core/fast_path.hpp"
#include "zizidi/core/for_desc_item.hpp"
#include "zizidi/diag/for_diags.hpp"
#include "zizidi/format/edit_conversion.hpp"
#include "zizidi/format/for_intrp_fmt.hpp"
#include "zizidi/io/for_get.hpp"
#include "zizidi/transfer/list_scanner.hpp"
#include "zizidi/io/transfer_statement.hpp"

namespace vornmd {
namespace {

namespace f = list_scan_flag;

constexpr char internal_file_name[] = "Internal List-Directed Read";
constexpr char module_name[] = "for_rseq_lis";

// One value's text and kind, as the conversion sees it.
struct list_value {
    const uint8_t* text;
    int32_t length;
    uint32_t flags;
};

inline list_input_state& state_of(lub* unit) { return unit->statement_block->list_input; }

for_status edit(stmt_block* block, uint8_t opcode, bool free_form, const list_value& v,
                const desc_item& item) {
    return list_edit_value(block, opcode, free_form, v.text, v.length, item);
}

// The low-order `size` bytes of a 64-bit integer (little-endian layout).
void store_low_bytes(void* at, int32_t size, int64_t value) {
    std::memcpy(at, &value, static_cast<size_t>(size));
}

// A real value truncated toward zero to a 64-bit integer; what the hardware conversion gives
// for a value it cannot represent (the most negative integer) stands for NaN and overflow.
int64_t truncate_to_integer(double x) {
    constexpr double limit = 9223372036854775808.0;  // 2**63
    if (!(x > -limit && x < limit)) return INT64_MIN;
    return static_cast<int64_t>(x);
}

// A numeric value through G into an 8-byte real, truncated, its low bytes stored.
for_status numeric_into_integer(stmt_block* block, const list_value& v, void* at, int32_t size) {
    double temporary = 0.0;
    const desc_item real{&temporary, 8, FOR_TYPE_REAL8, 8};
    if (for_status s = edit(block, fmt_op::gw, false, v, real)) return s;
    store_low_bytes(at, size, truncate_to_integer(temporary));
    return 0;
}

bool is_integer_type(int32_t t) { return t >= FOR_TYPE_INT1 && t <= FOR_TYPE_UINT8; }
bool is_logical_type(int32_t t) { return t >= FOR_TYPE_LOGICAL1 && t <= FOR_TYPE_LOGICAL8; }
bool is_real_or_complex_type(int32_t t) {
    switch (t) {
    case FOR_TYPE_REAL4_NONNATIVE: case FOR_TYPE_REAL4: case FOR_TYPE_REAL8_NONNATIVE:
    case FOR_TYPE_REAL8_NONNATIVE_B: case FOR_TYPE_REAL8: case FOR_TYPE_REAL16:
    case FOR_TYPE_COMPLEX8: case FOR_TYPE_COMPLEX8_B: case FOR_TYPE_COMPLEX8_NONNATIVE:
    case FOR_TYPE_COMPLEX16: case FOR_TYPE_COMPLEX16_NONNATIVE:
    case FOR_TYPE_COMPLEX16_NONNATIVE_B: case FOR_TYPE_COMPLEX16_B: case FOR_TYPE_COMPLEX32:
        return true;
    default:
        return false;
    }
}

// A numeric value into a REAL(8) or REAL(4) item: what G editing with w = the text's length
// does (the descriptor and marks are left as it leaves them), without its dispatch.
// Reference: edit under G, as convert takes it without this short way.
for_status numeric_into_real(stmt_block* block, const list_value& v, void* at, int32_t type) {
    format_state& fmt = block->fmt;
    fmt.opcode = fmt_op::gw;
    fmt.w = v.length;
    fmt.d = 0;
    fmt.e = 0;
    fmt.scale = 0;
    fmt.modes = block->list_input.modes;
    block->edit_options &= ~edit_option::free_form;
    return edit_input_real(block, v.text, v.length, at, type == FOR_TYPE_REAL8 ? 8 : 4);
}

// A numeric value of a common form whose digits the scan gathered, into a REAL(8) or REAL(4)
// item: the value and status the conversion of its text gives, without reading the text
// again. False (nothing done) when the item or the statement's marks need that conversion.
// Reference: convert of the value's text.
[[gnu::always_inline]] inline bool plain_into_real(stmt_block* block, const cvt::plain_decimal& x,
                                                int32_t text_length, void* at, int32_t size,
                                                int32_t type, for_status* status) {
    if (size < (type == FOR_TYPE_REAL8 ? 8 : 4) || block->list_input.modes != 0) return false;
    // The flags of the text's conversion (a list-directed value carries no blanks: no BN).
    const int32_t flags = marked_input_flags(block->edit_options);
    // These marks change which characters make an exponent.
    if (flags & (CVT_FIN_NO_D_Q_EXPONENT | CVT_FIN_NO_SIGN_EXPONENT)) return false;
    format_state& fmt = block->fmt;
    fmt.opcode = fmt_op::gw;
    fmt.w = text_length;  // the descriptor as the conversion of the text leaves it
    fmt.d = 0;
    fmt.e = 0;
    fmt.scale = 0;
    fmt.modes = 0;
    block->edit_options &= ~edit_option::free_form;
    uint64_t bits = 0;
    const uint32_t entry_flags = static_cast<uint32_t>(flags) | CVT_FIN_ENTRY_FLAGS;
    int code;
    if (type == FOR_TYPE_REAL8) {
        code = cvt::plain_decimal_to_ieee(x, entry_flags, cvt::ieee_double, &bits);
        std::memcpy(at, &bits, 8);
    } else {
        code = cvt::plain_decimal_to_ieee(x, entry_flags, cvt::ieee_single, &bits);
        const auto single_bits = static_cast<uint32_t>(bits);
        std::memcpy(at, &single_bits, 4);
    }
    *status = edit_input_status(cvt::entry_status(code));
    return true;
}

// Stores one value into one item (or one half of a complex item) by the item's type.
for_status convert(lub* unit, const list_value& v, void* at, int32_t size, int32_t type) {
    stmt_block* block = unit->statement_block;
    if (fast_paths && (v.flags & (f::character | f::logical)) == 0 &&
        ((type == FOR_TYPE_REAL8 && size >= 8) || (type == FOR_TYPE_REAL4 && size >= 4)))
        return numeric_into_real(block, v, at, type);
    const desc_item item{at, size, type, size};
    const bool character = (v.flags & f::character) != 0;
    const bool logical = (v.flags & f::logical) != 0;
    const bool integer_form = (v.flags & f::integer_form) != 0;
    if (type == FOR_TYPE_CHARACTER) {
        if (!character) return cond::list_syntax;
        return edit(block, fmt_op::aw, true, v, item);
    }
    if (character) {
        if (!is_logical_type(type)) return cond::input_conversion;
        // A character constant read into a LOGICAL item: its text as an integer.
        int32_t temporary = 0;
        const desc_item integer{&temporary, 4, FOR_TYPE_INT4, 4};
        if (for_status s = edit(block, fmt_op::iw, false, v, integer)) return s;
        store_low_bytes(at, size, temporary);
        return 0;
    }
    if (is_integer_type(type)) {
        if (logical) return edit(block, fmt_op::iw, true, v, item);
        if (integer_form) return edit(block, fmt_op::iw, false, v, item);
        return numeric_into_integer(block, v, at, size);
    }
    if (is_logical_type(type)) {
        if (logical) return edit(block, fmt_op::lw, true, v, item);
        return numeric_into_integer(block, v, at, size);
    }
    if (type == FOR_TYPE_LOGICAL_INT4) {
        if (!logical) return cond::input_conversion;
        return edit(block, fmt_op::lw, true, v, item);
    }
    if (is_real_or_complex_type(type)) return edit(block, fmt_op::gw, logical, v, item);
    return cond::input_conversion;
}

list_value current_value(const list_input_state& st) {
    return {st.value_start, st.value_length, st.scan_flags};
}
list_value saved_value(const list_input_state& st, int k) {
    return {st.saved_part[k], st.saved_length[k], st.saved_flags[k]};
}

// Records the first error of the statement.
void note_error(list_input_state& st, for_status s) {
    if (st.pending_error == 0) st.pending_error = s;
}

// One value (half) of the I/O list. `half` is -1 for items that are not complex, 0 for the
// real and 1 for the imaginary part. A returned status ends the statement at once; a
// conversion failure becomes the pending error instead.
[[gnu::always_inline]] inline for_status read_value_inline(lub* unit, list_input_state& st,
                                                          void* at, int32_t size, int32_t type,
                                                          int half) {
    if (st.slash_seen) return 0;
    if (half == 1) {
        switch (st.imaginary_action) {
        case imaginary_action::saved:
            if (for_status s = convert(unit, saved_value(st, 1), at, size, type)) note_error(st, s);
            return 0;
        case imaginary_action::scan:
            st.scan_flags &= ~f::kind_mask;
            if (for_status s = list_find_value(&st, false)) note_error(st, s);
            if (st.pending_error != 0) return st.pending_error;
            if (for_status s = convert(unit, current_value(st), at, size, type)) note_error(st, s);
            return 0;
        default:
            return 0;
        }
    }
    st.imaginary_action = imaginary_action::unchanged;
    // A REAL item that is not complex has the digits of a plain number gathered by the scan.
    list_plain_value plain;
    plain.valid = false;
    if (st.repeat_count > 0) {
        if (st.pending_error != 0) return st.pending_error;
        --st.repeat_count;
    } else {
        if (!(st.scan_flags & f::complex)) st.scan_flags &= f::new_record;
        const bool character_item = type == FOR_TYPE_CHARACTER;
        const bool real_item =
            fast_paths && half < 0 && (type == FOR_TYPE_REAL8 || type == FOR_TYPE_REAL4);
        if (for_status s = list_find_value(&st, character_item, real_item ? &plain : nullptr))
            note_error(st, s);
        if (st.pending_error != 0) return st.pending_error;
        if (st.scan_flags & f::slash) {
            st.slash_seen = true;
            return 0;
        }
    }
    if (st.scan_flags & f::null) return 0;
    if (st.scan_flags & f::saved_complex) {
        if (half == 0) st.imaginary_action = imaginary_action::saved;
        if (for_status s = convert(unit, saved_value(st, 0), at, size, type)) note_error(st, s);
        return 0;
    }
    if (plain.valid) {
        for_status s = 0;
        if (plain_into_real(unit->statement_block, plain.number, st.value_length, at, size, type,
                            &s)) {
            if (s != 0) note_error(st, s);
            return 0;
        }
    }
    const bool in_complex = (st.scan_flags & f::complex) != 0;
    if (in_complex && half == 0) st.imaginary_action = imaginary_action::scan;
    if (for_status s = convert(unit, current_value(st), at, size, type)) note_error(st, s);
    // An item that is not complex takes the real part; the rest is checked and passed over.
    if (in_complex && half < 0) {
        if (for_status s = list_skip_complex_rest(&st)) note_error(st, s);
        if (st.pending_error != 0) return st.pending_error;
    }
    return 0;
}

// read_value_inline as a call, for the items that are not the common REAL scalar.
[[gnu::noinline]] for_status read_value(lub* unit, list_input_state& st, void* at, int32_t size,
                                        int32_t type, int half) {
    return read_value_inline(unit, st, at, size, type, half);
}

for_status read_item(lub* unit, list_input_state& st, const desc_item& item,
                     const array_shape& shape) {
    const bool complex = is_complex_type(item.type);
    const int32_t mechanism = shape.mechanism;
    const bool is_array = mechanism >= FOR_MECH_ARRAY && mechanism <= FOR_MECH_CHAR_BOUNDED;
    const int32_t t = item.type;
    const bool carries_data = t != FOR_TYPE_END && t != FOR_TYPE_BATCH && t != FOR_TYPE_MARKER_END &&
                              t != FOR_TYPE_TWO_WORD && t != FOR_TYPE_MARKER;
    // Short way: a scalar that is not complex is its one value (the walk would visit it once).
    if (fast_paths && !complex && !is_array && carries_data)
        return read_value(unit, st, item.address, item.element_length, item.type, -1);
    int half = 0;
    return for_each_element(item, shape, [&](void* at, int32_t length) -> for_status {
        const int this_half = complex ? half : -1;
        half ^= 1;
        return read_value(unit, st, at, length, item.type, this_half);
    });
}

// ---- Statements ----

// The single way out of a failed statement: the unit is released (for an internal file
// with its work copy) and the error exit decides what the program sees.
int fail(lub* unit, for_status s) { return for__io_error(io_action::release, s, s, unit); }

int finish_statement(lub* unit, for_word* frame) {
    list_input_state& st = state_of(unit);
    if (st.pending_error != 0) return fail(unit, st.pending_error);
    return end_statement(frame, unit, st.internal ? family::read_internal : family::read_list);
}

// Reads items until the batch or the statement ends.
int transfer(lub* unit, for_word* frame, const uint8_t* desc, const for_word* addr) {
    list_input_state& st = state_of(unit);
    st.pending_error = 0;
    item_cursor cursor{desc, addr};
    for (;;) {
        // Short way: the common items, a REAL scalar passed by reference and the end of the
        // list, are taken here as the decoder would take them. Reference: decode_item and
        // read_item.
        const uint8_t type = cursor.desc[0];
        if (fast_paths && (type == FOR_TYPE_REAL8 || type == FOR_TYPE_REAL4) &&
            cursor.desc[1] == FOR_MECH_REF) {
            void* at = reinterpret_cast<void*>(cursor.addr[0]);
            cursor.desc += 2;
            cursor.addr += 1;
            const int32_t size = type == FOR_TYPE_REAL8 ? 8 : 4;
            if (for_status s = read_value_inline(unit, st, at, size, type, -1))
                return fail(unit, s);
            continue;
        }
        if (fast_paths && type == FOR_TYPE_END) return finish_statement(unit, frame);
        desc_item item;
        array_shape shape;
        if (for_status s = decode_item(&cursor, &item, &shape)) return fail(unit, s);
        if (item.type == FOR_TYPE_END) return finish_statement(unit, frame);
        if (item.type == FOR_TYPE_BATCH || item.type == FOR_TYPE_MARKER_END) {
            if (st.pending_error != 0) return fail(unit, st.pending_error);
            return 0;
        }
        if (for_status s = read_item(unit, st, item, shape)) return fail(unit, s);
    }
}

lub* statement_unit(for_word* frame) {
    lub* unit = frame != nullptr ? reinterpret_cast<lub*>(frame[FOR_FRAME_LUB]) : nullptr;
    if (unit == nullptr || unit->statement_block == nullptr) {
        for__internal_error(module_name, __LINE__);
        return nullptr;
    }
    return unit;
}

int read_external(for_word* frame, int32_t unit_number, uint32_t flags, const uint8_t* desc,
                  const for_word* addr, uint32_t extra, const for_transfer_specifiers* specifiers) {
    const start_result started =
        start_statement<family::read_list>(frame, unit_number, flags, extra, specifiers);
    if (started.unit == nullptr) return started.status;
    lub* unit = started.unit;
    if (unit->statement_block == nullptr) {
        for__internal_error(module_name, __LINE__);
        return fail(unit, cond::internal_error);
    }
    unit->statement_block->edit_options = 0;
    list_input_state& st = state_of(unit);
    list_scan_begin(&st, unit, false, (unit->option_flags & option_flag::newer_rules) != 0);
    if (list_input_record_pending(unit)) {
        // The record a non-advancing READ left is read again from its start.
        unit->record_cursor = unit->record_start;
        unit->node->needs_reposition = 0;
    } else if (for_status s = list_next_record(&st)) {
        return fail(unit, s);
    }
    return transfer(unit, frame, desc, addr);
}

// Copies the internal file named by the first item into a work copy (inside the statement
// block when it is small, else in a buffer that the unit's release frees); its elements are
// the records. The copy lets the items overlap the file.
for_status open_internal_file(lub* unit, list_input_state& st, const desc_item& file,
                              const array_shape& shape) {
    const int32_t total = file.length > 0 ? file.length : 0;
    const int32_t element = file.element_length > 0 ? file.element_length : 0;
    uint8_t* work = st.internal_staging;
    if (total > list_input_staging_bytes) {
        work = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(total)));
        if (work == nullptr) return cond::no_memory;
        stmt_block* block = unit->statement_block;
        block->allocated_buffer = work;
        block->flags |= stmt_block_allocated_buffer;
    }
    const int32_t mechanism = shape.mechanism;
    const bool is_array = mechanism >= FOR_MECH_ARRAY && mechanism <= FOR_MECH_CHAR_BOUNDED;
    if (is_array) {
        uint8_t* to = work;
        const uint8_t* stop = work + total;
        for_each_element(file, shape, [&](void* at, int32_t length) -> for_status {
            if (length <= 0 || to + length > stop) return 0;
            std::memcpy(to, at, static_cast<size_t>(length));
            to += length;
            return 0;
        });
    } else if (total > 0) {
        std::memcpy(work, file.address, static_cast<size_t>(total));
    }
    int32_t record_length = is_array ? element : total;
    int32_t records = 1;
    if (is_array) records = element > 0 ? total / element : 0;
    if (record_length == 0) records = 0;
    st.internal_next = work;
    st.internal_record_length = record_length;
    st.internal_records_left = records;
    // The first record is current without the end-of-text test that later elements get.
    unit->record_start = unit->record_cursor = work;
    unit->record_limit = work;
    if (records > 0) {
        unit->record_limit = work + record_length;
        st.internal_next += record_length;
        --st.internal_records_left;
    }
    st.scan_flags |= f::new_record;
    return 0;
}

int read_internal(for_word* frame, uint32_t flags, const uint8_t* desc, const for_word* addr,
                  uint32_t extra, const for_transfer_specifiers* specifiers) {
    const start_result started =
        start_statement<family::read_internal>(frame, FOR_UNIT_INTERNAL, flags, extra, specifiers);
    if (started.unit == nullptr) return started.status;
    lub* unit = started.unit;
    // The diagnostic name of the statement; it is not the unit's to free.
    unit->file_name = const_cast<char*>(internal_file_name);
    unit->file_name_length = 0;
    const bool undelimited = (flags & FOR_SF_NEWER_RULES) != 0;
    if (undelimited) unit->option_flags |= option_flag::newer_rules;
    list_input_state& st = state_of(unit);
    list_scan_begin(&st, unit, true, undelimited);
    item_cursor cursor{desc, addr};
    desc_item file;
    array_shape shape;
    if (for_status s = decode_item(&cursor, &file, &shape)) return fail(unit, s);
    if (for_status s = open_internal_file(unit, st, file, shape)) return fail(unit, s);
    return transfer(unit, frame, cursor.desc, cursor.addr);
}

}  // namespace
}  // namespace vornmd

using namespace vornmd;

extern "C" FOR_EXPORT int for_read_seq_lis(for_word* frame, int32_t unit, uint32_t flags,
                                           const uint8_t* desc, const for_word* addr, ...) {
    VORNMD_EXTRA_ARGUMENTS(extra, specifiers, flags, addr);
    return read_external(frame, unit, flags, desc, addr, extra, specifiers);
}

extern "C" FOR_EXPORT int for_read_seq_lis_xmit(for_word* frame, const uint8_t* desc,
                                                const for_word* addr) {
    lub* unit = statement_unit(frame);
    if (unit == nullptr) return condition_number(cond::internal_error);
    return transfer(unit, frame, desc, addr);
}

extern "C" FOR_EXPORT int for_read_int_lis(for_word* frame, uint32_t flags, const uint8_t* desc,
                                           const for_word* addr, ...) {
    VORNMD_EXTRA_ARGUMENTS(extra, specifiers, flags, addr);
    return read_internal(frame, flags, desc, addr, extra, specifiers);
}

extern "C" FOR_EXPORT int for_read_int_lis_xmit(for_word* frame, const uint8_t* desc,
                                                const for_word* addr) {
    lub* unit = statement_unit(frame);
    if (unit == nullptr) return condition_number(cond::internal_error);
    return transfer(unit, frame, desc, addr);
}
