// The item conversion of unformatted transfers on a unit with a CONVERT setting: byte
// reversal of integers and logicals, and the routine of each real kind and conversion code.
#include <cstring>

#include "vornmd/vornmd.h"
#include "zizidi/transfer/unformatted.hpp"

namespace vornmd {
namespace {

using converter = int32_t (*)(const void*, uint32_t, void*);

// Real-kind classes: 0 ZOL F, 1 ZOL D, 2 ZOL G, 3 ZOL H, 4 IEEE single, 5 IEEE double.
constexpr int no_class = -1;
// A complex type has the class of its parts, so conversion works on one part at a time: COMPLEX(8)
// falls in class 4 with a length of 4, not 8. Quad, integer and logical types have no class and
// must be handled before this is asked.
int real_class(int32_t type) {
    switch (type) {
    case FOR_TYPE_REAL4_NONNATIVE: case FOR_TYPE_COMPLEX8_NONNATIVE: return 0;
    case FOR_TYPE_COMPLEX16_NONNATIVE: case FOR_TYPE_REAL8_NONNATIVE: return 1;
    case FOR_TYPE_COMPLEX16_NONNATIVE_B: case FOR_TYPE_REAL8_NONNATIVE_B: return 2;
    case FOR_TYPE_REAL8_INTERNAL: return 3;
    case FOR_TYPE_REAL4: case FOR_TYPE_COMPLEX8: case FOR_TYPE_COMPLEX8_B: return 4;
    case FOR_TYPE_COMPLEX16: case FOR_TYPE_COMPLEX16_B: case FOR_TYPE_REAL8: return 5;
    default: return no_class;
    }
}

bool is_integer_or_logical(int32_t type) {
    // The test relies on the integer and logical type codes forming one unbroken range; a real
    // type numbered inside it would be byte-reversed instead of converted.
    return type >= FOR_TYPE_INT1 && type <= FOR_TYPE_LOGICAL8;
}
// REAL(16) and COMPLEX(16): no routine serves them; big-endian data reverses their bytes.
bool is_quad(int32_t type) { return type == FOR_TYPE_REAL16 || type == FOR_TYPE_COMPLEX32; }

// FDX and FGX take the routines of ZOLD and ZOLG; the result indexes the tables below.
int effective_code(uint8_t code) {
    // This mapping must come before the comparison with the CRAY code, which marks the last row of
    // the tables.
    if (code == conversion_code::fdx) return conversion_code::zold;
    if (code == conversion_code::fgx) return conversion_code::zolg;
    return code;
}

// Before WRITE: [code][class], a row per conversion code up to CRAY; null is a plain copy.
constexpr converter write_table[5][6] = {
    {cvt_zol_f_to_ieee_single, cvt_zol_d_to_ieee_double, cvt_zol_g_to_ieee_double, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, cvt_ieee_single_to_zol_f, cvt_ieee_double_to_zol_g},
    {nullptr, nullptr, nullptr, nullptr, cvt_ieee_single_to_zol_f, cvt_ieee_double_to_zol_d},
    {nullptr, nullptr, nullptr, nullptr, cvt_ieee_single_to_ibm_short, cvt_ieee_double_to_ibm_long},
    {nullptr, nullptr, nullptr, nullptr, nullptr, cvt_ieee_double_to_cray},
};
// After READ.
constexpr converter read_table[5][6] = {
    {cvt_ieee_single_to_zol_f, cvt_ieee_double_to_zol_d, cvt_ieee_double_to_zol_g, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, cvt_zol_f_to_ieee_single, cvt_zol_g_to_ieee_double},
    {nullptr, nullptr, nullptr, nullptr, cvt_zol_f_to_ieee_single, cvt_zol_d_to_ieee_double},
    {nullptr, nullptr, nullptr, nullptr, cvt_ibm_short_to_ieee_single, cvt_ibm_long_to_ieee_double},
    {nullptr, nullptr, nullptr, nullptr, nullptr, cvt_cray_to_ieee_double},
};

void reverse_bytes(uint8_t* p, int32_t n) {
    // The two ends move towards the middle, so 01 02 03 04 becomes 04 03 02 01. The middle byte of
    // an odd length stays in place, and a length of 1 or less changes nothing.
    for (int32_t i = 0, j = n - 1; i < j; ++i, --j) {
        const uint8_t t = p[i];
        p[i] = p[j];
        p[j] = t;
    }
}

bool big_endian(const lub* unit) { return (unit->option_flags & option_flag::big_endian) != 0; }

// The routine must produce exactly the item's size: a routine meant for another size
// would read or write past the value.
bool size_fits(int cls, int32_t length) {
    // Indexed by real class. Class 3 has an entry only to keep the positions right, as neither
    // table holds a routine for it.
    static constexpr int32_t sizes[6] = {4, 8, 8, 16, 4, 8};
    return sizes[cls] == length;
}

}  // namespace

for_status convert_for_write(const lub* unit, int32_t type, const void* value, int32_t length,
                             uint8_t* out) {
    // The bound of 16 matches the local result buffer and the widest item, a quad. The raw value
    // is copied first, so every path without a routine already has its bytes in out, and a failure
    // may leave them there unconverted.
    if (length <= 0 || length > 16) return cond::conversion_failed;
    std::memcpy(out, value, static_cast<size_t>(length));
    if (is_integer_or_logical(type)) {
        // Integers and logicals depend on the big-endian flag alone; the conversion code plays no
        // part for them.
        if (big_endian(unit)) reverse_bytes(out, length);
        return 0;
    }
    const int code = effective_code(unit->convert_code);
    if (is_quad(type) && code == conversion_code::none) {
        if (big_endian(unit)) reverse_bytes(out, length);
        return 0;
    }
    const int cls = real_class(type);
    // A quad under any code but none arrives here without a class and fails. The code is tested
    // because the tables end at the CRAY row.
    if (cls == no_class || code > conversion_code::cray) return cond::conversion_failed;
    if (converter routine = write_table[code][cls]) {
        if (!size_fits(cls, length)) return cond::conversion_failed;
        uint8_t result[16];
        if (routine(value, 0, result) != CVT_NN_NORMAL) return cond::conversion_failed;
        std::memcpy(out, result, static_cast<size_t>(length));
    }
    // Reversal comes after the routine, which produces native byte order. A ZOL F value on a
    // big-endian unit with no code becomes IEEE single first and is then reversed. With any other
    // code, reals are not reversed at all.
    if (code == conversion_code::none && big_endian(unit)) reverse_bytes(out, length);
    return 0;
}

for_status convert_after_read(const lub* unit, int32_t type, void* value, int32_t length) {
    if (length <= 0 || length > 16) return cond::conversion_failed;
    uint8_t* bytes = static_cast<uint8_t*>(value);
    if (is_integer_or_logical(type)) {
        if (big_endian(unit)) reverse_bytes(bytes, length);
        return 0;
    }
    const int code = effective_code(unit->convert_code);
    if (is_quad(type) && code == conversion_code::none) {
        if (big_endian(unit)) reverse_bytes(bytes, length);
        return 0;
    }
    const int cls = real_class(type);
    if (cls == no_class || code > conversion_code::cray) return cond::conversion_failed;
    // The mirror of the write order: file bytes must be back in native order before the routine
    // reads them.
    if (code == conversion_code::none && big_endian(unit)) reverse_bytes(bytes, length);
    if (converter routine = read_table[code][cls]) {
        if (!size_fits(cls, length)) return cond::conversion_failed;
        // The routine writes to a separate buffer, so its input is not overwritten while it works
        // and a failed conversion does not leave a half-made value in the item.
        uint8_t result[16];
        if (routine(bytes, 0, result) != CVT_NN_NORMAL) return cond::conversion_failed;
        std::memcpy(bytes, result, static_cast<size_t>(length));
    }
    return 0;
}

// Tells how a whole run of values can be handled without calling a converter for each. Its tests
// must stay in step with convert_for_write and convert_after_read, or a run would be treated
// differently from a single item.
conversion_kind conversion_of(const lub* unit, int32_t type) {
    const bool reverse = big_endian(unit);
    if (is_integer_or_logical(type)) return reverse ? conversion_kind::reverse : conversion_kind::copy;
    const int code = effective_code(unit->convert_code);
    if (is_quad(type) && code == conversion_code::none)
        return reverse ? conversion_kind::reverse : conversion_kind::copy;
    const int cls = real_class(type);
    // The routine reports the failure.
    if (cls == no_class || code > conversion_code::cray) return conversion_kind::routine;
    // The direction is not known here, so both tables are asked; they have their null entries in
    // the same places. IEEE single on a big-endian unit with no code gives reverse, and under the
    // IBM code gives routine.
    if (write_table[code][cls] != nullptr || read_table[code][cls] != nullptr)
        return conversion_kind::routine;
    return code == conversion_code::none && reverse ? conversion_kind::reverse
                                                    : conversion_kind::copy;
}

inline uint64_t byte_swap(uint64_t v) { return __builtin_bswap64(v); }
inline uint32_t byte_swap(uint32_t v) { return __builtin_bswap32(v); }
inline uint16_t byte_swap(uint16_t v) { return __builtin_bswap16(v); }

// Reverses the bytes of every T-sized value; `to` may be `from`.
template <class T>
void reverse_each(uint8_t* to, const uint8_t* from, uint64_t bytes) {
    // Only whole values are handled: with 10 bytes and a 4-byte T the loop stops after 8 and does
    // not write the last two.
    for (uint64_t i = 0; i + sizeof(T) <= bytes; i += sizeof(T)) {
        T v;
        // Each value is loaded completely before it is stored, which is what allows to and from to
        // be the same. Copying through v also avoids any alignment demand on the buffers.
        std::memcpy(&v, from + i, sizeof v);
        v = byte_swap(v);
        std::memcpy(to + i, &v, sizeof v);
    }
}

void reverse_values(uint8_t* to, const uint8_t* from, uint64_t bytes, int32_t size) {
    switch (size) {
    case 8: return reverse_each<uint64_t>(to, from, bytes);
    case 4: return reverse_each<uint32_t>(to, from, bytes);
    case 2: return reverse_each<uint16_t>(to, from, bytes);
    default:
        // Other sizes, such as 16, are copied first and then reversed in place; memcpy must not be
        // given overlapping buffers, hence the test.
        if (to != from) std::memcpy(to, from, static_cast<size_t>(bytes));
        // A size of 0 must leave here, as the loop below would never advance.
        if (size <= 1) return;
        for (uint64_t i = 0; i + static_cast<uint64_t>(size) <= bytes; i += static_cast<uint64_t>(size))
            reverse_bytes(to + i, size);
    }
}

void report_conversion_failure(lub* unit) {
    (void)unit;
    // The converters only return the status; this turns it into the signalled condition.
    for__signal(cond::conversion_failed, 0);
}

}  // namespace vornmd
