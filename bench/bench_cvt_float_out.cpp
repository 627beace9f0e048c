// Speed of floating-point output fields beside std::to_chars producing the same digits.
#include <benchmark/benchmark.h>

#include <vornmd/vornmd.h>

#include <charconv>
#include <cmath>
#include <random>
#include <vector>

namespace {

// Values with random 53-bit mantissas over a range of decimal magnitudes, both signs.
std::vector<double> values_between(int low_exponent, int high_exponent) {
    // The fixed seed gives the same values on every run, so timings of separate runs refer to the
    // same work.
    std::mt19937_64 rng(42);
    std::vector<double> v(4096);
    for (double& x : v) {
        // The shift keeps 53 random bits, which scale to a fraction below 1; adding 1 puts the
        // mantissa between 1 and 2.
        double mantissa = 1.0 + static_cast<double>(rng() >> 11) * 0x1p-53;
        // Both ends are included: for -8 and 11 the remainder is taken by 20, giving exponents -8
        // to 11.
        int exponent = low_exponent + static_cast<int>(rng() % (high_exponent - low_exponent + 1));
        x = mantissa * std::pow(10.0, exponent);
        if (rng() & 1) x = -x;
    }
    return v;
}

const std::vector<double>& wide_mix() {
    // Built on the first call, which happens while the arguments of run_field or run_to_chars are
    // evaluated, before the timed loop starts.
    static const std::vector<double> v = values_between(-300, 300);
    return v;
}

const std::vector<double>& fixed_mix() {  // magnitudes that fit F20.6
    // Magnitudes stay within 2e11, so the widest field is a sign, 12 digits, a point and 6
    // decimals: exactly 20 characters.
    static const std::vector<double> v = values_between(-8, 11);
    return v;
}

// The benchmarks fill this by position, so the member order matters; it is also the order in which
// run_field passes the values on.
struct field_form {
    int32_t w, k, d, limit, e, flags;
};

void run_field(benchmark::State& state, const std::vector<double>& values, field_form f) {
    char out[64];
    size_t i = 0;
    for (auto _ : state) {
        double x = values[i++ & 4095];
        benchmark::DoNotOptimize(
            cvt_ieee_t_to_text_ex(&x, f.w, f.k, f.d, f.limit, f.e, f.flags, out, 4, 0));
        // Makes the compiler treat the text in out as read, so the stores cannot be dropped.
        benchmark::ClobberMemory();
    }
}

void run_to_chars(benchmark::State& state, const std::vector<double>& values,
                  std::chars_format format, int precision) {
    char out[64];
    size_t i = 0;
    for (auto _ : state) {
        double x = values[i++ & 4095];
        benchmark::DoNotOptimize(std::to_chars(out, out + sizeof out, x, format, precision));
        benchmark::ClobberMemory();
    }
}

constexpr int32_t explicit_e = CVT_FLOAT_EXPLICIT_EXPONENT;

void ES25_16(benchmark::State& s) { run_field(s, wide_mix(), {25, 0, 16, 0, 0, CVT_FLOAT_ES_FORM}); }
void ES25_16_to_chars(benchmark::State& s) { run_to_chars(s, wide_mix(), std::chars_format::scientific, 16); }
void E24_15E3(benchmark::State& s) { run_field(s, wide_mix(), {24, 0, 15, 0, 3, CVT_FLOAT_E_FORM | explicit_e}); }
// E editing puts its 15 digits after a leading zero, while scientific format has one digit before
// the point, so precision 14 yields the same 15 digits.
void E24_15E3_to_chars(benchmark::State& s) { run_to_chars(s, wide_mix(), std::chars_format::scientific, 14); }
void F20_6(benchmark::State& s) { run_field(s, fixed_mix(), {20, 0, 6, 20, 0, CVT_FLOAT_F_FORM}); }
void F20_6_to_chars(benchmark::State& s) { run_to_chars(s, fixed_mix(), std::chars_format::fixed, 6); }
void G24_15E3(benchmark::State& s) { run_field(s, wide_mix(), {24, 0, 15, 24, 3, explicit_e}); }
void G24_15E3_to_chars(benchmark::State& s) { run_to_chars(s, wide_mix(), std::chars_format::scientific, 14); }
// G on values that mostly take the F branch.
void G24_15E3_fixed_mix(benchmark::State& s) { run_field(s, fixed_mix(), {24, 0, 15, 24, 3, explicit_e}); }
// Stays scientific because G keeps 15 significant digits in its F branch too. That branch takes
// magnitudes from 0.1 up to 1e15, here 13 of the 20 exponents.
void G24_15E3_fixed_mix_to_chars(benchmark::State& s) { run_to_chars(s, fixed_mix(), std::chars_format::scientific, 14); }
// A directed rounding mode, which looks at three more digits.
void ES25_16_round_up(benchmark::State& s) {
    run_field(s, wide_mix(), {25, 0, 16, 0, 0, CVT_FLOAT_ES_FORM | CVT_FLOAT_ROUND_UP});
}

}  // namespace

BENCHMARK(ES25_16);
BENCHMARK(ES25_16_to_chars);
BENCHMARK(E24_15E3);
BENCHMARK(E24_15E3_to_chars);
BENCHMARK(F20_6);
BENCHMARK(F20_6_to_chars);
BENCHMARK(G24_15E3);
BENCHMARK(G24_15E3_to_chars);
BENCHMARK(G24_15E3_fixed_mix);
BENCHMARK(G24_15E3_fixed_mix_to_chars);
BENCHMARK(ES25_16_round_up);
BENCHMARK_MAIN();
