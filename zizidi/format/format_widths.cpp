// Widths of descriptors written without one, the scratch field of a zero width, and the
// type reinterpretation of formatted items.
#include "zizidi/format/format_statement.hpp"
#include "zizidi/format/for_intrp_fmt.hpp"

namespace vornmd {
namespace {

bool is_character(int32_t type) {
    return type == FOR_TYPE_CHARACTER || type == FOR_TYPE_CHARACTER_INTERNAL;
}

// By the value's size in bytes: 1 or 2, 4, 8, 16.
int32_t by_size(int32_t length, int32_t small, int32_t four, int32_t eight, int32_t sixteen) {
    // Each test is an upper bound, so a length of 0 takes the small value, 3 takes the one for
    // four bytes, and anything over 8 takes the last.
    if (length <= 2) return small;
    if (length <= 4) return four;
    if (length <= 8) return eight;
    return sixteen;
}

// The one source of rows whose last member is true; the other rows in default_widths carry zeros
// and false.
fmt_widths real_widths(int32_t length) {
    if (length <= 4) return {15, 7, 2, true};
    if (length <= 8) return {25, 16, 2, true};
    return {42, 33, 3, true};
}

// The width leaves room for the sign: -32768 has 6 characters and gets 7, -2147483648 has 11 and
// gets 12. Lengths of 8 and 16 share 23.
int32_t integer_width(int32_t length) { return by_size(length, 7, 12, 23, 23); }
// Characters get three columns a byte but at least 7, so length 2 gives 7 and length 3 gives 9.
// Other types get one column more than their octal digits: 32 bits need 11 digits, hence 12.
int32_t octal_hex_width(int32_t type, int32_t length) {
    if (is_character(type)) return 3 * length > 7 ? 3 * length : 7;
    return by_size(length, 7, 12, 23, 44);
}
// One column more than the bits of the size, with a single byte treated as two. Characters get
// four columns a byte, and the floor of 17 holds up to length 4; length 5 gives 20.
int32_t binary_width(int32_t type, int32_t length) {
    if (is_character(type)) return 4 * length > 17 ? 4 * length : 17;
    return by_size(length, 17, 33, 65, 129);
}

}  // namespace

// A range test on the type codes, so it depends on their numeric order: a code placed between the
// two ends counts as integral.
bool is_integral_type(int32_t type) { return type >= FOR_TYPE_INT1 && type <= FOR_TYPE_LOGICAL8; }
bool is_logical_type(int32_t type) {
    return type >= FOR_TYPE_LOGICAL_INT4 && type <= FOR_TYPE_LOGICAL8;
}

int32_t g0_digits(int32_t type, int32_t length) {
    if (is_integral_type(type) || is_character(type)) return 0;
    return by_size(length, 9, 9, 17, 36);
}

// The first test relies on the opcodes from a to z being contiguous and all widthless; an opcode
// inserted there would be accepted too.
bool is_widthless(uint8_t op) {
    return (op >= fmt_op::a && op <= fmt_op::z) || op == fmt_op::b || op == fmt_op::enw ||
           op == fmt_op::esw;
}

// An op without a case of its own gets the widths for reals, whatever the item's type is.
fmt_widths default_widths(uint8_t op, int32_t type, int32_t length) {
    // Keeps A and G from returning a negative width for a character item.
    if (length < 0) length = 0;
    switch (op) {
    case fmt_op::a:
        return {length, 0, 0, false};
    case fmt_op::i:
        return {integer_width(length), 0, 0, false};
    case fmt_op::l:
        return {2, 0, 0, false};
    case fmt_op::o: case fmt_op::z:
        return {octal_hex_width(type, length), 0, 0, false};
    case fmt_op::b:
        return {binary_width(type, length), 0, 0, false};
    case fmt_op::g:
        // FOR_TYPE_LOGICAL8 is the top of the integral range, so such an item takes the integer
        // width here, 23 for 8 bytes, and not the 2 of L.
        if (is_integral_type(type)) return {integer_width(length), 0, 0, false};
        if (is_character(type)) return {length, 0, 0, false};
        return real_widths(length);
    default:
        return real_widths(length);
    }
}

int32_t zero_width_scratch(uint8_t op, int32_t type, int32_t length, int32_t d) {
    int32_t w = 0;
    switch (op) {
    // Here d holds the minimum digits, which can outgrow the default: a 4-byte integer has w = 12,
    // but d = 20 makes the final line return 22.
    case fmt_op::iw: case fmt_op::iwm:
        w = integer_width(length);
        break;
    case fmt_op::ow: case fmt_op::owm: case fmt_op::zw: case fmt_op::zwm:
        w = octal_hex_width(type, length);
        break;
    case fmt_op::bw: case fmt_op::bwm:
        w = binary_width(type, length);
        break;
    case fmt_op::dw: case fmt_op::ew: case fmt_op::ewe: case fmt_op::fw: case fmt_op::enwd:
    case fmt_op::enwde: case fmt_op::eswd: case fmt_op::eswde:
        // Room for the largest value written in full: a 4-byte real has up to 39 digits before the
        // point, and sign and point make 41. The same sum gives 309 + 2 and 4933 + 2; d adds the
        // decimals.
        return by_size(length, 41, 41, 311, 4935) + d;
    case fmt_op::gw: case fmt_op::gwe:
        // G0.d takes the form G picks for the item: I0 for integers, the one character of
        // an L field for logicals, and for reals the widest F or E field of d digits.
        if (is_logical_type(type)) return 2;
        // Must follow the logical test, since FOR_TYPE_LOGICAL8 also passes this one and would get
        // 23 instead of 2.
        if (is_integral_type(type)) return integer_width(length);
        if (is_character(type)) return 0;
        return by_size(length, 41, 41, 311, 4935) + d;
    default:
        return 0;
    }
    // Minimum digits beyond the default width still fit, with room for a sign.
    return d + 2 > w ? d + 2 : w;
}

// Changes the type code only, and only between types of equal size, so the item's bytes can be
// read under the new type without a conversion.
int32_t reinterpreted_type(uint8_t op, int32_t type) {
    switch (op) {
    case fmt_op::d: case fmt_op::e: case fmt_op::f: case fmt_op::dw: case fmt_op::ew:
    case fmt_op::ewe: case fmt_op::fw: case fmt_op::enw: case fmt_op::enwd: case fmt_op::enwde:
    case fmt_op::esw: case fmt_op::eswd: case fmt_op::eswde:
        // Only 4-byte and 8-byte codes have a real counterpart here; integers of other sizes keep
        // their type.
        if (type == FOR_TYPE_INT4 || type == FOR_TYPE_UINT4 || type == FOR_TYPE_LOGICAL4)
            return FOR_TYPE_REAL4;
        if (type == FOR_TYPE_INT8 || type == FOR_TYPE_UINT8 || type == FOR_TYPE_LOGICAL8)
            return FOR_TYPE_REAL8;
        return type;
    case fmt_op::i: case fmt_op::l: case fmt_op::iw: case fmt_op::iwm: case fmt_op::lw:
        // The reverse direction. The nonnative real codes map to the same integer codes as the
        // native ones, so that distinction is lost in the result.
        if (type == FOR_TYPE_REAL4_NONNATIVE || type == FOR_TYPE_REAL4) return FOR_TYPE_INT4;
        if (type == FOR_TYPE_REAL8_NONNATIVE || type == FOR_TYPE_REAL8_NONNATIVE_B ||
            type == FOR_TYPE_REAL8)
            return FOR_TYPE_INT8;
        return type;
    default:
        return type;
    }
}

}  // namespace vornmd
