// The non-native conversion routines against values built from the formats' definitions,
// rounding modes, edges, options, and round trips over random values.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vornmd/vornmd.h"

namespace {

using routine = int32_t (*)(const void*, uint32_t, void*);

// Pairs of digits with one space between them and none at the end, so n bytes give 3n - 1
// characters. The table test turns that length back into a byte count.
std::string hex(const void* p, size_t n) {
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    const uint8_t* b = static_cast<const uint8_t*>(p);
    for (size_t i = 0; i < n; ++i) {
        if (i) s += ' ';
        s += digits[b[i] >> 4];
        s += digits[b[i] & 15];
    }
    return s;
}
// The bytes come out in the host's own order, which is how the routines get their IEEE operands
// when a row passes a native value.
template <class T>
std::vector<uint8_t> raw(T v) {
    std::vector<uint8_t> b(sizeof v);
    std::memcpy(b.data(), &v, sizeof v);
    return b;
}
// Goes from a bit pattern to a float by copying, so a test can name an exact value such as
// 0x7F7FFFFF, the largest finite single.
float float_of(uint32_t bits) { float f; std::memcpy(&f, &bits, 4); return f; }

// One conversion: input bytes (as the routine reads them), options, expected output bytes
// and status.
struct conversion {
    const char* what;
    routine fn;
    // May be shorter than 16 bytes; the loop pads it with zeros before the call.
    std::vector<uint8_t> in;
    // In the rows below, 0x02 truncates, 0x04 rounds toward +infinity, 0x20 asks for a big-endian
    // IEEE result, and 0x40 makes an underflow to zero return 11 where it would otherwise return
    // 1.
    uint32_t options;
    // Its length also sets how many output bytes are compared. An empty string means the call must
    // leave the output untouched.
    std::string out;  // hex bytes in memory order
    // In these rows 1 is an ordinary result, 3 refused options, 6 a NaN or reserved operand, 7 and
    // 10 minus and plus infinity, 9 overflow, and 11 a reported underflow.
    int32_t status;
};

TEST(ConvertRoutines, ValuesFromTheDefinitions) {
    // The expected bytes can be worked out by hand. For -118.625 to IBM short, 118.625 is 76.A in
    // hex, or 0.76A x 16^2; the exponent is 64 + 2 = 0x42, the sign bit makes it C2, and the
    // fraction follows as 76 A0 00.
    const std::vector<conversion> rows = {
        // IEEE single -> ZOL F: 1.0 is 0.1 x 2^1, exponent 129: word 0x4080, then 0.
        {"1.0 to ZOL F", cvt_ieee_single_to_zol_f, raw(1.0f), 0, "80 40 00 00", 1},
        {"-1.5 to ZOL F", cvt_ieee_single_to_zol_f, raw(-1.5f), 0, "C0 C0 00 00", 1},
        {"+inf to ZOL F", cvt_ieee_single_to_zol_f, raw(INFINITY), 0, "00 80 00 00", 10},
        {"-inf to ZOL F", cvt_ieee_single_to_zol_f, raw(-INFINITY), 0, "00 80 00 00", 7},
        {"NaN to ZOL F", cvt_ieee_single_to_zol_f, raw(NAN), 0, "00 80 00 00", 6},
        {"denormal 1e-39 to ZOL F", cvt_ieee_single_to_zol_f, raw(1.0e-39f), 0, "00 00 00 00", 1},
        {"denormal with 0x40", cvt_ieee_single_to_zol_f, raw(1.0e-39f), 0x40, "00 00 00 00", 11},
        {"largest single overflows ZOL F", cvt_ieee_single_to_zol_f, raw(float_of(0x7F7FFFFF)), 0,
         "00 80 00 00", 9},
        {"... truncated: largest ZOL F", cvt_ieee_single_to_zol_f, raw(float_of(0x7F7FFFFF)), 2,
         "FF 7F FF FF", 9},
        {"ZOL F 1.0 to single", cvt_zol_f_to_ieee_single, {0x80, 0x40, 0, 0}, 0, "00 00 80 3F", 1},
        {"ZOL F 1.0 to big-endian single", cvt_zol_f_to_ieee_single, {0x80, 0x40, 0, 0}, 0x20,
         "3F 80 00 00", 1},
        {"ZOL F reserved operand", cvt_zol_f_to_ieee_single, {0x00, 0x80, 0, 0}, 0, "FF FF BF 7F", 6},
        {"ZOL F zero with a fraction", cvt_zol_f_to_ieee_single, {0x7F, 0x00, 0x12, 0x34}, 0,
         "00 00 00 00", 1},
        {"ZOL F 2^-128 is a single denormal", cvt_zol_f_to_ieee_single, {0x80, 0x00, 0, 0}, 0,
         "00 00 20 00", 1},
        // IEEE double -> ZOL D, G, H: 1.0.
        {"1.0 to ZOL D", cvt_ieee_double_to_zol_d, raw(1.0), 0, "80 40 00 00 00 00 00 00", 1},
        {"1.0 to ZOL G", cvt_ieee_double_to_zol_g, raw(1.0), 0, "10 40 00 00 00 00 00 00", 1},
        {"1.0 to ZOL H", cvt_ieee_double_to_zol_h, raw(1.0), 0,
         "01 40 00 00 00 00 00 00 00 00 00 00 00 00 00 00", 1},
        {"1e300 overflows ZOL D", cvt_ieee_double_to_zol_d, raw(1e300), 0, "00 80 00 00 00 00 00 00", 9},
        {"-1e300 to ZOL D toward +inf", cvt_ieee_double_to_zol_d, raw(-1e300), 4,
         "FF FF FF FF FF FF FF FF", 9},
        {"1e-300 underflows ZOL D", cvt_ieee_double_to_zol_d, raw(1e-300), 0x40,
         "00 00 00 00 00 00 00 00", 11},
        {"ZOL H 2^1999 overflows double", cvt_zol_h_to_ieee_double,
         {0xD0, 0x47, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, "00 00 00 00 00 00 F0 7F", 9},
        {"... truncated: largest double", cvt_zol_h_to_ieee_double,
         {0xD0, 0x47, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 2, "FF FF FF FF FF FF EF 7F", 9},
        // IBM: 1.0 is 0.1 (hex) x 16^1; -118.625 is -0.76A (hex) x 16^2.
        {"1.0 to IBM short", cvt_ieee_single_to_ibm_short, raw(1.0f), 0, "41 10 00 00", 1},
        {"-118.625 to IBM short", cvt_ieee_single_to_ibm_short, raw(-118.625f), 0, "C2 76 A0 00", 1},
        {"0.1 to IBM long", cvt_ieee_double_to_ibm_long, raw(0.1), 0, "40 19 99 99 99 99 99 9A", 1},
        {"IBM short 0x42640000 (100.0)", cvt_ibm_short_to_ieee_single, {0x42, 0x64, 0, 0}, 0,
         "00 00 C8 42", 1},
        {"IBM short zero", cvt_ibm_short_to_ieee_single, {0x00, 0, 0, 0}, 0, "00 00 00 00", 1},
        // CRAY: 1.0 is 0.1 x 2^1, exponent 16385 = 0x4001, leading fraction bit stored.
        {"1.0 to CRAY", cvt_ieee_double_to_cray, raw(1.0), 0, "40 01 80 00 00 00 00 00", 1},
        {"-0.5 to CRAY", cvt_ieee_single_to_cray, raw(-0.5f), 0, "C0 00 80 00 00 00 00 00", 1},
        {"CRAY 1.0 to single", cvt_cray_to_ieee_single, {0x40, 0x01, 0x80, 0, 0, 0, 0, 0}, 0,
         "00 00 80 3F", 1},
        {"CRAY 3.0 to double", cvt_cray_to_ieee_double, {0x40, 0x02, 0xC0, 0, 0, 0, 0, 0}, 0,
         "00 00 00 00 00 00 08 40", 1},
        // Options: two rounding bits, a bit above the low byte.
        {"options 3", cvt_ieee_single_to_zol_f, raw(1.0f), 3, "", 3},
        {"options 0x100", cvt_ieee_single_to_zol_f, raw(1.0f), 0x100, "", 3},
        {"options 0x80", cvt_cray_to_ieee_double, raw(1.0), 0x80, "", 3},
    };
    for (const conversion& c : rows) {
        SCOPED_TRACE(c.what);
        uint8_t out[16];
        // The fill byte makes an untouched buffer recognisable, which the rows with refused
        // options depend on.
        std::memset(out, 0xEE, sizeof out);
        std::vector<uint8_t> in = c.in;
        // 16 bytes is the longest operand here, ZOL H, so padding every input to that size gives
        // each routine enough bytes to read.
        in.resize(16, 0);
        EXPECT_EQ(c.status, c.fn(in.data(), c.options, out));
        // Undoes the 3n - 1 length of hex(): 11 characters give 4 bytes, 23 give 8, 47 give 16,
        // and an empty string gives 0.
        const size_t n = (c.out.size() + 1) / 3;
        if (n != 0) EXPECT_EQ(c.out, hex(out, n));
        else EXPECT_EQ(0xEE, out[0]);  // invalid options convert nothing
    }
}

// Each rounding mode on a value between two CRAY values: 1 + 2^-48 (exactly half a unit of
// the 48-bit fraction), 1 + 3 x 2^-48 (a tie whose even neighbour is above), -(1 + 2^-60).
TEST(ConvertRoutines, RoundingModes) {
    struct row {
        double value;
        uint32_t options;
        // The eight result bytes read as one number, first byte most significant, so adding 1
        // moves up one unit in the last place.
        uint64_t cray;
    };
    // CRAY 1.0: exponent 0x4001 above a 48-bit fraction whose top bit is set. One unit in the last
    // place is 2^-47 here, so 2^-48 is exactly a tie.
    const uint64_t one = 0x4001800000000000ull;
    // The first six rows put one tie through each option: 0x04 and 0x10 take it up, the others
    // stay at 1.0. With 3 x 2^-48 the tie lies between one + 1 and one + 2, and the even one + 2
    // wins. The negative rows show that 0x08 and 0x04 follow the sign: toward minus infinity the
    // magnitude grows, toward plus infinity it is cut.
    const std::vector<row> rows = {
        {1 + std::ldexp(1.0, -48), 0x01, one},
        {1 + std::ldexp(1.0, -48), 0x00, one},
        {1 + std::ldexp(1.0, -48), 0x02, one},
        {1 + std::ldexp(1.0, -48), 0x04, one + 1},
        {1 + std::ldexp(1.0, -48), 0x08, one},
        {1 + std::ldexp(1.0, -48), 0x10, one + 1},
        {1 + 3 * std::ldexp(1.0, -48), 0x01, one + 2},
        {-(1 + std::ldexp(1.0, -50)), 0x08, (one + 1) | 1ull << 63},
        {-(1 + std::ldexp(1.0, -50)), 0x04, one | 1ull << 63},
        // A carry out of the fraction: just below 2 rounds up to 0.1 x 2^2.
        {2 - std::ldexp(1.0, -52), 0x01, 0x4002800000000000ull},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.value << " options " << r.options);
        uint8_t out[8];
        ASSERT_EQ(1, cvt_ieee_double_to_cray(&r.value, r.options, out));
        uint64_t bits = 0;
        // Building the number byte by byte keeps the comparison independent of the host's byte
        // order.
        for (int i = 0; i < 8; ++i) bits = bits << 8 | out[i];
        EXPECT_EQ(r.cray, bits);
        // The entry point with the trailing underscore takes its options by address, so it gets a
        // variable; its status and bytes must match those of the plain one.
        uint32_t options = r.options;
        uint8_t twin[8];
        ASSERT_EQ(1, cvt_ieee_double_to_cray_(&r.value, &options, twin));
        EXPECT_EQ(0, std::memcmp(out, twin, 8));
    }
}

// The value of a result decoded by the format's definition.
double decode_ibm(const uint8_t* p, int bytes) {
    uint64_t bits = 0;
    for (int i = 0; i < bytes; ++i) bits = bits << 8 | p[i];
    // The sign and the 7-bit exponent fill the first byte; the rest is fraction, 24 bits for a
    // 4-byte value.
    const int fraction_bits = bytes * 8 - 8;
    const double f = static_cast<double>(bits & ((uint64_t{1} << fraction_bits) - 1));
    const int e = static_cast<int>((bits >> fraction_bits) & 0x7F) - 64;
    // The exponent counts powers of 16, hence 4 * e, and the fraction was read as an integer,
    // hence the subtraction. For 41 10 00 00, f is 2^20 and e is 1, giving 2^(20 + 4 - 24) = 1.0.
    const double v = std::ldexp(f, 4 * e - fraction_bits);
    return (bits >> (bytes * 8 - 1)) ? -v : v;
}
double decode_zol_f(const uint8_t* p) {
    // The value is two 16-bit words, each stored low byte first, with the sign, the exponent and
    // the top 7 fraction bits in the first word.
    const uint32_t w0 = p[0] | p[1] << 8, w1 = p[2] | p[3] << 8;
    const int e = (w0 >> 7) & 0xFF;
    // The leading fraction bit is not stored, so it is put back here. A zero exponent would need
    // separate handling; the caller filters out the inputs that lead to one.
    const uint32_t fraction = (w0 & 0x7F) << 16 | w1 | 1u << 23;
    // The bias is 128 and the 24-bit fraction stands for a value from 0.5 up to 1. For 80 40 00
    // 00, e is 129 and the fraction 2^23, so the result is 2^(23 + 129 - 152) = 1.0.
    const double v = std::ldexp(static_cast<double>(fraction), e - 128 - 24);
    return (w0 & 0x8000) ? -v : v;
}

// Random floats to IBM short and ZOL F: the result decoded is within half a unit of the
// format's last place (nearest rounding), and back to IEEE gives the input again where
// the format holds every bit of it.
TEST(ConvertRoutines, RandomValuesRoundAndComeBack) {
    // The seed is fixed so that a failing value turns up again on the next run.
    std::mt19937_64 gen(20261222);
    std::uniform_int_distribution<uint32_t> bits32;
    int checked = 0;
    for (int i = 0; i < 20000; ++i) {
        const uint32_t b = bits32(gen);
        const float x = float_of(b);
        const int e = (b >> 23) & 0xFF;
        // The ZOL F exponent field is the IEEE one plus 2, so 253 becomes 255, the largest that
        // fits, and 254 would not. Field 0 (zeros and denormals) and 255 (infinities and NaNs) are
        // left out too.
        if (e == 0 || e >= 254) continue;  // the ZOL F range holds normal singles below 2^127
        ++checked;
        uint8_t ibm[4], zol[4];
        ASSERT_EQ(1, cvt_ieee_single_to_ibm_short(&x, 0, ibm));
        const double d = decode_ibm(ibm, 4);
        const int hex_exponent = (ibm[0] & 0x7F) - 64;
        // A short fraction has six hex digits, so its last place is worth 2^(4 * hex_exponent -
        // 24) and half of it is the bound. There is no trip back for IBM short, because up to
        // three leading zero bits can leave only 21 significant bits for a 24-bit single.
        EXPECT_LE(std::fabs(d - x), std::ldexp(1.0, 4 * hex_exponent - 25)) << x;
        ASSERT_EQ(1, cvt_ieee_single_to_zol_f(&x, 0, zol));
        // Exact equality is right here, since ZOL F has the same 24 significant bits as a single.
        EXPECT_EQ(static_cast<double>(x), decode_zol_f(zol)) << x;
        float back = 0;
        ASSERT_EQ(1, cvt_zol_f_to_ieee_single(zol, 0, &back));
        EXPECT_EQ(raw(x), raw(back));
        uint8_t cray[8];
        ASSERT_EQ(1, cvt_ieee_single_to_cray(&x, 0, cray));
        ASSERT_EQ(1, cvt_cray_to_ieee_single(cray, 0, &back));
        EXPECT_EQ(x, back);
    }
    // Guards against a filter that skips nearly everything and lets the loop pass without testing;
    // about 253 of every 256 patterns should get through.
    EXPECT_GT(checked, 10000);

    std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
    // Magnitudes stay below 2^120, clear of the overflow limit of ZOL D, the narrowest format in
    // the list.
    std::uniform_int_distribution<int> exponent(-120, 120);
    struct pair {
        const char* name;
        routine there, back;
        size_t bytes;
    };
    // Each of these holds all 53 bits of a double. IBM long only just does: 56 fraction bits less
    // up to three leading zeros. CRAY, with 48 bits, could not return every value and so is not
    // listed.
    const pair exact[] = {
        {"ZOL D", cvt_ieee_double_to_zol_d, cvt_zol_d_to_ieee_double, 8},
        {"ZOL G", cvt_ieee_double_to_zol_g, cvt_zol_g_to_ieee_double, 8},
        {"ZOL H", cvt_ieee_double_to_zol_h, cvt_zol_h_to_ieee_double, 16},
        {"IBM long", cvt_ieee_double_to_ibm_long, cvt_ibm_long_to_ieee_double, 8},
    };
    for (int i = 0; i < 5000; ++i) {
        const double x = std::ldexp(mantissa(gen), exponent(gen));
        for (const pair& p : exact) {
            // Sized for ZOL H, the longest result.
            uint8_t there[16];
            double back = 0;
            ASSERT_EQ(1, p.there(&x, 0, there)) << p.name;
            ASSERT_EQ(1, p.back(there, 0, &back)) << p.name;
            EXPECT_EQ(x, back) << p.name;
        }
    }
}

}  // namespace
