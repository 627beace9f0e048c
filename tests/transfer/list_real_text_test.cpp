// The in-place list-directed field of a REAL(4) or REAL(8) value against G editing of the same
// value (the edit conversion's routine), over random values and the values where the field
// changes between its F and E forms or where rounding carries into a new digit.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <vornmd/vornmd.h>

#include "zizidi/transfer/list_real_text.hpp"

namespace {

struct g_field {
    int32_t w, d, e;
};

// What Gw.dEe editing writes for the value, as list-directed output calls it.
std::string g_edited(double v, bool single, const g_field& g) {
    char out[80];
    std::memset(out, '?', sizeof out);
    if (single) {
        const float f = static_cast<float>(v);
        cvt_ieee_s_to_text_ex(&f, g.w, 0, g.d, g.w, g.e, CVT_FLOAT_EXPLICIT_EXPONENT, out,
                              CVT_FLOAT_RESERVED_DEFAULT, 0);
    } else {
        cvt_ieee_t_to_text_ex(&v, g.w, 0, g.d, g.w, g.e, CVT_FLOAT_EXPLICIT_EXPONENT, out,
                              CVT_FLOAT_RESERVED_DEFAULT, 0);
    }
    return std::string(out, static_cast<size_t>(g.w));
}

// Checks the in-place field of a finite nonzero v against G editing; `must_write` for the fields of the
// list tables, which always take the in-place layout. The bytes around the field stay as
// they were.
void check(double v, bool single, const g_field& g, bool must_write, int& failures) {
    uint8_t out[80];
    std::memset(out, '?', sizeof out);
    const double magnitude = single ? std::fabs(static_cast<double>(static_cast<float>(v)))
                                    : std::fabs(v);
    if (magnitude == 0 || !std::isfinite(magnitude)) return;  // zeros and infinities take G editing
    const bool wrote = vornmd::put_list_real_text(magnitude, std::signbit(v), g.w, g.d, g.e, out + 8);
    const std::string got(reinterpret_cast<const char*>(out + 8), static_cast<size_t>(g.w));
    bool bad = must_write && !wrote;
    if (wrote) bad |= got != g_edited(v, single, g);
    for (int i = 0; i < 80; ++i)
        if ((i < 8 || i >= 8 + (wrote ? g.w : 0)) && out[i] != '?') bad = true;
    if (bad && ++failures <= 10)
        ADD_FAILURE() << (single ? "REAL(4) " : "REAL(8) ") << std::hexfloat << v << " G" << g.w
                      << "." << g.d << "E" << g.e << ": wrote " << wrote << " [" << got
                      << "], G editing [" << g_edited(v, single, g) << "]";
}

// Values at the edges of the F range: powers of ten and their neighbours, the values that
// round up to a power of ten in d digits, and the extremes of the format.
std::vector<double> boundary_values(bool single, int d) {
    std::vector<double> v;
    for (int k = -6; k <= 20; ++k) {
        const double p = std::pow(10.0, k);
        v.push_back(p);
        v.push_back(std::nextafter(p, 0.0));
        v.push_back(std::nextafter(p, 1e300));
        // just below 10^k by half a unit of the d-th digit, and one binary step either side
        const double carry = p * (1.0 - 0.5 * std::pow(10.0, -d));
        v.push_back(carry);
        v.push_back(std::nextafter(carry, 0.0));
        v.push_back(std::nextafter(carry, 1e300));
    }
    if (single) {
        for (double x : {double(FLT_MIN), double(FLT_MAX), double(FLT_TRUE_MIN), 1e-38, 3e38})
            v.push_back(x);
    } else {
        for (double x : {DBL_MIN, DBL_MAX, DBL_TRUE_MIN, 1e-300, 1e300, 1e-100, 1e100})
            v.push_back(x);
    }
    return v;
}

TEST(ListRealText, MatchesGEditingOfTheListFields) {
    struct table_field {
        bool single;
        g_field g;
    };
    // REAL(8) and REAL(4) as list-directed output writes them.
    const table_field fields[] = {{false, {24, 15, 3}}, {true, {15, 7, 2}}};
    std::mt19937_64 rng(515);
    for (const table_field& t : fields) {
        int failures = 0;
        for (double x : boundary_values(t.single, t.g.d)) {
            check(x, t.single, t.g, true, failures);
            check(-x, t.single, t.g, true, failures);
        }
        for (int i = 0; i < 20000; ++i) {
            uint64_t bits = rng();
            double x;
            if (t.single) {
                uint32_t b = static_cast<uint32_t>(bits);
                float f;
                std::memcpy(&f, &b, 4);
                x = f;
            } else {
                std::memcpy(&x, &bits, 8);
            }
            if (!std::isfinite(x) || x == 0) continue;
            check(x, t.single, t.g, true, failures);
        }
        // values of every decimal magnitude the F form covers, with few and many digits
        for (int i = 0; i < 5000; ++i) {
            const double x = std::ldexp(static_cast<double>(rng() >> 11), -53) *
                             std::pow(10.0, static_cast<int>(rng() % 24) - 4);
            if (x == 0) continue;
            check(i % 2 ? -x : x, t.single, t.g, true, failures);
            check(std::round(x * 1000) / 1000, t.single, t.g, true, failures);
        }
        EXPECT_EQ(0, failures) << (t.single ? "REAL(4)" : "REAL(8)");
    }
}

// Narrow fields: whenever the layout writes a field it is the one G editing writes, and it
// leaves the fields whose text does not fit (asterisks) to G editing.
TEST(ListRealText, NarrowFieldsAreLeftToGEditing) {
    const g_field fields[] = {{9, 3, 2}, {8, 3, 2}, {7, 3, 2}, {10, 6, 2}, {12, 5, 1}, {6, 1, 3}};
    std::mt19937_64 rng(616);
    int failures = 0;
    for (const g_field& g : fields) {
        for (double x : boundary_values(false, g.d)) {
            check(x, false, g, false, failures);
            check(-x, false, g, false, failures);
        }
        for (int i = 0; i < 2000; ++i) {
            const double x = std::ldexp(static_cast<double>(rng() >> 11), -53) *
                             std::pow(10.0, static_cast<int>(rng() % 240) - 120);
            if (x != 0) check(-x, false, g, false, failures);
        }
    }
    EXPECT_EQ(0, failures);
    // A value whose exponent needs more digits than e: the field is G editing's asterisks.
    uint8_t out[8];
    EXPECT_FALSE(vornmd::put_list_real_text(1e100, false, 8, 1, 1, out));
    EXPECT_EQ(std::string(8, '*'), g_edited(1e100, false, {8, 1, 1}));
}

}  // namespace
