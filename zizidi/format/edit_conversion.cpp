// Conversion of one data item under one data edit descriptor (output and input).
#include "zizidi/format/edit_conversion.hpp"

#include <cstring>

#include "vornmd/cvt.h"
#include "vornmd/vornmd.h"
#include "zizidi/core/lub.hpp"
#include "zizidi/diag/for_diags.hpp"
#include "zizidi/format/for_intrp_fmt.hpp"
#include "zizidi/io/open_request.hpp"

namespace vornmd {
namespace {

// ---- item classes ----

enum class item_class : uint8_t { other, s1, u1, s2, u2, s4, u4, s8, u8, r4, r8, chr };

// Logical codes take the signed integer class of their size, so later code handles their bytes as
// integers and has to look at the type code itself to tell them apart. The COMPLEX8 codes give r4,
// so one call edits only the four bytes at the item's address.
constexpr item_class class_of_code(int32_t code) {
    switch (code) {
        case FOR_TYPE_INT1: case FOR_TYPE_LOGICAL1: return item_class::s1;
        case FOR_TYPE_UINT1: return item_class::u1;
        case FOR_TYPE_INT2: case FOR_TYPE_LOGICAL2: return item_class::s2;
        case FOR_TYPE_UINT2: return item_class::u2;
        case FOR_TYPE_INT4: case FOR_TYPE_LOGICAL_INT4: case FOR_TYPE_LOGICAL4:
            return item_class::s4;
        case FOR_TYPE_UINT4: return item_class::u4;
        case FOR_TYPE_INT8: case FOR_TYPE_LOGICAL8: return item_class::s8;
        case FOR_TYPE_UINT8: return item_class::u8;
        case FOR_TYPE_REAL4: case FOR_TYPE_REAL4_INTERNAL: case FOR_TYPE_COMPLEX8:
        case FOR_TYPE_COMPLEX8_B: case FOR_TYPE_COMPLEX8_INTERNAL:
            return item_class::r4;
        case FOR_TYPE_CHARACTER: case FOR_TYPE_CHARACTER_INTERNAL: return item_class::chr;
        default: return is_real8_code(code) ? item_class::r8 : item_class::other;
    }
}

// The array sits in a struct because a constexpr function cannot return a bare array.
// make_class_table fills it at compile time, so classifying an item costs one lookup.
struct class_table_t {
    item_class entry[64];
};
constexpr class_table_t make_class_table() {
    class_table_t t{};
    for (int32_t code = 0; code < 64; ++code) t.entry[code] = class_of_code(code);
    return t;
}
constexpr class_table_t class_table = make_class_table();


inline bool is_integer_class(item_class c) {
    // Relies on s1 to u8 standing together in item_class, with other before them and the real and
    // character classes after them. A new enumerator placed inside that run would count as an
    // integer.
    return c >= item_class::s1 && c <= item_class::u8;
}
inline bool is_real_class(item_class c) { return c == item_class::r4 || c == item_class::r8; }
inline bool is_unsigned_class(item_class c) {
    return c == item_class::u1 || c == item_class::u2 || c == item_class::u4 ||
           c == item_class::u8;
}
// Character and unknown classes have no fixed size and give 0. Callers that accept them must take
// the length from item.element_length instead.
inline int32_t class_size(item_class c) {
    switch (c) {
        case item_class::s1: case item_class::u1: return 1;
        case item_class::s2: case item_class::u2: return 2;
        case item_class::s4: case item_class::u4: case item_class::r4: return 4;
        case item_class::s8: case item_class::u8: case item_class::r8: return 8;
        default: return 0;
    }
}
// The class of an item; an item shorter than its type's size (a numeric code passed with a
// character length) is edited as an item of no known class, so no byte past it is touched.
inline item_class class_of(const desc_item& item) {
    const int32_t code = item.type;
    // The unsigned cast turns a negative code into a large number, so the single comparison keeps
    // both ends of the table index in range.
    const item_class c =
        static_cast<uint32_t>(code) < 64 ? class_table.entry[code] : item_class::other;
    return class_size(c) > item.element_length ? item_class::other : c;
}
// Codes that G edits as logical values (FOR_TYPE_LOGICAL_INT4 is an integer under I, a
// logical under G).
inline bool is_logical_code(int32_t code) {
    // A range test on the type codes, so it depends on the logical codes being numbered without a
    // gap between these two ends. A code inserted there would be edited as logical under G.
    return code >= FOR_TYPE_LOGICAL_INT4 && code <= FOR_TYPE_LOGICAL8;
}

// ---- descriptors ----

enum class edit_kind : uint8_t { none, q, a, i, l, b, o, z, d, e, en, es, f, g };

// Holds only what the opcode itself decides. Width, digits, exponent width and scale stay in the
// statement's format_state and are read from there at each edit.
struct descriptor_info {
    edit_kind kind;
    bool explicit_exponent;  // Ew.dEe and the like
};

// Forms of a descriptor with and without a width share one kind. Only the forms with a written
// exponent part set the second member, which output_real turns into a flag. An opcode not listed
// gives none, which both edit_output and edit_input answer with invalid_argument.
constexpr descriptor_info descriptor_of_opcode(int op) {
    switch (op) {
        case fmt_op::q: return {edit_kind::q, false};
        case fmt_op::a: case fmt_op::aw: case fmt_op::string: return {edit_kind::a, false};
        case fmt_op::i: case fmt_op::iw: case fmt_op::iwm: return {edit_kind::i, false};
        case fmt_op::l: case fmt_op::lw: return {edit_kind::l, false};
        case fmt_op::b: case fmt_op::bw: case fmt_op::bwm: return {edit_kind::b, false};
        case fmt_op::o: case fmt_op::ow: case fmt_op::owm: return {edit_kind::o, false};
        case fmt_op::z: case fmt_op::zw: case fmt_op::zwm: return {edit_kind::z, false};
        case fmt_op::d: case fmt_op::dw: return {edit_kind::d, false};
        case fmt_op::e: case fmt_op::ew: return {edit_kind::e, false};
        case fmt_op::ewe: return {edit_kind::e, true};
        case fmt_op::enw: case fmt_op::enwd: return {edit_kind::en, false};
        case fmt_op::enwde: return {edit_kind::en, true};
        case fmt_op::esw: case fmt_op::eswd: return {edit_kind::es, false};
        case fmt_op::eswde: return {edit_kind::es, true};
        case fmt_op::f: case fmt_op::fw: return {edit_kind::f, false};
        case fmt_op::g: case fmt_op::gw: return {edit_kind::g, false};
        case fmt_op::gwe: return {edit_kind::g, true};
        default: return {edit_kind::none, false};
    }
}

struct descriptor_table_t {
    descriptor_info entry[64];
};
constexpr descriptor_table_t make_descriptor_table() {
    descriptor_table_t t{};
    for (int op = 0; op < 64; ++op) t.entry[op] = descriptor_of_opcode(op);
    return t;
}
constexpr descriptor_table_t descriptor_table = make_descriptor_table();

inline descriptor_info descriptor_of(uint8_t opcode) {
    // The opcode is unsigned, so only the upper bound needs a test. Values 64 to 255 give none
    // without touching the table.
    return opcode < 64 ? descriptor_table.entry[opcode] : descriptor_info{edit_kind::none, false};
}

inline int32_t radix_of(edit_kind k) {
    // Every kind other than b and o gives 16, so the function has a meaning only for b, o and z.
    // Both callers reach it from those three cases.
    return k == edit_kind::b ? 2 : k == edit_kind::o ? 8 : 16;
}

// Form flags of the floating-point output routines by descriptor.
inline int32_t float_form_flags(edit_kind k) {
    switch (k) {
        case edit_kind::d: return CVT_FLOAT_E_FORM | CVT_FLOAT_D_LETTER;
        case edit_kind::e: return CVT_FLOAT_E_FORM;
        case edit_kind::en: return CVT_FLOAT_EN_FORM;
        case edit_kind::es: return CVT_FLOAT_ES_FORM;
        case edit_kind::f: return CVT_FLOAT_F_FORM;
        default: return 0;  // G: the routine chooses
    }
}

// ---- values at unaligned addresses ----

inline int64_t load_signed(const void* p, item_class c) {
    // memcpy is used because the item may lie at any address, where a direct typed read would be
    // undefined. The return type extends the sign: a byte 0xFF comes back as -1 here and as 255
    // from load_unsigned.
    switch (c) {
        case item_class::s1: { int8_t v; std::memcpy(&v, p, 1); return v; }
        case item_class::s2: { int16_t v; std::memcpy(&v, p, 2); return v; }
        case item_class::s4: { int32_t v; std::memcpy(&v, p, 4); return v; }
        default: { int64_t v; std::memcpy(&v, p, 8); return v; }
    }
}
inline uint64_t load_unsigned(const void* p, item_class c) {
    switch (c) {
        case item_class::u1: { uint8_t v; std::memcpy(&v, p, 1); return v; }
        case item_class::u2: { uint16_t v; std::memcpy(&v, p, 2); return v; }
        case item_class::u4: { uint32_t v; std::memcpy(&v, p, 4); return v; }
        default: { uint64_t v; std::memcpy(&v, p, 8); return v; }
    }
}
inline int64_t load_value(const void* p, item_class c) {
    // A u8 value above the signed maximum turns negative in the cast. Its low bit and whether it
    // is zero survive, and these are what output_logical needs.
    return is_unsigned_class(c) ? static_cast<int64_t>(load_unsigned(p, c)) : load_signed(p, c);
}
// Stores the low class_size bytes of v (little-endian layout of the item).
inline void store_low_bytes(void* p, item_class c, uint64_t v) {
    // Cutting a two's complement value down to its low bytes keeps it when it fits: -1 arriving as
    // 0xFFFFFFFF is stored in a 2-byte item as 0xFFFF. Callers that must detect a value that does
    // not fit check the range first, as narrow_signed does.
    switch (class_size(c)) {
        case 1: { uint8_t b = static_cast<uint8_t>(v); std::memcpy(p, &b, 1); break; }
        case 2: { uint16_t h = static_cast<uint16_t>(v); std::memcpy(p, &h, 2); break; }
        case 4: { uint32_t u = static_cast<uint32_t>(v); std::memcpy(p, &u, 4); break; }
        default: std::memcpy(p, &v, 8); break;
    }
}

// ---- status mapping ----

inline bool cvt_succeeded(int32_t s) { return s == 0 || s == CVT_NAN || s == CVT_INFINITY; }
// NaN and infinity are reported by the conversion as statuses of their own but count as success
// here. A field too narrow gives output_conversion after the asterisks have been written, so the
// caller finds both the status and a filled field.
inline for_status output_status(int32_t s) {
    if (cvt_succeeded(s)) return 0;
    return s == CVT_OUT_OF_RANGE ? cond::input_conversion : cond::output_conversion;
}

// ---- the statement's options ----

struct output_options {
    // marks and modes are kept whole beside the decoded flags, because output_real still tests
    // single bits of them that matter to one descriptor kind only.
    uint32_t marks;
    uint32_t modes;
    bool sp;
    bool keep_negative_zero;
    bool newer_rules;
};
// Gathers the settings for real output from the statement block and its unit. Only the real cases
// of edit_output call it; the integer and logical cases read the one or two bits they need
// directly.
inline output_options options_of(const stmt_block* block) {
    output_options o{block->edit_options, block->fmt.modes, (block->fmt.modes & edit_mode::sp) != 0,
                     false, false};
    o.keep_negative_zero = (o.marks & edit_option::keep_negative_zero) != 0;
    o.newer_rules = (o.marks & edit_option::newer_rules) != 0;
    // A statement may have no unit, so the owner is tested before use. The unit can only switch
    // the negative zero setting on; it never clears what the statement has set.
    if (const lub* unit = block->owner)
        o.keep_negative_zero |= (unit->device_flags & device_flag::keep_negative_zero) != 0;
    return o;
}

// ---- output pieces ----

for_status output_chars(const desc_item& item, int32_t w, char* out) {
    // A negative width must stop here, since the casts to size_t below would turn it into a huge
    // length. For an item "abc", width 5 gives two blanks and "abc", width 2 gives "ab", and width
    // 0 writes nothing and succeeds.
    if (w < 0) return cond::output_conversion;
    const int32_t length = item.element_length > 0 ? item.element_length : 0;
    const auto* src = static_cast<const char*>(item.address);
    if (w > length) {
        std::memset(out, ' ', static_cast<size_t>(w - length));
        if (length) std::memcpy(out + (w - length), src, static_cast<size_t>(length));
    } else if (w) {
        std::memcpy(out, src, static_cast<size_t>(w));
    }
    return 0;
}

// Signed items of up to four bytes widen to 32 bits and share one routine. With value 5, w 5, m 3
// and SP the field is " +005": three digits and a sign need four places, leaving one blank. With w
// 3 the same value becomes "***" and the status output_conversion.
for_status output_integer(item_class c, const void* p, int32_t w, int32_t m, bool sp, char* out) {
    const int32_t plus = sp ? CVT_INT_PLUS_SIGN : 0;
    int32_t s;
    switch (c) {
        case item_class::s1: case item_class::s2: case item_class::s4:
            s = cvt_integer_to_text(static_cast<int32_t>(load_signed(p, c)), w, m, plus, out);
            break;
        case item_class::s8: s = cvt_integer64_to_text(load_signed(p, c), w, m, plus, out); break;
        // Unsigned items go through the radix routine with radix 10, which passes no sign flags
        // on. SP therefore has no effect on them and no plus sign appears.
        case item_class::u1: case item_class::u2: case item_class::u4:
            s = cvt_unsigned_to_text(static_cast<uint32_t>(load_unsigned(p, c)), w, 10, m, out);
            break;
        case item_class::u8: s = cvt_unsigned64_to_text(load_unsigned(p, c), w, 10, m, out); break;
        // Real, character and unknown classes end here before anything is written, so the field
        // keeps its earlier contents.
        default: return cond::type_mismatch;
    }
    return output_status(s);
}

for_status output_logical(item_class c, const void* p, int32_t w, uint32_t marks, char* out) {
    // Logical items have integer classes, so this test admits them together with true integers of
    // any size, signed or unsigned.
    if (!is_integer_class(c)) return cond::type_mismatch;
    const bool nonzero_true = (marks & edit_option::nonzero_is_true) != 0;
    const int64_t v = load_value(p, c);
    int32_t s;
    if (class_size(c) == 8) {
        // The 64-bit routine tests the low bit; a unit that takes every nonzero value as
        // true hands it the truth value instead.
        const int64_t shown = nonzero_true ? (v != 0) : v;
        s = cvt_boolean64_to_text(shown, w, CVT_LOGICAL_L_FORM, out);
    } else {
        // This routine takes the rule for truth as an argument, so the value is passed unchanged.
        // A u4 value with its top bit set becomes negative in the cast but remains nonzero and
        // keeps its low bit.
        s = cvt_boolean_to_text_ex(static_cast<int32_t>(v), w, CVT_LOGICAL_L_FORM, out,
                                   CVT_LOGICAL_RESERVED_DEFAULT,
                                   nonzero_true ? CVT_LOGICAL_NONZERO_TRUE : 0);
    }
    return output_status(s);
}

// Converts the item's stored bytes, not its numeric value, so a real item shows its bit pattern.
// Eight-byte integers have a routine of their own; r8 items take the general one with size 8.
for_status output_bits(item_class c, const desc_item& item, int32_t w, int32_t m, int32_t radix,
                       char* out) {
    int32_t s;
    if (c == item_class::s8 || c == item_class::u8) {
        s = cvt_data64_to_text(item.address, w, 8, radix, m, out);
    } else if (is_integer_class(c) || is_real_class(c)) {
        s = cvt_data_to_text(item.address, w, class_size(c), radix, m, out);
    } else if (c == item_class::chr) {
        // A character item has class size 0, so its own length gives the number of bytes to
        // convert.
        s = cvt_data_to_text(item.address, w, item.element_length, radix, m, out);
    } else {
        // Items of no known class, among them numeric items shorter than their type, are shown by
        // their first four bytes as one unsigned number. With fewer than four bytes there is
        // nothing of that size to read.
        if (item.element_length < 4) return cond::type_mismatch;
        uint32_t first;
        std::memcpy(&first, item.address, 4);
        s = cvt_unsigned_to_text(first, w, radix, m, out);
    }
    return output_status(s);
}

// The digit generator's rounding for the RU, RD, RZ, RN, RC and RP modes: nearest with ties
// to even is its own default, which RN and RP keep.
inline int32_t output_rounding(uint32_t modes) {
    switch ((modes & edit_mode::round_mask) >> edit_mode::round_shift) {
    case open_value::round::up: return CVT_FLOAT_ROUND_UP;
    case open_value::round::down: return CVT_FLOAT_ROUND_DOWN;
    case open_value::round::zero: return CVT_FLOAT_ROUND_TOWARD_ZERO;
    case open_value::round::compatible: return CVT_FLOAT_ROUND_NEAREST_AWAY;
    default: return 0;
    }
}

// Under DC the decimal symbol of a field written is the comma. A real field holds at most
// one period, and only as its decimal symbol.
inline void use_decimal_comma(char* field, int32_t w) {
    // Without this test a negative width would become a huge search length for memchr. A field
    // without a period, such as one full of asterisks, is left unchanged.
    if (w <= 0) return;
    if (void* point = std::memchr(field, '.', static_cast<size_t>(w))) *static_cast<char*>(point) = ',';
}

// Translates descriptor, modes and statement options into the two separate bit sets the conversion
// takes, flags and options. Constants for one must not be put into the other. Four-byte and
// eight-byte reals share all of this and part only at the final call.
[[gnu::always_inline]] inline for_status output_real(item_class c, const void* p,
                                                    const format_state& f, descriptor_info desc,
                                                    const output_options& o, char* out) {
    int32_t flags = float_form_flags(desc.kind);
    if (desc.explicit_exponent) flags |= CVT_FLOAT_EXPLICIT_EXPONENT;
    if (o.sp) flags |= CVT_FLOAT_PLUS_SIGN;
    if (o.modes & edit_mode::round_mask) flags |= output_rounding(o.modes);
    int32_t options = o.keep_negative_zero ? CVT_FLOAT_KEEP_NEGATIVE_ZERO : 0;
    int32_t digit_limit = 0;
    int32_t e = f.e;
    switch (desc.kind) {
        case edit_kind::f:
            // Only F and G pass a digit limit, equal to the field width; the other kinds pass 0.
            digit_limit = f.w;
            // An F field has no exponent part, so whatever exponent width the format state holds
            // is kept from the routine.
            e = 0;
            if (o.marks & edit_option::compact) flags |= CVT_FLOAT_COMPACT;
            break;
        case edit_kind::g:
            digit_limit = f.w;
            if (o.marks & edit_option::compact) flags |= CVT_FLOAT_COMPACT;
            if (o.newer_rules && !(o.marks & edit_option::list_directed))
                flags |= CVT_FLOAT_G_ZERO_AS_F;
            if (o.marks & edit_option::list_style_g) options |= CVT_FLOAT_LIST_G;
            break;
        default: break;
    }
    const int32_t s =
        c == item_class::r4
            ? cvt_ieee_s_to_text_ex(p, f.w, f.scale, f.d, digit_limit, e, flags, out,
                                    CVT_FLOAT_RESERVED_DEFAULT, options)
            : cvt_ieee_t_to_text_ex(p, f.w, f.scale, f.d, digit_limit, e, flags, out,
                                    CVT_FLOAT_RESERVED_DEFAULT, options);
    // The conversion always writes a period, so the symbol is exchanged afterwards, once the field
    // is complete.
    if (o.modes & edit_mode::dc) use_decimal_comma(out, f.w);
    return output_status(s);
}

// ---- input pieces ----

for_status input_chars(const desc_item& item, const char* field, int32_t w, bool free_form) {
    if (w < 0) return cond::input_conversion;
    const int32_t length = item.element_length > 0 ? item.element_length : 0;
    auto* dst = static_cast<char*>(item.address);
    // A field at least as wide as the item gives its rightmost characters, or its leftmost in free
    // form. From "abcde" an item of length 3 receives "cde" normally and "abc" in free form.
    if (w >= length) {
        if (length) std::memcpy(dst, free_form ? field : field + (w - length),
                                static_cast<size_t>(length));
    } else {
        if (w) std::memcpy(dst, field, static_cast<size_t>(w));
        // A shorter field is stored from the left and padded with blanks: "ab" read into an item
        // of length 5 becomes "ab" and three blanks.
        std::memset(dst + w, ' ', static_cast<size_t>(length - w));
    }
    return 0;
}

// A logical value read into an item of any integer class: true is all bits set.
for_status input_logical(item_class c, void* p, const char* field, int32_t w) {
    int32_t s;
    if (class_size(c) == 8) {
        int64_t v = 0;
        s = cvt_text_to_boolean64(field, w, CVT_LOGICAL_L_FORM, &v);
        // A failed conversion stores 0, which is false, so the item does not keep its old value
        // beside an error status.
        store_low_bytes(p, c, cvt_succeeded(s) ? static_cast<uint64_t>(v) : 0);
    } else {
        int32_t v = 0;
        s = cvt_text_to_boolean(field, w, CVT_LOGICAL_L_FORM, &v);
        store_low_bytes(p, c, cvt_succeeded(s) ? static_cast<uint32_t>(v) : 0);
    }
    return edit_input_status(s);
}

// Stores a 32-bit result into a 1 or 2-byte item when it fits; otherwise 0 and status 8.
int32_t narrow_signed(item_class c, void* p, int32_t s, int32_t v) {
    // An earlier failure is tested first so that its status is kept and not replaced by a range
    // error. For an s1 item 127 and -128 are stored as they are, while 128 stores 0 and returns
    // CVT_OUT_OF_RANGE.
    if (!cvt_succeeded(s)) v = 0;
    else if (c == item_class::s1 && (v < -128 || v > 127)) v = 0, s = CVT_OUT_OF_RANGE;
    else if (c == item_class::s2 && (v < -32768 || v > 32767)) v = 0, s = CVT_OUT_OF_RANGE;
    store_low_bytes(p, c, static_cast<uint32_t>(v));
    return s;
}
// Same scheme as narrow_signed with only an upper bound: a u1 item takes 255, while 256 stores 0
// with CVT_OUT_OF_RANGE. The item is written in every case.
int32_t narrow_unsigned(item_class c, void* p, int32_t s, uint32_t v) {
    if (!cvt_succeeded(s)) v = 0;
    else if (c == item_class::u1 && v > 0xFFu) v = 0, s = CVT_OUT_OF_RANGE;
    else if (c == item_class::u2 && v > 0xFFFFu) v = 0, s = CVT_OUT_OF_RANGE;
    store_low_bytes(p, c, v);
    return s;
}

// One- and two-byte items are converted at 32 bits and then narrowed with a range check. Four- and
// eight-byte items store what the conversion left in v, even after a failure; v starts at 0 for
// that reason.
for_status input_integer(item_class c, void* p, const char* field, int32_t w, int32_t blank) {
    int32_t s;
    switch (c) {
        case item_class::s1: case item_class::s2: case item_class::s4: {
            int32_t v = 0;
            s = cvt_text_to_integer(field, w, blank, &v);
            if (c == item_class::s4) store_low_bytes(p, c, static_cast<uint32_t>(v));
            else s = narrow_signed(c, p, s, v);
            break;
        }
        case item_class::s8: {
            int64_t v = 0;
            s = cvt_text_to_integer64(field, w, blank, &v);
            store_low_bytes(p, c, static_cast<uint64_t>(v));
            break;
        }
        case item_class::u1: case item_class::u2: case item_class::u4: {
            uint32_t v = 0;
            s = cvt_text_to_unsigned(field, w, 10, blank, &v);
            if (c == item_class::u4) store_low_bytes(p, c, v);
            else s = narrow_unsigned(c, p, s, v);
            break;
        }
        case item_class::u8: {
            uint64_t v = 0;
            s = cvt_text_to_unsigned64(field, w, 10, blank, &v);
            store_low_bytes(p, c, v);
            break;
        }
        default: return cond::type_mismatch;
    }
    return edit_input_status(s);
}

for_status input_bits(item_class c, const desc_item& item, const char* field, int32_t w,
                      int32_t radix, int32_t blank) {
    int32_t s;
    const int32_t size = class_size(c);
    // Small items are converted into a temporary, which is cleared on failure before the copy, so
    // no partly converted byte reaches the item. Larger sizes are converted straight into the
    // item's storage.
    if (size == 1 || size == 2) {
        uint8_t tmp[2] = {0, 0};
        s = cvt_text_to_data(field, w, size, radix, blank, tmp);
        if (!cvt_succeeded(s)) tmp[0] = tmp[1] = 0;
        std::memcpy(item.address, tmp, static_cast<size_t>(size));
    } else if (size == 4 || size == 8) {
        s = cvt_text_to_data(field, w, size, radix, blank, item.address);
    } else if (c == item_class::chr) {
        s = cvt_text_to_data(field, w, item.element_length, radix, blank, item.address);
    } else {
        // Mirrors output_bits: an item of no known class receives a 32-bit value in its first four
        // bytes, and a shorter one is refused before anything is written.
        if (item.element_length < 4) return cond::type_mismatch;
        uint32_t v = 0;
        s = cvt_text_to_unsigned(field, w, radix, blank, &v);
        std::memcpy(item.address, &v, 4);
    }
    return edit_input_status(s);
}

// A free-form logical value read into a real item: false is 0.0, anything else -1.0. Blanks
// and the "." of «.FALSE.» before the letter are passed over.
void input_free_form_real(item_class c, void* p, const char* field, int32_t w) {
    // Each read of field[at] follows a check against w, so a blank or empty field is never read
    // past its end and gives -1.0. In "  .FALSE." the index passes two blanks and the period,
    // stops at 3 on the F and gives 0.0. Only that one letter is examined.
    int32_t at = 0;
    while (at < w && field[at] == ' ') ++at;
    if (at < w && field[at] == '.') ++at;
    const bool is_false = at < w && (field[at] == 'F' || field[at] == 'f');
    if (c == item_class::r4) {
        const float v = is_false ? 0.0f : -1.0f;
        std::memcpy(p, &v, 4);
    } else {
        const double v = is_false ? 0.0 : -1.0;
        std::memcpy(p, &v, 8);
    }
}

// The whole block is passed on, so the blank mode computed in edit_input is not handed over for
// real items. Any class but r4 is taken as eight bytes, so the caller must have checked for a real
// class.
for_status input_real(item_class c, void* p, const stmt_block* block, const char* field) {
    return edit_input_real(block, reinterpret_cast<const uint8_t*>(field), block->fmt.w, p,
                           c == item_class::r4 ? 4 : 8);
}

}  // namespace

// Reduces the opcode to a kind and the item to a class, then hands over to one output piece. The
// destination must have room for the f.w characters of the field. The format state is only read
// here, so advancing to the next descriptor is left to the caller.
for_status edit_output(stmt_block* block, const desc_item& item, uint8_t* destination) {
    const format_state& f = block->fmt;
    const descriptor_info desc = descriptor_of(f.opcode);
    const item_class c = class_of(item);
    char* out = reinterpret_cast<char*>(destination);
    switch (desc.kind) {
        case edit_kind::none: return cond::invalid_argument;
        // Succeeds without writing to the destination.
        case edit_kind::q: return 0;
        case edit_kind::a: return output_chars(item, f.w, out);
        case edit_kind::i: {
            const bool sp = (f.modes & edit_mode::sp) != 0;
            // The d slot of the format state carries the minimum digit count for I, B, O and Z. A
            // count of 0 makes a zero value an entirely blank field, without a sign even under SP.
            return output_integer(c, item.address, f.w, f.d, sp, out);
        }
        case edit_kind::l: return output_logical(c, item.address, f.w, block->edit_options, out);
        case edit_kind::b: case edit_kind::o: case edit_kind::z:
            return output_bits(c, item, f.w, f.d, radix_of(desc.kind), out);
        case edit_kind::d: case edit_kind::e: case edit_kind::en: case edit_kind::es:
        case edit_kind::f:
            if (!is_real_class(c)) return cond::type_mismatch;
            return output_real(c, item.address, f, desc, options_of(block), out);
        case edit_kind::g:
            // Under G the item chooses the form. The logical test must come before the integer
            // test, because logical codes also have integer classes and would otherwise be printed
            // as numbers.
            if (is_real_class(c)) return output_real(c, item.address, f, desc, options_of(block), out);
            if (c == item_class::chr) return output_chars(item, f.w, out);
            if (is_logical_code(item.type))
                return output_logical(c, item.address, f.w, block->edit_options, out);
            if (is_integer_class(c)) {
                const bool sp = (f.modes & edit_mode::sp) != 0;
                // The minimum of one digit keeps zero visible: with width 4 it gives three blanks
                // and "0", where a minimum of 0 would leave the field blank.
                return output_integer(c, item.address, f.w, 1, sp, out);  // as Iw.1
            }
            return cond::type_mismatch;
    }
    return cond::invalid_argument;
}

for_status edit_input(stmt_block* block, const uint8_t* field, const desc_item& item) {
    const format_state& f = block->fmt;
    const descriptor_info desc = descriptor_of(f.opcode);
    const item_class c = class_of(item);
    const char* text = reinterpret_cast<const char*>(field);
    const bool free_form = (block->edit_options & edit_option::free_form) != 0;
    const int32_t blank = (f.modes & edit_mode::bz) ? CVT_IN_BLANKS_ZERO : CVT_IN_BLANKS_IGNORED;
    switch (desc.kind) {
        case edit_kind::none: return cond::invalid_argument;
        case edit_kind::q: return 0;
        case edit_kind::a: return input_chars(item, text, f.w, free_form);
        case edit_kind::i:
            if (free_form && is_integer_class(c)) return input_logical(c, item.address, text, f.w);
            // Items that are not integers also come here, in free form too, and input_integer
            // answers them with a type mismatch.
            return input_integer(c, item.address, text, f.w, blank);
        case edit_kind::l:
            if (!is_integer_class(c)) return cond::type_mismatch;
            return input_logical(c, item.address, text, f.w);
        case edit_kind::b: case edit_kind::o: case edit_kind::z:
            return input_bits(c, item, text, f.w, radix_of(desc.kind), blank);
        case edit_kind::d: case edit_kind::e: case edit_kind::en: case edit_kind::es:
        case edit_kind::f: case edit_kind::g:
            if (is_real_class(c)) {
                if (free_form) {
                    input_free_form_real(c, item.address, text, f.w);
                    return 0;
                }
                return input_real(c, item.address, block, text);
            }
            // Past this point only G goes on, choosing by the item; D, E, EN, ES and F accept
            // nothing but real items.
            if (desc.kind != edit_kind::g) return cond::type_mismatch;
            if (c == item_class::chr) return input_chars(item, text, f.w, free_form);
            if (is_logical_code(item.type) || (free_form && is_integer_class(c)))
                return input_logical(c, item.address, text, f.w);
            // Reached only without free form and for codes outside the logical range, so the field
            // is read here as a plain number.
            if (is_integer_class(c)) return input_integer(c, item.address, text, f.w, blank);
            return cond::type_mismatch;
    }
    // Each case above returns, so this is reached only by a kind that is not one of the
    // enumerators.
    return cond::invalid_argument;
}

}  // namespace vornmd
