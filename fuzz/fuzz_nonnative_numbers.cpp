// Fuzz target of the non-native number conversions (IEEE to and from ZOL F, D, G, H, IBM
// and CRAY) with arbitrary bits and options.
//
// Checks: the result is written within its size (guard bytes) and only when the options are
// valid; the status is one the routines may return; the twin taking its options by reference
// agrees; -x converts to the mirror of x; the readings rounded down, to nearest and up are
// ordered and at most one step of the destination apart; and a conversion into a format at
// least as precise converts back to exactly the bits it came from.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "vornmd/vornmd.h"

namespace {

using u128 = unsigned __int128;
using routine = int32_t (*)(const void*, uint32_t, void*);
using routine_by_reference = int32_t (*)(const void*, const uint32_t*, void*);

enum format { ieee_s, ieee_d, zol_f, zol_d, zol_g, zol_h, ibm_s, ibm_l, cray, format_count };

struct format_layout {
    int bytes;
    int fraction_bits;     // stored fraction bits
    int exponent_bits;
    bool hidden_bit;       // the leading significant bit is not stored
    int source_precision;  // significant bits a value of the format may have
    int exact_precision;   // significant bits the format holds for any value in its range
};
// IBM fractions are hexadecimal: a value of n bits always fits in n + 3 fraction bits.
constexpr format_layout layouts[format_count] = {
    {4, 23, 8, true, 24, 24},      {8, 52, 11, true, 53, 53},   {4, 23, 8, true, 24, 24},
    {8, 55, 8, true, 56, 56},      {8, 52, 11, true, 53, 53},   {16, 112, 15, true, 113, 113},
    {4, 24, 7, false, 24, 21},     {8, 56, 7, false, 56, 53},   {8, 48, 15, false, 48, 48},
};

struct conversion {
    routine plain;
    routine_by_reference by_reference;
    format from, to;
    int inverse;  // index of the conversion back
};
constexpr conversion conversions[] = {
    {cvt_ieee_single_to_zol_f, cvt_ieee_single_to_zol_f_, ieee_s, zol_f, 8},
    {cvt_ieee_double_to_zol_d, cvt_ieee_double_to_zol_d_, ieee_d, zol_d, 9},
    {cvt_ieee_double_to_zol_g, cvt_ieee_double_to_zol_g_, ieee_d, zol_g, 10},
    {cvt_ieee_double_to_zol_h, cvt_ieee_double_to_zol_h_, ieee_d, zol_h, 11},
    {cvt_ieee_single_to_ibm_short, cvt_ieee_single_to_ibm_short_, ieee_s, ibm_s, 12},
    {cvt_ieee_double_to_ibm_long, cvt_ieee_double_to_ibm_long_, ieee_d, ibm_l, 13},
    {cvt_ieee_single_to_cray, cvt_ieee_single_to_cray_, ieee_s, cray, 14},
    {cvt_ieee_double_to_cray, cvt_ieee_double_to_cray_, ieee_d, cray, 15},
    {cvt_zol_f_to_ieee_single, cvt_zol_f_to_ieee_single_, zol_f, ieee_s, 0},
    {cvt_zol_d_to_ieee_double, cvt_zol_d_to_ieee_double_, zol_d, ieee_d, 1},
    {cvt_zol_g_to_ieee_double, cvt_zol_g_to_ieee_double_, zol_g, ieee_d, 2},
    {cvt_zol_h_to_ieee_double, cvt_zol_h_to_ieee_double_, zol_h, ieee_d, 3},
    {cvt_ibm_short_to_ieee_single, cvt_ibm_short_to_ieee_single_, ibm_s, ieee_s, 4},
    {cvt_ibm_long_to_ieee_double, cvt_ibm_long_to_ieee_double_, ibm_l, ieee_d, 5},
    {cvt_cray_to_ieee_single, cvt_cray_to_ieee_single_, cray, ieee_s, 6},
    {cvt_cray_to_ieee_double, cvt_cray_to_ieee_double_, cray, ieee_d, 7},
};
constexpr size_t conversion_count = sizeof conversions / sizeof conversions[0];

constexpr size_t guard = 16;
constexpr uint8_t guard_byte = 0xA5;
constexpr uint32_t rounding_mask = 0x1F;

bool is_ieee(format f) { return f == ieee_s || f == ieee_d; }
bool is_zol(format f) { return f >= zol_f && f <= zol_h; }

// A value's bits as one number with the sign on top: IEEE in its byte order, ZOL as its
// 16-bit words from the first, IBM and CRAY big-endian.
u128 bit_string(format f, const uint8_t* p, uint32_t options) {
    const int n = layouts[f].bytes;
    u128 v = 0;
    if (is_zol(f)) {
        for (int w = 0; w < n / 2; ++w) v = v << 16 | (u128{p[2 * w]} | u128{p[2 * w + 1]} << 8);
    } else if (is_ieee(f) && !(options & CVT_NN_BIG_ENDIAN_IEEE)) {
        for (int i = n - 1; i >= 0; --i) v = v << 8 | p[i];
    } else {
        for (int i = 0; i < n; ++i) v = v << 8 | p[i];
    }
    return v;
}

// Where a value's sign bit sits among its bytes.
size_t sign_byte(format f, uint32_t options) {
    if (is_zol(f)) return 1;
    if (is_ieee(f) && !(options & CVT_NN_BIG_ENDIAN_IEEE)) return static_cast<size_t>(layouts[f].bytes - 1);
    return 0;
}

struct signed_magnitude {
    bool negative;
    u128 magnitude;  // exponent above fraction: orders like the values of one sign
};
signed_magnitude split(format f, const uint8_t* p, uint32_t options) {
    const int total = layouts[f].bytes * 8;
    const u128 bits = bit_string(f, p, options);
    const u128 sign = u128{1} << (total - 1);
    return {(bits & sign) != 0, bits & (sign - 1)};
}

int exponent_of(format f, u128 magnitude) {
    return static_cast<int>((magnitude >> layouts[f].fraction_bits) & ((u128{1} << layouts[f].exponent_bits) - 1));
}
u128 fraction_of(format f, u128 magnitude) {
    return magnitude & ((u128{1} << layouts[f].fraction_bits) - 1);
}

// The next larger magnitude of a normalized value; from 0 the smallest value the format has.
u128 next_magnitude(format f, u128 m) {
    const format_layout& l = layouts[f];
    if (m == 0) {
        if (is_ieee(f)) return 1;
        if (f == ibm_s || f == ibm_l) return u128{1} << (l.fraction_bits - 4);
        if (f == cray) return (u128{1} << l.fraction_bits) | (u128{1} << (l.fraction_bits - 1));
        return u128{1} << l.fraction_bits;  // ZOL: exponent 1, fraction 0
    }
    if (l.hidden_bit) return m + 1;
    const u128 all_ones = (u128{1} << l.fraction_bits) - 1;
    if (fraction_of(f, m) != all_ones) return m + 1;
    // The fraction carries into the next exponent and starts again from its leading digit.
    const int leading = f == cray ? 1 : 4;
    return ((m >> l.fraction_bits) + 1) << l.fraction_bits | u128{1} << (l.fraction_bits - leading);
}

// A finite, nonzero value of the format, with its leading digit where it belongs (IBM and CRAY
// store unnormalized values too).
bool normalized_finite(format f, const uint8_t* p, uint32_t options) {
    const u128 m = split(f, p, options).magnitude;
    const int e = exponent_of(f, m);
    const u128 fraction = fraction_of(f, m);
    const int fb = layouts[f].fraction_bits;
    switch (f) {
    case ieee_s: case ieee_d: return m != 0 && e != (1 << layouts[f].exponent_bits) - 1;
    case ibm_s: case ibm_l: return (fraction >> (fb - 4)) != 0;
    case cray: return e != 0 && (fraction >> (fb - 1)) != 0;
    default: return e != 0;  // ZOL: exponent 0 is zero or the reserved operand
    }
}

// An IEEE result that is neither denormal nor zero.
bool ieee_normal(format f, const uint8_t* p, uint32_t options) {
    const int e = exponent_of(f, split(f, p, options).magnitude);
    return e != 0 && e != (1 << layouts[f].exponent_bits) - 1;
}

struct result {
    int32_t status;
    uint8_t bytes[16];
};

// One call into an output between guard bytes; aborts on a store outside it.
result call(const conversion& c, const uint8_t* in, uint32_t options) {
    const size_t out_size = static_cast<size_t>(layouts[c.to].bytes);
    uint8_t area[guard + 16 + guard];
    std::memset(area, guard_byte, sizeof area);
    result r{};
    r.status = c.plain(in, options, area + guard);
    for (size_t i = 0; i < guard; ++i)
        if (area[i] != guard_byte || area[guard + out_size + i] != guard_byte) std::abort();
    std::memcpy(r.bytes, area + guard, out_size);
    return r;
}

bool options_valid(uint32_t options) {
    if (options & ~0xFFu) return false;
    const uint32_t r = options & ~(CVT_NN_BIG_ENDIAN_IEEE | CVT_NN_REPORT_UNDERFLOW);
    return r == 0 || r == CVT_NN_ROUND_NEAREST || r == CVT_NN_TRUNCATE || r == CVT_NN_ROUND_UP ||
           r == CVT_NN_ROUND_DOWN || r == CVT_NN_ROUND_ZOL;
}

void check_status(const result& r, uint32_t options, const conversion& c) {
    switch (r.status) {
    case CVT_NN_NORMAL: case CVT_NN_NAN: case CVT_NN_OVERFLOW: return;
    case CVT_NN_MINUS_INFINITY: case CVT_NN_PLUS_INFINITY:
        if (is_ieee(c.from)) return;  // only IEEE values are infinite
        break;
    case CVT_NN_UNDERFLOW:
        if (options & CVT_NN_REPORT_UNDERFLOW) return;
        break;
    default: break;
    }
    std::abort();
}

// -x converts to the mirror of x: the same rounding for the symmetric modes, down for up.
void check_mirror(const conversion& c, const uint8_t* in, uint32_t options, const result& r) {
    const signed_magnitude out = split(c.to, r.bytes, options);
    if (r.status != CVT_NN_NORMAL || out.magnitude == 0) return;
    uint8_t mirrored_in[16];
    std::memcpy(mirrored_in, in, static_cast<size_t>(layouts[c.from].bytes));
    mirrored_in[sign_byte(c.from, options)] ^= 0x80;
    uint32_t mirrored_options = options;
    const uint32_t mode = options & rounding_mask;
    if (mode == CVT_NN_ROUND_UP || mode == CVT_NN_ROUND_DOWN)
        mirrored_options = (options & ~rounding_mask) | (mode == CVT_NN_ROUND_UP ? CVT_NN_ROUND_DOWN : CVT_NN_ROUND_UP);
    const result m = call(c, mirrored_in, mirrored_options);
    const signed_magnitude back = split(c.to, m.bytes, options);
    if (m.status != CVT_NN_NORMAL || back.negative == out.negative || back.magnitude != out.magnitude)
        std::abort();
}

// Rounded down <= to nearest <= up, and down and up are the same value or neighbours.
void check_directed(const conversion& c, const uint8_t* in, uint32_t options) {
    const uint32_t base = options & (CVT_NN_BIG_ENDIAN_IEEE | CVT_NN_REPORT_UNDERFLOW);
    const result down = call(c, in, base | CVT_NN_ROUND_DOWN);
    const result nearest = call(c, in, base | CVT_NN_ROUND_NEAREST);
    const result up = call(c, in, base | CVT_NN_ROUND_UP);
    const result toward_zero = call(c, in, base | CVT_NN_TRUNCATE);
    for (const result* r : {&down, &nearest, &up, &toward_zero})
        if (r->status != CVT_NN_NORMAL) return;  // names, infinities, overflow, reported underflow
    const signed_magnitude d = split(c.to, down.bytes, options), n = split(c.to, nearest.bytes, options),
                           u = split(c.to, up.bytes, options), t = split(c.to, toward_zero.bytes, options);
    // A zero's sign is not kept by every format: order by signed values.
    auto below_or_equal = [](const signed_magnitude& a, const signed_magnitude& b) {
        if (a.magnitude == 0 && b.magnitude == 0) return true;
        if (a.negative != b.negative) return a.negative || (a.magnitude == 0 && b.magnitude == 0);
        return a.negative ? a.magnitude >= b.magnitude : a.magnitude <= b.magnitude;
    };
    if (!below_or_equal(d, n) || !below_or_equal(n, u)) std::abort();
    // Truncation is the reading nearer zero.
    const signed_magnitude& inner = (d.negative && d.magnitude != 0) ? u : d;
    if (t.magnitude != inner.magnitude) std::abort();
    // Neighbours: the larger magnitude follows the smaller.
    const signed_magnitude& outer = (d.negative && d.magnitude != 0) ? d : u;
    if (outer.magnitude != inner.magnitude && next_magnitude(c.to, inner.magnitude) != outer.magnitude)
        std::abort();
}

// Into a format that holds every value of the source exactly, and back.
void check_round_trip(const conversion& c, const uint8_t* in, uint32_t options, const result& r) {
    if (r.status != CVT_NN_NORMAL || split(c.to, r.bytes, options).magnitude == 0) return;
    if (layouts[c.from].source_precision > layouts[c.to].exact_precision) return;
    if (!normalized_finite(c.from, in, options)) return;
    if (is_ieee(c.to) && !ieee_normal(c.to, r.bytes, options)) return;  // denormals drop bits
    const uint32_t byte_order = options & CVT_NN_BIG_ENDIAN_IEEE;
    // Exact when rounding down and up agree (a value just below the smallest normal may
    // still round up to it).
    const result down = call(c, in, byte_order | CVT_NN_ROUND_DOWN), up = call(c, in, byte_order | CVT_NN_ROUND_UP);
    if (std::memcmp(down.bytes, up.bytes, static_cast<size_t>(layouts[c.to].bytes)) != 0) return;
    const result back = call(conversions[c.inverse], r.bytes, byte_order);
    if (back.status != CVT_NN_NORMAL ||
        std::memcmp(back.bytes, in, static_cast<size_t>(layouts[c.from].bytes)) != 0)
        std::abort();
}

uint32_t choose_options(uint8_t pick, uint32_t raw) {
    if ((pick & 0xF0) == 0xF0) return raw;  // anything, valid or not
    static constexpr uint32_t modes[] = {0, CVT_NN_ROUND_NEAREST, CVT_NN_TRUNCATE, CVT_NN_ROUND_UP,
                                         CVT_NN_ROUND_DOWN, CVT_NN_ROUND_ZOL};
    uint32_t options = modes[(pick & 0x0F) % 6];
    if (pick & 0x10) options |= CVT_NN_BIG_ENDIAN_IEEE;
    if (pick & 0x20) options |= CVT_NN_REPORT_UNDERFLOW;
    return options;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 6) return 0;
    const conversion& c = conversions[data[0] % conversion_count];
    uint32_t raw;
    std::memcpy(&raw, data + 2, 4);
    const uint32_t options = choose_options(data[1], raw);
    data += 6;
    size -= 6;
    // The value: an exact-size heap copy, so a read beyond it is a sanitizer report.
    const size_t in_size = static_cast<size_t>(layouts[c.from].bytes);
    uint8_t* in = static_cast<uint8_t*>(std::malloc(in_size));
    std::memset(in, 0, in_size);
    std::memcpy(in, data, size < in_size ? size : in_size);

    const result r = call(c, in, options);
    if (!options_valid(options)) {
        if (r.status != CVT_NN_INVALID_OPTIONS) std::abort();
        for (int i = 0; i < layouts[c.to].bytes; ++i)
            if (r.bytes[i] != guard_byte) std::abort();  // nothing converted
    } else {
        check_status(r, options, c);
        const result twin = [&] {
            uint8_t out[16];
            std::memset(out, guard_byte, sizeof out);
            result t{c.by_reference(in, &options, out), {}};
            std::memcpy(t.bytes, out, sizeof out);
            return t;
        }();
        if (twin.status != r.status || std::memcmp(twin.bytes, r.bytes, static_cast<size_t>(layouts[c.to].bytes)) != 0)
            std::abort();
        check_mirror(c, in, options, r);
        check_directed(c, in, options);
        check_round_trip(c, in, options, r);
    }
    std::free(in);
    return 0;
}
