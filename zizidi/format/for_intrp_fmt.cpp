// The format interpreter: the next-descriptor step over a compiled format.
#include "zizidi/format/for_intrp_fmt.hpp"

#include <cstring>

#include "zizidi/core/fast_path.hpp"
#include "zizidi/diag/for_diags.hpp"
#include "zizidi/format/for_intrp_fmt_fast.hpp"
#include "zizidi/format/format_statement.hpp"
#include "zizidi/io/for_put.hpp"

namespace vornmd {
namespace {

// Walks a compiled format element by element, carrying out groups, modes, scale and positioning
// itself and returning to the statement at data descriptors, strings, slash, colon, dollar, Q and
// the format end. Each step decodes the bytes at fmt.current into an element, replaces operands
// that have VFE references, copies the result into the format state and then acts on the opcode.
// The state in the unit's statement block carries position, group counts and modes from one call
// to the next. start_format has to set the origin first, because the bounds checks measure from
// it; it also records a format of one plain data descriptor, which later steps serve without
// decoding.
constexpr int max_groups = 8;
constexpr uint32_t output_growth = 512;
// Pending columns are stored as int32_t, so offsets and pending counts are cut off at this value.
constexpr int64_t max_column_offset = INT32_MAX;

// Operand layouts of short elements.
enum class operands : uint8_t { none, half_r, half_w, byte_r_half_w, bytes_r_w_d, scale };
struct short_form {
    uint8_t long_op;
    operands layout;
};
// Indexed by code minus FOR_FMT_FIRST_SHORT. Up to code 80 that difference is the long opcode
// itself, which find_single_descriptor relies on for the format start and end. Opcodes 28, 32, 35,
// 48 and 51 have no short code, so the numbers shift after that: code 81 is opcode 29. Entry 53
// yields opcode 0, which next_descriptor refuses.
constexpr short_form short_forms[FOR_FMT_LAST_SHORT - FOR_FMT_FIRST_SHORT + 1] = {
    {0, operands::none},            // 53
    {1, operands::none},            // 54
    {2, operands::none},            // 55
    {3, operands::half_r},          // 56
    {4, operands::none},            // 57
    {5, operands::none},            // 58
    {6, operands::none},            // 59
    {7, operands::none},            // 60
    {8, operands::none},            // 61
    {9, operands::none},            // 62
    {10, operands::scale},          // 63
    {11, operands::half_r},         // 64
    {12, operands::half_w},         // 65
    {13, operands::half_w},         // 66
    {14, operands::half_w},         // 67
    {15, operands::none},           // 68
    {16, operands::none},           // 69
    {17, operands::none},           // 70
    {18, operands::half_r},         // 71
    {19, operands::half_r},         // 72
    {20, operands::half_r},         // 73
    {21, operands::half_r},         // 74
    {22, operands::half_r},         // 75
    {23, operands::half_r},         // 76
    {24, operands::half_r},         // 77
    {25, operands::half_r},         // 78
    {26, operands::half_r},         // 79
    {27, operands::half_r},         // 80
    {29, operands::byte_r_half_w},  // 81
    {30, operands::bytes_r_w_d},    // 82
    {31, operands::bytes_r_w_d},    // 83
    {33, operands::bytes_r_w_d},    // 84
    {34, operands::bytes_r_w_d},    // 85
    {36, operands::byte_r_half_w},  // 86
    {37, operands::bytes_r_w_d},    // 87
    {38, operands::byte_r_half_w},  // 88
    {39, operands::byte_r_half_w},  // 89
    {40, operands::bytes_r_w_d},    // 90
    {41, operands::byte_r_half_w},  // 91
    {42, operands::bytes_r_w_d},    // 92
    {43, operands::half_r},         // 93
    {44, operands::byte_r_half_w},  // 94
    {45, operands::bytes_r_w_d},    // 95
    {46, operands::half_r},         // 96
    {47, operands::bytes_r_w_d},    // 97
    {49, operands::half_r},         // 98
    {50, operands::bytes_r_w_d},    // 99
};

// One element as read from the fmt_code.
struct element {
    uint8_t op;         // internal (long) opcode
    uint8_t vfe_flags;
    int32_t r, w;
    uint32_t d, e;
    // Four bytes each, in the order r, w, d, e. Null for strings, short and mode elements, and
    // read only for an operand whose flag is set.
    const uint8_t* refs;  // the four VFE references
    // Points into the format itself, not at a copy, so it is valid only as long as the format's
    // bytes are.
    const char* text;
    uint32_t size;        // bytes the element occupies
};

// The two ranges leave out opcode 28, the string element, which lies between them.
constexpr bool is_data_descriptor(uint8_t op) {
    return (op >= fmt_op::a && op <= fmt_op::z) || (op >= fmt_op::aw && op <= fmt_op::eswde);
}

// Descriptors whose minimum digits the step sets to 1 (I, L, O, Z and B without .m).
constexpr bool integer_like(uint8_t op) {
    switch (op) {
    case fmt_op::i: case fmt_op::l: case fmt_op::o: case fmt_op::z: case fmt_op::b:
    case fmt_op::iw: case fmt_op::ow: case fmt_op::zw: case fmt_op::bw:
        return true;
    default:
        return false;
    }
}

// The same two sets as bits by opcode.
constexpr uint64_t op_mask(bool (*in)(uint8_t)) {
    // Evaluated at compile time for the two masks below. Only opcodes 0 to 63 have a bit, so a
    // caller must test op < 64 before shifting by it; the mode opcodes start at 101.
    uint64_t mask = 0;
    for (int op = 0; op < 64; ++op)
        if (in(static_cast<uint8_t>(op))) mask |= uint64_t{1} << op;
    return mask;
}
constexpr uint64_t data_ops = op_mask(is_data_descriptor);
constexpr uint64_t integer_like_ops = op_mask(integer_like);

// Reads the element at `at`, checking that it lies inside the fmt_code's 32767 bytes.
for_status read_element(const format_state& f, const uint8_t* at, element* el) {
    const int64_t offset = at - f.origin;
    // Four bytes are checked first because the code and the short operands at[1] to at[3] are read
    // before the element's real size is known. The full size is checked again once it has been
    // worked out.
    if (offset < 0 || offset + 4 > FOR_FMT_MAX_BYTES) return cond::format_syntax;
    const uint8_t code = at[0];
    if (code <= FOR_FMT_LAST_LONG && code != FOR_FMT_STRING) {
        // The long form sets every field: the common case is not cleared first.
        if (offset + FOR_FMT_LONG_BYTES > FOR_FMT_MAX_BYTES) return cond::format_syntax;
        for_fmt_long l;
        std::memcpy(&l, at, sizeof l);
        // Other bits in the flag byte are dropped here, so a nonzero vfe_flags means that
        // references follow the element and that its size includes them.
        const uint8_t vfe_flags = l.vfe_flags & FOR_FMT_VFE_ALL;
        *el = element{l.opcode, vfe_flags, l.r, l.w, l.d, l.e, at + FOR_FMT_LONG_BYTES, nullptr,
                      vfe_flags != 0 ? FOR_FMT_LONG_VFE_BYTES : FOR_FMT_LONG_BYTES};
        if (offset + el->size > FOR_FMT_MAX_BYTES) return cond::format_syntax;
        return 0;
    }
    *el = element{};
    if (code == FOR_FMT_STRING) {
        for_fmt_string_head head;
        std::memcpy(&head, at, sizeof head);
        el->op = fmt_op::string;
        el->w = head.length;
        el->text = reinterpret_cast<const char*>(at + FOR_FMT_STRING_HEAD_BYTES);
        // The text is filled up to a multiple of four bytes: a length of 5 occupies 8, a length of
        // 0 occupies none. w keeps the true length, so the filler is not taken for text.
        el->size = FOR_FMT_STRING_HEAD_BYTES + ((uint32_t{head.length} + 3u) & ~3u);
    } else if (code >= FOR_FMT_FIRST_SHORT && code <= FOR_FMT_LAST_SHORT) {
        const short_form form = short_forms[code - FOR_FMT_FIRST_SHORT];
        // Little-endian and unsigned: bytes 34 12 (hex) give 0x1234, and FF FF gives 65535, so a
        // half operand is never negative.
        const uint32_t half = uint32_t{at[2]} | (uint32_t{at[3]} << 8);
        el->op = form.long_op;
        el->size = FOR_FMT_SHORT_BYTES;
        switch (form.layout) {
        case operands::none: break;
        case operands::half_r: el->r = static_cast<int32_t>(half); break;
        case operands::half_w: el->w = static_cast<int32_t>(half); break;
        case operands::byte_r_half_w:
            el->r = at[1];
            el->w = static_cast<int32_t>(half);
            break;
        case operands::bytes_r_w_d:
            el->r = at[1];
            el->w = at[2];
            el->d = at[3];
            break;
        // The scale factor is the one signed short operand: a byte of 0xFF means -1.
        case operands::scale: el->w = static_cast<int8_t>(at[2]); break;
        }
    } else if (code >= FOR_FMT_FIRST_MODE && code <= FOR_FMT_LAST_MODE) {
        el->op = code;
        el->size = FOR_FMT_SHORT_BYTES;
    } else {
        return cond::format_syntax;  // 52, 100 and everything above 108
    }
    if (offset + el->size > FOR_FMT_MAX_BYTES) return cond::format_syntax;
    return 0;
}

// The value of one VFE reference. A kind or type code that compiled code never produces
// is an internal consistency failure.
bool vfe_value(const lub* unit, const uint8_t* ref_bytes, int32_t* value) {
    // The reference is copied out with memcpy because the format's bytes need not be aligned for
    // the struct.
    for_fmt_vfe_ref ref;
    std::memcpy(&ref, ref_bytes, sizeof ref);
    const for_word* frame = unit->statement_frame;
    const for_word* table =
        frame != nullptr ? reinterpret_cast<const for_word*>(frame[FOR_FRAME_VFE_TABLE]) : nullptr;
    if (ref.type != FOR_TYPE_INT4 || table == nullptr) {
        for__internal_error("for_intrp_fmt", __LINE__);
        return false;
    }
    // For a variable the table slot holds the address of the value, which is read anew at each
    // call, so a change between two passes over the element takes effect.
    if (ref.kind == FOR_VFE_KIND_VARIABLE) {
        std::memcpy(value, reinterpret_cast<const void*>(table[ref.index]), sizeof *value);
        return true;
    }
    // A routine takes two neighbouring slots: the argument at index and the routine's address at
    // index + 1.
    if (ref.kind == FOR_VFE_KIND_ROUTINE) {
        const auto routine = reinterpret_cast<for_vfe_routine>(table[ref.index + 1]);
        *value = routine(table[ref.index]);
        return true;
    }
    for__internal_error("for_intrp_fmt", __LINE__);
    return false;
}

// Replaces the flagged operands by their VFE values and checks them (unless the item list
// has ended).
for_status apply_vfes(const lub* unit, const format_state& f, element* el) {
    // Once the item list has ended, values out of range are accepted and stored, since the
    // statement may only be running on to the next stopping point.
    const bool check = (f.marks & format_mark::end_of_list) == 0;
    int32_t v = 0;
    if (el->vfe_flags & FOR_FMT_VFE_R) {
        if (!vfe_value(unit, el->refs, &v)) return cond::internal_error;
        const bool counts = el->op == fmt_op::x || el->op == fmt_op::tl || el->op == fmt_op::tr;
        // X, TL and TR accept an r of 0 to 32767; for the other descriptors r is a repeat count
        // and must be at least 1.
        if (check && (counts ? (v < 0 || v > 32767) : v < 1)) return cond::vfe_value_error;
        el->r = v;
    }
    if (el->vfe_flags & FOR_FMT_VFE_W) {
        if (!vfe_value(unit, el->refs + 4, &v)) return cond::internal_error;
        const bool bad = el->op == fmt_op::p ? (v < -128 || v > 127) : (v < 0 || v > 32767);
        if (check && bad) return cond::vfe_value_error;
        el->w = v;
    }
    if (el->vfe_flags & FOR_FMT_VFE_D) {
        if (!vfe_value(unit, el->refs + 8, &v)) return cond::internal_error;
        // Only the low 16 bits are tested and stored: 40000 reads as -25536 and is refused, while
        // 65541 passes as 5.
        if (check && static_cast<int16_t>(v) < 0) return cond::vfe_value_error;
        el->d = static_cast<uint16_t>(v);
    }
    if (el->vfe_flags & FOR_FMT_VFE_E) {
        if (!vfe_value(unit, el->refs + 12, &v)) return cond::internal_error;
        const int16_t e16 = static_cast<int16_t>(v);
        if (check && (e16 < 0 || e16 > 255)) return cond::vfe_value_error;
        el->e = static_cast<uint16_t>(v);
    }
    return 0;
}

int64_t clamp_offset(int64_t offset) {
    if (offset < 0) return 0;
    return offset > max_column_offset ? max_column_offset : offset;
}

enum class move_kind : uint8_t { right, to_column, left };

// Plain positioning: the position moves freely; a WRITE to an external unit enlarges its
// record buffer first when the new position reaches its end.
for_status move_plain(lub* unit, const format_state& f, move_kind kind, int64_t n) {
    // Positions are handled as offsets from record_start, so that the result still holds if
    // grow_record changes the record's pointers.
    const int64_t cursor = unit->record_cursor - unit->record_start;
    int64_t target = 0;
    switch (kind) {
    case move_kind::right: target = cursor + n; break;
    // Column 1 is offset 0. T0 gives -1, which the clamp turns into 0.
    case move_kind::to_column: target = n - 1; break;
    case move_kind::left: target = cursor - n; break;
    }
    target = clamp_offset(target);
    if (f.positioning == fmt_positioning::output_grows) {
        const int64_t limit = unit->record_limit - unit->record_start;
        // In a fixed-length record, landing exactly on the end is allowed without growth; a
        // position beyond it still asks for more room.
        const bool fixed_end =
            unit->record_type == record_type::fixed && target == limit;
        if (target >= limit && !fixed_end) {
            // Growth is at least 512 bytes. With a limit of 80, a target of 90 lacks 10 and asks
            // for 512, and a target of 1000 asks for 920.
            int64_t grow = target - limit;
            if (grow < output_growth) grow = output_growth;
            // TR asks for at least its whole count: TR1000 from offset 0 with a limit of 80 raises
            // 920 to 1000. f.opcode is already this element's, because next_descriptor stores it
            // before calling move.
            if (kind == move_kind::right && f.opcode == fmt_op::tr && n > grow) grow = n;
            if (grow > UINT32_MAX || grow_record(unit, static_cast<uint32_t>(grow)) != 0)
                return cond::record_overflow;
        }
    }
    // record_start is read again here, after any growth. A cursor computed before grow_record
    // could point into a buffer no longer in use.
    unit->record_cursor = unit->record_start + target;
    return 0;
}

// Positioning while reading a record padded with blanks: moves past the end of the data
// stop there and count the excess as pending columns.
void move_pending(lub* unit, format_state& f, move_kind kind, int64_t n) {
    // While columns are pending the cursor stands at the limit, and the logical position is limit
    // plus pending. With limit 80 and cursor 75, X of 10 leaves the cursor at 80 with 5 pending.
    const int64_t limit = unit->record_limit - unit->record_start;
    const int64_t cursor = unit->record_cursor - unit->record_start;
    int64_t pending = f.pending_columns;
    int64_t target = cursor;
    switch (kind) {
    case move_kind::right:
        if (pending > 0) {
            pending += n;
        } else {
            target = cursor + n;
        }
        break;
    case move_kind::to_column:
        // An absolute column does not depend on the present position, so old pending columns are
        // dropped and counted afresh: T100 with a limit of 80 gives offset 99, which is cursor 80
        // and 19 pending.
        target = n - 1 < 0 ? 0 : n - 1;
        pending = 0;
        break;
    case move_kind::left:
        if (pending > 0) {
            // A left move uses up pending columns before it touches the data. With 5 pending at
            // limit 80, TL3 leaves 2 pending and the cursor in place, while TL7 leaves -2, which
            // puts the cursor at 78 with none pending.
            pending -= n;
            if (pending <= 0) {
                target = limit + pending;
                pending = 0;
            }
        } else {
            target = cursor - n;
        }
        break;
    }
    if (target < 0) target = 0;
    // Whatever lies beyond the data becomes pending, so the cursor never passes the limit on this
    // path.
    if (target > limit) {
        pending += target - limit;
        target = limit;
    }
    f.pending_columns = static_cast<int32_t>(pending > max_column_offset ? max_column_offset
                                                                           : pending);
    unit->record_cursor = unit->record_start + target;
}

for_status move(lub* unit, format_state& f, move_kind kind, int64_t n) {
    // A negative count would turn a right move into a left one and the reverse, so it counts as 0.
    // A column number is left alone, since both paths clamp its target to 0.
    if (kind != move_kind::to_column && n < 0) n = 0;
    if (f.positioning == fmt_positioning::pending_columns) {
        move_pending(unit, f, kind, n);
        return 0;
    }
    return move_plain(unit, f, kind, n);
}

uint16_t offset_in(const format_state& f, const uint8_t* at) {
    // Sixteen bits are enough because elements are accepted only within the format's first 32767
    // bytes.
    return static_cast<uint16_t>(at - f.base);
}

uint32_t load_u32(const uint8_t* at) {
    uint32_t v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

// The three long elements at `code` are `saved`. They are compared one element at a time,
// so that nothing is read beyond an element that already differs (as the interpreter would
// not read it either).
inline bool same_element(const uint8_t* code, const uint8_t* saved) {
    // Compares one 12-byte element as 8 + 4 bytes; any differing bit survives the XORs and makes
    // the result nonzero.
    uint64_t a, b;
    uint32_t c, d;
    std::memcpy(&a, code, 8);
    std::memcpy(&b, saved, 8);
    std::memcpy(&c, code + 8, 4);
    std::memcpy(&d, saved + 8, 4);
    return ((a ^ b) | (c ^ d)) == 0;
}
bool same_elements(const uint8_t* code, const uint8_t* saved) {
    return same_element(code, saved) &&
           same_element(code + FOR_FMT_LONG_BYTES, saved + FOR_FMT_LONG_BYTES) &&
           same_element(code + 2 * FOR_FMT_LONG_BYTES, saved + 2 * FOR_FMT_LONG_BYTES);
}

// A format (D) in any other layout (short elements among them); sets the single_ fields.
[[gnu::noinline]] void find_single_descriptor(format_state* fmt, const uint8_t* code) {
    // The format start, long or short, without VFE references (their values would be
    // taken on every pass).
    uint32_t at = 0;
    if (code[0] == fmt_op::format_start && (code[1] & FOR_FMT_VFE_ALL) == 0) {
        at = FOR_FMT_LONG_BYTES;
    } else if (code[0] == FOR_FMT_FIRST_SHORT + fmt_op::format_start) {
        at = FOR_FMT_SHORT_BYTES;
    } else {
        return;
    }
    element d;
    // read_element measures from fmt->origin, so start_format must have set it. An error is not
    // reported here: single_end stays null, and next_descriptor meets the same element and returns
    // the status.
    if (read_element(*fmt, code + at, &d) != 0 || d.vfe_flags != 0 || !is_data_descriptor(d.op))
        return;
    // The format end, short or long, with no operands the step would have to hand out.
    const uint8_t* end = code + at + d.size;
    if (end[0] == fmt_op::format_end) {
        for_fmt_long l;
        std::memcpy(&l, end, sizeof l);
        if ((l.vfe_flags & FOR_FMT_VFE_ALL) != 0 || l.e != 0 || l.d != 0 || l.r != 0 || l.w != 0)
            return;
    } else if (end[0] != FOR_FMT_FIRST_SHORT + fmt_op::format_end) {
        return;
    }
    // The fields are set only after every test has passed, because a non-null single_end is what
    // switches the short way on. single_code stays null, so this layout is examined again at each
    // start.
    fmt->single_end = end;
    fmt->single_opcode = d.op;
    fmt->single_r = d.r;
    fmt->single_w = d.w;
    fmt->single_d = integer_like(d.op) ? 1 : static_cast<uint16_t>(d.d);
    fmt->single_e = static_cast<uint16_t>(d.e);
    fmt->single_widthless = is_widthless(d.op);
}

}  // namespace

namespace {
void plan_single_descriptor(format_state* fmt, const uint8_t* code);
}  // namespace

void start_format(format_state* fmt, const uint8_t* code) {
    fmt->origin = code;
    fmt->base = code;
    fmt->current = code;
    // Cleared before the tests below, so that each early return leaves the step interpreting
    // elements.
    fmt->single_end = nullptr;
    // The general build plans nothing: every step interprets the elements.
    if (!fast_paths || code == nullptr) return;
    // The address alone proves nothing, as another format may since have been stored there, so the
    // bytes are compared too. On a match the other single_ fields still hold this format's values
    // and only single_end has to be restored.
    if (code == fmt->single_code && same_elements(code, fmt->single_bytes)) {
        fmt->single_end = code + 2 * FOR_FMT_LONG_BYTES;
        return;
    }
    plan_single_descriptor(fmt, code);
}

namespace {

// start_format for a format not met just before: recognises (D) and keeps its elements.
[[gnu::noinline]] void plan_single_descriptor(format_state* fmt, const uint8_t* code) {
    // Must come first: find_single_descriptor may overwrite the single_ fields, and an old
    // single_code would then match a format they no longer describe.
    fmt->single_code = nullptr;
    // The layout the format compiler writes for (D): three long elements. The first word of
    // a long element is opcode, VFE flags, e, d (little-endian); a bare format start or end
    // is that word with only the opcode, and zero r and w.
    if ((load_u32(code) & 0xFFFu) == fmt_op::format_start) {
        const uint32_t word = load_u32(code + FOR_FMT_LONG_BYTES);
        const uint8_t op = static_cast<uint8_t>(word);
        const uint8_t* end = code + 2 * FOR_FMT_LONG_BYTES;
        // op < 64 has to stand before the shift, which would be undefined for larger opcodes.
        if ((word & (FOR_FMT_VFE_ALL << 8)) == 0 && op < 64 && ((data_ops >> op) & 1) != 0 &&
            load_u32(end) == fmt_op::format_end && load_u32(end + 4) == 0 &&
            load_u32(end + 8) == 0) {
            fmt->single_end = end;
            fmt->single_opcode = op;
            fmt->single_r = static_cast<int32_t>(load_u32(code + FOR_FMT_LONG_BYTES + 4));
            fmt->single_w = static_cast<int32_t>(load_u32(code + FOR_FMT_LONG_BYTES + 8));
            // A word of 0x03000021 is opcode 33 (fw) with e 0 and d 3. Integer-like opcodes get 1
            // instead, as next_descriptor gives them.
            fmt->single_d = ((integer_like_ops >> op) & 1) != 0 ? 1 : (word >> 24) & 0xFF;
            fmt->single_e = (word >> 16) & 0xFF;
            fmt->single_widthless = is_widthless(op);
            fmt->single_code = code;
            std::memcpy(fmt->single_bytes, code, sizeof fmt->single_bytes);
            return;
        }
    }
    find_single_descriptor(fmt, code);
}

}  // namespace

for_status next_descriptor(lub* unit) {
    format_state& f = unit->statement_block->fmt;
    // A statement that set only f.current gets its origin here, before any offset is measured from
    // it.
    if (f.origin == nullptr) start_format(&f, f.current);
    if (f.base == nullptr) f.base = f.origin;
    if (single_descriptor_step(f)) return 0;
    f.marks &= ~format_mark::vfe_held;
    // Taken once at entry, because finish decides by the request as it stood when the step began.
    const bool stop_request = (f.marks & format_mark::stop_request) != 0;
    bool met_vfe = false;
    // A returned element leaves the stop request only when the step met a VFE element.
    auto finish = [&]() -> for_status {
        if (stop_request && !met_vfe) f.marks &= ~format_mark::stop_request;
        return 0;
    };

    for (uint32_t budget = fmt_step_budget; budget != 0; --budget) {
        const uint8_t* at = f.current;
        element el;
        if (for_status s = read_element(f, at, &el)) return s;
        if (el.vfe_flags != 0) {
            // A control element with references is let through if a VFE was met earlier; a data
            // descriptor is always held. f.current has not moved yet, so the next call reads the
            // held element again.
            if (stop_request &&
                ((f.marks & format_mark::vfe_met) == 0 || is_data_descriptor(el.op))) {
                // The value may depend on an item the next call transfers.
                met_vfe = true;
                f.marks |= format_mark::vfe_held;
                return 0;
            }
            if (for_status s = apply_vfes(unit, f, &el)) return s;
            met_vfe = true;
            f.marks |= format_mark::vfe_met;
        }
        const uint8_t* next = at + el.size;
        // Advanced before the switch, so a returned element is already behind the position. Only
        // the group end and the format end set it back.
        f.current = next;
        f.opcode = el.op;
        f.r = el.r;
        f.w = el.w;
        f.d = static_cast<uint16_t>(el.d);
        f.e = static_cast<uint16_t>(el.e);

        switch (el.op) {
        case fmt_op::format_start: {
            f.marks &= ~format_mark::data_seen;
            f.reversion = 0;
            f.base = at;
            const int64_t offset = next - f.origin;
            // Accepts the end in its long form or as short code 55, after checking that its four
            // bytes lie inside the format.
            if (offset + 4 <= FOR_FMT_MAX_BYTES && (next[0] == fmt_op::format_end ||
                                                    next[0] == FOR_FMT_FIRST_SHORT + 2))
                f.marks |= format_mark::empty_format;
            continue;
        }
        case fmt_op::format_end:
            f.depth = 0;
            // Reversion goes back to the last outermost group, or to the format start if there was
            // none. After (I5,2(F8.2)) the next step begins at the group start, so its repeat
            // count of 2 applies again.
            f.current = f.base + f.reversion;
            return finish();
        case fmt_op::group_start: {
            // Depths 1 to 8 index the group arrays; a ninth nested group is refused before
            // anything is written.
            if (f.depth >= max_groups) return cond::format_syntax;
            ++f.depth;
            // Records the group start itself, not its first inner element. Each later group at
            // depth 1 overwrites it, so the last one counts.
            if (f.depth == 1) f.reversion = static_cast<int16_t>(offset_in(f, at));
            // 0 stands for unlimited, so an r of 0 or less becomes 1 and large counts are cut to
            // 65535 to fit the 16-bit field.
            const int32_t passes = el.r == fmt_unlimited_repeat ? 0
                                   : el.r < 1                    ? 1
                                   : el.r > 0xFFFF               ? 0xFFFF
                                                                 : el.r;
            f.group_count[f.depth] = static_cast<uint16_t>(passes);
            f.group_restart[f.depth] = offset_in(f, next);
            continue;
        }
        case fmt_op::group_end:
            if (f.depth == 0) return cond::format_syntax;  // no group is open
            // The count includes the pass now ending: with 3, the first end leaves 2 and restarts,
            // the second leaves 1 and restarts, and the third closes the group. An unlimited 0 is
            // not decremented, which would wrap it to 65535.
            if (f.group_count[f.depth] == 1) {
                --f.depth;
            } else {
                if (f.group_count[f.depth] != 0) --f.group_count[f.depth];  // 0: unlimited
                f.current = f.base + f.group_restart[f.depth];
            }
            continue;
        // BN and BZ clear each other's bit, as SP, SS and S do below, so at most one of a set is
        // in force.
        case fmt_op::bn: f.modes = (f.modes & ~edit_mode::bz) | edit_mode::bn; continue;
        case fmt_op::bz: f.modes = (f.modes & ~edit_mode::bn) | edit_mode::bz; continue;
        case fmt_op::sp:
            f.modes = (f.modes & ~(edit_mode::ss | edit_mode::s)) | edit_mode::sp;
            continue;
        case fmt_op::ss:
            f.modes = (f.modes & ~(edit_mode::sp | edit_mode::s)) | edit_mode::ss;
            continue;
        case fmt_op::s:
            f.modes = (f.modes & ~(edit_mode::sp | edit_mode::ss)) | edit_mode::s;
            continue;
        case fmt_op::dc: f.modes |= edit_mode::dc; continue;
        case fmt_op::dp: f.modes &= ~edit_mode::dc; continue;
        // RU (103) stores 1 and RP (108) stores 6 in the rounding field.
        case fmt_op::ru: case fmt_op::rd: case fmt_op::rz: case fmt_op::rn: case fmt_op::rc:
        case fmt_op::rp:
            // RU..RP in the order of the ROUND= values UP..PROCESSOR_DEFINED.
            f.modes = (f.modes & ~edit_mode::round_mask) |
                      (uint32_t{el.op - fmt_op::ru + 1u} << edit_mode::round_shift);
            continue;
        case fmt_op::p:
            // Still needed after apply_vfes, which skips its range check once the item list has
            // ended; the cast would otherwise change the value silently.
            if (el.w < -128 || el.w > 127) return cond::format_syntax;
            f.scale = static_cast<int8_t>(el.w);
            continue;
        case fmt_op::x:
            // X carries its count in r, whereas T, TL and TR carry theirs in w.
            if (for_status s = move(unit, f, move_kind::right, el.r)) return s;
            continue;
        case fmt_op::t:
            if (for_status s = move(unit, f, move_kind::to_column, el.w)) return s;
            continue;
        case fmt_op::tl:
            if (for_status s = move(unit, f, move_kind::left, el.w)) return s;
            continue;
        case fmt_op::tr:
            if (for_status s = move(unit, f, move_kind::right, el.w)) return s;
            continue;
        case fmt_op::q:
        case fmt_op::dollar:
        case fmt_op::colon:
        case fmt_op::slash:
            return finish();
        case fmt_op::string:
            f.text = el.text;
            return finish();
        default:
            if (!is_data_descriptor(el.op)) return cond::format_syntax;  // 0 and 52..
            if (integer_like(el.op)) f.d = 1;
            f.marks |= format_mark::data_seen;
            return finish();
        }
    }
    // Reached when a step handles fmt_step_budget elements without one to return, as in *(1X),
    // whose unlimited group would otherwise never end.
    return cond::infinite_format_loop;
}

}  // namespace vornmd
