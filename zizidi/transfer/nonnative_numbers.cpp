// Non-native numeric conversions: IEEE single and double to and from the ZOL F, D, G and H
// formats, the IBM hexadecimal formats and the CRAY format. Every value is unpacked into a
// sign, a binary exponent and a 128-bit significand, rounded once, and packed.
#include <cstring>

#include "vornmd/vornmd.h"

namespace vornmd {
namespace {

// A 128-bit unsigned integer as two words (the 32-bit target has no native one).
struct u128 {
    // Both words are kept as plain unsigned integers, so bit 127 of the whole is the top bit of hi
    // and bit 0 is the low bit of lo.
    uint64_t hi, lo;
};
constexpr bool is_zero(u128 a) { return (a.hi | a.lo) == 0; }
// A C++ shift by 64 or more on a 64-bit word is undefined, so counts of 0, 64 to 127 and 128 up
// each get their own path. Only 1 to 63 reaches the last line, where 64 - n is also a legal count.
u128 shr(u128 a, int n) {
    if (n <= 0) return a;
    if (n >= 128) return {0, 0};
    if (n >= 64) return {0, a.hi >> (n - 64)};
    return {a.hi >> n, (a.lo >> n) | (a.hi << (64 - n))};
}
u128 shl(u128 a, int n) {
    if (n <= 0) return a;
    if (n >= 128) return {0, 0};
    if (n >= 64) return {a.lo << (n - 64), 0};
    return {(a.hi << n) | (a.lo >> (64 - n)), a.lo << n};
}
// The carry into hi shows as lo wrapping round to 0.
u128 add1(u128 a) {
    u128 r{a.hi, a.lo + 1};
    if (r.lo == 0) ++r.hi;
    return r;
}
// __builtin_clzll is undefined for 0, so each word is tested first; a value of zero gives 128.
int leading_zeros(u128 a) {
    if (a.hi != 0) return __builtin_clzll(a.hi);
    if (a.lo != 0) return 64 + __builtin_clzll(a.lo);
    return 128;
}
// The k low bits of a are all set? (k <= 128)
bool bit_set(u128 a, int k) { return k < 64 ? ((a.lo >> k) & 1) : ((a.hi >> (k - 64)) & 1); }

// Only a finite value has a meaningful exponent and significand; the pack functions deal with the
// other three kinds before looking at either.
enum class kind { zero, finite, infinity, nan };
// up and down are directions on the number line, not of the magnitude, which is why rounding also
// needs the sign.
enum class rounding { nearest_even, truncate, up, down, nearest_away };

// value = 0.m (m read as a binary fraction with its top bit set) x 2^exponent.
struct unpacked {
    kind what;
    bool negative;
    // 1.0 is held as 0.1 (binary) x 2^1, so its exponent here is 1, one more than in the 1.f
    // notation of IEEE.
    int exponent;
    u128 m;
};

// Restores the rule that the top bit of m is set, lowering the exponent by the shift so the value
// stays the same. The smallest IEEE single denormal arrives with exponent -125 and 23 leading
// zeros and leaves with -148. A zero significand turns the kind to zero and keeps the sign.
void normalize(unpacked& v) {
    if (is_zero(v.m)) {
        v.what = kind::zero;
        return;
    }
    const int z = leading_zeros(v.m);
    v.m = shl(v.m, z);
    v.exponent -= z;
}

// Keeps the top `k` bits of m (0 <= k <= 127); returns them and whether they carried into
// bit k (the kept value became 2^k).
struct rounded {
    u128 kept;
    // Set when any dropped bit was 1. A carry is not reported here: callers find it as bit k of
    // kept.
    bool inexact;
};
// The dropped bits are moved to the top of rest, so its first bit is worth one half of the last
// kept place and the others decide whether the value is above the tie. With k = 4, 1010|1 is a
// tie: nearest_even keeps 1010, nearest_away gives 1011. 1111|1 rounds up to 10000 under both,
// which needs k + 1 bits.
rounded round_bits(u128 m, int k, rounding mode, bool negative) {
    const u128 kept = shr(m, 128 - k);
    const u128 rest = shl(m, k);
    rounded r{kept, !is_zero(rest)};
    if (!r.inexact) return r;
    const bool half = (rest.hi >> 63) != 0;
    const bool below_half_nonzero = !is_zero(shl(rest, 1));
    bool up = false;
    switch (mode) {
    case rounding::truncate: break;
    case rounding::nearest_even: up = half && (below_half_nonzero || bit_set(kept, 0)); break;
    case rounding::nearest_away: up = half; break;
    // Adding one to the magnitude moves a positive value up and a negative one down, so each
    // directed mode acts on one sign only and truncates the other.
    case rounding::up: up = !negative; break;
    case rounding::down: up = negative; break;
    }
    if (up) r.kept = add1(kept);
    return r;
}

// ---- Options ----

constexpr uint32_t rounding_bits = 0x1F;
// Affects only the IEEE side of a conversion; the other formats have one fixed byte order here.
constexpr uint32_t big_endian_ieee = 0x20;
// Changes the returned status alone; the stored result is the same with or without it.
constexpr uint32_t report_underflow = 0x40;

// At most one rounding bit may be set, beside the two flags: 0x21 is accepted, 0x03 is refused.
// Bit 0x80 passes the first test but stays in r and is refused by the second.
bool options_valid(uint32_t options) {
    if (options & ~0xFFu) return false;
    const uint32_t r = options & ~(big_endian_ieee | report_underflow);
    return r == 0 || r == 0x01 || r == 0x02 || r == 0x04 || r == 0x08 || r == 0x10;
}
// The default branch is reached with no rounding bit, since options_valid has already refused
// combinations. It then depends on the target: ties go away from zero for ZOL and to even for the
// rest.
rounding rounding_of(uint32_t options, bool to_zol) {
    switch (options & rounding_bits) {
    case 0x01: return rounding::nearest_even;
    case 0x02: return rounding::truncate;
    case 0x04: return rounding::up;
    case 0x08: return rounding::down;
    case 0x10: return rounding::nearest_away;
    default: return to_zol ? rounding::nearest_away : rounding::nearest_even;
    }
}
int32_t underflow_status(uint32_t options) {
    return (options & report_underflow) ? CVT_NN_UNDERFLOW : CVT_NN_NORMAL;
}

// ---- Byte orders ----

uint64_t load_le(const uint8_t* p, int n) {
    uint64_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | p[i];
    return v;
}
uint64_t load_be(const uint8_t* p, int n) {
    uint64_t v = 0;
    for (int i = 0; i < n; ++i) v = v << 8 | p[i];
    return v;
}
void store_le(uint8_t* p, uint64_t v, int n) {
    for (int i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void store_be(uint8_t* p, uint64_t v, int n) {
    for (int i = 0; i < n; ++i) p[n - 1 - i] = static_cast<uint8_t>(v >> (8 * i));
}

// ---- IEEE ----

struct ieee_format {
    // fraction_bits leaves out the implied leading 1, so the precision is one bit more.
    int bytes, exponent_bits, fraction_bits;
};
constexpr ieee_format ieee_single{4, 8, 23};
constexpr ieee_format ieee_double{8, 11, 52};

unpacked unpack_ieee(const void* in, const ieee_format& f, uint32_t options) {
    const uint8_t* p = static_cast<const uint8_t*>(in);
    const uint64_t bits = (options & big_endian_ieee) ? load_be(p, f.bytes) : load_le(p, f.bytes);
    const int total = f.bytes * 8;
    const uint64_t fraction = bits & ((uint64_t{1} << f.fraction_bits) - 1);
    const int e = static_cast<int>((bits >> f.fraction_bits) & ((1u << f.exponent_bits) - 1));
    const int max_e = (1 << f.exponent_bits) - 1;
    const int bias = (1 << (f.exponent_bits - 1)) - 1;
    unpacked v{kind::finite, ((bits >> (total - 1)) & 1) != 0, 0, {0, 0}};
    // An all-ones exponent holds no number: the fraction only tells a NaN from an infinity, and
    // its bits are not carried over.
    if (e == max_e) {
        v.what = fraction != 0 ? kind::nan : kind::infinity;
        return v;
    }
    // The significand 1.f (or 0.f for denormals) placed at the top of 128 bits.
    const uint64_t significand = e == 0 ? fraction : fraction | uint64_t{1} << f.fraction_bits;
    // Bit fraction_bits, the place of the implied 1, moves to bit 127. For a single that is a
    // shift by 127 - 23 = 104.
    v.m = shl(u128{0, significand}, 127 - f.fraction_bits);
    // Denormals share the scale of biased exponent 1, and the final + 1 turns 1.f into 0.1f. For
    // 1.0 as a single, 127 - 127 + 1 = 1.
    v.exponent = (e == 0 ? 1 : e) - bias + 1;
    // Needed for denormals, whose leading bits are zero, and for zero itself, which is recognised
    // only here and keeps its sign.
    normalize(v);
    return v;
}

void store_ieee(void* out, uint64_t bits, const ieee_format& f, uint32_t options) {
    uint8_t* p = static_cast<uint8_t*>(out);
    if (options & big_endian_ieee) store_be(p, bits, f.bytes);
    else store_le(p, bits, f.bytes);
}

int32_t pack_ieee(const unpacked& v, const ieee_format& f, uint32_t options, void* out) {
    const int total = f.bytes * 8;
    const uint64_t sign = v.negative ? uint64_t{1} << (total - 1) : 0;
    const int max_e = (1 << f.exponent_bits) - 1;
    const int bias = (1 << (f.exponent_bits - 1)) - 1;
    const uint64_t infinity = uint64_t(max_e) << f.fraction_bits;
    // One below the infinity pattern is the greatest finite value: 0x7F800000 - 1 = 0x7F7FFFFF for
    // a single.
    const uint64_t largest = infinity - 1;
    if (v.what == kind::nan) {
        // The quiet NaN the conversions produce: 0x7FBFFFFF and its double counterpart.
        const uint64_t quiet_bit = uint64_t{1} << (f.fraction_bits - 1);
        const uint64_t fraction = ((uint64_t{1} << f.fraction_bits) - 1) & ~quiet_bit;
        store_ieee(out, infinity | fraction, f, options);
        return CVT_NN_NAN;
    }
    // IEEE has a signed zero, so the sign survives, unlike in the ZOL, IBM and CRAY packers.
    if (v.what == kind::zero) {
        store_ieee(out, sign, f, options);
        return CVT_NN_NORMAL;
    }
    if (v.what == kind::infinity) {
        store_ieee(out, sign | infinity, f, options);
        return v.negative ? CVT_NN_MINUS_INFINITY : CVT_NN_PLUS_INFINITY;
    }
    const rounding mode = rounding_of(options, false);
    const int precision = f.fraction_bits + 1;
    const int biased = v.exponent + bias - 1;  // 0.1m x 2^e = 1.m x 2^(e-1)
    uint64_t bits = 0;
    if (biased >= max_e) {
        // Storing the infinity pattern sends this case to the overflow code below, where the
        // rounding mode picks the result.
        bits = infinity;  // beyond the range before any rounding
    } else if (biased >= 1) {
        const rounded r = round_bits(v.m, precision, mode, v.negative);
        // kept still includes the leading 1, which adds one to the exponent field; hence biased -
        // 1. For 1.0 as a single, (126 << 23) + 0x800000 = 0x3F800000. A carry out of the fraction
        // steps the exponent up by the same addition, and from the largest finite value it gives
        // exactly the infinity pattern.
        bits = (uint64_t(biased - 1) << f.fraction_bits) + r.kept.lo;
    } else {
        // Each step of biased below 1 costs one bit: a single has 23 bits left at biased 0 and 1
        // at biased -22. If rounding carries a denormal up to 1 << fraction_bits, that is already
        // the pattern of the smallest normal number.
        const int keep = precision - 1 + biased;  // bits left for a denormal
        if (keep >= 1) {
            bits = round_bits(v.m, keep, mode, v.negative).kept.lo;
        } else {
            // Below half the smallest denormal (or exactly half when keep is 0).
            const bool half_or_more = keep == 0;
            // The top bit of m is set, so with keep at 0 the value is at least half the smallest
            // denormal, and any further bit puts it above the tie. A tie goes to 0 under
            // nearest_even, because 0 is the even neighbour.
            const bool above_half = half_or_more && !is_zero(shl(v.m, 1));
            switch (mode) {
            case rounding::up: bits = v.negative ? 0 : 1; break;
            case rounding::down: bits = v.negative ? 1 : 0; break;
            case rounding::nearest_away: bits = half_or_more ? 1 : 0; break;
            case rounding::nearest_even: bits = above_half ? 1 : 0; break;
            case rounding::truncate: bits = 0; break;
            }
        }
        // Only a result rounded all the way to zero counts as underflow. A denormal that lost bits
        // returns CVT_NN_NORMAL.
        if (bits == 0) {
            store_ieee(out, sign, f, options);
            return underflow_status(options);
        }
    }
    if (bits >= infinity) {
        // Modes that round this sign away from zero give infinity; the others stop at the largest
        // finite value. The status is overflow either way.
        bool to_infinity = mode == rounding::nearest_even || mode == rounding::nearest_away ||
                           (mode == rounding::up && !v.negative) ||
                           (mode == rounding::down && v.negative);
        store_ieee(out, sign | (to_infinity ? infinity : largest), f, options);
        return CVT_NN_OVERFLOW;
    }
    store_ieee(out, sign | bits, f, options);
    return CVT_NN_NORMAL;
}

// ---- ZOL: 16-bit little-endian words, the first holding sign, exponent and the top of
// the fraction; 0.1f x 2^(e - bias) ----

struct zol_format {
    // As with IEEE, fraction_bits leaves out the hidden bit. An exponent field of 0 is not a scale
    // but marks zero or the reserved operand.
    int bytes, exponent_bits, fraction_bits, bias;
};
constexpr zol_format zol_f{4, 8, 23, 128};
constexpr zol_format zol_d{8, 8, 55, 128};
constexpr zol_format zol_g{8, 11, 52, 1024};
constexpr zol_format zol_h{16, 15, 112, 16384};

// The value as one big-endian bit string of the words in order (word 0 most significant).
u128 load_zol(const uint8_t* p, int bytes) {
    u128 v{0, 0};
    // Bytes are little-endian within a word, but the words run from most to least significant. The
    // F value 1.0, bytes 80 40 00 00, becomes 0x40800000.
    for (int w = 0; w < bytes / 2; ++w) {
        const uint64_t word = uint64_t{p[2 * w]} | uint64_t{p[2 * w + 1]} << 8;
        v = shl(v, 16);
        v.lo |= word;
    }
    return v;
}
// The reverse of load_zol: the last word takes the low 16 bits, then the value moves down for the
// word before it.
void store_zol(uint8_t* p, u128 v, int bytes) {
    for (int w = bytes / 2 - 1; w >= 0; --w) {
        const uint16_t word = static_cast<uint16_t>(v.lo);
        p[2 * w] = static_cast<uint8_t>(word);
        p[2 * w + 1] = static_cast<uint8_t>(word >> 8);
        v = shr(v, 16);
    }
}

unpacked unpack_zol(const void* in, const zol_format& f) {
    const int total = f.bytes * 8;
    const u128 bits = load_zol(static_cast<const uint8_t*>(in), f.bytes);
    const bool negative = bit_set(bits, total - 1);
    const int e = static_cast<int>(shr(bits, f.fraction_bits).lo & ((1u << f.exponent_bits) - 1));
    unpacked v{kind::finite, negative, 0, {0, 0}};
    // The fraction is ignored here, so any bit pattern with a zero exponent reads as zero, or as
    // NaN if the sign is set.
    if (e == 0) {
        v.what = negative ? kind::nan : kind::zero;  // the reserved operand, or zero
        v.negative = false;
        return v;
    }
    // This shift pushes the sign and exponent off the top; the next one makes room for the hidden
    // bit. Even the H fraction fits, with 113 of 128 bits used, and the set top bit means
    // normalize is not needed.
    u128 fraction = shl(bits, 128 - f.fraction_bits);  // fraction bits at the top
    fraction = shr(fraction, 1);
    fraction.hi |= uint64_t{1} << 63;  // the hidden bit
    v.m = fraction;
    v.exponent = e - f.bias;
    return v;
}

// The parts are joined by OR, so the fraction must come without its hidden bit, which would
// otherwise fall on the lowest exponent bit.
u128 zol_bits(bool negative, uint64_t exponent, u128 fraction, const zol_format& f) {
    u128 bits = shl(u128{0, exponent}, f.fraction_bits);
    bits.hi |= fraction.hi;
    bits.lo |= fraction.lo;
    if (negative) {
        const u128 sign = shl(u128{0, 1}, f.bytes * 8 - 1);
        bits.hi |= sign.hi;
        bits.lo |= sign.lo;
    }
    return bits;
}

int32_t pack_zol(const unpacked& v, const zol_format& f, uint32_t options, void* out) {
    uint8_t* p = static_cast<uint8_t*>(out);
    // Sign set and all else zero: the pattern unpack_zol reads back as NaN. It also stands in for
    // infinities, which these formats lack.
    const u128 reserved = shl(u128{0, 1}, f.bytes * 8 - 1);
    if (v.what == kind::nan) {
        store_zol(p, reserved, f.bytes);
        return CVT_NN_NAN;
    }
    if (v.what == kind::infinity) {
        store_zol(p, reserved, f.bytes);
        return v.negative ? CVT_NN_MINUS_INFINITY : CVT_NN_PLUS_INFINITY;
    }
    // A negative zero loses its sign, since a sign bit over a zero exponent would be the reserved
    // operand.
    if (v.what == kind::zero) {
        store_zol(p, u128{0, 0}, f.bytes);
        return CVT_NN_NORMAL;
    }
    const rounding mode = rounding_of(options, true);
    const int precision = f.fraction_bits + 1;
    rounded r = round_bits(v.m, precision, mode, v.negative);
    int64_t e = static_cast<int64_t>(v.exponent) + f.bias;
    // The carry must be settled before the range tests, because the raised exponent can leave the
    // underflow range or enter overflow.
    if (bit_set(r.kept, precision)) {  // carry out of the fraction
        r.kept = shr(r.kept, 1);
        ++e;
    }
    const int64_t max_e = (int64_t{1} << f.exponent_bits) - 1;
    const u128 fraction_mask = shr(u128{~uint64_t{0}, ~uint64_t{0}}, 128 - f.fraction_bits);
    // There are no denormals, so anything below exponent 1 becomes zero in every rounding mode.
    if (e <= 0) {
        store_zol(p, u128{0, 0}, f.bytes);
        return underflow_status(options);
    }
    // F reaches only just below 2^127: the single 2^127 unpacks to exponent 128, and 128 + 128 =
    // 256 exceeds 255. The result is the reserved operand unless the mode rounds this sign toward
    // zero, which gives the largest finite value.
    if (e > max_e) {
        const u128 largest_positive = zol_bits(false, static_cast<uint64_t>(max_e), fraction_mask, f);
        const u128 largest_negative = zol_bits(true, static_cast<uint64_t>(max_e), fraction_mask, f);
        u128 result = reserved;
        if (mode == rounding::truncate) result = v.negative ? largest_negative : largest_positive;
        else if (mode == rounding::up && v.negative) result = largest_negative;
        else if (mode == rounding::down && !v.negative) result = largest_positive;
        store_zol(p, result, f.bytes);
        return CVT_NN_OVERFLOW;
    }
    // Masking drops the hidden bit, which zol_bits must not receive.
    const u128 fraction{r.kept.hi & fraction_mask.hi, r.kept.lo & fraction_mask.lo};
    store_zol(p, zol_bits(v.negative, static_cast<uint64_t>(e), fraction, f), f.bytes);
    return CVT_NN_NORMAL;
}

// ---- IBM hexadecimal: big-endian; sign, 7-bit excess-64 exponent of 16, fraction 0.f ----

struct ibm_format {
    // fraction_bits is a multiple of 4, six or fourteen hexadecimal digits, and no leading bit is
    // implied.
    int bytes, fraction_bits;
};
constexpr ibm_format ibm_short{4, 24};
constexpr ibm_format ibm_long{8, 56};

unpacked unpack_ibm(const void* in, const ibm_format& f) {
    const uint64_t bits = load_be(static_cast<const uint8_t*>(in), f.bytes);
    const int total = f.bytes * 8;
    const uint64_t fraction = bits & ((uint64_t{1} << f.fraction_bits) - 1);
    const int e = static_cast<int>((bits >> f.fraction_bits) & 0x7F);
    // A power of 16 is four powers of 2. For 1.0, 0x41100000, this gives 4 * (65 - 64) = 4;
    // normalize then removes three leading zero bits, leaving exponent 1.
    unpacked v{kind::finite, ((bits >> (total - 1)) & 1) != 0, 4 * (e - 64), {0, 0}};
    v.m = shl(u128{0, fraction}, 128 - f.fraction_bits);
    // The first hexadecimal digit may begin with up to three zero bits, more if the number is
    // unnormalized. A zero fraction counts as zero whatever its exponent.
    normalize(v);
    return v;
}

// The largest IBM value of a sign; IBM has no infinities or NaNs.
uint64_t ibm_largest(const ibm_format& f, bool negative) {
    const int total = f.bytes * 8;
    const uint64_t magnitude = (uint64_t{1} << (total - 1)) - 1;
    return negative ? magnitude | uint64_t{1} << (total - 1) : magnitude;
}

int32_t pack_ibm(const unpacked& v, const ibm_format& f, uint32_t options, void* out) {
    uint8_t* p = static_cast<uint8_t*>(out);
    const int total = f.bytes * 8;
    const uint64_t sign = v.negative ? uint64_t{1} << (total - 1) : 0;
    if (v.what == kind::nan) {
        store_be(p, ibm_largest(f, false), f.bytes);
        return CVT_NN_NAN;
    }
    if (v.what == kind::infinity) {
        store_be(p, ibm_largest(f, v.negative), f.bytes);
        return v.negative ? CVT_NN_MINUS_INFINITY : CVT_NN_PLUS_INFINITY;
    }
    if (v.what == kind::zero) {
        store_be(p, 0, f.bytes);
        return CVT_NN_NORMAL;
    }
    // 0.1m x 2^e = 0.f x 16^q with q = ceil(e / 4) and f = m shifted right by 4q - e.
    int q = v.exponent >= 0 ? (v.exponent + 3) / 4 : -((-v.exponent) / 4);
    // Between 0 and 3. For 1.0, e = 1 gives q = 1 and a shift of 3, so the first digit is 1 and
    // the stored word is 0x41100000. A double needs at most 53 + 3 = 56 bits, so the long format
    // holds it exactly; a single may lose up to 3 bits in the short one.
    const int shift = 4 * q - v.exponent;
    const rounding mode = rounding_of(options, false);
    rounded r = round_bits(shr(v.m, shift), f.fraction_bits, mode, v.negative);
    if (bit_set(r.kept, f.fraction_bits)) {  // the fraction carried into a new hex digit
        // The rounded fraction is now exactly 1.0, so moving it down one hexadecimal digit and
        // raising q loses nothing: 0x1000000 becomes 0x100000.
        r.kept = shr(r.kept, 4);
        ++q;
    }
    const int e = q + 64;
    // Exponent 0 is an ordinary value here, so underflow starts below it, unlike the ZOL and CRAY
    // packers.
    if (e < 0) {
        store_be(p, 0, f.bytes);
        return underflow_status(options);
    }
    // The largest value of the sign is stored in every rounding mode, as there is no infinity to
    // choose.
    if (e > 127) {
        store_be(p, ibm_largest(f, v.negative), f.bytes);
        return CVT_NN_OVERFLOW;
    }
    store_be(p, sign | uint64_t(e) << f.fraction_bits | r.kept.lo, f.bytes);
    return CVT_NN_NORMAL;
}

// ---- CRAY: big-endian; sign, 15-bit exponent (bias 16384), 48-bit fraction 0.f with its
// leading bit stored ----

constexpr int cray_bias = 16384;
constexpr int cray_fraction_bits = 48;

unpacked unpack_cray(const void* in) {
    const uint64_t bits = load_be(static_cast<const uint8_t*>(in), 8);
    const uint64_t fraction = bits & ((uint64_t{1} << cray_fraction_bits) - 1);
    const int e = static_cast<int>((bits >> cray_fraction_bits) & 0x7FFF);
    unpacked v{kind::finite, (bits >> 63) != 0, e - cray_bias, {0, 0}};
    // A zero exponent means zero whatever the fraction holds. Bits may remain in m, so normalize
    // is skipped and packers go by the kind.
    if (e == 0) v.what = kind::zero;
    v.m = shl(u128{0, fraction}, 128 - cray_fraction_bits);
    if (v.what == kind::finite) normalize(v);
    return v;
}

int32_t pack_cray(const unpacked& v, uint32_t options, void* out) {
    uint8_t* p = static_cast<uint8_t*>(out);
    const uint64_t sign = v.negative ? uint64_t{1} << 63 : 0;
    // Exponent and fraction all ones. It serves for NaN, infinity and overflow alike, and
    // unpack_cray reads it back as an ordinary finite number, so only the status tells them apart.
    const uint64_t largest = 0x7FFFFFFFFFFFFFFFull;
    if (v.what == kind::nan) {
        store_be(p, largest, 8);
        return CVT_NN_NAN;
    }
    if (v.what == kind::infinity) {
        store_be(p, sign | largest, 8);
        return v.negative ? CVT_NN_MINUS_INFINITY : CVT_NN_PLUS_INFINITY;
    }
    if (v.what == kind::zero) {
        store_be(p, 0, 8);
        return CVT_NN_NORMAL;
    }
    // A single's 24 bits always fit in 48; a double can lose its lowest 5 bits.
    rounded r = round_bits(v.m, cray_fraction_bits, rounding_of(options, false), v.negative);
    int e = v.exponent + cray_bias;
    // A carry leaves 2^48; halving it puts the leading 1 back in the top fraction bit, where this
    // format stores it.
    if (bit_set(r.kept, cray_fraction_bits)) {
        r.kept = shr(r.kept, 1);
        ++e;
    }
    if (e <= 0) {
        store_be(p, 0, 8);
        return underflow_status(options);
    }
    if (e > 0x7FFF) {
        store_be(p, sign | largest, 8);
        return CVT_NN_OVERFLOW;
    }
    // kept goes in whole, as the leading bit is stored and not implied. 1.0 gives exponent 16385
    // and 0x4001800000000000.
    store_be(p, sign | uint64_t(e) << cray_fraction_bits | r.kept.lo, 8);
    return CVT_NN_NORMAL;
}

// Every routine: check the options, unpack, round and pack.
template <class Unpack, class Pack>
int32_t convert(const void* in, uint32_t options, void* out, Unpack unpack, Pack pack) {
    // With invalid options nothing is read and out is left untouched.
    if (!options_valid(options)) return CVT_NN_INVALID_OPTIONS;
    // The input is fully read into v before pack writes, so in and out may be the same storage.
    const unpacked v = unpack(in, options);
    return pack(v, options, out);
}

// The lambda holds a reference to f, so the format must outlive it; the constants passed below
// last for the whole program.
auto from_ieee(const ieee_format& f) {
    return [&f](const void* in, uint32_t options) { return unpack_ieee(in, f, options); };
}
auto to_ieee(const ieee_format& f) {
    return [&f](const unpacked& v, uint32_t options, void* out) { return pack_ieee(v, f, options, out); };
}
// The options are dropped when reading, because the byte order flag does not apply to this format;
// they still reach the packer for rounding and status.
auto from_zol(const zol_format& f) {
    return [&f](const void* in, uint32_t) { return unpack_zol(in, f); };
}
auto to_zol(const zol_format& f) {
    return [&f](const unpacked& v, uint32_t options, void* out) { return pack_zol(v, f, options, out); };
}
auto from_ibm(const ibm_format& f) {
    return [&f](const void* in, uint32_t) { return unpack_ibm(in, f); };
}
auto to_ibm(const ibm_format& f) {
    return [&f](const unpacked& v, uint32_t options, void* out) { return pack_ibm(v, f, options, out); };
}
auto from_cray() {
    return [](const void* in, uint32_t) { return unpack_cray(in); };
}
auto to_cray() {
    return [](const unpacked& v, uint32_t options, void* out) { return pack_cray(v, options, out); };
}

}  // namespace
}  // namespace vornmd

using namespace vornmd;

// Defines two entry points per conversion: one taking options by value, and one with a trailing
// underscore taking their address, as Fortran passes arguments, which forwards to the first.
#define VORNMD_CONVERSION(name, unpacker, packer)                                           \
    extern "C" FOR_EXPORT int32_t name(const void* in, uint32_t options, void* out) {       \
        return convert(in, options, out, unpacker, packer);                                 \
    }                                                                                       \
    extern "C" FOR_EXPORT int32_t name##_(const void* in, const uint32_t* options, void* out) { \
        return name(in, *options, out);                                                     \
    }

// One side of each pair is IEEE. D (56 bits), H (113) and IBM long (up to 56) can be rounded on
// the way to a double's 53, while F and single both carry 24 and differ in range.
VORNMD_CONVERSION(cvt_ieee_single_to_zol_f, from_ieee(ieee_single), to_zol(zol_f))
VORNMD_CONVERSION(cvt_ieee_double_to_zol_d, from_ieee(ieee_double), to_zol(zol_d))
VORNMD_CONVERSION(cvt_ieee_double_to_zol_g, from_ieee(ieee_double), to_zol(zol_g))
VORNMD_CONVERSION(cvt_ieee_double_to_zol_h, from_ieee(ieee_double), to_zol(zol_h))
VORNMD_CONVERSION(cvt_ieee_single_to_ibm_short, from_ieee(ieee_single), to_ibm(ibm_short))
VORNMD_CONVERSION(cvt_ieee_double_to_ibm_long, from_ieee(ieee_double), to_ibm(ibm_long))
VORNMD_CONVERSION(cvt_ieee_single_to_cray, from_ieee(ieee_single), to_cray())
VORNMD_CONVERSION(cvt_ieee_double_to_cray, from_ieee(ieee_double), to_cray())
VORNMD_CONVERSION(cvt_zol_f_to_ieee_single, from_zol(zol_f), to_ieee(ieee_single))
VORNMD_CONVERSION(cvt_zol_d_to_ieee_double, from_zol(zol_d), to_ieee(ieee_double))
VORNMD_CONVERSION(cvt_zol_g_to_ieee_double, from_zol(zol_g), to_ieee(ieee_double))
VORNMD_CONVERSION(cvt_zol_h_to_ieee_double, from_zol(zol_h), to_ieee(ieee_double))
VORNMD_CONVERSION(cvt_ibm_short_to_ieee_single, from_ibm(ibm_short), to_ieee(ieee_single))
VORNMD_CONVERSION(cvt_ibm_long_to_ieee_double, from_ibm(ibm_long), to_ieee(ieee_double))
VORNMD_CONVERSION(cvt_cray_to_ieee_single, from_cray(), to_ieee(ieee_single))
VORNMD_CONVERSION(cvt_cray_to_ieee_double, from_cray(), to_ieee(ieee_double))
