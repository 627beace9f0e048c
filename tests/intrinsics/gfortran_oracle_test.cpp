// The floating-point inquiry routines and DATE_AND_TIME's zone against gfortran's own
// intrinsics, over values of every class, where the two follow the language alike. Built
// where a gfortran for the target exists.
#include <gtest/gtest.h>

#ifdef VORNMD_GFORTRAN_ORACLE

#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <cstdio>
#include <string>
#include <vector>

#include "support/child.hpp"
#include "vornmd/vornmd.h"

extern "C" {
int32_t gf_exponent_r(float);
int32_t gf_exponent_d(double);
float gf_fraction_r(float);
double gf_fraction_d(double);
float gf_spacing_r(float);
double gf_spacing_d(double);
float gf_rrspacing_r(float);
double gf_rrspacing_d(double);
float gf_scale_r(float, int32_t);
double gf_scale_d(double, int32_t);
float gf_set_exponent_r(float, int32_t);
double gf_set_exponent_d(double, int32_t);
float gf_nearest_r(float, float);
double gf_nearest_d(double, double);
void gf_date_and_time(char* zone, int32_t* values);
}

namespace vornmd {
namespace {

// Every NaN is one value here: the two may differ in a NaN's payload.
uint32_t bits_of(float x) { return std::isnan(x) ? 0x7FC00000u : std::bit_cast<uint32_t>(x); }
uint64_t bits_of(double x) { return std::isnan(x) ? 0x7FF8000000000000ull : std::bit_cast<uint64_t>(x); }

// Zeros, the ends of the normal and subnormal ranges, infinities, a NaN and random bit
// patterns of either sign.
template <class Real, class Bits>
std::vector<Real> sample_values() {
    using limits = std::numeric_limits<Real>;
    std::vector<Real> values = {Real(0), -Real(0), Real(1), Real(-0.75), Real(3), limits::min(), -limits::min(),
                                limits::denorm_min(), -limits::denorm_min(), limits::max(), -limits::max(),
                                limits::infinity(), -limits::infinity(), limits::quiet_NaN(),
                                std::nextafter(limits::min(), Real(0)), std::nextafter(Real(1), Real(0))};
    std::mt19937_64 rng(20);
    for (int i = 0; i < 4000; ++i) values.push_back(std::bit_cast<Real>(static_cast<Bits>(rng())));
    return values;
}

template <class Real>
bool nearest_follows_the_language(Real x) {
    // At 0, at +-TINY towards 0 and from an infinity outward the library keeps its own model.
    return x != 0 && std::fabs(x) != std::numeric_limits<Real>::min() && !std::isinf(x);
}

TEST(GfortranOracle, Real4ModelIntrinsics) {
    for (float x : sample_values<float, uint32_t>()) {
        const uint32_t bits = std::bit_cast<uint32_t>(x);
        EXPECT_EQ(gf_exponent_r(x), exponent_r(&x)) << std::hex << bits;
        EXPECT_EQ(bits_of(gf_fraction_r(x)), bits_of(fraction_r(&x))) << std::hex << bits;
        EXPECT_EQ(bits_of(gf_spacing_r(x)), bits_of(spacing_r(&x))) << std::hex << bits;
        EXPECT_EQ(bits_of(gf_rrspacing_r(x)), bits_of(rrspacing_r(&x))) << std::hex << bits;
        for (int32_t i : {-300, -150, -3, 0, 7, 130}) {
            EXPECT_EQ(bits_of(gf_scale_r(x, i)), bits_of(scale_r(x, i))) << std::hex << bits << " " << std::dec << i;
            EXPECT_EQ(bits_of(gf_set_exponent_r(x, i)), bits_of(setexp_r(x, i))) << std::hex << bits << " " << std::dec << i;
        }
        if (!nearest_follows_the_language(x)) continue;
        for (float s : {1.0f, -2.0f})
            EXPECT_EQ(bits_of(gf_nearest_r(x, s)), bits_of(nearest_r(x, s))) << std::hex << bits << " " << s;
    }
}

TEST(GfortranOracle, Real8ModelIntrinsics) {
    for (double x : sample_values<double, uint64_t>()) {
        const uint64_t bits = std::bit_cast<uint64_t>(x);
        EXPECT_EQ(gf_exponent_d(x), exponent_d(&x)) << std::hex << bits;
        EXPECT_EQ(bits_of(gf_fraction_d(x)), bits_of(fraction_d(&x))) << std::hex << bits;
        EXPECT_EQ(bits_of(gf_spacing_d(x)), bits_of(spacing_d(&x))) << std::hex << bits;
        EXPECT_EQ(bits_of(gf_rrspacing_d(x)), bits_of(rrspacing_d(&x))) << std::hex << bits;
        for (int32_t i : {-2200, -1075, -3, 0, 7, 1030}) {
            EXPECT_EQ(bits_of(gf_scale_d(x, i)), bits_of(scale_d(x, i))) << std::hex << bits << " " << std::dec << i;
            EXPECT_EQ(bits_of(gf_set_exponent_d(x, i)), bits_of(setexp_d(x, i))) << std::hex << bits << " " << std::dec << i;
        }
        if (!nearest_follows_the_language(x)) continue;
        for (double s : {1.0, -2.0})
            EXPECT_EQ(bits_of(gf_nearest_d(x, s)), bits_of(nearest_d(x, s))) << std::hex << bits << " " << s;
    }
}

TEST(GfortranOracle, DateAndTimeZoneInSeveralZones) {
    for (const char* tz : {"UTC0", "IST-5:30", "NPT-5:45", "EST5EDT,M3.2.0,M11.1.0", "<-0330>3:30", "NZST-12NZDT"}) {
        // The library reads the zone first, so gfortran's run-time finds it as TZ says.
        test::child_result r = test::run_child([] {
            char zone[5], gf_zone[5];
            int32_t values[8], gf_values[8];
            for_date_and_time(nullptr, 0, nullptr, 0, zone, 5, values, 4);
            gf_date_and_time(gf_zone, gf_values);
            // gfortran writes no difference as +0000, where this library writes -0000.
            if (values[3] == 0 && gf_values[3] == 0) gf_zone[0] = '-';
            std::printf("%.5s %d|%.5s %d", zone, values[3], gf_zone, gf_values[3]);
        }, test::with_env({{"TZ", tz}}));
        const size_t bar = r.out.find('|');
        ASSERT_NE(std::string::npos, bar) << tz << ": " << r.err;
        EXPECT_EQ(r.out.substr(bar + 1), r.out.substr(0, bar)) << tz;
    }
}

}  // namespace
}  // namespace vornmd

#endif
